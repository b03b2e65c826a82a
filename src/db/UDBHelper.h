#pragma once
// The SQL dialect of one database: identifier quoting, string escaping,
// parameter expressions, the upsert statement, row limits, the connection test
// statement and large-object type names. Every component that writes SQL text
// asks its database's helper instead of hard-coding a dialect.

#include "base/UObject.h"
#include "platform/uni/UFieldTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class EUniError;
class TStringList;
class TUniConnection;

class TDBHelper : public TObject {
    ZANDOLIN_CLASS(TDBHelper)
public:
    virtual std::string QuoteIdentifier(std::string_view name) const;
    // Doubles every "'"; adds no surrounding quotes.
    virtual std::string EscapeString(std::string_view text) const;
    // The text as one quoted string literal of the dialect.
    std::string StringLiteral(std::string_view text) const { return "'" + EscapeString(text) + "'"; }
    virtual bool UseCommitBatches() const;
    virtual int GetCommitCount() const;
    // The statements, run one after the other for each row, that update the rows whose key columns
    // hold the row's key values, or insert the row when there is none; whatever indexes the table
    // has. `values` holds the value expression of each column of `fields`, in the same order;
    // every key column is one of `fields`.
    virtual TStringList GetUpsertStatements(std::string_view schema, std::string_view table,
                                            const TStringList& values, const TStringList& fields,
                                            const TStringList& keyFields) const = 0;
    virtual std::string GetParamExpression(std::string_view paramName, std::string_view typeName) const;
    // "[a]=va" for each column of `fields` that `skipped` does not hold, with the value expressions
    // of `values`.
    TStringList Assignments(const TStringList& values, const TStringList& fields,
                            const TStringList& skipped) const;
    // "[k1]=v1 and [k2]=v2" for the key columns, with the value expressions of `values` and the
    // dialect's key comparison (`KeyEquals`). Raises naming a key column that is not one of `fields`.
    std::string KeyCondition(const TStringList& values, const TStringList& fields,
                             const TStringList& keyFields) const;
    // The comparison that finds a row by one key column: a user of an update or upsert expects a
    // NULL in the key to find the row that holds NULL there. "[k]=v" where the dialect cannot say so.
    virtual std::string KeyEquals(std::string_view quotedColumn, std::string_view value) const;
    // Whether a failed write says the database itself stopped taking rows (then every later row
    // fails the same way) rather than that the row was refused. A connection failure or timeout of
    // ODBC (SQLSTATE 08..., HYT..) here; each database adds its own codes.
    virtual bool IsDestinationFailure(const EUniError& error) const;
    // Whether texts are written as wide (Unicode) values whatever the connection's UseUnicode says.
    virtual bool WritesTextsWide() const { return false; }
    // For large-object columns.
    virtual std::string GetParamExpression2(std::string_view paramName, std::string_view typeName) const;
    virtual std::string GetDateKeyword() const;
    virtual bool NeedStringToDateFunction() const = 0;
    virtual std::string GetStringToDateFunction(TFieldType fieldType) const;
    // Empty when the database has no statement to test a connection with.
    virtual std::string GetConnectionTestSql() const;
    virtual std::string LimitRows(std::string_view sql, std::int64_t count) const;
    // An insert into `table` that returns the row as written, its defaults and a generated key in
    // it: `into` is " (columns)" or empty, `rows` " values (...)" or " default values", `returned`
    // the quoted columns to return joined by ", ". RETURNING here; a database may say it otherwise.
    virtual std::string InsertReturningRow(std::string_view table, std::string_view into,
                                           std::string_view rows,
                                           const std::vector<std::string>& returned) const;
    // The column every row of a table without a key is found by ("rowid"); empty where none is.
    virtual std::string_view RowIdColumn() const { return {}; }
    virtual std::string GetClobTypeNames() const;
    virtual bool CanCountRecords(TUniConnection* connection, std::string_view sql) const;
    // Lets a database rewrite a name=type list of column types before they are
    // used.
    virtual void AdjustFieldTypes(TStringList& list) const;

    // Whether the name is a key word of SQLite or of T-SQL (any letter case): such a name is an
    // identifier only when it is quoted.
    static bool IsReservedWord(std::string_view name);

    // [schema].[table], or [table] when the schema is blank.
    std::string QualifyName(std::string_view schema, std::string_view table) const;
    // Each name quoted, joined by "," without blanks.
    std::string QuoteList(const TStringList& names) const;

protected:
    // "[name]" with "]" doubled; a name that is a whole bracketed identifier
    // is taken as quoted already.
    static std::string QuoteWithBrackets(std::string_view name);
    // "[...]" as a whole, with every inner "]" doubled: any other name could
    // end the identifier early and change the statement it is put in.
    static bool IsBracketQuoted(std::string_view name);
    // The items joined by "," without blanks.
    static std::string JoinList(const TStringList& items);
};

} // namespace zandolin
