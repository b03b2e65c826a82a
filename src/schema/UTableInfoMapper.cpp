#include "schema/UTableInfoMapper.h"

#include "base/ULog.h"
#include "base/URunLog.h"
#include "base/UStrUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBUtil.h"
#include "schema/UDefaultLiteral.h"
#include "schema/UTableInfo.h"
#include "schema/UViewTranslator.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace zandolin {

namespace {

// Function defaults of SQL Server and the destination expression that gives every new row the same
// kind of value. Local time for getdate() and friends, as SQL Server gives it.
struct TFunctionDefault {
    std::string_view DestKey;
    std::string_view Function;
    std::string_view Expression;
};
constexpr std::array<TFunctionDefault, 5> FunctionDefaults{{
    {"sqlite", "getdate", "(datetime('now','localtime'))"},
    {"sqlite", "sysdatetime", "(datetime('now','localtime'))"},
    {"sqlite", "current_timestamp", "(datetime('now','localtime'))"},
    {"sqlite", "getutcdate", "CURRENT_TIMESTAMP"},
    {"sqlite", "sysutcdatetime", "CURRENT_TIMESTAMP"},
}};

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool IsNumberLiteral(std::string_view text) {
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string_view::npos)
        return false;
    const std::string number(text);
    char* end = nullptr;
    std::strtod(number.c_str(), &end);
    return end == number.c_str() + number.size();
}

// A default that the database computes (a function call or keyword) rather than a literal value.
bool IsComputedDefault(std::string_view stripped) {
    return !stripped.empty() && stripped.front() != '\'' && !stripped.starts_with("N'") &&
           !IsNumberLiteral(stripped) && !IsBinaryLiteral(stripped) && !SameText(stripped, "null");
}

// NULL, or PostgreSQL's NULL::type: no default at all, unlike the text 'null'.
bool IsNullKeyword(std::string_view stripped) {
    return SameText(TrimView(stripped.substr(0, stripped.find("::"))), "null");
}

// Source types whose default is a text that must arrive as written, blanks and all.
bool IsCharacterType(std::string_view type) {
    return ContainsText(type, "char") || ContainsText(type, "text") || SameText(type, "sysname") ||
           SameText(type, "xml");
}

// A creator trims a plain default and takes an empty one for none: a text that is empty or starts
// or ends with blanks goes as its quoted literal instead.
bool NeedsQuotedDefault(std::string_view text) {
    return text.empty() || TrimView(text).size() != text.size();
}

// "getdate" for "getdate()" and "current_timestamp" for the bare keyword; empty for calls with
// arguments, which no destination expression stands for.
std::string FunctionName(std::string_view call) {
    if (!Contains(call, "("))
        return LowerCase(Trim(call));
    if (TrimView(TextAfter(call, "(")) != ")")
        return {};
    return LowerCase(Trim(TextBefore(call, "(")));
}

// Default rules of a source database for a column of (not yet converted) type `type`.
std::string AdjustDefaultForSource(std::string_view sourceKey, std::string_view type, std::string value) {
    if (sourceKey == "mysql" && type == "bit")
        return Contains(value, "1") ? "1" : "0";
    if (sourceKey == "mysql" && Contains(type, "int") && value.size() >= 2 && value.front() == '"' &&
        value.back() == '"')
        return value.substr(1, value.size() - 2);
    if (sourceKey == "postgres" && Contains(type, "int") && Contains(value, "seq"))
        return {};
    if (sourceKey == "sqlite" && type == "boolean")
        return Contains(LowerCase(value), "t") ? "1" : "0";
    return value;
}

// The number between "(" and "," of a type such as decimal(38,10).
int PrecisionOf(std::string_view type) {
    return StrToIntDef(TextBetween(type, "(", ","), 0);
}

// SQL Server computes a decimal column exactly to its scale, SQLite in doubles: rounded to the scale,
// a generated value is the value a copied one would be.
std::string RoundedToScale(const std::string& expression, std::string_view sqlServerType) {
    const std::string base = LowerCase(TrimView(TextBefore(std::string(sqlServerType) + "(", "(")));
    if (base == "money" || base == "smallmoney")
        return "round(" + expression + ", 4)";
    if (base == "decimal" || base == "numeric")
        return fmt::format("round({}, {})", expression, StrToIntDef(TextBetween(sqlServerType, ",", ")"), 0));
    return expression;
}

} // namespace

TTableInfoMapper::TTableInfoMapper(TDBDictionary* sourceDictionary) : SourceDictionary(sourceDictionary) {}

