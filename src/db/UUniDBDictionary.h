#pragma once
// The dictionary over the database access layer: table and view lists from its metadata, plain
// queries, and the SQL Server questions that both plug-ins may ask (server version, databases).

#include "db/UDBDictionary.h"

namespace zandolin {

class TUniQuery;

class TUniDBDictionary : public TDBDictionary {
    ZANDOLIN_CLASS(TUniDBDictionary)
public:
    // user "@" server ":" port ":" database, each piece only when set, without a trailing ":".
    std::string GetConnectionDescription() const override;
    std::unique_ptr<TStringList> GetTables(std::string_view schema) override;
    std::unique_ptr<TStringList> GetViews(std::string_view schema) override;

    // The SQL Server major version read from "select @@version"; 0 when it is not a whole number
    // (only a version text of the form "Microsoft SQL Server  2000 - 8.00..." reads as one).
    int GetServerVersion();
    // The whole number between "Microsoft SQL Server" and the next "-" of a version text, else 0.
    static int ParseServerVersion(std::string_view versionText);
    // The database names of a SQL Server, in result order.
    std::unique_ptr<TStringList> GetDatabases();

protected:
    // Runs a statement and hands every row of its result to `action`.
    void ForEachQueryRow(std::string_view sql, const std::function<void(const TUniFields&)>& action) const;
    // A name as a string literal's content: "'" doubled, so a name can never change the statement.
    std::string Escape(std::string_view name) const;

private:
    std::unique_ptr<TStringList> ListTables(std::string_view schema, std::string_view tableType);
};

} // namespace zandolin
