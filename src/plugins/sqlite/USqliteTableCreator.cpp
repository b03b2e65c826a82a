#include "plugins/sqlite/USqliteTableCreator.h"

#include "base/UExactNumber.h"
#include "base/UStrUtil.h"
#include "db/UUniSqlExecutor.h"
#include "platform/uni/UUniConnection.h"
#include "plugins/sqlite/USqliteDBHelper.h"
#include "schema/UDefaultLiteral.h"

namespace zandolin {

namespace {

// SQLite's affinity rules, in their order: a declared type of none of the other affinities that
// holds "BLOB", or no type, keeps every value in the class it was given.
bool HasNoAffinity(std::string_view type) {
    for (std::string_view other : {"INT", "CHAR", "CLOB", "TEXT"})
        if (ContainsText(type, other))
            return false;
    return ContainsText(type, "BLOB") || TrimView(type).empty();
}

// The program declares exact decimals of more digits than a double keeps as "decimal blob(p,s)".
bool IsExactDecimalType(std::string_view declared) {
    return StartsText("decimal blob", TrimView(declared));
}

} // namespace

TSqliteTableCreator::TSqliteTableCreator() {
    DefaultFieldType = "NVARCHAR(255)";
    Initialize();
}

std::string TSqliteTableCreator::ConvertFieldType(std::string_view type) const {
    return CurrentField.Identity ? "INTEGER" : std::string(type);
}

// A column of no affinity keeps a quoted default as TEXT, which SQLite sorts above every number:
// exact decimals get the number (or their exact text where 15 digits cannot hold it), binary columns
// their bytes, as copied rows do. Columns of an affinity convert a quoted default themselves.
std::string TSqliteTableCreator::GetDefaultClause() const {
    const std::string& value = CurrentField.DefaultValue;
    const std::string type = ConvertFieldType(CurrentField.FieldType);
    if (CurrentField.DefaultIsExpression || !HasNoAffinity(type))
        return TTableCreator::GetDefaultClause();
    if (IsExactDecimalType(type) && IsPlainNumber(value)) {
        const std::string_view number = CanonicalPlainNumber(value);
        if (ExactNumberClass(number) != TExactNumberClass::Text)
            return " DEFAULT " + std::string(number) + " ";
        return " DEFAULT '" + std::string(number) + "' ";
    }
    if (const std::string blob = BlobLiteral(value); !blob.empty())
        return " DEFAULT " + blob + " ";
    return TTableCreator::GetDefaultClause();
}

bool TSqliteTableCreator::SupportsGeneratedColumns() const {
    const auto* executor = dynamic_cast<const TUniSqlExecutor*>(GetExecutor());
    TUniConnection* connection = executor ? executor->GetConnection() : nullptr;
    if (connection == nullptr || !connection->Connected())
        return true; // the program's own engine, which has them
    const std::vector<std::string> version = SplitText(connection->ServerVersion(), '.');
    const int major = version.size() > 0 ? StrToIntDef(version[0], 0) : 0;
    const int minor = version.size() > 1 ? StrToIntDef(version[1], 0) : 0;
    return major > 3 || (major == 3 && minor >= 31);
}

std::string TSqliteTableCreator::GetGeneratedClause() const {
    return " GENERATED ALWAYS AS (" + CurrentField.Generated + ") VIRTUAL ";
}

std::unique_ptr<TDBHelper> TSqliteTableCreator::CreateHelper() const {
    return std::make_unique<TSqliteDBHelper>();
}

void TSqliteTableCreator::FillFieldTypeChoices() {
    for (std::string_view type :
         {"NVARCHAR(255)", "VARCHAR(255)", "NCHAR(255)", "CHAR(255)", "DATE", "DATETIME", "NUMERIC",
          "INTEGER", "BOOLEAN", "REAL", "TEXT", "NTEXT", "BLOB", "CLOB"})
        FieldTypeChoices.Add(type);
}

void TSqliteTableCreator::FillUnkeyableTypes() {
    for (std::string_view type : {"BLOB", "CLOB", "TEXT", "NTEXT"})
        UnkeyableTypes.Add(type);
}

} // namespace zandolin
