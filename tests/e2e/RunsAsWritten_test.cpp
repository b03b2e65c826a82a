// A run does what its files and parameters say, or says why and ends with an exit code that is not
// 0: keys no kind of session knows, workspaces of complete session files, a session's own log file,
// runs that fail before any table, rejected rows of several destinations, parameters that would not
// run, messages that name their subject, and tables= that copies the tables of a schema.
#include "e2e/E2EInspect.h"
#include "engine/UBadFileCreator.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <set>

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

size_t Occurrences(std::string_view text, std::string_view part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

const std::string CustomersTable = "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                                   "SourceSchema=dbo\nSourceTable=Customers\nDestTable=people\n";

class RunsAsWrittenTest : public testing::Test {
protected:
    static void SetUpTestSuite() { Server = std::make_unique<test::TestSqlServer>(); }
    static void TearDownTestSuite() { Server.reset(); }

    std::string File(const std::string& name) const { return Dir.File(name); }

    // A session file of the [Load] keys with both logon sections, the target being `target`.
    std::string Session(const std::string& name, std::string_view load, const std::string& target) const {
        const std::string path = File(name);
        test::WriteCrLfFile(path, std::string(load) + test::SourceDBSection(*Server) +
                                      test::TargetDBSection(target));
        return path;
    }
    std::string Session(const std::string& name, std::string_view load) const {
        return Session(name, load, Target);
    }
    test::TRunResult Run(TStrings arguments) const {
        fs::remove(Log);
        arguments.push_back("logfile=" + Log);
        return RunZandolin(arguments);
    }
    void Exec(const std::string& target, const std::string& sql) const {
        auto connection = test::SqliteConnection(target);
        connection->Connect();
        connection->ExecSQL(sql);
    }
    std::string Dump() const { return ::testing::PrintToString(LogLines(Log)); }

    static inline std::unique_ptr<test::TestSqlServer> Server;
    test::TTempDir Dir;
    std::string Target = File("shop.sqlite");
    std::string Log = File("run.log");
};

// A misspelt key would be ignored and the run would do something else: a near miss of a known key
// (of [Load], or of a logon section the run logs on from) is refused before anything is written; any other
// unknown key is reported and the run goes on. Keys of other kinds of session stay quiet.
TEST_F(RunsAsWrittenTest, KeysThatNoKindKnowsAreRefusedOrReported) {
    const std::string misspelt = File("nightly.uld");
    test::WriteCrLfFile(misspelt, CustomersTable + "LoadTyp=Replace\nSkipRow=2\n" +
                                      test::SourceDBSection(*Server) + "QueryTimout=0\n" +
                                      test::TargetDBSection(Target));
    for (const bool withLog : {true, false}) {
        SCOPED_TRACE(withLog ? "with a log" : "without a log");
        const test::TRunResult run =
            withLog ? Run({"session=" + misspelt}) : RunZandolin({"session=" + misspelt});
        EXPECT_EQ(run.ExitCode, 2);
        const std::string message =
            "Unknown key \"LoadTyp\" in [Load] of " + misspelt + ": did you mean \"LoadType\"?";
        EXPECT_NE((withLog ? ReadFileBytes(Log) : run.Err).find(message), std::string::npos)
            << run.Err << Dump();
        EXPECT_NE((withLog ? ReadFileBytes(Log) : run.Err).find("did you mean \"SkipRows\"?"),
                  std::string::npos);
        EXPECT_NE((withLog ? ReadFileBytes(Log) : run.Err)
                      .find("Unknown key \"QueryTimout\" in [SourceDB] of " + misspelt +
                            ": did you mean \"QueryTimeout\"?"),
                  std::string::npos);
        EXPECT_FALSE(fs::exists(Target)) << "nothing was written";
    }

    const std::string noted =
        Session("noted.uld", CustomersTable +
                                 "# owner=anna, as workspace files note it\n; LoadType=Append before May\n"
                                 "LoadType=Replace\nComment=copied every night\nSelectedItems=Orders\n");
    const test::TRunResult run = Run({"session=" + noted});
    EXPECT_EQ(run.ExitCode, 0) << Dump();
    const std::string warning = "Unknown key \"Comment\" in [Load] of " + noted + ": it is ignored.";
    EXPECT_EQ(run.Err, "zandolin: warning: " + warning + "\n") << "comment lines are no keys";
    EXPECT_TRUE(HasLine(LogLines(Log), "[warn]\t" + warning)) << Dump();
    EXPECT_EQ(SqliteRows(Target, "select count(*) from people"), (TRows{{"5"}}));
}

// A workspace of complete session files runs each over its own logon sections: each writes into the
// file it names. Logon keys on the command line replace them, and the run says so.
TEST_F(RunsAsWrittenTest, WorkspaceSessionsLogOnFromTheirOwnSections) {
    const std::string first = File("a.sqlite"), second = File("b.sqlite"), keys = File("c.sqlite");
    const std::string workspace = File("nightly.txt");
    test::WriteCrLfFile(workspace, Session("a.uld", CustomersTable + "LoadType=Replace\n", first) + "\n" +
                                       Session("b.ulq",
                                               "[Load]\nConvertType=QueryToTable\nSourceType=Query\n"
                                               "DestType=Table\nDestTable=ones\nSql=select 1 as one\n",
                                               second) +
                                       "\n");
    test::TRunResult run = Run({"workspace=" + workspace});
    EXPECT_EQ(run.ExitCode, 0) << run.Err << Dump();
    EXPECT_EQ(
        SqliteRows(
            first,
            "select group_concat(name) from sqlite_master where type = 'table' and name not like 'sqlite_%'"),
        (TRows{{"people"}}));
    EXPECT_EQ(
        SqliteRows(
            second,
            "select group_concat(name) from sqlite_master where type = 'table' and name not like 'sqlite_%'"),
        (TRows{{"ones"}}));
    EXPECT_TRUE(HasLine(LogLines(Log), "[info]\tTarget DB: " + second)) << Dump();

    TStrings arguments = test::LogonKeys(*Server, keys);
    arguments.push_back("workspace=" + workspace);
    run = Run(arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Err << Dump();
    EXPECT_EQ(
        SqliteRows(keys,
                   "select count(*) from sqlite_master where type = 'table' and name not like 'sqlite_%'"),
        (TRows{{"2"}}));
    EXPECT_NE(run.Err.find("names the target database " + first +
                           "; the logon keys of the command line write "
                           "into " +
                           keys + " instead."),
              std::string::npos)
        << run.Err;

    // A session without sections runs over the logon of session=, also after one with its own; with
    // nothing to log on with it is refused.
    const std::string bare = File("bare.ulq"), logonTarget = File("d.sqlite");
    test::WriteCrLfFile(bare, "[Load]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\n"
                              "DestTable=twos\nSql=select 2 as two\n");
    test::WriteCrLfFile(workspace, File("a.uld") + "\n" + bare + "\n");
    run = Run({"workspace=" + workspace, "session=" + Session("logon.uld", "[Load]\n", logonTarget)});
    EXPECT_EQ(run.ExitCode, 0) << run.Err << Dump();
    EXPECT_EQ(SqliteRows(logonTarget, "select two from twos"), (TRows{{"2"}}));
    EXPECT_EQ(SqliteRows(first, "select count(*) from sqlite_master where name = 'twos'"), (TRows{{"0"}}));
    run = Run({"workspace=" + workspace});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(HasLineContaining(LogLines(Log), "Can not logon for session file " + bare)) << Dump();
}

// The session's own LogFile receives the run's results too, with or without logfile=.
TEST_F(RunsAsWrittenTest, TheSessionsLogFileReceivesTheResults) {
    const std::string own = File("own.log");
    const std::string session =
        Session("own.uld", CustomersTable + "LoadType=Replace\nLogFile=" + own + "\n");
    EXPECT_EQ(RunZandolin({"session=" + session}).ExitCode, 0);
    EXPECT_TRUE(HasLine(LogLines(own), "End Convert")) << ReadFileBytes(own);
    fs::remove(own);
    EXPECT_EQ(Run({"session=" + session}).ExitCode, 0) << Dump();
    const TStrings lines = LogLines(own);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "End Convert"), 1) << "once, though a log is given too";
    EXPECT_TRUE(HasLine(LogLines(Log), "End Convert"));
}

