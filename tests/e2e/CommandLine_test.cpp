// The program run from the command line as a separate process against the test SQL Server: every
// session kind, the logons, workspaces, SQL files, the failure messages and the exit codes.
#include "db/USSHConnection.h"
#include "e2e/E2ETestSupport.h"
#include "platform/uni/UniTestSupport.h"
#include "support/TestSshd.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using test::HasLine;
using test::LogLines;
using test::RunZandolin;
using test::SqliteRows;
using test::TRows;
using test::TStrings;

// Copies dbo.Customers into an existing table people, naming its three destination columns. It
// holds no logon section, so a run reaches no database unless Session appends the sections or
// logon keys are passed.
constexpr std::string_view TableSession = "[Load]\n"
                                          "ConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                                          "SourceSchema=dbo\nSourceTable=\"Customers\"\n"
                                          "DestTable=people\nLoadType=0\nDestFields=id;;;|name;;;|city;;;\n";
constexpr std::string_view PeopleTable = "create table people (id integer, name text, city text)";
// Rows people must hold after a copy of Customers: names with non-ASCII letters and an apostrophe,
// and a NULL city, which SqliteRows reads back as "<null>".
const TRows People = {{"1", "Zoë", "Genève"}, {"2", "O'Brien", "<null>"}, {"3", "山田", "東京"}};

class CommandLineTest : public testing::Test {
protected:
    // Started once for the whole suite, so tables a test creates on it, such as DayZero or
    // FromScript, stay there for the tests that run after it.
    static void SetUpTestSuite() {
        Server =
            std::make_unique<test::TestSqlServer>(std::string(ZANDOLIN_SOURCE_DIR) + "/tests/e2e/shop.sql");
    }
    static void TearDownTestSuite() { Server.reset(); }

    // Folder lies under Dir but is its own subfolder, which must exist before File() paths are
    // written into it.
    void SetUp() override { fs::create_directories(Folder); }

    std::string File(const std::string& name) const { return Folder + "/" + name; }

    // A session file of the text (CR LF line ends), with both logon sections when asked.
    std::string Session(const std::string& name, std::string_view load, bool withLogon = true) const {
        const std::string path = File(name);
        std::string text(load);
        // Without these sections the session says what to copy but not where from or to; tests use
        // that to make the logon come from command-line keys, or to provoke logon failures.
        if (withLogon)
            text += test::SourceDBSection(*Server) + test::TargetDBSection(Target);
        test::WriteCrLfFile(path, text);
        return path;
    }
    // Opens Target for one statement at a time; tests use it to create the destination tables that
    // the table, query and similar sessions write into, while the batch session creates its own.
    void Exec(const std::string& sql) const {
        auto connection = test::SqliteConnection(Target);
        connection->Connect();
        connection->ExecSQL(sql);
    }
    static std::string SourceLogonName() {
        return fmt::format("{}@127.0.0.1:{}:{}", Server->User(), Server->Port(), Server->Database());
    }
    // Appends the logon keys for both databases, so a run whose session has no sections can still
    // log on.
    TStrings WithLogonKeys(TStrings arguments) const {
        for (const std::string& key : test::LogonKeys(*Server, Target))
            arguments.push_back(key);
        return arguments;
    }

    static inline std::unique_ptr<test::TestSqlServer> Server;
    test::TTempDir Dir;
    // The blank in the folder name makes every path the program opens, writes or logs contain a
    // space.
    std::string Folder = Dir.File("run files"); // paths with a blank
    std::string Target = File("shop target.sqlite");
    std::string Log = File("run.log");
};

struct TKindCase {
    std::string FileName;
    std::string Load;
    std::string TargetTable; // created before the run when not empty
    std::string Query;
    TRows Rows;
    TStrings LogLines; // lines the log must hold besides the start and the end
};

