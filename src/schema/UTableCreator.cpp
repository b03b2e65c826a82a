#include "schema/UTableCreator.h"

#include "base/UDBImportSettings.h"
#include "base/UException.h"
#include "base/ULog.h"
#include "base/URunLog.h"
#include "base/UStrUtil.h"
#include "db/UDBHelper.h"
#include "db/UUniSqlExecutor.h"
#include "schema/UTableInfo.h"

#include <algorithm>
#include <random>

namespace zandolin {

namespace {

constexpr std::string_view CRLF = "\r\n";

bool IsPlainIdentifier(std::string_view name) {
    const auto isStart = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    const auto isPart = [&](char c) { return isStart(c) || (c >= '0' && c <= '9'); };
    return !name.empty() && isStart(name.front()) && std::all_of(name.begin() + 1, name.end(), isPart);
}

// Position of a column in the description: an exact match first, so that ID and id stay apart
// where the source told them apart, then one without regard to case.
int FindColumn(const TStringList& fieldNames, std::string_view column) {
    const auto& items = fieldNames.Items();
    const auto exact = std::find(items.begin(), items.end(), column);
    if (exact != items.end())
        return static_cast<int>(exact - items.begin());
    return fieldNames.IndexOf(column);
}

// A column's entry of a name=value list: the entry of exactly that name first, so that columns ID and
// id of a case-sensitive source keep their own types and flags.
std::string ColumnValue(const TStringList& list, std::string_view column) {
    for (int i = 0; i < list.Count(); ++i) {
        const std::string& entry = list[i];
        if (entry.size() > column.size() && entry[column.size()] == list.NameValueSeparator &&
            std::string_view(entry).substr(0, column.size()) == column)
            return entry.substr(column.size() + 1);
    }
    return list.Values(column);
}

bool ColumnFlag(const TStringList& list, std::string_view column) {
    return TTableInfo::ReadFlag(ColumnValue(list, column));
}

// "a.b.c" -> "c": qualifiers in front of a column name are dropped, except a plural container in
// front of its item ("items.item"), which stays as it is.
std::string DropQualifiers(const std::string& name) {
    const std::vector<std::string> parts = SplitText(name, '.');
    std::string result = name;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] == parts[i + 1] + "s")
            continue;
        const size_t at = result.find(parts[i] + ".");
        if (at == std::string::npos)
            continue;
        std::string rest = result.substr(at + parts[i].size() + 1);
        if (!rest.empty())
            result = std::move(rest);
    }
    return result;
}

std::string RemoveAll(std::string text, const TStringList& entries) {
    for (const std::string& entry : entries)
        text = ReplaceAll(text, entry, "");
    return text;
}

// Longer entries go first, so that "<br/>" turns into one "_" before "/" is looked at.
std::string ReplaceByUnderscore(std::string text, const TStringList& entries) {
    std::vector<std::string> ordered(entries.begin(), entries.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& entry : ordered)
        text = ReplaceAll(text, entry, "_");
    return text;
}

int RandomBelow100() {
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 99)(generator);
}

} // namespace

TTableCreator::TTableCreator()
    : RemovedChars{"\"", "[", "]"}, ForbiddenChars{"(", ")", "'", "#", "$"},
      ReplacedChars{" ", "\t", "|", "/", ".", ",", ";", ":", "-", "+", "<br/>", "<br>"}, WideReplacedChars{
                                                                                             "（", "）"} {}

TTableCreator::~TTableCreator() = default;

void TTableCreator::Initialize() {
    FillFieldTypeChoices();
    FillUnkeyableTypes();
    Helper = CreateHelper();
    FieldTypeModes.Add(LowerCase(DefaultFieldType));
    FieldTypeModes.Add(LowerCase(Helper->GetClobTypeNames()));
    if (!TDBImportSettings::DefaultFieldType().empty())
        DefaultFieldType = TDBImportSettings::DefaultFieldType();
}

std::string TTableCreator::GetQuotedTableName() const {
    const std::string schema = Trim(TableInfo->SchemaName);
    const std::string table = QuoteName(Trim(TableInfo->TableName));
    return schema.empty() ? table : QuoteName(schema) + "." + table;
}

