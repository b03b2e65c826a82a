#pragma once
// The SQL Server dialect: bracket quoting, typed parameters through convert(),
// an upsert written as "if not exists ... insert ... else update", and "select
// top n" row limits.

#include "db/UDBHelper.h"

namespace zandolin {

class TMsSqlDBHelper : public TDBHelper {
    ZANDOLIN_CLASS(TMsSqlDBHelper)
public:
    std::string QuoteIdentifier(std::string_view name) const override;
    TStringList GetUpsertStatements(std::string_view schema, std::string_view table,
                                    const TStringList& values, const TStringList& fields,
                                    const TStringList& keyFields) const override;
    std::string GetParamExpression(std::string_view paramName, std::string_view typeName) const override;
    std::string GetParamExpression2(std::string_view paramName, std::string_view typeName) const override;
    bool NeedStringToDateFunction() const override { return false; }
    // A text that is not written wide loses what the server's code page lacks.
    bool WritesTextsWide() const override { return true; }
    std::string GetConnectionTestSql() const override;
    std::string LimitRows(std::string_view sql, std::int64_t count) const override;
    // insert ... output inserted.[a], ... values (...)
    std::string InsertReturningRow(std::string_view table, std::string_view into, std::string_view rows,
                                   const std::vector<std::string>& returned) const override;
    std::string GetClobTypeNames() const override;
};

} // namespace zandolin