TEST_F(CommandLineTest, EveryKindConvertsFromItsSessionSections) {
    // In the batch case Sales2023 is mapped with 0 and the other two with -1, and only the -1
    // tables are copied: 3 Customers rows plus 3 Sales2024 rows give "Total Convert Records: 6"
    // over 2 tables. The similar case merges both sales tables into one table of 5 rows.
    const std::vector<TKindCase> cases = {
        {"table.uld",
         std::string(TableSession),
         std::string(PeopleTable),
         "select id, name, city from people order by id",
         People,
         {"From Table: dbo.Customers", "To Table: [people]", "Total Convert Records: 3"}},
        {"query.ulq",
         "[Load]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\n"
         "Sql=select Item, Amount{<br>}from dbo.Sales2024 where Amount > 1.5\n"
         "DestTable=big\nLoadType=0\nDestFields=item;;;|amount;;;\n",
         "create table big (item text, amount numeric)",
         "select item, amount from big order by item",
         {{"Café", "2.1"}, {"Tarte", "18"}},
         {"Total Convert Records: 2"}},
        {"similar.uls",
         "[Load]\nConvertType=TableSetToTable\nSourceType=TableSet\nDestType=Table\n"
         "SourceSchema=dbo\nSelectedItems=Sales2023,Sales2024\n"
         "DestTable=sales\nLoadType=0\nDestFields=id;;;|item;;;|amount;;;\n",
         "create table sales (id integer, item text, amount numeric)",
         "select id, item from sales order by id",
         {{"1", "Crème"}, {"2", "<null>"}, {"3", "Tarte"}, {"4", "Café"}, {"5", "Pain"}},
         {"Total Convert Records: 5", "Total 2 tables", "Converted 2 tables", "Succeeded 2 tables",
          "Failed (partly) 0 tables"}},
        {"batch.ula",
         "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema=dbo\n"
         "LoadType=Replace\nTableMaps=-1;Customers;To Be Created|0;Sales2023;To Be "
         "Created|-1;Sales2024;sales 24\n",
         "",
         "select name, (select count(*) from [sales 24]) from Customers order by CustomerId",
         {{"Zoë", "3"}, {"O'Brien", "3"}, {"山田", "3"}},
         {"To Table: [Customers]", "To Table: [sales 24]", "Total Convert Records: 6", "Total 2 tables",
          "Succeeded 2 tables"}},
    };
    for (const TKindCase& kind : cases) {
        SCOPED_TRACE(kind.FileName);
        // The target is emptied before each kind, so rows and tables left by the kind before do
        // not reach this kind's query.
        fs::remove(Target);
        test::CreateEmptyFile(Target);
        if (!kind.TargetTable.empty())
            Exec(kind.TargetTable);
        // The log is removed so that LogLines reads only this run's lines.
        fs::remove(Log);
        const test::TRunResult run =
            RunZandolin({"session=" + Session(kind.FileName, kind.Load), "logfile=" + Log});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        // A successful run with a log file writes nothing at all to standard error.
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(SqliteRows(Target, kind.Query), kind.Rows);
        const TStrings lines = LogLines(Log);
        // The first four lines are fixed (source, target, session path, "Start Convert") and "End
        // Convert" must follow somewhere, so fewer than five lines already fails.
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[0], "[info]\tSource DB: " + SourceLogonName());
        EXPECT_EQ(lines[1], "[info]\tTarget DB: " + Target) << "the log names the destination first";
        EXPECT_EQ(lines[2], "[info]\t" + File(kind.FileName));
        EXPECT_EQ(lines[3], "Start Convert");
        EXPECT_TRUE(HasLine(lines, "End Convert"));
        // Lines beyond the fixed ones need only appear somewhere in the log, in any order.
        for (const std::string& line : kind.LogLines)
            EXPECT_TRUE(HasLine(lines, line)) << line;
    }
    // The batch writes the table [sales 24]; no file of that name may appear in the session's
    // folder.
    EXPECT_FALSE(fs::exists(File("sales 24"))) << "nothing lands beside the session";
}

// The session has no logon sections, so the run can only log on through the keys given on the
// command line.
TEST_F(CommandLineTest, LogsOnFromCommandLineKeysInLongAndShortForms) {
    const std::string session = Session("table.uld", TableSession, false);
    // Short key names, with auth=server choosing SQL Server authentication.
    const TStrings shortKeys = {"server=127.0.0.1",
                                "port=" + std::to_string(Server->Port()),
                                "database=Shop",
                                "auth=server",
                                "username=" + Server->User(),
                                "mssql_password=" + Server->Password(),
                                "sqlite_database=" + Target};
    // Long key names in mixed case, with the authentication spelled out in words.
    const TStrings capitals = {"MSSQL_SERVER=127.0.0.1",
                               "MSSQL_PORT=" + std::to_string(Server->Port()),
                               "Mssql_Database=Shop",
                               "mssql_auth=SQL Server Authentication",
                               "mssql_username=" + Server->User(),
                               "mssql_password=" + Server->Password(),
                               "SQLITE_DATABASE=" + Target};
    for (const TStrings& keys : {test::LogonKeys(*Server, Target), shortKeys, capitals}) {
        SCOPED_TRACE(keys.front());
        // A fresh target with an empty people table for each set of keys, so every run must
        // produce exactly the three rows again.
        fs::remove(Target);
        test::CreateEmptyFile(Target);
        Exec(std::string(PeopleTable));
        TStrings arguments = keys;
        arguments.push_back("session=" + session);
        arguments.push_back("logfile=" + Log);
        const test::TRunResult run = RunZandolin(arguments);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(SqliteRows(Target, "select id, name, city from people order by id"), People);
    }
}