TTableInfoMapper::~TTableInfoMapper() = default;

std::unique_ptr<TTableInfo> TTableInfoMapper::Map(std::string_view sourceDBType,
                                                  std::string_view sourceSchema, std::string_view sourceTable,
                                                  std::string_view destDBType, std::string_view destSchema,
                                                  std::string_view destTable) {
    TLog::GetLogger().Debug("TTableInfoMapper.Map: {} {}.{} to {} {}.{}", sourceDBType, sourceSchema,
                            sourceTable, destDBType, destSchema, destTable);
    if (SourceDictionary == nullptr)
        throw Exception("TTableInfoMapper.Map: no source dictionary");
    std::unique_ptr<TTableInfo> info = SourceDictionary->TableInfoOf(sourceSchema, sourceTable);
    MapTableInfo(*info, sourceDBType, destDBType, destSchema, destTable);
    return info;
}

void TTableInfoMapper::MapTableInfo(TTableInfo& info, std::string_view sourceDBType,
                                    std::string_view destDBType, std::string_view destSchema,
                                    std::string_view destTable) {
    SourceDBText = sourceDBType;
    DestDBText = destDBType;
    SourceKey = LowerCase(GetDBTypeName(sourceDBType));
    DestKey = LowerCase(GetDBTypeName(destDBType));
    const std::string sourceSchema = std::exchange(info.SchemaName, std::string(destSchema));
    const std::string sourceTable = std::exchange(info.TableName, std::string(destTable));
    ConvertForeignKeys(info, sourceSchema, sourceTable);
    ConvertDefaultValuesBySourceDBType(info);
    ConvertComputedColumns(info);
    ConvertChecks(info);
    TypeMap.SetSourceDBType(SourceDBText);
    TypeMap.SetDestDBType(DestDBText);
    std::unique_ptr<TStringList> types = TypeMap.ConvertTypes(info.FieldTypes);
    info.FieldTypes = *types;
    ConvertFieldTypesByDestDBType(info);
    ConvertDefaultValuesByDestDBType(info);
    ConvertIndexesByDestDBType(info);
}

std::string TTableInfoMapper::SimplifyDefaultValue(std::string_view value) {
    std::string result = StripEnclosingParentheses(value);
    if (Contains(result, "::"))
        result = Contains(result, "seq") ? std::string() : TextBefore(result, "::");
    if (result.starts_with("N'"))
        result.erase(0, 1);
    if (result.starts_with("'"))
        result = UnquoteTextLiteral(result);
    TLog::GetLogger().Debug("TTableInfoMapper.SimplifyDefaultValue: {} => {}", value, result);
    return result;
}

void TTableInfoMapper::ConvertDefaultValuesBySourceDBType(TTableInfo& info) const {
    const bool otherDatabase = DestKey != SourceKey;
    const bool destHasFunctionDefaults =
        std::any_of(FunctionDefaults.begin(), FunctionDefaults.end(),
                    [&](const TFunctionDefault& f) { return f.DestKey == DestKey; });
    for (int i = info.DefaultValues.Count() - 1; i >= 0; --i) {
        const std::string column = info.DefaultValues.Names(i);
        const std::string before = info.DefaultValues.ValueFromIndex(i);
        const std::string stripped = StripEnclosingParentheses(before);
        if (IsNullKeyword(stripped)) {
            TLog::GetLogger().Debug("TTableInfoMapper.ConvertDefaultValuesBySourceDBType: {} is no default",
                                    before);
            info.SetDefaultValue(column, "");
            continue;
        }
        if (otherDatabase && SourceKey == "mssql" && destHasFunctionDefaults && IsComputedDefault(stripped)) {
            ConvertFunctionDefault(info, column, stripped);
            continue;
        }
        std::string value = SimplifyDefaultValue(before);
        if (otherDatabase)
            value = AdjustDefaultForSource(SourceKey, info.FieldTypes.Values(column), std::move(value));
        const bool quoted = IsQuotedTextLiteral(stripped) &&
                            IsCharacterType(info.FieldTypes.Values(column)) && NeedsQuotedDefault(value);
        if (quoted)
            value = QuoteTextLiteral(value);
        if (value != before)
            TLog::GetLogger().Debug("TTableInfoMapper.ConvertDefaultValuesBySourceDBType: {} => {}", before,
                                    value);
        info.SetDefaultValue(column, value, quoted);
    }
}

