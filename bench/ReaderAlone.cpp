// Our reader alone: reads every value of a source table through the reader a table conversion
// uses, and drops it. Its speed is the limit the source side sets for a conversion.
//
//   zandolin-bench-reader table=Rows1M [schema=dbo] mssql_server=... mssql_port=... mssql_database=...
//                         mssql_username=... mssql_password=... mssql_auth=server
// Prints "rows N" on success.

#include "BenchSupport.h"
#include "engine/UDataReader.h"
#include "session/UTableSourceOptions.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

using namespace zandolin;

namespace {

// Every value taken as the record loop takes it: binary ones as bytes, others as their text.
int64_t ReadAll(TDataReader& reader, uint64_t& checksum) {
    const int columns = reader.GetColumnCount();
    int64_t rows = 0;
    std::string_view value;
    for (; reader.HasNext(); reader.Next(), ++rows)
        for (int i = 0; i < columns; ++i) {
            const bool present =
                reader.IsBinaryValue(i) ? reader.GetBytesView(i, value) : reader.FilteredValueView(i, value);
            checksum += present ? value.size() : 1;
        }
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    return bench::Run("zandolin-bench-reader", [&] {
        bench::StartLikeTheProgram();
        const TStringList params = bench::ReadParams(argc, argv);
        bench::TBenchSide source("MsSql", params);
        auto options = bench::PrepareTableSource(source, bench::ParamOr(params, "schema", "dbo"),
                                                 bench::RequiredParam(params, "table"));
        TDataReader& reader = *options->GetDataReader();
        reader.Open();
        uint64_t checksum = 0;
        const int64_t rows = ReadAll(reader, checksum);
        reader.Close();
        // The checksum keeps the reads from being optimised away and tells a changed source apart.
        std::printf("rows %lld\nbytes %llu\n", static_cast<long long>(rows),
                    static_cast<unsigned long long>(checksum));
    });
}