TEST_F(CommandLineTest, FailuresEndWithTheirMessageAndExitCode) {
    test::CreateEmptyFile(Target);
    Exec(std::string(PeopleTable));
    const std::string noSections = Session("plain.uld", TableSession, false);
    const std::string sourceOnly = File("source only.uld");
    test::WriteCrLfFile(sourceOnly, std::string(TableSession) + test::SourceDBSection(*Server));
    const std::string wrongPassword = File("wrong.uld");
    test::WriteCrLfFile(wrongPassword,
                        std::string(TableSession) +
                            ReplaceAll(test::SourceDBSection(*Server), Server->Password(), "nope") +
                            test::TargetDBSection(Target));
    // A valid session text under a .txt name, which the program must refuse as an invalid session
    // file.
    const std::string notASession = File("notes.txt");
    test::WriteCrLfFile(notASession, TableSession);
    // Names a source table that does not exist; the run gets past the logon and fails with exit 1.
    const std::string missingTable = Session(
        "missing.ula", "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
                       "SourceSchema=dbo\nLoadType=Replace\nTableMaps=-1;Nowhere;To Be Created\n");
    // TableMaps holds "maybe" where the selection flag goes, so the session cannot be read and the
    // run ends with exit 2.
    const std::string unreadable = Session(
        "unreadable.ula", "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
                          "TableMaps=maybe;x\n");
    // A statement that returns no columns cannot be copied into a table.
    const std::string noColumns =
        Session("no columns.ulq", "[Load]\nConvertType=QueryToTable\nSourceType=Query\n"
                                  "DestType=Table\nSql=delete from dbo.Sales2023 where 1=0\n"
                                  "DestTable=people\nLoadType=0\n");
    // The first of the two selected tables is missing, so the destination table that both would
    // fill is never opened.
    const std::string firstMissing =
        Session("first missing.uls",
                "[Load]\nConvertType=TableSetToTable\nSourceType=TableSet\nDestType=Table\n"
                "SourceSchema=dbo\nSelectedItems=Nowhere,Sales2023\nDestTable=sales\nLoadType=0\n");
    // The first statement is valid and the second is not, so the script fails after creating table
    // fine.
    const std::string badSql = File("bad.sql");
    test::WriteCrLfFile(badSql, "create table fine (a integer);\nthis is not sql;\n");
    // Misspelt logon keys would make the logon fail with a message about port 1433 or a missing
    // database: the misspelling is named before the logon.
    const std::string misspeltLogon = File("misspelt logon.uld");
    // One file with three misspelt keys, two in the source section and one in the target section;
    // each of the three failure cases below runs it and looks for a different one of the messages.
    test::WriteCrLfFile(misspeltLogon,
                        std::string(TableSession) +
                            ReplaceAll(ReplaceAll(test::SourceDBSection(*Server), "Port=", "Prt="),
                                       "\nPassword=", "\nPasswort=") +
                            ReplaceAll(test::TargetDBSection(Target), "Database=", "Databse="));
    // Builds the exact message for one unknown key: the key, its section, the file and the key it
    // resembles.
    const auto misspelt = [&](std::string_view key, std::string_view section, std::string_view meant) {
        return fmt::format("Unknown key \"{}\" in [{}] of {}: did you mean \"{}\"?", key, section,
                           misspeltLogon, meant);
    };
    // UTF-16 saved without a byte order mark reads as no sections at all.
    const std::string utf16 = File("utf16.uld");
    {
        std::string bytes;
        for (const char c :
             std::string(TableSession) + test::SourceDBSection(*Server) + test::TargetDBSection(Target))
            bytes += std::string{c, '\0'};
        std::ofstream(utf16, std::ios::binary) << bytes;
    }

    struct TFailure {
        TStrings Arguments;
        int ExitCode;
        std::string Line; // a line of the log (its start when it ends with "...")
    };
    // In these cases exit 2 goes with failures of logon, of files or of the session text, and exit
    // 1 with a table or statement that fails once the run has started. The second and third
    // misspelt-key messages are compared as whole lines, so they stand in the log without the
    // "[error]" prefix.
    const std::vector<TFailure> failures = {
        {{"session=" + noSections}, 2, "[error]\tCan not logon Source DB, no cmd params, no ini values."},
        {{"session=" + sourceOnly}, 2, "[error]\tCan not logon Target DB, no cmd params, no ini values."},
        {{"session=" + wrongPassword}, 2, "[error]\tCan not via ini login database Shop. ..."},
        {{"session=" + misspeltLogon}, 2, "[error]\t" + misspelt("Prt", "SourceDB", "Port")},
        {{"session=" + misspeltLogon}, 2, misspelt("Passwort", "SourceDB", "Password")},
        {{"session=" + misspeltLogon}, 2, misspelt("Databse", "TargetDB", "Database")},
        {{"session=" + utf16}, 2, "[error]\tsession file: " + utf16 + " cannot be read as text: ..."},
        {WithLogonKeys({"session=" + File("nothing.uld")}), 2,
         "[error]\tsession file: " + File("nothing.uld") + " not exists."},
        {WithLogonKeys({"session=" + notASession}), 2, "[error]\tinvalid session file: " + notASession},
        {WithLogonKeys({"workspace=" + File("none.txt")}), 2,
         "[error]\tworkspace file: " + File("none.txt") + " not exists."},
        {WithLogonKeys({"session=" + missingTable}), 1,
         "Table dbo.Nowhere not found in the source database."},
        {WithLogonKeys({"session=" + unreadable}), 2, "[error]\tTableMaps: ..."},
        {WithLogonKeys({"session=" + firstMissing}), 1,
         "The destination table sales was not opened: the first table into it failed."},
        {WithLogonKeys({"session=" + noColumns}), 1,
         "The statement returned no columns to read: delete from dbo.Sales2023 where 1=0"},
        {WithLogonKeys({"dest_sql=" + badSql}), 1, "[error]\texception: ..."},
        {WithLogonKeys({"dest_sql=" + File("absent.sql")}), 2, "[error]\texception: ..."},
        {{"mssql_server=127.0.0.1", "mssql_port=" + std::to_string(Server->Port()), "mssql_database=Shop",
          "mssql_auth=windows", "sqlite_database=" + Target, "session=" + noSections},
         2,
         "[error]\tCan not via cmd login database Shop. ..."},
        // A user name and password without mssql_auth=server are not sent: the message says why.
        {{"mssql_server=127.0.0.1", "mssql_port=" + std::to_string(Server->Port()), "mssql_database=Shop",
          "mssql_username=" + Server->User(), "mssql_password=" + Server->Password(),
          "sqlite_database=" + Target, "session=" + noSections},
         2,
         "Windows authentication was used (the integrated logon), so the user name and password were not "
         "sent. To log on with them, choose SQL Server authentication: mssql_auth=server ..."},
        // Nothing listens on port 1: the message names where the logon went.
        {{"mssql_server=127.0.0.1", "mssql_port=1", "mssql_database=Shop", "mssql_auth=server",
          "mssql_username=x", "mssql_password=y", "sqlite_database=" + Target, "session=" + noSections},
         2,
         "Server: 127.0.0.1, port: 1"},
        {{"session=" + File("nothing.uld")},
         2,
         "[error]\tsession file: " + File("nothing.uld") + " not exists."},
    };
    for (const TFailure& failure : failures) {
        SCOPED_TRACE(failure.Line);
        fs::remove(Log);
        TStrings arguments = failure.Arguments;
        arguments.push_back("logfile=" + Log);
        const test::TRunResult run = RunZandolin(arguments);
        EXPECT_EQ(run.ExitCode, failure.ExitCode);
        // Even failures write only to the log when logfile= is given.
        EXPECT_EQ(run.Err, "") << "with a log file, nothing goes to standard error";
        const TStrings lines = LogLines(Log);
        // A wanted line ending in "..." is matched by prefix: "[error]\tTableMaps: ..." matches
        // any line that starts with "[error]\tTableMaps: ".
        const bool prefix = failure.Line.ends_with("...");
        const std::string wanted = prefix ? failure.Line.substr(0, failure.Line.size() - 3) : failure.Line;
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return prefix ? line.starts_with(wanted) : line == wanted;
        })) << ::testing::PrintToString(lines);
    }
    const TStrings sqlLog =
        (fs::remove(Log), RunZandolin(WithLogonKeys({"dest_sql=" + badSql, "logfile=" + Log})),
         LogLines(Log));
    // After the failing statement, the log's last line is still the end of the script run.
    EXPECT_EQ(sqlLog.back(), "[info]\tend execute sql.") << "a failed script still ends its log";
    // The statement before the failing one stays applied: table fine exists in the target.
    EXPECT_EQ(SqliteRows(Target, "select count(*) from sqlite_master where name = 'fine'"), (TRows{{"1"}}));
}