std::string TTableCreator::GetDefaultClause() const {
    if (CurrentField.DefaultIsExpression)
        return " DEFAULT " + CurrentField.DefaultValue + " ";
    return " DEFAULT '" + Helper->EscapeString(CurrentField.DefaultValue) + "' ";
}

std::string TTableCreator::QuoteName(std::string_view name) const {
    return Helper->QuoteIdentifier(name);
}

std::string TTableCreator::ObjectName(std::string_view name) const {
    return IsPlainIdentifier(name) && !TDBHelper::IsReservedWord(name) ? std::string(name) : QuoteName(name);
}

void TTableCreator::Build() {
    RequireBuildInputs();
    PrepareNotNulls();
    BuildCreateTableSql();
    BuildIndexSqls();
}

bool TTableCreator::CreateTable() {
    const bool created = CreateTableOnly();
    if (created)
        CreateIndexes();
    return created;
}

bool TTableCreator::CreateTableOnly() {
    Build();
    BeforeExecute();
    TLog::GetLogger().Debug("TTableCreator.CreateTable: {}", Sql);
    if (Executor == nullptr)
        throw Exception("TTableCreator.CreateTable: no SQL executor");
    const bool created = Executor->Execute(Sql);
    AfterExecute();
    return created;
}

// Every index is tried: one that fails is logged and the others are still made; the failures are
// raised together at the end, so the table counts as only partly converted.
void TTableCreator::CreateIndexes() {
    std::string failures;
    for (const std::string& sql : IndexSqls) {
        try {
            Run(sql);
        } catch (const std::exception& error) {
            TLog::GetLogger().Error("TTableCreator.CreateIndexes: not created: {}: {}", sql, error.what());
            failures += (failures.empty() ? "" : "\r\n") + sql + ": " + error.what();
        }
    }
    if (!failures.empty())
        throw Exception("Indexes not created on " + GetQuotedTableName() + ":\r\n" + failures);
}

void TTableCreator::Run(std::string_view sql) {
    TLog::GetLogger().Debug("TTableCreator.CreateIndexes: {}", sql);
    if (Executor == nullptr)
        throw Exception("TTableCreator.CreateIndexes: no SQL executor");
    Executor->Execute(sql);
}

std::string TTableCreator::GetSqlText() const {
    std::string text = Sql + std::string(CRLF);
    for (const std::string& sql : IndexSqls)
        text += sql + std::string(CRLF);
    return text;
}

void TTableCreator::RequireBuildInputs() const {
    if (TableInfo == nullptr)
        throw Exception("TTableCreator.Build: no table description");
}

// Key columns and the single column of a one-column unique index must hold a value; the source's
// own NOT NULL flags are carried over only on request, so a partial column map never trips over them.
void TTableCreator::PrepareNotNulls() {
    TTableInfo& info = *TableInfo;
    // Both databases allow NULL in a unique index: the column of a one-column unique index is made
    // NOT NULL only when its source column was, so rows holding NULL there are not rejected.
    const TStringList sourceNotNulls = info.NotNulls;
    if (!KeepNotNulls)
        info.NotNulls.Clear();
    for (int i = 0; i < info.PrimaryKeys.Count(); ++i)
        if (TTableInfo::ReadFlag(info.PrimaryKeys.ValueFromIndex(i)))
            info.NotNulls.SetValue(info.PrimaryKeys.Names(i), "-1");
    for (int i = 0; i < info.IndexKinds.Count(); ++i) {
        const std::string columns = info.IndexFields.Values(info.IndexKinds.Names(i));
        if (SameText(info.IndexKinds.ValueFromIndex(i), "UNIQUE") && !columns.empty() &&
            columns.find(',') == std::string::npos && TTableInfo::ReadFlag(sourceNotNulls.Values(columns)))
            info.NotNulls.SetValue(columns, "-1");
    }
}