// A run that fails before any table removes the destination file it created.
TEST_F(RunsAsWrittenTest, RunFailingBeforeAnyTableRemovesTheFileItCreated) {
    const std::string session =
        Session("empty.ula", "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\n"
                             "DestType=TableSet\nSourceSchema=dbo\nLoadType=Replace\n");
    const test::TRunResult run = Run({"session=" + session});
    EXPECT_EQ(run.ExitCode, 2) << Dump();
    EXPECT_TRUE(HasLine(LogLines(Log),
                        "[error]\tThe session names no tables: give SelectedItems or TableMaps in "
                        "its [Load] section."))
        << Dump();
    EXPECT_FALSE(fs::exists(Target)) << Dump();
}

// Tables of one name in different destination files keep their rejected rows apart.
TEST_F(RunsAsWrittenTest, RejectedRowsOfDifferentDestinationsAreKeptApart) {
    std::vector<std::string> files;
    for (const std::string name : {"a", "b", "c"}) {
        const std::string target = File(name + ".sqlite");
        Exec(target, "create table strict_ev (Id integer check (Id <> 2), Name text)");
        const std::string session = Session(
            name + ".ulq",
            "[Load]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\nDestTable=strict_ev\n"
            "Sql=select CustomerId as Id, '" +
                name + "' as Name from dbo.Customers\n",
            target);
        EXPECT_EQ(Run({"session=" + session}).ExitCode, 1) << Dump();
        files.push_back(TBadFileCreator::FileNameFor("strict_ev", target));
        EXPECT_TRUE(HasLineContaining(LogLines(Log), "Please see the Bad File: " + files.back())) << Dump();
    }
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()).size(), 3u);
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(ReadFileBytes(files[i]), fmt::format("\xEF\xBB\xBF\"2\",\"{}\"\r\n", "abc"[i])) << files[i];
}