// Parameters that cannot work as given are refused before anything logs on: exit 2, each reason in
// the log and on standard error (a person typed them), the usage, and no file written.
TEST_F(CommandLineTest, ParametersThatCannotWorkAreRefused) {
    const std::string session = Session("table.uld", TableSession);
    // Appended to every message about unused logon keys: keys count only when one of them names a
    // server or database, otherwise the session's sections are used.
    const std::string rule = ". Logon keys are used only when the name of one of them contains \"server\" or "
                             "\"database\" (such as mssql_server or sqlite_database); otherwise both logons "
                             "come from the session file's [SourceDB] and [TargetDB] sections.";
    struct TRefusal {
        TStrings Arguments;
        TStrings Errors;
    };
    // The first refusal gives three misspelt parameters and expects three messages, in the order
    // given. In the second and third the session supplies both logons and no key names a server or
    // database, so the password and port keys would be dropped; they are refused instead.
    const std::vector<TRefusal> refusals = {
        {{"session=" + session, "sqlite_databse=" + Target, "logfle=x.log", "MSSQL_SERVR=db1"},
         {"Unknown parameter \"sqlite_databse\": did you mean \"sqlite_database\"?",
          "Unknown parameter \"logfle\": did you mean \"logfile\"?",
          "Unknown parameter \"MSSQL_SERVR\": did you mean \"mssql_server\"?"}},
        // The target section has no password: a password given for nothing must not leave a plain file.
        {{"session=" + session, "sqlite_password=S"},
         {"Logon keys that this run does not use: sqlite_password" + rule}},
        {{"session=" + session, "password=S", "Port=1433"},
         {"Logon keys that this run does not use: password, Port" + rule}},
        {WithLogonKeys({}),
         {"Nothing to run: give session=, workspace=, tables=, source_sql=, dest_sql= or sql=."}},
        {WithLogonKeys({"session=" + session, "write_script=" + File("x.sh"), "dest_sql=" + File("x.sql")}),
         {"write_script= writes the script of one session: give session=, and no workspace=, source_sql=, "
          "dest_sql= or sql=."}},
    };
    const std::string usage = "Usage: zandolin session=FILE [logfile=FILE] [LOGON KEYS]\n"
                              "Try 'zandolin --help' for more.\n";
    for (const TRefusal& refusal : refusals) {
        SCOPED_TRACE(refusal.Errors.front());
        std::string err;
        // Standard error must hold each reason on its own "zandolin: error: " line, followed by
        // the two usage lines and nothing else.
        for (const std::string& error : refusal.Errors)
            err += "zandolin: error: " + error + "\n";
        // Each refusal is tried with and without a log file: standard error is the same either
        // way, and the log, when given, holds each reason as an error line.
        for (const bool withLog : {true, false}) {
            fs::remove(Log);
            TStrings arguments = refusal.Arguments;
            if (withLog)
                arguments.push_back("logfile=" + Log);
            const test::TRunResult run = RunZandolin(arguments);
            EXPECT_EQ(run.ExitCode, 2);
            EXPECT_EQ(run.Err, err + usage);
            if (withLog) {
                for (const std::string& error : refusal.Errors)
                    EXPECT_TRUE(HasLine(LogLines(Log), "[error]\t" + error)) << error;
            }
            // The target file must not even be created, since the refusal comes before any logon;
            // write_script= must not have written x.sh either.
            EXPECT_FALSE(fs::exists(Target)) << "nothing logged on, nothing written";
            EXPECT_FALSE(fs::exists(File("x.sh")));
        }
    }
}