void TTableCreator::FillFieldNameList() {
    FieldNameList.Clear();
    const int limit = GetMaxFieldNameLength();
    for (const std::string& name : TableInfo->FieldNames) {
        std::string written(Utf8Left(name, limit));
        if (FieldNameList.Contains(written)) {
            if (Utf8Length(written) == static_cast<size_t>(limit))
                written = Utf8Left(written, limit - 2);
            int suffix = 2;
            while (FieldNameList.Contains(written + "_" + std::to_string(suffix)))
                ++suffix;
            written += "_" + std::to_string(suffix);
        }
        FieldNameList.Add(written);
    }
}

void TTableCreator::ReadCurrentField(int index) {
    const TTableInfo& info = *TableInfo;
    const std::string& column = info.FieldNames[index];
    CurrentField.Name = FieldNameList[index];
    CurrentField.FieldType = Trim(ColumnValue(info.FieldTypes, column));
    if (CurrentField.FieldType.empty())
        CurrentField.FieldType = DefaultFieldType;
    CurrentField.NotNull = ColumnFlag(info.NotNulls, column);
    CurrentField.PrimaryKey = ColumnFlag(info.PrimaryKeys, column);
    CurrentField.Identity = ColumnFlag(info.Identities, column);
    CurrentField.DefaultValue = Trim(ColumnValue(info.DefaultValues, column));
    CurrentField.DefaultIsExpression =
        ColumnFlag(info.DefaultExpressions, column) && !CurrentField.DefaultValue.empty();
    CurrentField.Generated = Trim(ColumnValue(info.ComputedColumns, column));
    if (!CurrentField.Generated.empty() && !SupportsGeneratedColumns()) {
        LogRunInfo(fmt::format("TTableCreator: column {} of {} is created as a plain column holding the "
                               "copied values: this database computes no columns",
                               CurrentField.Name, info.TableName));
        CurrentField.Generated.clear();
    }
}

std::string TTableCreator::ColumnLine() const {
    std::string line = QuoteName(CurrentField.Name) + " " + ConvertFieldType(CurrentField.FieldType);
    if (!CurrentField.Generated.empty())
        line += GetGeneratedClause();
    else if (!CurrentField.DefaultValue.empty())
        line += GetDefaultClause();
    if (CurrentField.NotNull)
        line += " not null ";
    if (CurrentField.Identity)
        line += GetIdentityClause();
    return line + "," + std::string(CRLF);
}

void TTableCreator::BuildCreateTableSql() {
    FillFieldNameList();
    Sql = "create table " + GetQuotedTableName() + " (" + std::string(CRLF);
    // Only an identity clause that declares the key itself (SQLite) makes a key clause superfluous;
    // a name or default that merely reads "primary key" does not.
    bool keyDeclared = false;
    for (int i = 0; i < TableInfo->FieldNames.Count(); ++i) {
        ReadCurrentField(i);
        Sql += ColumnLine();
        if (CurrentField.Identity && ContainsText(GetIdentityClause(), "PRIMARY KEY"))
            keyDeclared = true;
    }
    // The key's columns in the source key's order, which decides the order of its index.
    std::string keyList;
    for (const std::string& column : TableInfo->KeyColumns())
        keyList += (keyList.empty() ? "" : ",") + QuoteName(WrittenName(column));
    std::vector<std::string> constraints = ForeignKeyClauses();
    for (std::string& check : CheckClauses())
        constraints.push_back(std::move(check));
    if (!keyList.empty() && !keyDeclared)
        constraints.insert(constraints.begin(), PrimaryKeyClause(keyList));
    if (constraints.empty())
        Sql = DropTrailingChar(Trim(Sql), ',');
    for (size_t i = 0; i < constraints.size(); ++i)
        Sql += (i == 0 ? "" : "," + std::string(CRLF)) + constraints[i];
    Sql += std::string(CRLF) + ")" + GetTableSuffix();
}