// A parameter that names something else to run is refused, naming it; nothing runs.
TEST_F(RunsAsWrittenTest, ParametersThatWouldNotRunAreRefused) {
    const std::string session = Session("customers.uld", CustomersTable);
    const test::TRunResult run = Run({"session=" + session, "dest_sql=" + File("fix.sql")});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(HasLineContaining(LogLines(Log), "[error]\tdest_sql= would not run")) << Dump();
    EXPECT_FALSE(fs::exists(Target));
}

// Messages name what they are about, and each reaches standard error once.
TEST_F(RunsAsWrittenTest, MessagesNameTheirSubjectOnce) {
    TStrings keys = test::LogonKeys(*Server, Target);
    keys.erase(std::remove(keys.begin(), keys.end(), "sqlite_database=" + Target), keys.end());
    keys.push_back("session=" + Session("customers.uld", CustomersTable));
    test::TRunResult run = RunZandolin(keys);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Err.find("login database ."), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("no SQLite database given on the command line"), std::string::npos) << run.Err;

    // A pair that fails before its source is read is named by its table.
    const std::string batch =
        Session("maps.ula", "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\n"
                            "DestType=TableSet\nSourceSchema=dbo\nSelectedItems=Orders\n"
                            "LoadType=Replace\nTableMaps=-1;Orders;To Be Created|"
                            "-1;Order Details;To Be Created\n");
    run = RunZandolin({"session=" + batch});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err.find("Item on index"), std::string::npos) << run.Err;
    const std::string error = "The table \"Order Details\" of TableMaps is not one of the SelectedItems";
    EXPECT_EQ(Occurrences(run.Err, error), 1u) << run.Err;

    // An error that several layers log reaches standard error once.
    for (const auto& [load, error] : std::vector<std::pair<std::string, std::string>>{
             {"[Load]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\nDestTable=p\n"
              "Sql=select Nothing from dbo.Customers\n",
              "Incorrect syntax near 'Nothing'."},
             {"[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceTable=Nowhere\n"
              "DestTable=p\n",
              "Table dbo.Nowhere not found in the source database."}}) {
        run = RunZandolin({"session=" + Session("failing.ulq", load)});
        EXPECT_NE(run.ExitCode, 0);
        EXPECT_EQ(Occurrences(run.Err, error), 1u) << run.Err;
    }

    // A session without the name of its source or its destination names the key to give.
    const std::string table = "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n";
    for (const auto& [load, missing] : std::vector<std::pair<std::string, std::string>>{
             {table + "DestTable=people\n", "source table: give SourceTable"},
             {table + "SourceTable=Customers\n", "destination table: give DestTable"},
             {"[Load]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\nDestTable=people\n",
              "query: give Sql"}}) {
        run = RunZandolin({"session=" + Session("nameless.uld", load)});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err.find("Invalid object name"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("The session names no " + missing + " in its [Load] section."),
                  std::string::npos)
            << run.Err;
    }
}