// A session that writes a SQL script instead of the rows keeps 1899-12-31 and 1900-01-01 from a
// database source as dates, as the rows written into the database keep them.
TEST_F(CommandLineTest, ScriptWriterKeepsDayZeroDatesAsTheDatabaseWriterDoes) {
    auto server = test::SqlServerConnection(*Server);
    server->Connect();
    // The table is created on the suite's shared server and stays there after this test.
    server->ExecSQL(
        "CREATE TABLE dbo.DayZero (Id int NOT NULL PRIMARY KEY, Day date NULL, Stamp datetime NULL)");
    server->ExecSQL("INSERT INTO dbo.DayZero VALUES (1, '1899-12-31', '1899-12-31 00:00:00'), "
                    "(2, '1900-01-01', '1900-01-01 00:00:00'), (3, NULL, NULL), (4, '2024-02-29', "
                    "'2024-02-29 13:14:15')");
    const std::string table = "create table days (id integer, day date, stamp datetime)";
    const std::string load = "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                             "SourceSchema=dbo\nSourceTable=DayZero\nDestTable=days\nLoadType=0\n"
                             "DestFields=id;;;|day;;;|stamp;;;\n";
    test::CreateEmptyFile(Target);
    Exec(table);
    const std::string script = File("days.sql");
    // The empty string runs the session as it is, filling days in Target; the second run adds
    // SaveToSqlFile so that the same session writes the SQL script.
    for (const std::string& extra : {std::string(), "SaveToSqlFile=" + script + "\n"}) {
        const test::TRunResult run =
            RunZandolin({"session=" + Session("days.uld", load + extra), "logfile=" + Log});
        ASSERT_EQ(run.ExitCode, 0) << ::testing::PrintToString(LogLines(Log));
    }
    const std::string scripted = File("scripted.sqlite");
    {
        auto connection = test::SqliteConnection(scripted);
        connection->Connect();
        connection->ExecSQL(table);
        // The script is UTF-16LE; its text here is ASCII.
        std::string text = ReadFileBytes(script);
        // Dropping the NUL bytes turns little-endian UTF-16 of ASCII text back into plain ASCII.
        std::erase(text, '\0');
        // Splitting on ';' works here only because none of the script's values contains a
        // semicolon; the empty piece after the last ';' is skipped.
        for (const std::string& statement : SplitText(text, ';'))
            if (!Trim(statement).empty())
                connection->ExecSQL(statement);
    }
    const std::string query = "select id, day, stamp from days order by id";
    const TRows written = SqliteRows(Target, query);
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[0][1], "1899-12-31");
    EXPECT_EQ(written[1][1], "1900-01-01");
    EXPECT_EQ(written[2], (TStrings{"3", "<null>", "<null>"}));
    // Applying the script to an empty copy of days must give exactly the rows the database writer
    // stored, including the two day-zero dates and the NULL row.
    EXPECT_EQ(SqliteRows(scripted, query), written);
}