// A key over a column the table does not have would fail the statement, so it is left out.
std::vector<std::string> TTableCreator::ForeignKeyClauses() const {
    std::vector<std::string> clauses;
    for (const TForeignKey& key : TableInfo->ForeignKeys) {
        const bool complete = std::all_of(key.Columns.begin(), key.Columns.end(), [&](const std::string& c) {
            return FindColumn(TableInfo->FieldNames, c) >= 0;
        });
        if (SupportsForeignKeys() && complete && !key.Columns.empty()) {
            clauses.push_back(ForeignKeyClause(key));
            continue;
        }
        LogRunInfo(fmt::format("TTableCreator: foreign key {} of {} is not created: {}", key.Name,
                               TableInfo->TableName,
                               complete ? "the database would check it on every row loaded"
                                        : "a column of it is not in the table"));
    }
    return clauses;
}

// The referenced table is named without a schema: SQLite, where keys are declared, allows none.
std::string TTableCreator::ForeignKeyClause(const TForeignKey& key) const {
    std::vector<std::string> columns;
    for (const std::string& column : key.Columns)
        columns.push_back(WrittenName(column));
    std::string clause = key.Name.empty() ? std::string() : "CONSTRAINT " + QuoteName(key.Name) + " ";
    clause += "FOREIGN KEY (" + QuotedList(columns) + ") REFERENCES " + QuoteName(key.ReferencedTable);
    if (!key.ReferencedColumns.empty())
        clause += " (" + QuotedList(key.ReferencedColumns) + ")";
    if (key.OnDelete != TReferentialAction::NoAction)
        clause += " ON DELETE " + std::string(ReferentialActionSql(key.OnDelete));
    if (key.OnUpdate != TReferentialAction::NoAction)
        clause += " ON UPDATE " + std::string(ReferentialActionSql(key.OnUpdate));
    return clause;
}

std::vector<std::string> TTableCreator::CheckClauses() const {
    std::vector<std::string> clauses;
    for (const TCheckConstraint& check : TableInfo->Checks)
        clauses.push_back((check.Name.empty() ? std::string() : "CONSTRAINT " + QuoteName(check.Name) + " ") +
                          "CHECK (" + check.Expression + ")");
    return clauses;
}

std::string TTableCreator::QuotedList(const std::vector<std::string>& columns) const {
    std::string list;
    for (const std::string& column : columns)
        list += (list.empty() ? "" : ",") + QuoteName(column);
    return list;
}

std::string TTableCreator::PrimaryKeyClause(const std::string& keyList) const {
    std::string name = "pk_" + ReplaceAll(ReplaceAll(TableInfo->TableName, " ", ""), "-", "_");
    name = Utf8Left(name, GetMaxFieldNameLength());
    return "CONSTRAINT " + ObjectName(name) + " PRIMARY KEY(" + keyList + ")";
}

void TTableCreator::BuildIndexSqls() {
    IndexSqls.Clear();
    TStringList usedNames;
    const TTableInfo& info = *TableInfo;
    for (int i = 0; i < info.IndexFields.Count(); ++i) {
        const std::string index = info.IndexFields.Names(i);
        if (IsKeyIndex(index)) {
            LogRunInfo(
                fmt::format("TTableCreator: index {} of {} is not created: it is the primary key's own",
                            index, info.TableName));
            continue;
        }
        const std::string columns = IndexColumnList(index);
        if (columns.empty())
            continue;
        const std::string name = IndexName(index, usedNames);
        usedNames.Add(name);
        const bool unique = SameText(info.IndexKinds.Values(index), "UNIQUE");
        IndexSqls.Add("create " + std::string(unique ? "unique " : "") + "index " + ObjectName(name) +
                      " on " + GetQuotedTableName() + " (" + columns + ")");
    }
}

// An index on exactly the key's columns, in the key's order and ascending, is the key's own index,
// which the table already has. Any other index serves other lookups and is made.
bool TTableCreator::IsKeyIndex(const std::string& index) const {
    const TTableInfo& info = *TableInfo;
    const std::vector<std::string> columns = SplitText(info.IndexFields.Values(index), ',');
    const std::vector<std::string> key = info.KeyColumns();
    if (columns.empty() || columns.size() != key.size())
        return false;
    for (size_t i = 0; i < columns.size(); ++i)
        if (!SameText(columns[i], key[i]) || info.IsDescending(index, i))
            return false;
    return true;
}

