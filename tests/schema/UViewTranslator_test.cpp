/*
 * Tests the view translator, which turns a SQL Server view, or one of a table's own expressions,
 * into SQL that SQLite accepts. It works from a catalog of the objects the run copies, each with
 * its column types. TranslateView is checked on its output text, on what SQLite computes from that
 * text, on the list of objects a view reads, and on the EViewNotTranslated it throws for
 * constructs it refuses. TranslateExpression is checked by using its output as a generated column
 * in an in-memory SQLite database.
 */
#include "schema/UViewTranslator.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace zandolin {
namespace {

// Each object gives its source name, its name in the copy and its column types; a/b maps to a_b,
// and the types drive type-dependent rewrites such as + and CAST.
TViewCatalog ShopCatalog() {
    TViewCatalog catalog;
    catalog.Database = "Shop";
    catalog.Schema = "dbo";
    catalog.Objects = {
        {"Customers", "Customers", {{"Id", "int"}, {"Name", "nvarchar(50)"}, {"City", "varchar(30)"}}},
        {"Order Lines", "Order Lines", {{"OrderId", "int"}, {"Qty", "int"}, {"Price", "decimal(10,2)"}}},
        {"Orders",
         "Orders",
         {{"Id", "int"}, {"CustomerId", "int"}, {"Placed", "datetime"}, {"Note", "nvarchar(max)"}}},
        {"a/b", "a_b", {{"x", "int"}}},
        {"Totals", "Totals", {{"OrderId", "int"}, {"Total", "decimal(38,2)"}}},
    };
    return catalog;
}

// Wraps a SELECT in a view v with one column c, checks the fixed header, and returns only the
// translated body so cases compare just the SELECT.
std::string Body(std::string_view select) {
    const TTranslatedView view =
        TranslateView("CREATE VIEW dbo.v AS " + std::string(select), "v", {"c"}, ShopCatalog());
    const std::string prefix = "CREATE VIEW \"v\" (\"c\") AS ";
    EXPECT_EQ(view.Sql.substr(0, prefix.size()), prefix);
    return view.Sql.substr(prefix.size());
}

// Brackets become double quotes, schema, database and NOLOCK are dropped, and TOP becomes a LIMIT
// placed last, also inside a subquery. + turns into || only where a side is text, and LEN trims
// trailing spaces first. AVG of an int column is cast back to an integer, and !< becomes >=.
TEST(ViewTranslator, translates_each_construct_to_sqlite) {
    struct TCase {
        std::string_view TSql, Sqlite;
    } cases[] = {
        {"SELECT [Id], \"Name\" FROM [dbo].[Customers]", R"(SELECT "Id", "Name" FROM "Customers")"},
        {"SELECT c.Name FROM Shop.dbo.Customers AS c WITH (NOLOCK)",
         R"(SELECT "c"."Name" FROM "Customers" AS "c")"},
        {"select x from [a/b]", R"(SELECT "x" FROM "a_b")"},
        {"SELECT dbo.Customers.Name FROM dbo.Customers", R"(SELECT "Customers"."Name" FROM "Customers")"},
        {"SELECT TOP 5 Id FROM Customers ORDER BY Name DESC",
         R"(SELECT "Id" FROM "Customers" ORDER BY "Name" DESC LIMIT 5)"},
        {"SELECT TOP (3) * FROM Orders WHERE Id IN (SELECT TOP 1 OrderId FROM [Order Lines])",
         R"(SELECT * FROM "Orders" WHERE "Id" IN ( SELECT "OrderId" FROM "Order Lines" LIMIT 1 ) LIMIT (3))"},
        {"SELECT ISNULL(City, N'none') FROM Customers", R"(SELECT IFNULL("City", 'none') FROM "Customers")"},
        {"SELECT Name + ' (' + City + ')' FROM Customers",
         R"(SELECT "Name" || ' (' || "City" || ')' FROM "Customers")"},
        {"SELECT Qty + 1, Price * Qty FROM [Order Lines]",
         R"(SELECT "Qty" + 1, "Price" * "Qty" FROM "Order Lines")"},
        {"SELECT Total = Qty * 2 FROM [Order Lines]", R"(SELECT "Qty" * 2 AS "Total" FROM "Order Lines")"},
        {"SELECT LEN(Name), UPPER(LTRIM(City)) FROM Customers",
         R"(SELECT length(rtrim("Name")), UPPER(LTRIM("City")) FROM "Customers")"},
        {"SELECT CHARINDEX('a', Name) FROM Customers", R"(SELECT instr("Name", 'a') FROM "Customers")"},
        {"SELECT SUBSTRING(Name, 2, 3) FROM Customers",
         R"(SELECT substr("Name", max(2, 1), max((3) + min(2, 1) - 1, 0)) FROM "Customers")"},
        {"SELECT CAST(Id AS varchar(5)), CONVERT(decimal(10,1), Price) FROM Customers, [Order Lines]",
         R"(SELECT substr(CAST("Id" AS TEXT), 1, 5), round(CAST("Price" AS REAL), 1) FROM "Customers" , "Order Lines")"},
        {"SELECT YEAR(Placed), DATEPART(hour, Placed) FROM Orders",
         R"(SELECT CAST(strftime('%Y', "Placed") AS INTEGER), CAST(strftime('%H', "Placed") AS INTEGER) FROM "Orders")"},
        {"SELECT AVG(Qty) FROM [Order Lines] GROUP BY OrderId HAVING COUNT(*) > 1",
         R"(SELECT CAST(avg("Qty") AS INTEGER) FROM "Order Lines" GROUP BY "OrderId" HAVING COUNT(*) > 1)"},
        {"SELECT DISTINCT CASE WHEN Qty !< 2 THEN 'many' ELSE 'one' END FROM [Order Lines]",
         R"(SELECT DISTINCT CASE WHEN "Qty" >= 2 THEN 'many' ELSE 'one' END FROM "Order Lines")"},
        {"SELECT o.Id FROM Orders o LEFT JOIN Totals t ON t.OrderId = o.Id UNION ALL SELECT Id FROM "
         "Customers",
         R"(SELECT "o"."Id" FROM "Orders" "o" LEFT JOIN "Totals" "t" ON "t"."OrderId" = "o"."Id" UNION ALL SELECT "Id" FROM "Customers")"},
        {"SELECT Id -- the key\n FROM /* all */ Customers WITH CHECK OPTION;",
         R"(SELECT "Id" FROM "Customers")"},
    };
    // Comments, WITH CHECK OPTION and the closing semicolon vanish, and tokens are rejoined with
    // single spaces, so " , " and "( SELECT" appear in the expectations.
    for (const TCase& c : cases)
        EXPECT_EQ(Body(c.TSql), c.Sqlite) << c.TSql;
}

// The value SQLite computes for the translation of one T-SQL expression.
std::string SqliteValue(std::string_view expression) {
    const std::string sql = Body("SELECT " + std::string(expression));
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_stmt* statement = nullptr;
    std::string value = "<error>";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    // Finalizing a null statement is a no-op in SQLite, so this is reached safely even when
    // prepare failed.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

// The values SQL Server gives, where SQLite's functions of the same name would differ.
TEST(ViewTranslator, gives_sql_servers_values_at_the_edges) {
    struct TCase {
        std::string_view TSql, Value;
    } cases[] = {
        {"SUBSTRING('abcdef', 0, 3)", "ab"},
        {"SUBSTRING('abcdef', -1, 3)", "a"},
        {"SUBSTRING('abcdef', 5, 10)", "ef"},
        {"LEFT('abc', 5)", "abc"},
        {"RIGHT('abcdef', 2)", "ef"},
        {"RIGHT('ab', 5)", "ab"},
        {"LEN('ab  ')", "2"},
        {"CAST('abcdef' AS varchar(3))", "abc"},
        {"DATEADD(month, 1, '2024-01-31 10:00:00.123')", "2024-02-29 10:00:00.123"},
        {"DATEADD(quarter, 1, '2024-11-30 10:00:00')", "2025-02-28 10:00:00"},
        {"DATEADD(year, -1, '2024-02-29')", "2023-02-28"},
        {"DATEADD(minute, -90, '2024-03-01 00:30:00.5')", "2024-02-29 23:00:00.5"},
        {"DATEADD(week, 2, '2024-12-25')", "2025-01-08"},
        {"DATEDIFF(minute, '2024-01-01 23:59:59', '2024-01-02 00:00:00')", "1"},
        {"DATEDIFF(second, '2024-01-01 23:59:59', '2024-01-02 00:00:01')", "2"},
        {"DATEDIFF(hour, '2024-01-02 01:00', '2024-01-01 23:59')", "-2"},
        {"DATEDIFF(year, '2023-12-31', '2024-01-01')", "1"},
        {"DATEDIFF(quarter, '2023-12-31', '2024-01-01')", "1"},
        {"DATEPART(quarter, '2024-05-01')", "2"},
        {"DATEPART(dayofyear, '2024-12-31')", "366"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SqliteValue(c.TSql), c.Value) << c.TSql;
}

// The declared column list becomes the quoted list after the view name, and Reads lists the
// catalog objects in the order the FROM clause names them.
TEST(ViewTranslator, names_the_view_columns_and_the_objects_it_reads) {
    const TTranslatedView view = TranslateView(
        "create view [dbo].[Big Orders] ([Order], Total)\nAS\nSELECT t.OrderId, t.Total FROM dbo.Totals t "
        "JOIN dbo.Orders o ON o.Id = t.OrderId",
        "Big Orders", {"Order", "Total"}, ShopCatalog());
    EXPECT_EQ(
        view.Sql,
        R"(CREATE VIEW "Big Orders" ("Order", "Total") AS SELECT "t"."OrderId", "t"."Total" FROM "Totals" "t" JOIN "Orders" "o" ON "o"."Id" = "t"."OrderId")");
    EXPECT_EQ(view.Reads, (std::vector<std::string>{"Totals", "Orders"}));
}

// Each case must throw EViewNotTranslated whose message contains the construct. Objects missing
// from the catalog, another schema or another database, and + or CAST on types the catalog cannot
// vouch for are all refused.
TEST(ViewTranslator, refuses_what_it_cannot_translate_naming_the_construct) {
    struct TCase {
        std::string_view TSql, Construct;
    } cases[] = {
        {"SELECT TOP 10 PERCENT Id FROM Customers", "TOP ... PERCENT"},
        {"SELECT TOP 1 Id FROM Customers UNION SELECT Id FROM Orders", "TOP in a part of a UNION"},
        {"SELECT ROW_NUMBER() OVER (ORDER BY Id) FROM Customers", "the function ROW_NUMBER"},
        {"SELECT Id FROM Customers ORDER BY Id OFFSET 2 ROWS", "OFFSET ... FETCH"},
        {"SELECT CONVERT(varchar(10), Placed, 103) FROM Orders", "CONVERT with a style"},
        {"SELECT CAST(Price AS varchar(10)) FROM [Order Lines]", "not a text or a whole number"},
        {"SELECT CAST(Placed AS int) FROM Orders", "CAST or CONVERT to int"},
        {"SELECT DATEPART(weekday, Placed) FROM Orders", "DATEPART with the date part weekday"},
        {"SELECT DATEADD(millisecond, 1, Placed) FROM Orders", "DATEADD with the date part millisecond"},
        {"SELECT Placed + 1 FROM Orders", "+ beside a value whose type is not known or is a date"},
        {"SELECT x.y + 'a' FROM (SELECT 1 AS y) x", "+ beside a value whose type is not known"},
        {"SELECT Id FROM dbo.Suppliers", "it reads dbo.Suppliers, which this run does not copy"},
        {"SELECT Id FROM Sales.Orders", "it reads Sales.Orders, which this run does not copy"},
        {"SELECT Id FROM Other.dbo.Orders", "a name of another database (Other.dbo.Orders)"},
        {"SELECT Name FROM Customers WHERE Name LIKE '[A-C]%'", "LIKE with a [ ] pattern"},
        {"SELECT Name COLLATE Latin1_General_CS_AS FROM Customers", "COLLATE"},
        {"WITH x AS (SELECT 1 AS a) SELECT a FROM x", "a common table expression (WITH)"},
        {"SELECT 0x00FF", "a binary literal (0x00FF)"},
        {"SELECT CHARINDEX('a', Name, 2) FROM Customers", "the function CHARINDEX with 3 arguments"},
        {"SELECT Id FROM Customers CROSS APPLY (SELECT 1 AS a) z", "CROSS/OUTER APPLY"},
    };
    for (const TCase& c : cases) {
        try {
            Body(c.TSql);
            // Reached only when Body returned, which means the construct was wrongly translated;
            // an exception of another type would escape and fail the test.
            ADD_FAILURE() << "translated: " << c.TSql;
        } catch (const EViewNotTranslated& e) {
            EXPECT_NE(std::string(e.what()).find(c.Construct), std::string::npos)
                << c.TSql << " -> " << e.what();
        }
    }
}

// A computed column's or a CHECK's expression, as SQL Server keeps it, becomes an expression that
// SQLite accepts in a table and computes to SQL Server's value.
TEST(ViewTranslator, translates_a_tables_own_expressions_to_what_sqlite_computes_alike) {
    // Columns the expressions refer to, with types that decide how + and CONVERT translate.
    const TViewSourceObject lines{"Lines",
                                  "Lines",
                                  {{"Id", "int"},
                                   {"Name", "nvarchar(20)"},
                                   {"Price", "decimal(10,2)"},
                                   {"Qty", "int"},
                                   {"Placed", "datetime"}}};
    struct TCase {
        std::string_view TSql, Value;
    } cases[] = {
        {"([Price]*[Qty])", "39.98"},
        {"(upper([Name])+N'-'+CONVERT([nvarchar](10),[Id],(0)))", "PEN-7"},
        {"(CONVERT([varchar](4),[Id]))", "7"},
        {"(datepart(year,[Placed])*(100)+datepart(month,[Placed]))", "202402"},
        {"(case when [Qty]>(1) then 'many' else 'one' end)", "many"},
        {"([Qty]>(0) AND [Qty]<(1000))", "1"},
        {"(isnull([Name],'')+'!')", "pen!"},
    };
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    for (const TCase& c : cases) {
        // Using the translation as a GENERATED ALWAYS column makes SQLite itself accept it inside
        // a table definition, where only deterministic expressions without subqueries are allowed.
        const std::string sql = "CREATE TABLE Lines (Id, Name, Price, Qty, Placed, g GENERATED ALWAYS AS (" +
                                TranslateExpression(c.TSql, lines) +
                                "));INSERT INTO Lines VALUES (7, 'pen', 19.99, 2, '2024-02-29 10:00:00');";
        std::string value = "<error>";
        char* error = nullptr;
        // Both statements run in one exec; on failure error holds SQLite's message, which is
        // printed with the mismatch and then freed.
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, "SELECT g FROM Lines", -1, &statement, nullptr);
            if (sqlite3_step(statement) == SQLITE_ROW)
                value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            sqlite3_finalize(statement);
        }
        EXPECT_EQ(value, c.Value) << c.TSql << " -> " << TranslateExpression(c.TSql, lines) << " "
                                  << (error ? error : "");
        sqlite3_free(error);
        // Dropping the table lets the next case create Lines again in the same database.
        sqlite3_exec(db, "DROP TABLE IF EXISTS Lines", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

TEST(ViewTranslator, refuses_a_tables_expression_that_sqlite_cannot_keep) {
    const TViewSourceObject table{"T", "T", {{"Placed", "datetime"}, {"Id", "int"}}};
    // The current time is not deterministic, a subquery cannot appear in a table's expression, and
    // CONVERT with a style is refused as in views, so each must throw.
    for (const std::string_view expression :
         {"(datediff(day,[Placed],getdate()))", "(CURRENT_TIMESTAMP)", "((select max([Id]) from [T]))",
          "(CONVERT([varchar](10),[Placed],(103)))"}) {
        EXPECT_THROW(TranslateExpression(expression, table), EViewNotTranslated) << expression;
    }
}

} // namespace
} // namespace zandolin