void TTableInfoMapper::ConvertFunctionDefault(TTableInfo& info, const std::string& column,
                                              std::string_view call) const {
    const std::string name = FunctionName(call);
    const auto found =
        std::find_if(FunctionDefaults.begin(), FunctionDefaults.end(),
                     [&](const TFunctionDefault& f) { return f.DestKey == DestKey && f.Function == name; });
    if (found == FunctionDefaults.end()) {
        TLog::GetLogger().Info(
            "TTableInfoMapper.ConvertDefaultValuesBySourceDBType: default {} of column {} has no "
            "equivalent in {} and is dropped",
            call, column, DestDBText);
        info.SetDefaultValue(column, "");
        return;
    }
    TLog::GetLogger().Debug("TTableInfoMapper.ConvertDefaultValuesBySourceDBType: {} => {}", call,
                            found->Expression);
    info.SetDefaultValue(column, found->Expression, true);
}

void TTableInfoMapper::ConvertComputedColumns(TTableInfo& info) const {
    for (int i = info.ComputedColumns.Count() - 1; i >= 0; --i) {
        const std::string column = info.ComputedColumns.Names(i);
        try {
            if (info.IsPrimaryKey(column) || info.IsIdentity(column))
                throw EViewNotTranslated("it is part of the key");
            const std::string expression = TranslatedExpression(info, info.ComputedColumns.ValueFromIndex(i));
            info.ComputedColumns.SetValueFromIndex(
                i, RoundedToScale(expression, info.FieldTypes.Values(column)));
        } catch (const EViewNotTranslated& reason) {
            info.ComputedColumns.Delete(i);
            LogRunInfo(fmt::format("TTableInfoMapper: computed column {} of {} is created as a plain column "
                                   "holding the copied values: {}",
                                   column, info.TableName, reason.what()));
        }
    }
}

void TTableInfoMapper::ConvertChecks(TTableInfo& info) const {
    if (!KeepChecks) {
        info.Checks.clear();
        return;
    }
    std::erase_if(info.Checks, [&](TCheckConstraint& check) {
        try {
            if (check.RowsMayBreakIt)
                throw EViewNotTranslated("it is disabled or not trusted, so rows of the source may break it");
            check.Expression = TranslatedExpression(info, check.Expression);
            return false;
        } catch (const EViewNotTranslated& reason) {
            LogRunInfo(fmt::format("TTableInfoMapper: check constraint {} of {} is not kept: {}", check.Name,
                                   info.TableName, reason.what()));
            return true;
        }
    });
}

std::string TTableInfoMapper::TranslatedExpression(const TTableInfo& info,
                                                   const std::string& expression) const {
    if (SourceKey != "mssql" || DestKey != "sqlite")
        throw EViewNotTranslated("there is no translation into " + DestDBText);
    TViewSourceObject table{info.TableName, info.TableName, {}};
    for (const std::string& column : info.FieldNames)
        table.Columns.emplace_back(column, info.FieldTypes.Values(column));
    return TranslateExpression(expression, table);
}

void TTableInfoMapper::ConvertFieldTypesByDestDBType(TTableInfo& info) const {
    if (DestKey == SourceKey)
        return;
    for (int i = 0; i < info.FieldTypes.Count(); ++i) {
        const std::string column = info.FieldTypes.Names(i);
        const std::string type = info.FieldTypes.ValueFromIndex(i);
        if (DestKey == "db2" && Contains(type, "decimal(") && PrecisionOf(type) >= 32)
            info.FieldTypes.SetValueFromIndex(i, "double");
        else if (info.IsIdentity(column) && type == "numeric(18,0)")
            info.FieldTypes.SetValueFromIndex(i, "bigint");
    }
}

void TTableInfoMapper::ConvertDefaultValuesByDestDBType(TTableInfo& info) const {
    if (DestKey == SourceKey)
        return;
    for (int i = info.DefaultValues.Count() - 1; i >= 0; --i) {
        const std::string column = info.DefaultValues.Names(i);
        const std::string before = info.DefaultValues.ValueFromIndex(i);
        const std::string type = info.FieldTypes.Values(column);
        std::string value = before;
        if (DestKey == "mysql" && (Contains(type, "text") || type == "datetime"))
            value.clear();
        if (DestKey == "mssql" && LowerCase(info.PrimaryKeys.Values(column)) == "true")
            value.clear();
        if (value == before)
            continue;
        TLog::GetLogger().Debug("TTableInfoMapper.ConvertDefaultValuesByDestDBType: {} => {}", before, value);
        info.SetDefaultValue(column, value, info.IsDefaultExpression(column));
    }
    if (DestKey != "mysql")
        return;
    // MySQL allows one timestamp column with a default.
    std::vector<std::string> timestamps;
    for (int i = 0; i < info.FieldTypes.Count(); ++i)
        if (info.FieldTypes.ValueFromIndex(i) == "timestamp")
            timestamps.push_back(info.FieldTypes.Names(i));
    if (timestamps.size() > 1)
        for (const std::string& column : timestamps)
            info.SetDefaultValue(column, "");
}