// The column as written into the table, which may carry a suffix that sets it apart.
std::string TTableCreator::WrittenName(const std::string& column) const {
    const int position = FindColumn(TableInfo->FieldNames, column);
    return position >= 0 && position < FieldNameList.Count() ? FieldNameList[position] : column;
}

std::string TTableCreator::IndexColumnList(const std::string& index) const {
    const TTableInfo& info = *TableInfo;
    std::string list;
    size_t position = 0;
    for (const std::string& column : SplitText(info.IndexFields.Values(index), ',')) {
        if (column.empty())
            continue;
        list += (list.empty() ? "" : ",") + QuoteName(WrittenName(column)) +
                (info.IsDescending(index, position) ? " DESC" : "");
        ++position;
    }
    return list;
}

std::string TTableCreator::IndexName(std::string_view index, const TStringList& usedNames) const {
    std::string name(index);
    const std::string& table = TableInfo->TableName;
    // Where indexes share one name space with the tables, an index named exactly like its table
    // would collide with it, so it gets the suffix too.
    if (!IndexNameScopeIsTable() && (!EndsText(table, name) || SameText(name, table)))
        name += "_" + table;
    name = ReplaceAll(name, " ", "");
    name = Utf8Left(name, GetMaxFieldNameLength());
    name = ReplaceAll(name, ".", "_");
    if (Utf8Length(name) <= 3 || !usedNames.Contains(name))
        return name;
    const std::string stem = DropRight(name, 3) + "_";
    // A random start, then counting on: the loop ends even when every number below 100 is taken.
    for (int number = RandomBelow100();; ++number)
        if (!usedNames.Contains(stem + std::to_string(number)))
            return stem + std::to_string(number);
}

std::string TTableCreator::RemoveAndReplaceChars(std::string name, bool dropQualifiers) const {
    name = RemoveAll(RemoveAll(Trim(name), RemovedChars), ForbiddenChars);
    if (dropQualifiers)
        name = DropQualifiers(name);
    return ReplaceByUnderscore(ReplaceByUnderscore(name, ReplacedChars), WideReplacedChars);
}

std::string TTableCreator::CleanTableName(std::string_view name) const {
    const std::string cleaned = RemoveAndReplaceChars(std::string(name), false);
    return AdjustName(Utf8Left(cleaned, GetMaxTableNameLength()));
}

std::string TTableCreator::CleanFieldName(std::string_view name, bool keepQualifiers) const {
    const std::string cleaned = RemoveAndReplaceChars(std::string(name), !keepQualifiers);
    return AdjustName(Utf8Left(cleaned, GetMaxFieldNameLength()));
}

std::string TTableCreator::CheckName(std::string_view name, std::string_view kind, int maxLength) const {
    if (Utf8Length(name) > static_cast<size_t>(maxLength))
        return std::string(kind) + " length can not > " + std::to_string(maxLength) + ".";
    std::string found;
    for (const TStringList* entries : {&ForbiddenChars, &ReplacedChars})
        for (const std::string& entry : *entries)
            if (name.find(entry) != std::string_view::npos)
                found += entry + " ";
    if (found.empty())
        return {};
    return std::string(kind) + " can not contain char \" " + found + " \".";
}

bool TTableCreator::CanKeepTableName(std::string_view name) const {
    const bool quoteChar =
        std::any_of(RemovedChars.begin(), RemovedChars.end(),
                    [name](const std::string& c) { return name.find(c) != std::string_view::npos; });
    const bool controlChar =
        std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    return !name.empty() && !quoteChar && !controlChar &&
           Utf8Length(name) <= static_cast<size_t>(GetMaxTableNameLength()) && !StartsText("sqlite_", name);
}

std::string TTableCreator::CheckTableName(std::string_view name) const {
    return CheckName(name, "Table Name", GetMaxTableNameLength());
}

std::string TTableCreator::CheckFieldName(std::string_view name) const {
    return CheckName(name, "Field Name", GetMaxFieldNameLength());
}

std::string TTableCreator::CheckIndexName(std::string_view name) const {
    return CheckName(name, "Index Name", GetMaxFieldNameLength());
}

} // namespace zandolin
