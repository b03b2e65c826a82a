// A schema copied with tables= arrives with its views: each view that translates is a SQLite view
// giving the rows the server's view gives, value by value; a view over a view follows it; a view
// that does not translate, or reads a table the run did not copy, is named in the log with why.
#include "e2e/E2EInspect.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using test::Comparable;
using test::SqliteRows;
using test::TRows;
using test::TStrings;

// The server builds this database once per suite. The runs copy only Customers, Orders and Order
// Lines, so Secret is left behind, and Hidden and OnHidden can only be refused. Ranked and Styled
// use ROW_NUMBER and CONVERT with a style, which the first test expects in the log as refusals.
// That makes 13 views: 9 created and 4 not created.
constexpr std::string_view Fixture = R"(CREATE DATABASE ViewShop
GO
USE ViewShop
CREATE LOGIN viewer WITH PASSWORD = 'Viewer-Pass-1', DEFAULT_DATABASE = ViewShop
GO
CREATE TABLE dbo.Customers (Id int NOT NULL PRIMARY KEY, First nvarchar(20) NOT NULL, Last nvarchar(20) NOT NULL,
  City varchar(20) NULL, Joined datetime NOT NULL)
CREATE TABLE dbo.Orders (Id int NOT NULL PRIMARY KEY, CustomerId int NOT NULL, Placed datetime NOT NULL,
  Shipped date NULL, Note nvarchar(50) NULL)
CREATE TABLE dbo.[Order Lines] (OrderId int NOT NULL, Line int NOT NULL, Qty int NOT NULL, Price decimal(10,2) NOT NULL,
  PRIMARY KEY (OrderId, Line))
CREATE TABLE dbo.Secret (Id int NOT NULL PRIMARY KEY)
INSERT INTO dbo.Customers VALUES (1, N'Anna', N'Bauer', 'Berlin', '2020-01-15 08:30:00'),
  (2, N'Bob', N'Stark', NULL, '2021-06-01 12:00:00'), (3, N'Chloé', N'Martin', '  Paris ', '2022-02-28 23:59:59'),
  (4, N'Dan', N'Okafor', 'Lagos', '2023-12-31 00:00:00')
INSERT INTO dbo.Orders VALUES (10, 1, '2024-01-31 10:00:00', '2024-02-03', N'gift'),
  (11, 1, '2024-02-29 22:15:30', NULL, NULL), (12, 3, '2023-12-15 06:45:00', '2024-01-02', N'rush'),
  (13, 4, '2024-03-31 09:00:00', '2024-04-01', NULL)
INSERT INTO dbo.[Order Lines] VALUES (10, 1, 2, 19.99), (10, 2, 1, 5.00), (11, 1, 5, 3.25), (12, 1, 1, 120.00),
  (12, 2, 3, 7.50), (13, 1, 4, 0.99)
INSERT INTO dbo.Secret VALUES (1)
GO
CREATE VIEW dbo.[Customer Names] AS
SELECT Id, First + ' ' + Last AS FullName, ISNULL(City, 'unknown') AS City, UPPER(Last) AS Upper,
  LOWER(First) AS Lower, LEN(LTRIM(RTRIM(City))) AS CityLength -- trailing blanks do not count
FROM dbo.Customers
GO
CREATE VIEW [dbo].[Texts] AS SELECT [Id], SUBSTRING([Last], 2, 3) AS Part, CHARINDEX('a', Last) AS APos,
  CAST(Id AS varchar(10)) + '-' + [City] AS Code FROM [dbo].[Customers] WHERE City IS NOT NULL
GO
CREATE VIEW dbo.Dates AS SELECT Id, YEAR(Placed) AS Y, MONTH(Placed) AS M, DAY(Placed) AS D,
  DATEPART(hour, Placed) AS H, DATEADD(month, 1, Placed) AS NextMonth, DATEADD(year, -1, Placed) AS YearBefore,
  DATEADD(day, -10, Placed) AS TenDaysBefore, DATEADD(hour, 5, Placed) AS Later,
  DATEDIFF(day, Placed, Shipped) AS DaysToShip, DATEDIFF(month, '2023-11-30', Placed) AS Months,
  DATEDIFF(hour, Placed, Shipped) AS Hours
