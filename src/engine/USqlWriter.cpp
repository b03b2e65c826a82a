#include "engine/USqlWriter.h"

#include "base/UException.h"
#include "base/UStrUtil.h"
#include "db/UDBUtil.h"
#include "engine/USqlCreator.h"
#include "engine/UTableStruct.h"

#include <algorithm>
#include <array>

namespace zandolin {

namespace {

// Database types that hold bytes whatever field kind the structure gives them.
constexpr std::array<std::string_view, 5> BinaryDBTypes = {"blob", "bit varying", "binary", "varbinary",
                                                           "image"};

bool IsBinaryDBType(std::string_view dbType) {
    const std::string_view name = TrimView(dbType.substr(0, dbType.find('(')));
    return std::any_of(BinaryDBTypes.begin(), BinaryDBTypes.end(),
                       [&](std::string_view binary) { return SameText(name, binary); });
}

bool IsBinaryKind(TFieldType kind) {
    return IsBinaryLargeFieldKind(kind) || kind == ftBytes || kind == ftTypedBinary;
}

// The bytes literal of the destination database for upper-case hex digits.
std::string BlobLiteral(std::string_view hex, std::string_view databaseType) {
    if (GetDBTypeName(databaseType) == "MsSql")
        return "0x" + std::string(hex);
    return "X'" + std::string(hex) + "'";
}

} // namespace

TSqlWriter::TSqlWriter() : SqlCreator(std::make_unique<TSqlCreator>()) {}

TSqlWriter::~TSqlWriter() = default;

void TSqlWriter::SetTableStruct(TTableStruct* tableStruct) {
    TableStruct = tableStruct;
    SqlCreator->SetTableStruct(tableStruct);
    FieldNames = tableStruct != nullptr ? tableStruct->GetSelectedColumns() : TStringList();
}

// Read from the structure each time: it may be read again after it was handed over.
const TStringList& TSqlWriter::GetFieldNames() {
    return TableStruct != nullptr ? TableStruct->GetSelectedColumns() : FieldNames;
}

void TSqlWriter::InitBySourceTableStruct(TTableStruct* tableStruct) {
    TFileWriter::InitBySourceTableStruct(tableStruct);
    if (tableStruct != nullptr)
        SqlCreator->SetNumericFieldHints(tableStruct->FieldKindNames());
}

void TSqlWriter::ReadSourceSample(const TSampleRows& rows) {
    SqlCreator->ReadSourceSample(rows);
}

void TSqlWriter::BeforeWork() {
    if (TableStruct == nullptr)
        throw Exception("TSqlWriter.BeforeWork: no destination table structure");
    // Built before the file is touched: a refused statement leaves an earlier script as it is.
    // A script with Linux line ends: the statement's own line break too.
    SqlCreator->Prepare();
    Template = ReplaceAll(SqlCreator->GetWriteStatement(), "\r\n", "\n") + ";\n";
    OpenFile();
    if (LowerCase(TableStruct->LoadType) == "replace")
        WriteText("delete from " + SqlCreator->GetQualifiedTableName() + ";\n");
}

void TSqlWriter::BeginRecord() {
    Current = Template;
}

void TSqlWriter::SetValue(int index, std::string_view text) {
    Current = SqlCreator->ReplaceParamByLiteral(Current, index, text);
}

// A database says NULL itself: its text "null" is a text like any other.
void TSqlWriter::SetSourceValue(int index, std::string_view text, bool isNull) {
    Current = SqlCreator->ReplaceParamByLiteral(Current, index, text, isNull);
}

void TSqlWriter::SetSourceBytes(int index, std::string_view bytes) {
    const std::string hex = BytesToHex(bytes);
    std::string filled = SqlCreator->ReplaceParamByLiteral(Current, index, hex, false);
    // The text literal starts where the statement first differs from the one before.
    const size_t at =
        std::mismatch(Current.begin(), Current.end(), filled.begin(), filled.end()).first - Current.begin();
    const std::string quoted = "'" + hex + "'";
    if (IsBinaryColumn(index) && filled.compare(at, quoted.size(), quoted) == 0)
        filled.replace(at, quoted.size(), BlobLiteral(hex, TableStruct->GetDatabaseType()));
    Current = std::move(filled);
}

void TSqlWriter::Write() {
    WriteText(Current);
}

bool TSqlWriter::IsBinaryColumn(int index) const {
    return IsBinaryKind(SqlCreator->GetFieldKind(index)) || IsBinaryDBType(SqlCreator->GetDBType(index));
}

} // namespace zandolin