void TTableInfoMapper::ConvertIndexesByDestDBType(TTableInfo& info) const {
    for (int i = info.IndexKinds.Count() - 1; i >= 0; --i) {
        const std::string index = info.IndexKinds.Names(i);
        const std::string columns = info.IndexFields.Values(index);
        if (!CannotIndex(info.FieldTypes.Values(columns)))
            continue;
        info.IndexKinds.Delete(i);
        info.IndexFields.SetValue(index, "");
        info.PrimaryKeys.SetValue(columns, "false");
    }
    KeepKeyBesideIdentity(info);
}

// An identity column becomes the key of a table that has none; a table with a key of its own keeps
// that key as it is. SQLite numbers new rows by itself only in a column that is the whole key, so
// there an identity beside or inside another key is a plain integer column, whose new rows get no
// number unless they bring one.
void TTableInfoMapper::KeepKeyBesideIdentity(TTableInfo& info) const {
    const std::vector<std::string> keys = info.KeyColumns();
    for (int i = 0; i < info.Identities.Count(); ++i) {
        const std::string column = info.Identities.Names(i);
        if (!TTableInfo::ReadFlag(info.Identities.ValueFromIndex(i)))
            continue;
        if (keys.empty()) {
            info.PrimaryKeys.SetValue(column, "-1");
        } else if (DestKey == "sqlite" && !(keys.size() == 1 && SameText(keys[0], column))) {
            info.Identities.SetValue(column, "0");
            LogRunInfo(
                fmt::format("TTableInfoMapper: identity column {} of {} is not the table's key: it is "
                            "created as a plain integer column, and new rows get no number of their own",
                            column, info.TableName));
        }
    }
}

std::string TTableInfoMapper::DestTableName(std::string_view sourceTable) {
    std::string name(sourceTable);
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '\\' || c == '/'; }, '_');
    return name;
}

// The copies of the source's tables are the tables of one schema, each named as a run names the
// table it creates from it; a key of the table on itself refers to the table under its new name. A
// key that refers to a table of another schema could only name a table of the copy that happens to
// have the same name, so it is left out.
void TTableInfoMapper::ConvertForeignKeys(TTableInfo& info, std::string_view sourceSchema,
                                          std::string_view sourceTable) const {
    std::erase_if(info.ForeignKeys, [&](const TForeignKey& key) {
        if (SameText(key.ReferencedSchema, sourceSchema))
            return false;
        LogRunInfo(
            fmt::format("TTableInfoMapper: foreign key {} of {} is not carried over: it refers to {}.{} "
                        "of another schema",
                        key.Name, sourceTable, key.ReferencedSchema, key.ReferencedTable));
        return true;
    });
    for (TForeignKey& key : info.ForeignKeys) {
        const bool onItself = SameText(key.ReferencedTable, sourceTable);
        key.ReferencedSchema = info.SchemaName;
        key.ReferencedTable = onItself ? info.TableName : DestTableName(key.ReferencedTable);
    }
}

// Whether the destination cannot index a column of this type (empty for multi-column indexes).
bool TTableInfoMapper::CannotIndex(std::string_view type) const {
    if (DestKey == "db2") {
        static constexpr std::array<std::string_view, 5> unindexable{"blob", "clob", "dbclob", "long varchar",
                                                                     "long vargraphic"};
        const bool longVarchar = Contains(type, "varchar") && Contains(type, "(") &&
                                 StrToIntDef(TextBetween(type, "(", ")"), 0) >= 1023;
        return longVarchar || std::find(unindexable.begin(), unindexable.end(), type) != unindexable.end();
    }
    if (DestKey == "oracle")
        return type == "blob" || type == "clob" || type == "nclob";
    if (DestKey == "mysql")
        return ContainsText(type, "blob") || ContainsText(type, "text");
    if (DestKey == "mssql")
        return ContainsText(type, "(max)");
    return false;
}

} // namespace zandolin