FROM dbo.Orders WHERE Placed < GETDATE() AND Placed < CURRENT_TIMESTAMP
GO
CREATE VIEW dbo.[Order Totals] AS
SELECT o.Id, c.Last, COUNT(*) AS Lines, SUM(l.Qty * l.Price) AS Total, AVG(l.Qty) AS AvgQty
FROM dbo.Orders o JOIN dbo.Customers AS c ON c.Id = o.CustomerId
  INNER JOIN dbo.[Order Lines] l WITH (NOLOCK) ON l.OrderId = o.Id
GROUP BY o.Id, c.Last HAVING COUNT(*) >= 1
GO
CREATE VIEW dbo.[Big Orders] AS SELECT TOP 2 Id, Total FROM dbo.[Order Totals] ORDER BY Total DESC
GO
CREATE VIEW dbo.Kinds AS SELECT DISTINCT CASE WHEN Qty >= 3 THEN 'many' WHEN Qty = 1 THEN 'one' ELSE 'few' END AS Kind
FROM dbo.[Order Lines]
GO
CREATE VIEW dbo.People AS SELECT Id, Last AS Name, 'customer' AS Kind FROM dbo.Customers
UNION ALL SELECT Id + 100, Note, 'order' FROM dbo.Orders WHERE Note IS NOT NULL
GO
CREATE VIEW dbo.Buyers AS SELECT Id, Last FROM dbo.Customers c
WHERE EXISTS (SELECT 1 FROM dbo.Orders o WHERE o.CustomerId = c.Id) AND Id IN (SELECT CustomerId FROM dbo.Orders)
GO
CREATE VIEW dbo.Casts AS SELECT OrderId * 10 + Line AS Id, CAST(Price AS int) AS Whole,
  CONVERT(decimal(10,1), Price) AS Rounded, CAST(Qty AS float) / 2 AS Half, CAST('2024-03-01' AS date) AS Fixed
FROM dbo.[Order Lines]
GO
CREATE VIEW dbo.Ranked AS SELECT Id, ROW_NUMBER() OVER (ORDER BY Id) AS N FROM dbo.Customers
GO
CREATE VIEW dbo.Styled AS SELECT Id, CONVERT(varchar(10), Placed, 103) AS Day FROM dbo.Orders
GO
CREATE VIEW dbo.Hidden AS SELECT Id FROM dbo.Secret
GO
CREATE VIEW dbo.OnHidden AS SELECT Id FROM dbo.Hidden
GO
)";

// Every view that translates; each one's first column tells its rows apart.
const TStrings Translated = {"Big Orders", "Buyers",       "Casts",  "Customer Names", "Dates",
                             "Kinds",      "Order Totals", "People", "Texts"};

// One SQL Server serves the whole suite, while each test gets its own temporary folder, SQLite
// target and log.
class ViewsTest : public testing::Test {
protected:
    // Static, so the fixture script runs once for all tests rather than once per test.
    static void SetUpTestSuite() {
        Server = std::make_unique<test::TestSqlServer>(test::FixtureText{Fixture});
    }
    static void TearDownTestSuite() { Server.reset(); }

    // The folder must exist before a run, since both the target file and the log file are placed
    // in it.
    void SetUp() override { fs::create_directories(Folder); }

    // Builds the logon keys for the server and the target, then adds the three copied tables and
    // the log file. Extra keys go last, so a test can add options such as copy_views. The result
    // is returned without any checks.
    test::TRunResult Copy(const TStrings& extra = {}) const {
        TStrings arguments = test::LogonKeys(*Server, Target);
        // Order Lines is double-quoted inside tables= because its name contains a blank.
        arguments.insert(arguments.end(), {"tables=Customers,Orders,\"Order Lines\"", "logfile=" + Log});
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return test::RunZandolin(arguments);
    }
    // Reads the view on the server as a source table of schema dbo; these are the rows the copy
    // must match.
    TRows ServerRows(const std::string& view) const {
        return test::ReadSourceTable(*Server, "dbo", view).Rows;
    }
    TRows CopyRows(const std::string& view) const {
        // Sorts by the first column, which for each view in Translated tells its rows apart.
        return SqliteRows(Target, "select * from " + test::DoubleQuoteName(view) + " order by 1");
    }
    // Sorted by name, so the result can be compared directly with Translated, which is listed in
    // the same order.
    TStrings SqliteViews() const {
        TStrings names;
        for (const auto& row :
             SqliteRows(Target, "select name from sqlite_master where type = 'view' order by name"))
            names.push_back(row[0]);
        return names;
    }

