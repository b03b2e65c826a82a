// Our writer alone: creates the destination table in a new SQLite file as a conversion creates it
// (from the source table's structure), then writes rows from memory through the writer a table
// conversion uses. Its speed is the limit the destination side sets for a conversion.
//
//   zandolin-bench-writer table=Rows1M rows=1M sqlite_database=new.db <the source's mssql_... keys>
//       The first 1000 source rows are read once into memory and written over and over; the first
//       column, the table's key, gets the row number so that every row is a new one.
//       Prints "rows N" (rows written) on success.
//   zandolin-bench-writer table=Rows1M session=run.uld sqlite_database=new.db <mssql_... keys>
//       Creates the table only and saves the "TableToTable" session that converts the source table
//       into it, with both logons in the session file, as the program saves one.

#include "BenchSupport.h"
#include "db/UDBLogon.h"
#include "db/UDBLogonOption.h"
#include "engine/UDataReader.h"
#include "engine/UDataWriter.h"
#include "platform/uni/UUniConnection.h"
#include "schema/UCreateDestTableCommand.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertRowsSelectOptions.h"
#include "session/UConvertTypeOptions.h"
#include "session/UTableDestOptions.h"
#include "session/UTableSourceOptions.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace zandolin;

namespace {

constexpr int BlockRows = 1000;

// A source value kept in memory: its text or bytes owned here, numbers as themselves.
struct TValue {
    TSourceValue Value;
    std::string Text;

    TSourceValue View() const {
        TSourceValue view = Value;
        view.Text = Text;
        return view;
    }
};
using TRow = std::vector<TValue>;

// The first rows of the source, each value as the record loop would hand it to the writer.
std::vector<TRow> ReadBlock(TDataReader& reader) {
    std::vector<TRow> block;
    reader.OpenFirst(BlockRows);
    for (; reader.HasNext() && block.size() < BlockRows; reader.Next()) {
        TRow& row = block.emplace_back();
        for (int i = 0; i < reader.GetColumnCount(); ++i) {
            const TSourceValue value = reader.GetSourceValue(i);
            row.push_back({value, std::string(value.Text)});
        }
    }
    reader.Close();
    if (block.empty())
        throw Exception("the source table has no rows to write");
    return block;
}

// Returns the rows that went in; a failed row is counted as the record loop counts it.
int64_t WriteRows(TDataWriter& writer, const std::vector<TRow>& block, int64_t rows, int64_t& failed) {
    int64_t written = 0;
    writer.BeforeWork();
    for (int64_t row = 0; row < rows; ++row) {
        const TRow& values = block[row % block.size()];
        writer.BeginRecord();
        writer.SetSourceInteger(0, row + 1);
        for (size_t i = 1; i < values.size(); ++i)
            writer.SetSource(static_cast<int>(i), values[i].View());
        try {
            writer.Write();
            ++written;
        } catch (const std::exception&) {
            ++failed;
        }
    }
    writer.AfterWork();
    return written;
}

// The models of a table conversion in the order a session saves them, then both logon sections.
void SaveSession(const std::string& path, const TTableSourceOptions& source, const TTableDestOptions& dest,
                 bench::TBenchSide& sourceSide, bench::TBenchSide& destSide) {
    const std::string section = "Load";
    TConvertTypeOptions::FromConvertType("TableToTable")->SaveToFile(path, section);
    source.SaveToFile(path, section);
    dest.SaveToFile(path, section);
    TConvertRowsSelectOptions().SaveToFile(path, section);
    TConvertMiscOptions misc;
    misc.ErrorsToAllow = TConvertMiscOptions::DefaultErrorsToAllow;
    misc.SaveToFile(path, section);
    sourceSide.Factory.GetLogon()->GetLogonOption()->SaveToIni(path, "SourceDB");
    destSide.Factory.GetLogon()->GetLogonOption()->SaveToIni(path, "TargetDB");
}

} // namespace

int main(int argc, char** argv) {
    return bench::Run("zandolin-bench-writer", [&] {
        bench::StartLikeTheProgram();
        const TStringList params = bench::ReadParams(argc, argv);
        const std::string schema = bench::ParamOr(params, "schema", "dbo");
        const std::string table = bench::RequiredParam(params, "table");
        bench::TBenchSide sourceSide("MsSql", params);
        bench::TBenchSide destSide("Sqlite", params, true);
        auto source = bench::PrepareTableSource(sourceSide, schema, table);

        // The destination page creates the table from the source table, then lists its fields.
        TTableDestOptions dest(&destSide.Factory, &destSide.Convert);
        TCreateDestTableCommand create(destSide.Factory, sourceSide.Factory.GetDictionary());
        dest.SetTable(create.CreateFromSourceTable(sourceSide.Connection().ProviderName(), schema, table,
                                                   destSide.Connection().ProviderName(), dest.GetSchema(),
                                                   table));
        dest.SetLoadType("Append");
        dest.Refresh();
        dest.InitDestItems();
        if (const std::string session = params.Values("session"); !session.empty()) {
            SaveSession(session, *source, dest, sourceSide, destSide);
            return;
        }

        const int64_t rows = bench::ParseRowCount(bench::RequiredParam(params, "rows"));
        const std::vector<TRow> block = ReadBlock(*source->GetDataReader());
        dest.PrepareConvert();
        TDataWriter& writer = *dest.GetDataWriter();
        if (writer.NeedsSourceSample())
            writer.ReadSourceSample(source->GetSelectedSampleRows());
        int64_t failed = 0;
        const int64_t written = WriteRows(writer, block, rows, failed);
        std::printf("rows %lld\nfailed %lld\n", static_cast<long long>(written),
                    static_cast<long long>(failed));
        if (failed > 0)
            throw Exception("some rows failed");
    });
}