TEST_F(CommandLineTest, TargetFileThatDoesNotExistIsCreatedButNotItsFolder) {
    const std::string batch =
        "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
        "SourceSchema=dbo\nLoadType=Replace\nTableMaps=-1;Customers;To Be Created\n";
    const std::string query = "select name from Customers order by CustomerId";
    const TRows names = {{"Zoë"}, {"O'Brien"}, {"山田"}};
    ASSERT_FALSE(fs::exists(Target));
    // The target file does not exist yet; the session's target section alone must create it.
    test::TRunResult run = RunZandolin({"session=" + Session("new.ula", batch), "logfile=" + Log});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(SqliteRows(Target, query), names);

    // The target is removed again so that this time the sqlite_database key must create it.
    fs::remove(Target);
    const std::string plain = Session("keys.ula", batch, false);
    run = RunZandolin(WithLogonKeys({"session=" + plain, "logfile=" + Log}));
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(SqliteRows(Target, query), names);

    const std::string elsewhere = File("no such folder/target.sqlite");
    fs::remove(Log);
    // sqlite_database names a file in a folder that does not exist: the logon fails with exit 2
    // and the log names the full path.
    run = RunZandolin({"session=" + plain, "logfile=" + Log, "mssql_server=127.0.0.1",
                       "mssql_port=" + std::to_string(Server->Port()), "mssql_database=Shop",
                       "mssql_auth=server", "mssql_username=" + Server->User(),
                       "mssql_password=" + Server->Password(), "sqlite_database=" + elsewhere});
    EXPECT_EQ(run.ExitCode, 2);
    const TStrings lines = LogLines(Log);
    const std::string failure = "[error]\tCan not via cmd login database " + elsewhere + ". ";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.starts_with(failure);
    })) << ::testing::PrintToString(lines);
    // The missing folder is not created on the way.
    EXPECT_FALSE(fs::exists(File("no such folder")));
}

TEST_F(CommandLineTest, WithoutLogFileErrorsGoToStandardErrorAndNothingIsWritten) {
    test::CreateEmptyFile(Target);
    Exec(std::string(PeopleTable));
    // Without logfile= the error goes to standard error, prefixed "zandolin: error: " and ending
    // in a newline.
    const test::TRunResult failed = RunZandolin({"session=" + Session("plain.uld", TableSession, false)});
    EXPECT_EQ(failed.ExitCode, 2);
    EXPECT_NE(failed.Err.find("zandolin: error: Can not logon Source DB, no cmd params, no ini values.\n"),
              std::string::npos)
        << failed.Err;

    const test::TRunResult converted = RunZandolin({"session=" + Session("table.uld", TableSession)});
    EXPECT_EQ(converted.ExitCode, 0);
    // Standard error here is not a terminal, so a successful run prints nothing on either stream.
    EXPECT_EQ(converted.Err, "") << "no status line when standard error is not a terminal";
    EXPECT_EQ(converted.Out, "");
    EXPECT_EQ(SqliteRows(Target, "select count(*) from people"), (TRows{{"3"}}));
    TStrings files;
    for (const auto& entry : fs::directory_iterator(Folder))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    // Only the two session files and the target exist in the folder: no log file is created when
    // logfile= is not given.
    EXPECT_EQ(files, (TStrings{"plain.uld", "shop target.sqlite", "table.uld"}));
}