// tables= copies the chosen tables of a schema, each into a table of its own name; save_session=
// keeps the batch as a session file that runs again on its own.
TEST_F(RunsAsWrittenTest, TablesCopiesTheChosenTablesOfASchema) {
    const std::string saved = File("shop.ula");
    TStrings arguments = test::LogonKeys(*Server, Target);
    arguments.insert(arguments.end(),
                     {"tables=Customers,Ord*", "load_type=replace", "save_session=" + saved});
    test::TRunResult run = Run(arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Err << Dump();
    const std::string tables = "select group_concat(name, '|') from (select name from sqlite_master where "
                               "type = 'table' and name not like 'sqlite_%' order by name)";
    const std::string counts = "select (select count(*) from Customers), (select count(*) from Orders), "
                               "(select count(*) from [Order Lines])";
    EXPECT_EQ(SqliteRows(Target, tables), (TRows{{"Customers|Order Lines|Orders"}}));
    EXPECT_EQ(SqliteRows(Target, counts), (TRows{{"5", "3", "4"}}));
    EXPECT_EQ(test::ModeOf(saved), 0600u);
    EXPECT_FALSE(test::FileHolds(saved, Server->Password())) << "the password is kept protected";

    run = Run({"session=" + saved});
    EXPECT_EQ(run.ExitCode, 0) << run.Err << Dump();
    EXPECT_EQ(SqliteRows(Target, counts), (TRows{{"5", "3", "4"}})) << "replaced, not appended";

    // Every table of the default schema.
    fs::remove(Target);
    arguments = test::LogonKeys(*Server, Target);
    arguments.push_back("tables=*");
    run = Run(arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Err << Dump();
    EXPECT_EQ(SqliteRows(Target, tables),
              (TRows{{"Customers|Events|Order Lines|Orders|Products|TypeNumbers|TypeTexts|TypeTimes"}}));

    struct TRefusal {
        std::string Tables, Extra, Message;
    };
    for (const TRefusal& refusal : std::vector<TRefusal>{
             {"Customers,Nowhere*", "", "tables=: no table of the schema dbo matches Nowhere*."},
             {"dbo.Customers,Lager.*", "",
              "tables= takes the tables of one schema: \"dbo\" and \"Lager\" differ."},
             {"*", "load_type=Upsert",
              "Invalid value \"Upsert\" of load_type: it takes Replace, Append, Struct Only, Refresh"},
             {"*", "source_connections=0",
              "Invalid value \"0\" of source_connections: it takes a number from 1 on"},
             {"*", "source_connections=four",
              "Invalid value \"four\" of source_connections: it takes a number from 1 on"},
         }) {
        SCOPED_TRACE(refusal.Message);
        fs::remove(Target);
        arguments = test::LogonKeys(*Server, Target);
        arguments.push_back("tables=" + refusal.Tables);
        if (!refusal.Extra.empty())
            arguments.push_back(refusal.Extra);
        EXPECT_EQ(Run(arguments).ExitCode, 2);
        EXPECT_TRUE(HasLine(LogLines(Log), "[error]\t" + refusal.Message)) << Dump();
        EXPECT_FALSE(fs::exists(Target));
    }
    EXPECT_EQ(Run({"tables=*", "session=" + File("none.ula")}).ExitCode, 2);
    EXPECT_TRUE(HasLine(LogLines(Log), "[error]\ttables= logs on with the logon keys of both databases "
                                       "(mssql_server=, mssql_database=, sqlite_database= ...; see --help)."))
        << Dump();
}

} // namespace
} // namespace zandolin
