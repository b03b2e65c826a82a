// Session files as people write them by hand and as a scheduled run meets them night after night,
// run through the program as a separate process against the test server's sample shop: the examples
// of docs/session-files.md, batches run again, sessions without field maps, destination tables that
// do not exist yet, quoted names, refused values, rejected-row files and workspaces.
#include "e2e/E2EInspect.h"
#include "engine/UBadFileCreator.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <regex>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using test::HasLine;
using test::HasLineContaining;
using test::LogLines;
using test::RunZandolin;
using test::SqliteRows;
using test::TRows;
using test::TStrings;

const std::string DocPlaceholderTarget = "/home/me/shop.sqlite";

struct TExample {
    std::string FileName;
    std::string Text;
};

// The "```ini example=<file>" blocks of the documentation.
std::vector<TExample> DocumentedExamples() {
    const std::string text = ReadFileBytes(std::string(ZANDOLIN_SOURCE_DIR) + "/docs/session-files.md");
    const std::regex block("```ini example=(\\S+)\\n([\\s\\S]*?)```");
    std::vector<TExample> examples;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), block); it != std::sregex_iterator(); ++it)
        examples.push_back({(*it)[1], (*it)[2]});
    return examples;
}

// The manual page as its reader sees the text of its examples.
std::string ManualPageText() {
    std::string text = ReadFileBytes(std::string(ZANDOLIN_SOURCE_DIR) + "/docs/zandolin-session.5");
    return ReplaceAll(ReplaceAll(text, "\\-", "-"), "\\e", "\\");
}

TStrings ErrorLines(const TStrings& lines) {
    TStrings errors;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(errors),
                 [](const std::string& line) { return line.starts_with("[error]"); });
    return errors;
}

class SessionFilesTest : public testing::Test {
protected:
    static void SetUpTestSuite() { Server = std::make_unique<test::TestSqlServer>(); }
    static void TearDownTestSuite() { Server.reset(); }

    std::string File(const std::string& name) const { return Dir.File(name); }

    // A session file of the [Load] keys with both logon sections, CR LF line ends.
    std::string Session(const std::string& name, std::string_view load) const {
        const std::string path = File(name);
        test::WriteCrLfFile(path, std::string(load) + test::SourceDBSection(*Server) +
                                      test::TargetDBSection(Target));
        return path;
    }
    test::TRunResult Run(const std::string& session) const {
        fs::remove(Log);
        return RunZandolin({"session=" + session, "logfile=" + Log});
    }
    void Exec(const std::string& sql) const {
        if (!fs::exists(Target))
            test::CreateEmptyFile(Target);
        auto connection = test::SqliteConnection(Target);
        connection->Connect();
        connection->ExecSQL(sql);
    }

    static inline std::unique_ptr<test::TestSqlServer> Server;
    test::TTempDir Dir;
    std::string Target = File("shop.sqlite");
    std::string Log = File("run.log");
};