TEST_F(CommandLineTest, WorkspaceRunsItsSessionsOverOneLogon) {
    test::CreateEmptyFile(Target);
    Exec(std::string(PeopleTable));
    const std::string table = Session("table.uld", TableSession, false);
    const std::string batch =
        Session("batch.ula",
                "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
                "SourceSchema=Archive\nLoadType=Replace\nTableMaps=-1;Old Orders;To Be Created\n",
                false);
    const std::string workspace = File("work space.txt");
    // The workspace lists one session path per line: an empty line, and a line naming a session
    // that does not exist, sit between the two real sessions.
    test::WriteCrLfFile(workspace, table + "\n\n" + File("gone.uld") + "\n" + batch + "\n");

    // The logon comes from the keys; then from the sections of the file that "session" names,
    // while "workspace" decides what runs.
    const std::string logonOnly = Session("logon.uld", "[Load]\n");
    // The logon comes either from the keys or from the sections of logonOnly, whose [Load] section
    // is empty; the workspace decides what runs in both cases.
    for (const TStrings& logon : {test::LogonKeys(*Server, Target), TStrings{"session=" + logonOnly}}) {
        // Emptying people before each pass keeps its count at 3 instead of adding a second copy.
        Exec("delete from people");
        fs::remove(Log);
        TStrings arguments = logon;
        arguments.push_back("workspace=" + workspace);
        arguments.push_back("logfile=" + Log);
        const test::TRunResult run = RunZandolin(arguments);
        // The missing session makes the exit code 2, but both other sessions still run, so "End
        // Convert" appears twice.
        EXPECT_EQ(run.ExitCode, 2) << "a line names a session file that does not exist";
        const TStrings lines = LogLines(Log);
        // The third log line names the workspace file where a single run would name its session.
        EXPECT_EQ(lines[2], "[info]\t" + workspace);
        EXPECT_TRUE(HasLine(lines, "[error]\tsession file: " + File("gone.uld") + " not exists."));
        EXPECT_TRUE(HasLine(lines, "[info]\t" + batch)) << "the line after the missing one still runs";
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "End Convert"), 2);
        EXPECT_EQ(SqliteRows(Target, "select count(*) from people"), (TRows{{"3"}}));
        EXPECT_EQ(SqliteRows(Target, "select Note from [Old Orders] order by OrderId"),
                  (TRows{{"first"}, {"second"}}));
    }
}

TEST_F(CommandLineTest, SqlFilesRunOnTheSideTheyName) {
    test::CreateEmptyFile(Target);
    const std::string toSource = File("source.sql");
    test::WriteCrLfFile(toSource,
                        "CREATE TABLE dbo.FromScript (Id int NOT NULL PRIMARY KEY, Word nvarchar(10) NULL)\n"
                        "INSERT INTO dbo.FromScript VALUES (1, N'über'), (2, NULL)\n");
    const std::string toTarget = File("target.sql");
    test::WriteCrLfFile(toTarget,
                        "create table words (id integer, word text);\ninsert into words values (9, 'x');\n");

    // One script runs: a second is refused, naming it, and neither runs. "sql" runs on the source.
    test::TRunResult run =
        RunZandolin(WithLogonKeys({"dest_sql=" + toTarget, "source_sql=" + toSource, "logfile=" + Log}));
    // Two scripts at once are refused with exit 2, naming dest_sql=, and the target script never
    // runs: words does not exist.
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_NE(run.Err.find("dest_sql= would not run"), std::string::npos) << run.Err;
    EXPECT_EQ(SqliteRows(Target, "select count(*) from sqlite_master where name = 'words'"), (TRows{{"0"}}));
    run = RunZandolin(WithLogonKeys({"source_sql=" + toSource, "logfile=" + Log}));
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    run = RunZandolin(WithLogonKeys({"dest_sql=" + toTarget, "logfile=" + Log}));
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(SqliteRows(Target, "select id, word from words"), (TRows{{"9", "x"}}));

    const std::string check = File("check.sql");
    test::WriteCrLfFile(check, "INSERT INTO dbo.FromScript VALUES (3, N'drei')\n");
    // sql= runs on the source: the later count of 3 is the two rows from source.sql plus the one
    // from check.sql.
    run = RunZandolin(WithLogonKeys({"sql=" + check, "logfile=" + Log}));
    EXPECT_EQ(run.ExitCode, 0) << run.Err;

    const TStrings lines = LogLines(Log);
    EXPECT_TRUE(HasLine(lines, "[info]\tstart execute sql."));
    EXPECT_TRUE(HasLine(lines, "[info]\tINSERT INTO dbo.FromScript VALUES (3, N'drei')"))
        << "the script is logged";
    auto server = test::SqlServerConnection(*Server);
    server->Connect();
    EXPECT_EQ(test::ScalarText(*server, "select count(*) from dbo.FromScript"), "3");
}

