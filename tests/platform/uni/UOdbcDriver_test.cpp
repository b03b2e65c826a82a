// Texts the SQL Server provider builds without a server: connection strings and count statements.
#include "platform/uni/UOdbcDriver.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

// Always sets the database to Sales and leaves the Driver option unset, so each string starts with
// the FreeTDS defaults unless a test sets a driver.
TUniConnectParams Params(std::string server, int port, std::string user, std::string password) {
    TUniConnectParams params;
    params.Server = std::move(server);
    params.Port = port;
    params.Database = "Sales";
    params.Username = std::move(user);
    params.Password = std::move(password);
    return params;
}

TEST(OdbcConnectionString, DriverAuthenticationAndQuotedValues) {
    // The password p;w}d must be braced because it holds a semicolon, and its closing brace is
    // doubled, giving PWD={p;w}}d}.
    TUniConnectParams sqlLogin = Params("db1", 1433, "sa", "p;w}d");
    EXPECT_EQ(OdbcConnectionString(sqlLogin),
              "DRIVER={FreeTDS};SERVER=db1;PORT=1433;DATABASE=Sales;UID=sa;"
              "PWD={p;w}}d};TDS_Version=7.4;ClientCharset=UTF-8;PacketSize=32767");

    // With Windows authentication and an empty user name, UID and PWD are left out and
    // Trusted_Connection=Yes takes their place.
    TUniConnectParams integrated = Params("db1", 1500, "", "");
    integrated.Options.SetValue("Authentication", "auWindows");
    EXPECT_EQ(OdbcConnectionString(integrated),
              "DRIVER={FreeTDS};SERVER=db1;PORT=1500;DATABASE=Sales;"
              "Trusted_Connection=Yes;TDS_Version=7.4;ClientCharset=UTF-8;PacketSize=32767");

    // Windows authentication with a domain user still sends UID and PWD. Only that part of the
    // string is checked.
    TUniConnectParams ntlm = Params("db1", 1433, "CORP\\ann", "x");
    ntlm.Options.SetValue("Authentication", "auWindows");
    EXPECT_NE(OdbcConnectionString(ntlm).find(";UID=CORP\\ann;PWD=x;"), std::string::npos);

    // A named instance is found through the server's browser unless a port other than the default is set.
    EXPECT_EQ(OdbcConnectionString(Params("host\\inst", 1433, "sa", "x")).find("PORT="), std::string::npos);

    // The Microsoft driver joins the port to the server with a comma and gets none of the FreeTDS
    // extras.
    TUniConnectParams microsoft = Params("db1", 1444, "sa", "x");
    microsoft.Options.SetValue("Driver", "ODBC Driver 18 for SQL Server");
    EXPECT_EQ(OdbcConnectionString(microsoft),
              "DRIVER={ODBC Driver 18 for SQL Server};SERVER=db1,1444;DATABASE=Sales;UID=sa;PWD=x");
}

// A trailing ORDER BY and semicolon are dropped from the count. An ORDER BY is kept when it is
// inside a subquery, when TOP or OFFSET needs it, or when the words are inside quotes. The newline
// before the closing parenthesis keeps a trailing line comment from swallowing it. FOR XML, a
// batch of several statements and a CTE get an empty string, meaning no count statement is built.
TEST(SqlServerCountSql, OrderByIsDroppedUnlessTopOrOffsetNeedsIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"select a from t order by a;", "SELECT COUNT(*) FROM (select a from t\n) AS counted"},
        {"select a, (select top 1 b from u order by b) c from t",
         "SELECT COUNT(*) FROM (select a, (select top 1 b from u order by b) c from t\n) AS counted"},
        {"select top 5 a from t order by a",
         "SELECT COUNT(*) FROM (select top 5 a from t order by a\n) AS counted"},
        {"select a from t order by a offset 5 rows",
         "SELECT COUNT(*) FROM (select a from t order by a offset 5 rows\n) AS counted"},
        {"select ' order by ' as a from t",
         "SELECT COUNT(*) FROM (select ' order by ' as a from t\n) AS counted"},
        {"select a from t for xml auto", ""},
        {"declare @x int; select @x", ""},
        {"with c as (select 1 a) select a from c", ""},
    };
    // The source SQL is streamed to name the failing case.
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(SqlServerCountSql(sql), expected) << sql;
}

} // namespace
} // namespace zandolin