// Every example of the documentation runs as it stands (only the server's port and the target file
// differ), and runs again into the tables its first run created. The manual page shows the same.
TEST_F(SessionFilesTest, DocumentationExamplesRunTwice) {
    const std::vector<TExample> examples = DocumentedExamples();
    ASSERT_EQ(examples.size(), 4u);
    const std::string manual = ManualPageText();
    for (const TExample& example : examples) {
        SCOPED_TRACE(example.FileName);
        EXPECT_NE(manual.find(example.Text), std::string::npos) << "the manual page shows the example";
        std::string text = ReplaceAll(example.Text, "Port=1433", "Port=" + std::to_string(Server->Port()));
        text = ReplaceAll(text, DocPlaceholderTarget, Target);
        const std::string path = File(example.FileName);
        test::WriteCrLfFile(path, text);
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            const test::TRunResult result = Run(path);
            const TStrings lines = LogLines(Log);
            EXPECT_EQ(result.ExitCode, 0) << ::testing::PrintToString(lines);
            EXPECT_EQ(ErrorLines(lines), TStrings{});
            EXPECT_TRUE(HasLine(lines, "End Convert"));
        }
    }
    EXPECT_EQ(SqliteRows(Target, "select CustomerId, [Full Name], Country from customers order by 1"),
              (TRows{{"1", "Zoë Lefèvre", "CH"},
                     {"2", "Björn Ærøskøbing", "DK"},
                     {"3", "O'Brien & Söhne", "DE"},
                     {"4", "山田 太郎", "JP"},
                     {"5", "Ana María Peña", "ES"}}));
    EXPECT_EQ(SqliteRows(Target, "select * from order_customers order by OrderId"),
              (TRows{{"1", "Zoë Lefèvre", "shipped"},
                     {"2", "Björn Ærøskøbing", "new"},
                     {"3", "山田 太郎", "cancelled"}}));
    EXPECT_EQ(SqliteRows(Target, "select count(*), min(CustomerId), max(CustomerId) from names"),
              (TRows{{"9", "1", "130"}}));
    EXPECT_EQ(SqliteRows(Target, "select (select count(*) from Orders), (select count(*) from order_lines)"),
              (TRows{{"3", "4"}}));
    EXPECT_TRUE(HasLine(LogLines(Log),
                        "[info]\tFieldsMaps: no field map of Order Lines for its existing table order_lines: "
                        "columns mapped by name"));
}

// Without a field map the columns meet their namesakes whatever their order and letter case; the
// columns whose names find nothing go by position only when the session asks for it, and the log
// names them.
TEST_F(SessionFilesTest, NoFieldMapPairsColumnsByName) {
    struct TCase {
        std::string What;
        std::string Keys;
        TRows Rows;
        std::string Warning; // empty: none
    };
    const std::vector<TCase> cases = {
        {"swapped order, other letter case",
         "Sql=select [Full Name] as NAME, CustomerId as id from dbo.Customers\n",
         {{"1", "Zoë Lefèvre", "<null>"}, {"2", "Björn Ærøskøbing", "<null>"}},
         ""},
        {"one name without a match, pairing by position asked for",
         "Sql=select City as Place, [Full Name] as Name, CustomerId as Id from dbo.Customers\n"
         "PairByPosition=1\n",
         {{"1", "Zoë Lefèvre", "Genève"}, {"2", "Björn Ærøskøbing", "København"}},
         "[info]\tWarning: no field map for the table contacts and no column of the same name: "
         "paired by position Place -> Town"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.What);
        fs::remove(Target);
        Exec("create table contacts (Id integer, Name text, Town text)");
        const std::string session =
            Session("contacts.ulq", "[Load]\nConvertType=QueryToTable\nSourceType=Query\n"
                                    "DestType=Table\nDestTable=contacts\nLoadType=0\n" +
                                        test.Keys);
        const test::TRunResult run = Run(session);
        EXPECT_EQ(run.ExitCode, 0) << ::testing::PrintToString(LogLines(Log));
        EXPECT_EQ(SqliteRows(Target, "select * from contacts where Id <= 2 order by Id"), test.Rows);
        EXPECT_EQ(HasLineContaining(LogLines(Log), "Warning:"), !test.Warning.empty());
        if (!test.Warning.empty()) {
            EXPECT_TRUE(HasLine(LogLines(Log), test.Warning)) << ::testing::PrintToString(LogLines(Log));
        }
    }

    // Names that differ, not asked to go by position: the item fails before a row is written, and
    // standard error says why when there is no log.
    fs::remove(Target);
    Exec("create table people (Name text, City text)");
    const std::string swapped =
        Session("people.ulq", "[Load]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\n"
                              "DestTable=people\nSql=select City as Town, [Full Name] as FullName from "
                              "dbo.Customers\n");
    const test::TRunResult refused = RunZandolin({"session=" + swapped});
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_NE(refused.Err.find("pairing them by position (Town -> Name, FullName -> City) could put their "
                               "values into other columns"),
              std::string::npos)
        << refused.Err;
    EXPECT_EQ(SqliteRows(Target, "select count(*) from people"), (TRows{{"0"}}));

    // More source columns than the table has: the pair fails, naming the columns left over.
    fs::remove(Target);
    Exec("create table contacts (Id integer, Name text)");
    const std::string session =
        Session("wide.ulq", "[Load]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\n"
                            "DestTable=contacts\nSql=select CustomerId, City, Email from dbo.Customers\n");
    EXPECT_EQ(Run(session).ExitCode, 1);
    EXPECT_TRUE(HasLineContaining(LogLines(Log),
                                  "The destination table contacts has no column for the source "
                                  "columns Email"))
        << ::testing::PrintToString(LogLines(Log));
}