TEST_F(CommandLineTest, SessionSectionsLogOnThroughAnSshTunnel) {
    test::TTestSshUser user;
    // The test is skipped when no system user can be made to log on through SSH.
    if (!user.Created())
        GTEST_SKIP() << user.Reason();
    test::TTestSshd sshd;
    sshd.TrustHostKey(TSSHConnection::KnownHostsFile()); // the child reads the same private HOME
    test::CreateEmptyFile(Target);
    Exec(std::string(PeopleTable));
    const std::string session = File("tunnel.uld");
    // The SSH keys are inserted after the "PasswordEncrypted=0" line of the source section, so
    // this relies on that line being present in the text SourceDBSection returns.
    test::WriteCrLfFile(
        session, std::string(TableSession) +
                     ReplaceAll(test::SourceDBSection(*Server), "PasswordEncrypted=0\n",
                                "PasswordEncrypted=0\nUseSSH=1\nSSHHost=127.0.0.1\nSSHPort=" +
                                    std::to_string(sshd.Port()) + "\nSSHUserName=" + user.Name() +
                                    "\nSSHPassword=" + user.Password() + "\nSSHPasswordEncrypted=0\n") +
                     test::TargetDBSection(Target));
    const test::TRunResult run = RunZandolin({"session=" + session, "logfile=" + Log});
    EXPECT_EQ(run.ExitCode, 0) << ::testing::PrintToString(LogLines(Log));
    EXPECT_EQ(SqliteRows(Target, "select id, name, city from people order by id"), People);
    // The trusted host key is removed so that later tests do not start with it in the known hosts
    // file.
    fs::remove(TSSHConnection::KnownHostsFile());
}

TEST_F(CommandLineTest, HelpAndVersionPrintAndSucceed) {
    const test::TRunResult help = RunZandolin({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    // The help must name every parameter, each long logon key with its short form in parentheses,
    // and an examples part.
    for (const char* name : {"logfile=",        "session=",       "workspace=",    "source_sql=",
                             "dest_sql=",       "sql=",           "write_script=", "mssql_server",
                             "(server)",        "mssql_port",     "(port)",        "mssql_database",
                             "(database)",      "mssql_auth",     "(auth)",        "mssql_username",
                             "(username)",      "mssql_password", "(password)",    "sqlite_database",
                             "sqlite_password", "sqlite_unicode", "Examples:"})
        EXPECT_NE(help.Out.find(name), std::string::npos) << name;
    const test::TRunResult version = RunZandolin({"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    // The version output starts with the program name and the build's version on one line.
    EXPECT_TRUE(version.Out.starts_with(std::string("zandolin ") + ZANDOLIN_VERSION + "\n")) << version.Out;
    // An unknown option ends with exit 2 and names the option on standard error.
    const test::TRunResult unknown = RunZandolin({"--frobnicate"});
    EXPECT_EQ(unknown.ExitCode, 2);
    EXPECT_NE(unknown.Err.find("unknown option --frobnicate"), std::string::npos);
}

// Without parameters the program opens its window; with no display to open it on, it says so in one
// line instead of Qt's abort message.
TEST_F(CommandLineTest, WindowRunWithoutADisplaySaysSoInOneLine) {
    if (!ZANDOLIN_GUI_BUILD)
        GTEST_SKIP() << "a build without windows has no window run";
    std::vector<std::pair<std::string, std::string>> saved;
    // Each display variable is saved if set and then removed, so that no window system can be
    // found.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (const char* value = std::getenv(name))
            saved.emplace_back(name, value);
        unsetenv(name);
    }
    const test::TRunResult run = RunZandolin({});
    // The saved variables are put back right after the run, before any check, so later tests see
    // the environment as it was.
    for (const auto& [name, value] : saved)
        setenv(name.c_str(), value.c_str(), 1);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_NE(run.Err.find("no display to open the window on"), std::string::npos) << run.Err;
    // Exactly one newline: the failure is reported on a single line.
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
}

} // namespace
} // namespace zandolin