    static inline std::unique_ptr<test::TestSqlServer> Server;
    // Declaration order matters: Folder needs Dir, and Target and Log need Folder.
    test::TTempDir Dir;
    std::string Folder = Dir.File("views");
    std::string Target = Folder + "/copy.sqlite";
    std::string Log = Folder + "/copy.log";
};

TEST_F(ViewsTest, EachTranslatedViewGivesTheServersRowsAndTheOthersAreNamed) {
    const test::TRunResult run = Copy();
    ASSERT_EQ(run.ExitCode, 0) << run.Err << test::LogExcerpt(Log);
    // An exact match means no refused view was created and no translated one is missing.
    ASSERT_EQ(SqliteViews(), Translated) << test::LogExcerpt(Log);
    for (const std::string& view : Translated) {
        const TRows expected = ServerRows(view);
        // Guards against an empty copy matching an empty server result and passing without testing
        // anything.
        EXPECT_FALSE(expected.empty()) << view;
        EXPECT_EQ(Comparable(CopyRows(view)), Comparable(expected)) << view;
    }
    const TStrings log = test::LogLines(Log);
    // Each line names the reason for one refusal. The last line is the count summary, 9 created
    // plus 4 not created.
    for (const std::string refusal :
         {"View dbo.Ranked not created: the function ROW_NUMBER",
          "View dbo.Styled not created: the function CONVERT with a style",
          "View dbo.Hidden not created: it reads dbo.Secret, which this run does not copy",
          "View dbo.OnHidden not created: it reads the view dbo.Hidden, which was not created",
          "Views of dbo: 9 created, 4 not created"})
        EXPECT_TRUE(test::HasLineContaining(log, refusal)) << refusal << "\n" << test::LogExcerpt(Log);
    // Big Orders reads the view Order Totals, so this shows that a view over a translated view is
    // created.
    EXPECT_TRUE(test::HasLineContaining(log, "View dbo.Big Orders created"));
    // OnHidden has to be refused once, for reading Hidden, and must not be reported again
    // elsewhere in the log.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) {
                                return line.find("View dbo.OnHidden") != std::string::npos;
                            }),
              1)
        << "each view is named once";

    // Run again over the same file: the views are made anew, not refused as existing.
    ASSERT_EQ(Copy().ExitCode, 0) << test::LogExcerpt(Log);
    // The second run reuses the same target, and the set of views must come out unchanged.
    EXPECT_EQ(SqliteViews(), Translated);
    EXPECT_EQ(Comparable(CopyRows("Big Orders")), Comparable(ServerRows("Big Orders")));
}

TEST_F(ViewsTest, CopyViewsOffLeavesThemOut) {
    // Starting from no file means the empty view list and the table count describe this run alone.
    fs::remove(Target);
    const test::TRunResult run = Copy({"copy_views=0"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err << test::LogExcerpt(Log);
    EXPECT_EQ(SqliteViews(), TStrings{});
    // Turning views off still copies the tables; Orders has 4 rows in the fixture.
    EXPECT_EQ(SqliteRows(Target, "select count(*) from Orders"), (TRows{{"4"}}));
    // No view is even reported as refused.
    EXPECT_FALSE(test::HasLineContaining(test::LogLines(Log), "View dbo."));

    // The value yes is refused, with exit code 2.
    EXPECT_EQ(Copy({"copy_views=yes"}).ExitCode, 2);
}

// A view named in tables= is said to be one, rather than reported as a table that does not exist.
TEST_F(ViewsTest, TablesNamingAViewIsRefusedSayingItIsAView) {
    // Built by hand instead of through Copy, because tables= here names a view alongside a table.
    TStrings arguments = test::LogonKeys(*Server, Target);
    arguments.insert(arguments.end(), {"tables=Orders,\"Order Totals\"", "logfile=" + Log});
    EXPECT_EQ(test::RunZandolin(arguments).ExitCode, 2);
    EXPECT_TRUE(test::HasLineContaining(test::LogLines(Log),
                                        "tables=: Order Totals of the schema dbo names views, not tables."))
        << test::LogExcerpt(Log);
}

} // namespace
} // namespace zandolin
