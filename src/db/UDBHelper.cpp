#include "db/UDBHelper.h"

#include "app/UException.h"
#include "app/UStrUtil.h"
#include "app/UStringList.h"

namespace zandolin {

std::string TDBHelper::QuoteIdentifier(std::string_view name) const {
    return std::string(name);
}

std::string TDBHelper::EscapeString(std::string_view text) const {
    return ReplaceAll(text, "'", "''");
}

bool TDBHelper::UseCommitBatches() const {
    return true;
}

int TDBHelper::GetCommitCount() const {
    return 1000;
}

std::string TDBHelper::GetParamExpression(std::string_view paramName, std::string_view) const {
    return ":" + std::string(paramName);
}

std::string TDBHelper::GetParamExpression2(std::string_view paramName, std::string_view) const {
    return ":" + std::string(paramName);
}

std::string TDBHelper::GetDateKeyword() const {
    return {};
}

std::string TDBHelper::GetStringToDateFunction(TFieldType) const {
    // A database that declares the need must also say which function answers it.
    if (NeedStringToDateFunction())
        throw Exception("Class: " + std::string(ClassName()) + " Should implement GetStringToDateFunction");
    return {};
}

std::string TDBHelper::GetConnectionTestSql() const {
    return {};
}

std::string TDBHelper::LimitRows(std::string_view sql, std::int64_t) const {
    return std::string(sql);
}

std::string TDBHelper::GetClobTypeNames() const {
    return "CLOB";
}

bool TDBHelper::CanCountRecords(TUniConnection*, std::string_view) const {
    return true;
}

void TDBHelper::AdjustFieldTypes(TStringList&) const {}

std::string TDBHelper::QualifyName(std::string_view schema, std::string_view table) const {
    std::string qualified = QuoteIdentifier(Trim(table));
    std::string trimmedSchema = Trim(schema);
    if (!trimmedSchema.empty())
        qualified = QuoteIdentifier(trimmedSchema) + "." + qualified;
    return qualified;
}

std::string TDBHelper::QuoteList(const TStringList& names) const {
    TStringList quoted;
    for (const std::string& name : names)
        quoted.Add(QuoteIdentifier(name));
    return JoinList(quoted);
}

bool TDBHelper::IsBracketQuoted(std::string_view name) {
    if (name.size() < 2 || name.front() != '[' || name.back() != ']')
        return false;
    std::string_view inner = name.substr(1, name.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i)
        if (inner[i] == ']' && (++i == inner.size() || inner[i] != ']'))
            return false;
    return true;
}

std::string TDBHelper::QuoteWithBrackets(std::string_view name) {
    if (IsBracketQuoted(name))
        return std::string(name);
    // A doubled "]" keeps a name like "a]b" one identifier instead of ending it
    // early.
    return "[" + ReplaceAll(name, "]", "]]") + "]";
}

std::string TDBHelper::JoinList(const TStringList& items) {
    std::string joined;
    for (const std::string& item : items) {
        if (!joined.empty())
            joined += ',';
        joined += item;
    }
    return joined;
}

} // namespace zandolin