// A table or query session into a table that does not exist creates it from the source and loads it;
// a table's indexes come along.
TEST_F(SessionFilesTest, MissingDestinationTableIsCreated) {
    const std::string query =
        Session("lines.ulq",
                "[Load]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\nDestTable=linetotals\n"
                "Sql=select OrderId, sum(Quantity) as Items{<br>}from dbo.[Order Lines] group by OrderId\n");
    EXPECT_EQ(Run(query).ExitCode, 0) << ::testing::PrintToString(LogLines(Log));
    EXPECT_TRUE(HasLineContaining(LogLines(Log),
                                  "[info]\tThe destination table linetotals did not exist: created it"));
    EXPECT_EQ(SqliteRows(Target, "select * from linetotals order by OrderId"),
              (TRows{{"1", "3"}, {"2", "3"}, {"3", "12"}}));

    const std::string table = Session(
        "customers.uld", "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                         "SourceSchema=dbo\nSourceTable=Customers\nDestTable=clients\nLoadType=Append\n");
    EXPECT_EQ(Run(table).ExitCode, 0) << ::testing::PrintToString(LogLines(Log));
    EXPECT_EQ(test::SqliteKey(Target, "clients"), "CustomerId");
    EXPECT_EQ(test::SqliteIndexes(Target, "clients"),
              (TStrings{"IX_Customers_City_clients | 0 | City", "UQ_Customers_Email_clients | 1 | Email"}));
    EXPECT_EQ(SqliteRows(Target, "select count(*) from clients"), (TRows{{"5"}}));
}

// A failed run leaves no destination file behind that it created and that holds no table.
TEST_F(SessionFilesTest, FailedRunRemovesTheEmptyFileItCreated) {
    const std::string session =
        Session("nowhere.uld", "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                               "SourceSchema=dbo\nSourceTable=Nowhere\nDestTable=nowhere\n");
    EXPECT_NE(Run(session).ExitCode, 0);
    EXPECT_FALSE(fs::exists(Target));
    EXPECT_TRUE(HasLine(LogLines(Log),
                        "[info]\tRemoved the empty database file " + Target + " that this run created"));

    // A file that was there before stays, empty or not.
    test::CreateEmptyFile(Target);
    EXPECT_NE(Run(session).ExitCode, 0);
    EXPECT_TRUE(fs::exists(Target));
}

struct TRefusedCase {
    std::string What;
    std::string FileName;
    std::string Keys;    // added to a working session of the kind
    std::string Message; // the error line's text
};

// A value that picks a behaviour and means nothing to the program ends the run before anything is
// written, naming the key, the value and what it takes; words in any letter case are taken.
TEST_F(SessionFilesTest, UnknownChoicesAreRefusedAndWordsTaken) {
    const std::string table = "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                              "SourceSchema=dbo\nSourceTable=Customers\nDestTable=people\n";
    const std::string batch =
        "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
        "SourceSchema=dbo\nSelectedItems=Products\n";
    const std::vector<TRefusedCase> cases = {
        {"table load type", "a.uld", table + "LoadType=Sometimes\n",
         "Invalid value \"Sometimes\" of LoadType: it takes Append, Replace, Update, Upsert, Refresh (or 0, "
         "1, 2, 3, 4)"},
        {"table load type number", "b.uld", table + "LoadType=7\n",
         "Invalid value \"7\" of LoadType: it takes Append, Replace, Update, Upsert, Refresh (or 0, 1, 2, 3, "
         "4)"},
        {"batch load type", "c.ula", batch + "LoadType=Upsert\n",
         "Invalid value \"Upsert\" of LoadType: it takes Replace, Append, Struct Only, Refresh "
         "(or 0 for Replace, 1 for Append)"},
        {"rows", "d.uld", table + "LoadRowsType=Some\n",
         "Invalid value \"Some\" of LoadRowsType: it takes All, Part"},
        {"script encoding", "e.uld",
         table + "SaveToSqlFile=" + File("out.sql") + "\nSqlToSqlEncoding=UTF-16\n",
         "Invalid value \"UTF-16\" of SqlToSqlEncoding: it takes UTF-8 + BOM, Unicode, "
         "Unicode Big Endian, ANSI, UTF-8 (or nothing for UTF-16)"},
    };
    for (const TRefusedCase& test : cases) {
        SCOPED_TRACE(test.What);
        fs::remove(Target);
        const test::TRunResult run = Run(Session(test.FileName, test.Keys));
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_TRUE(HasLine(LogLines(Log), "[error]\t" + test.Message))
            << ::testing::PrintToString(LogLines(Log));
        EXPECT_FALSE(fs::exists(File("out.sql")));
    }

    // The authentication of a logon section, too.
    const std::string logon = File("auth.uld");
    test::WriteCrLfFile(
        logon, table + ReplaceAll(test::SourceDBSection(*Server), "SQL Server Authentication", "SQL Login") +
                   test::TargetDBSection(Target));
    EXPECT_EQ(Run(logon).ExitCode, 2);
    EXPECT_TRUE(HasLineContaining(LogLines(Log),
                                  "Invalid value \"SQL Login\" of Authentication: it takes SQL "
                                  "Server Authentication, Windows Authentication (or server, windows)"))
        << ::testing::PrintToString(LogLines(Log));

    TStrings arguments = test::LogonKeys(*Server, Target);
    std::replace(arguments.begin(), arguments.end(), std::string("mssql_auth=server"),
                 std::string("mssql_auth=sql"));
    arguments.push_back("session=" + Session("g.uld", table));
    arguments.push_back("logfile=" + Log);
    fs::remove(Log);
    EXPECT_EQ(RunZandolin(arguments).ExitCode, 2);
    EXPECT_TRUE(HasLineContaining(LogLines(Log),
                                  "Invalid value \"sql\" of mssql_auth: it takes SQL Server "
                                  "Authentication, Windows Authentication (or server, windows)"))
        << ::testing::PrintToString(LogLines(Log));

    // Words in any letter case: an upsert keyed on the customer adds the missing and updates the rest.
    fs::remove(Target);
    Exec("create table people (CustomerId integer primary key, [Full Name] text)");
    Exec("insert into people values (1, 'old name'), (9, 'stays')");
    EXPECT_EQ(
        Run(Session("f.uld", table + "LoadType=upsert\nUpdateKey=CustomerId\nDestFields=CustomerId;;;|Full "
                                     "Name;;;\nColumns=1|2\nMapColumns=1\nLoadRowsType=part\nLoadRows=2\n"))
            .ExitCode,
        0)
        << ::testing::PrintToString(LogLines(Log));
    EXPECT_EQ(SqliteRows(Target, "select * from people order by 1"),
              (TRows{{"1", "Zoë Lefèvre"}, {"2", "Björn Ærøskøbing"}, {"9", "stays"}}));
}

// Workspace files may hold blank lines and comments.
TEST_F(SessionFilesTest, WorkspaceSkipsBlankAndCommentLines) {
    const std::string first =
        Session("one.uld", "[Load]\nConvertType=TableToTable\nSourceType=Table\n"
                           "DestType=Table\nSourceTable=Products\nDestTable=products\n");
    const std::string second = Session("two.ulq", "[Load]\nConvertType=QueryToTable\nSourceType=Query\n"
                                                  "DestType=Table\nSql=select 1 as one\nDestTable=ones\n");
    const std::string workspace = File("nightly.txt");
    test::WriteCrLfFile(workspace, "# nightly\n\n" + first + "\n   \n  # " + second + " is not run twice\n" +
                                       second + "\n");
    fs::remove(Log);
    TStrings arguments = test::LogonKeys(*Server, Target);
    arguments.push_back("workspace=" + workspace);
    arguments.push_back("logfile=" + Log);
    const test::TRunResult run = RunZandolin(arguments);
    EXPECT_EQ(run.ExitCode, 0) << ::testing::PrintToString(LogLines(Log));
    EXPECT_EQ(SqliteRows(Target, "select (select count(*) from products), (select count(*) from ones)"),
              (TRows{{"4", "1"}}));
    EXPECT_EQ(ErrorLines(LogLines(Log)), TStrings{});
}

// HOME (and the settings folder under it) of the processes started while it lives.
class THomeScope {
public:
    explicit THomeScope(const std::string& home)
        : FHome(std::getenv("HOME")), FConfig(std::getenv("XDG_CONFIG_HOME")) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    }
    ~THomeScope() {
        setenv("HOME", FHome.c_str(), 1);
        setenv("XDG_CONFIG_HOME", FConfig.c_str(), 1);
    }

private:
    std::string FHome, FConfig;
};

// The rejected rows of each session go to a file named after its destination table: 0600, in a
// folder of its destination database that the program makes 0700, with or without a documents
// folder. A later run keeps an earlier
// file until it writes a new one, which keeps the earlier one as ".bak".
TEST_F(SessionFilesTest, RejectedRowsGoToAFileOfTheirDestinationTable) {
    for (const bool documents : {true, false}) {
        SCOPED_TRACE(documents ? "with ~/Documents" : "without a documents folder");
        const std::string home = File(documents ? "home with documents" : "home");
        fs::create_directories(documents ? home + "/Documents" : home);
        const THomeScope scope(home);
        const std::string appFolder = home + (documents ? "/Documents/Zandolin" : "/Zandolin");
        const std::string folder = appFolder + "/" + TBadFileCreator::DatabaseFolderName(Target);
        fs::remove(Target);
        Exec("create table towns (Id integer, City text not null)");
        Exec("create table mails (Id integer, Email text not null)");
        const auto query = [&](const std::string& file, const std::string& table, const std::string& sql) {
            return Session(file, "[Load]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\n"
                                 "DestTable=" +
                                     table + "\nSql=" + sql + "\n");
        };
        const std::string towns =
            query("towns.ulq", "towns", "select CustomerId as Id, City from dbo.Customers");
        EXPECT_EQ(Run(towns).ExitCode, 1);
        EXPECT_EQ(
            Run(query("mails.ulq", "mails", "select CustomerId as Id, Email from dbo.Customers")).ExitCode,
            1);
        const std::string townsFile = folder + "/towns_bad.csv";
        EXPECT_EQ(ReadFileBytes(townsFile), "\xEF\xBB\xBF\"5\",\r\n");
        EXPECT_EQ(ReadFileBytes(folder + "/mails_bad.csv"), "\xEF\xBB\xBF\"3\",\r\n");
        EXPECT_EQ(test::ModeOf(appFolder), 0700u);
        EXPECT_EQ(test::ModeOf(folder), 0700u);
        EXPECT_EQ(test::ModeOf(townsFile), 0600u);
        EXPECT_EQ(test::ModeOf(folder + "/mails_bad.csv"), 0600u);
        EXPECT_TRUE(
            HasLineContaining(LogLines(Log), "Please see the Bad File: " + folder + "/mails_bad.csv."))
            << ::testing::PrintToString(LogLines(Log));

        // A run that fails before its first row (its query refused: a failed item) leaves the earlier
        // file as it was.
        const std::string first = ReadFileBytes(townsFile);
        EXPECT_EQ(Run(query("broken.ulq", "towns", "select Nothing from dbo.Customers")).ExitCode, 1);
        EXPECT_EQ(ReadFileBytes(townsFile), first);
        EXPECT_FALSE(fs::exists(townsFile + ".bak"));
        // A new file keeps the earlier one as its copy.
        EXPECT_EQ(Run(towns).ExitCode, 1);
        EXPECT_EQ(ReadFileBytes(townsFile + ".bak"), first);
        EXPECT_EQ(test::ModeOf(townsFile), 0600u);
    }
}

// A batch whose tables its first run created runs again, every night and after a run that was
// killed in the middle of a table: the tables it finds are mapped by their column names.
TEST(SessionFileBatchTest, RunsAgainIntoTheTablesItCreated) {
    constexpr std::string_view Fixture = R"(CREATE DATABASE Nightly
GO
USE Nightly
CREATE LOGIN night WITH PASSWORD = 'Night-Pass-1', DEFAULT_DATABASE = Nightly
GO
CREATE TABLE dbo.Big (Id int NOT NULL PRIMARY KEY, Name varchar(40) NOT NULL)
GENERATE 100000 ROWS INTO dbo.Big (Id = ROW, Name = 'Name {row}')
CREATE TABLE dbo.Small (Id int NOT NULL PRIMARY KEY, Word nvarchar(20) NULL)
INSERT INTO dbo.Small VALUES (1, N'één'), (2, NULL), (3, N'drei')
GO
)";
    test::TestSqlServer server(test::FixtureText{Fixture}, {"--packet-delay-ms", "40"});
    test::TTempDir dir;
    const std::string target = dir.File("nightly.sqlite");
    const std::string log = dir.File("run.log");
    const std::string session = dir.File("nightly.ula");
    test::WriteCrLfFile(session, "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\n"
                                 "DestType=TableSet\nSourceSchema=dbo\nLoadType=Replace\n"
                                 "TableMaps=-1;Big;To Be Created|-1;Small;To Be Created\n" +
                                     test::SourceDBSection(server) + test::TargetDBSection(target));
    const TStrings arguments = {"session=" + session, "logfile=" + log};
    const auto expectEveryRowOnce = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(SqliteRows(target, "select count(*), min(Id), max(Id), count(distinct Name) from Big"),
                  (TRows{{"100000", "1", "100000", "100000"}}));
        EXPECT_EQ(SqliteRows(target, "select * from Small order by Id"),
                  (TRows{{"1", "één"}, {"2", "<null>"}, {"3", "drei"}}));
    };
    EXPECT_EQ(RunZandolin(arguments).ExitCode, 0) << ::testing::PrintToString(LogLines(log));
    expectEveryRowOnce("first run");

    const test::TRunResult second = RunZandolin(arguments);
    EXPECT_EQ(second.ExitCode, 0) << ::testing::PrintToString(LogLines(log));
    EXPECT_TRUE(HasLine(LogLines(log), "[info]\tFieldsMaps: no field map of Big for its existing table Big: "
                                       "columns mapped by name"));
    expectEveryRowOnce("second run");

    {
        test::TRunningZandolin killed(arguments);
        ASSERT_TRUE(killed.WaitUntil([&] {
            const int64_t rows = test::CountRowsIfReadable(target, "zandolin_shadow_Big");
            return rows > 0 && rows < 100000;
        }));
        killed.Kill(SIGKILL);
        killed.Wait();
    }
    expectEveryRowOnce("killed while loading: the table as the last run left it");
    EXPECT_EQ(RunZandolin(arguments).ExitCode, 0) << ::testing::PrintToString(LogLines(log));
    expectEveryRowOnce("after a killed run");
}

// Names with blanks, commas and quotation marks in a list: each quoted name is one name, as the
// program writes them and as people write them; a pair whose table is not selected says which.
TEST(SessionFileNamesTest, QuotedNamesInListsStayWhole) {
    constexpr std::string_view Fixture = R"(CREATE DATABASE Odd
GO
USE Odd
CREATE LOGIN odd WITH PASSWORD = 'Odd-Pass-1', DEFAULT_DATABASE = Odd
GO
CREATE TABLE dbo.[Order Details] (Id int NOT NULL PRIMARY KEY, Note nvarchar(20) NULL)
INSERT INTO dbo.[Order Details] VALUES (1, N'one'), (2, N'two')
CREATE TABLE dbo.[a,b] (Id int NOT NULL PRIMARY KEY)
INSERT INTO dbo.[a,b] VALUES (1)
CREATE TABLE dbo.[say "hi"] (Id int NOT NULL PRIMARY KEY)
INSERT INTO dbo.[say "hi"] VALUES (1), (2), (3)
CREATE TABLE dbo.Plain (Id int NOT NULL PRIMARY KEY)
INSERT INTO dbo.Plain VALUES (1)
GO
)";
    test::TestSqlServer server(test::FixtureText{Fixture});
    test::TTempDir dir;
    const std::string target = dir.File("odd.sqlite");
    const std::string log = dir.File("run.log");
    struct TCase {
        std::string What;
        std::string Keys;
        int ExitCode;
        TStrings Tables; // created, with their row counts
        std::string Line;
    };
    const std::vector<TCase> cases = {
        {"one quoted name", "SelectedItems=\"Order Details\"\n", 0, {"Order Details 2"}, ""},
        {"one name as the program writes it",
         "SelectedItems=\"\"Order Details\"\"\n",
         0,
         {"Order Details 2"},
         ""},
        {"several, as the program writes them",
         "SelectedItems=\"\"Order Details\",\"a,b\",\"say \"\"hi\"\"\"\"\n",
         0,
         {"Order Details 2", "a,b 1", "say \"hi\" 3"},
         ""},
        {"several by hand",
         "SelectedItems=Plain,\"say \"\"hi\"\"\",  \"Order Details\"\n",
         0,
         {"Order Details 2", "Plain 1", "say \"hi\" 3"},
         ""},
        {"a mapped table that is not selected",
         "SelectedItems=Plain\nTableMaps=-1;Plain;To Be Created|-1;Order Details;To Be Created\n",
         1,
         {"Plain 1"},
         "The table \"Order Details\" of TableMaps is not one of the SelectedItems: Plain"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.What);
        fs::remove(target);
        const std::string session = dir.File("odd.ula");
        test::WriteCrLfFile(session, "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\n"
                                     "DestType=TableSet\nSourceSchema=dbo\nLoadType=Replace\n" +
                                         test.Keys + test::SourceDBSection(server) +
                                         test::TargetDBSection(target));
        fs::remove(log);
        const test::TRunResult run = RunZandolin({"session=" + session, "logfile=" + log});
        EXPECT_EQ(run.ExitCode, test.ExitCode) << ::testing::PrintToString(LogLines(log));
        TStrings tables;
        for (const TStrings& row :
             SqliteRows(target, "select name from sqlite_master where type = 'table' order "
                                "by name"))
            tables.push_back(
                row[0] + " " +
                SqliteRows(target, "select count(*) from " + test::DoubleQuoteName(row[0]))[0][0]);
        EXPECT_EQ(tables, test.Tables);
        if (!test.Line.empty()) {
            EXPECT_TRUE(HasLine(LogLines(log), test.Line)) << ::testing::PrintToString(LogLines(log));
        }
    }
}

} // namespace
} // namespace zandolin
