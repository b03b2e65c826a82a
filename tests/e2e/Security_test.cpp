// Secrets and paths: no password reaches a file or the debug log in plain text, files and folders
// that hold protected passwords are their owner's alone, a changed SSH host key is refused, and names
// read from a session file cannot move what the program writes out of its folders.
#include "app/UZandolin.h"
#include "base/UDebugHelper.h"
#include "base/UFolders.h"
#include "cmdline/ULogonBatchOptions.h"
#include "db/USSHConnection.h"
#include "db/USSHConnectionOption.h"
#include "e2e/E2EInspect.h"
#include "engine/UBadFileCreator.h"
#include "platform/uni/USqliteApi.h"
#include "plugins/mssql/UMsSqlConvertClassInit.h"
#include "plugins/mssql/UMsSqlDBClassInit.h"
#include "plugins/mssql/UMsSqlDBLogonOption.h"
#include "plugins/sqlite/USqliteConvertClassInit.h"
#include "plugins/sqlite/USqliteDBClassInit.h"
#include "plugins/sqlite/USqliteDBLogonOption.h"
#include "session/UDBToDBSessionObjectFactory.h"
#include "support/TestSshd.h"

#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using test::TRows;
using test::TStrings;

// The key of every encrypted SQLite target in these tests, and one of the secrets later searched
// for in each written file and in the debug log.
constexpr std::string_view LitePassword = "Lite-Key-Secret-9";
// Swapped in for the SQL Server password in one run; though that logon fails, the text must still
// appear nowhere afterwards.
constexpr std::string_view WrongPassword = "Wr0ng-Pa55-Secret";
// A table-set batch with one table map to be created and no logon sections, so the logons must
// come from the command line, a script or sections added after it.
constexpr std::string_view OneTable =
    "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
    "SourceSchema=dbo\nLoadType=Replace\nTableMaps=-1;table;To Be Created\n";

// Shares one SQL Server for the whole suite; each test gets its own temporary directory holding
// Folder.
class SecurityTest : public testing::Test {
protected:
    // Static, so every test of the suite talks to the same server, started from the "names.sql"
    // fixture.
    static void SetUpTestSuite() { Server = std::make_unique<test::TestSqlServer>("names.sql"); }
    static void TearDownTestSuite() { Server.reset(); }

    // Folder lies inside the temporary directory but is not created by it, and every File() path
    // points into it.
    void SetUp() override { fs::create_directories(Folder); }

    std::string File(const std::string& name) const { return Folder + "/" + name; }

    std::unique_ptr<TMsSqlDBLogonOption> SourceLogon() const {
        auto logon = std::make_unique<TMsSqlDBLogonOption>();
        logon->Server = "127.0.0.1";
        logon->Port = std::to_string(Server->Port());
        logon->Database = Server->Database();
        logon->Authentication = "SQL Server Authentication";
        logon->UserName = Server->User();
        logon->Password = Server->Password();
        return logon;
    }
    // A new encrypted file for each run: a batch creates its table only where it is missing.
    std::unique_ptr<TSqliteDBLogonOption> EncryptedTargetLogon(const std::string& name) const {
        auto logon = std::make_unique<TSqliteDBLogonOption>();
        logon->Database = File(name);
        test::CreateEmptyFile(logon->Database);
        // Whoever saves or passes on this logon carries the key, so session files, scripts and
        // logs written from it are all part of the secret scan.
        logon->Password = std::string(LitePassword);
        return logon;
    }
    // A session file of the [Load] text with both logon sections, written by the program itself.
    std::string SavedSession(const std::string& name, std::string_view load) const {
        const std::string session = File(name);
        test::WriteCrLfFile(session, load);
        // The [Load] text is written first and the logon sections are saved into the same file
        // after it.
        SourceLogon()->SaveToIni(session, "SourceDB");
        // The target file is always "session.sqlite", whatever the session is called, and is
        // created empty again here.
        EncryptedTargetLogon("session.sqlite")->SaveToIni(session, "TargetDB");
        return session;
    }
    // Every file the runs could have written: the run folder, the home and the configuration folders.
    static TStrings WrittenFiles(const std::string& folder) {
        // Starts from the files under the run folder and adds those under the home and
        // configuration folders. The std::find check skips a path already listed, so no file is
        // counted twice.
        TStrings files = test::FilesUnder(folder);
        for (const std::string& more : {GetHomeFolder(), GetConfigHome()})
            for (const std::string& file : test::FilesUnder(more))
                if (std::find(files.begin(), files.end(), file) == files.end())
                    files.push_back(file);
        return files;
    }

    static inline std::unique_ptr<test::TestSqlServer> Server;
    test::TTempDir Dir;
    // The blank in the folder name puts a space into every path the runs get, including those
    // inside the generated shell script.
    std::string Folder = Dir.File("secure run");
};

// The program's own conversion inside this process, with the debug log recording.
std::string DebugLogOfRun(const TStrings& arguments) {
    // Registers the database, conversion and session classes of both plugins before the
    // application object is made from the arguments.
    RegisterMsSqlDBClasses();
    RegisterSqliteDBClasses();
    RegisterMsSqlConvertClasses();
    RegisterSqliteConvertClasses();
    RegisterDBToDBSessionClasses();
    // Start and then Clear, so the returned text holds only this run's log.
    TDebugHelper::Start();
    TDebugHelper::Clear();
    TZandolin* app = TZandolin::Instance(arguments);
    // With no application object the test records a failure and returns an empty log, so the
    // substring check afterwards fails instead of crashing.
    if (app == nullptr) {
        ADD_FAILURE() << "no application object";
        return {};
    }
    // EXPECT rather than ASSERT, so the log text is still returned and scanned when the run fails.
    EXPECT_EQ(app->Run(), 0) << "the in-process run converts";
    return TDebugHelper::GetLogText();
}

TEST_F(SecurityTest, NoPasswordReachesAFileOrTheDebugLog) {
    if (!SqlCipherAvailable())
        GTEST_SKIP() << "this build cannot load SQLCipher beside the system SQLite (the runs use an "
                        "encrypted target)";
    const std::string plainSession = File("no logon.ula");
    test::WriteCrLfFile(plainSession, OneTable);
    // Each call creates a new empty target file with the given name and adds the sqlite_password
    // key to the server's logon keys.
    const auto logonKeys = [&](const std::string& target) {
        TStrings keys = test::LogonKeys(*Server, EncryptedTargetLogon(target)->Database);
        keys.push_back("sqlite_password=" + std::string(LitePassword));
        return keys;
    };

    // A logon on the command line.
    TStrings arguments = logonKeys("command line.sqlite");
    arguments.push_back("session=" + plainSession);
    arguments.push_back("logfile=" + File("command line.log"));
    test::TRunResult run = test::RunZandolin(arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // A file that still began with the plain SQLite header would show that the key was never
    // applied.
    EXPECT_FALSE(ReadFileBytes(File("command line.sqlite")).starts_with("SQLite format 3")) << "encrypted";

    // A wrong password is reported, not written down.
    arguments = logonKeys("wrong.sqlite");
    // Only the mssql_password argument is replaced; the SQLite key and the other keys stay as they
    // are.
    for (std::string& argument : arguments)
        if (argument.starts_with("mssql_password="))
            argument = "mssql_password=" + std::string(WrongPassword);
    arguments.push_back("session=" + plainSession);
    arguments.push_back("logfile=" + File("wrong.log"));
    // The failed logon ends with exit code 2, and its log, wrong.log, is among the files scanned
    // for WrongPassword below.
    EXPECT_EQ(test::RunZandolin(arguments).ExitCode, 2);

    // Logons in a session file the program wrote.
    const std::string session = SavedSession("with logon.ula", OneTable);
    run = test::RunZandolin({"session=" + session, "logfile=" + File("session.log")});
    EXPECT_EQ(run.ExitCode, 0) << testing::PrintToString(test::LogLines(File("session.log")));

    // A generated script, run by sh.
    TLogonBatchOptions script;
    const auto source = SourceLogon();
    const auto target = EncryptedTargetLogon("scripted.sqlite");
    script.ExecutablePath = test::ZandolinPath();
    script.SourceLogonOption = source.get();
    script.TargetLogonOption = target.get();
    script.SessionFile = File("scripted.ula");
    script.LogFile = File("scripted.log");
    script.BatchFile = File("scripted.sh");
    test::WriteCrLfFile(script.SessionFile, OneTable);
    // ASSERT stops the test here, because without validation there is no script to write or run.
    ASSERT_TRUE(script.Validate()) << script.ErrorMessage;
    script.WriteBatchFile();
    run = test::RunProcess("/bin/sh", {script.BatchFile}, "/");
    EXPECT_EQ(run.ExitCode, 0) << testing::PrintToString(test::LogLines(script.LogFile));

    // A saved logon in the registry store.
    source->SavePassword = true;
    source->SaveToRegistry("secure");

    // The debug log of a run keeps every statement and description, but no password.
    TStrings inProcess = logonKeys("debug.sqlite");
    inProcess.push_back("session=" + plainSession);
    inProcess.push_back("logfile=" + File("in process.log"));
    const std::string debugLog = DebugLogOfRun(inProcess);
    // Proves the debug log was actually recording, so a missing password cannot come from an empty
    // log.
    EXPECT_THAT(debugLog, testing::HasSubstr("TTableCreator.CreateTable")) << "the debug log was recording";

    const TStrings secrets = {Server->Password(), std::string(LitePassword), std::string(WrongPassword)};
    for (const std::string& secret : secrets) {
        EXPECT_EQ(debugLog.find(secret), std::string::npos) << secret;
        // WrittenFiles is gathered again for each secret, so a file is scanned for all three
        // texts.
        for (const std::string& file : WrittenFiles(Folder))
            EXPECT_FALSE(test::FileHolds(file, secret)) << file << " holds " << secret;
    }

    // GetConfigFolder is joined to the file name without a separator.
    const std::string registry = GetConfigFolder() + "registry.ini";
    // The server-list section shows that SaveToRegistry wrote to this file.
    EXPECT_THAT(ReadFileBytes(registry), testing::HasSubstr("[Software\\Pellucor\\SqlServerList\\"));
    // Files that may hold protected passwords must be 0600, and the configuration folder 0700.
    const std::vector<std::pair<std::string, unsigned>> modes = {
        {registry, 0600},
        {GetConfigFolder(), 0700},
        {session, 0600},
        {script.SessionFile, 0600},
    };
    for (const auto& [path, mode] : modes)
        EXPECT_EQ(test::ModeOf(path), mode) << path;
    // Masks the group and other write bits: 0755 & 022 is 0 and passes, while 0775 & 022 is 020
    // and fails.
    EXPECT_EQ(test::ModeOf(script.BatchFile) & 022, 0u) << "only its owner may change the script";
}

TEST_F(SecurityTest, ChangedSshHostKeyIsRefused) {
    test::TTestSshUser user;
    // When no test user can be made, the test is skipped with the reason the user object gives.
    if (!user.Created())
        GTEST_SKIP() << user.Reason();
    test::TTestSshd sshd;
    const std::string knownHosts = TSSHConnection::KnownHostsFile(); // the child reads the same HOME
    // The current key is recorded first and changed only afterwards, so the server now presents a
    // key that differs from the recorded one; in the other order the new key would be the trusted
    // one.
    sshd.TrustHostKey(knownHosts);
    sshd.ChangeHostKey();
    // A snapshot of the known-hosts file, to show later that the refused run left it unchanged.
    const std::string recorded = ReadFileBytes(knownHosts);

    const std::string session = File("tunnel.ula");
    test::WriteCrLfFile(session, OneTable);
    auto source = SourceLogon();
    source->UseSSH = true;
    source->SSHOption().Host = "127.0.0.1";
    source->SSHOption().Port = sshd.Port();
    source->SSHOption().UserName = user.Name();
    source->SSHOption().Password = user.Password();
    source->SaveToIni(session, "SourceDB");
    TSqliteDBLogonOption target;
    target.Database = File("tunnel.sqlite");
    test::CreateEmptyFile(target.Database);
    target.SaveToIni(session, "TargetDB");

    const std::string log = File("tunnel.log");
    EXPECT_EQ(test::RunZandolin({"session=" + session, "logfile=" + log}).ExitCode, 2);
    const std::string text = ReadFileBytes(log);
    EXPECT_THAT(text, testing::HasSubstr("differs from the one recorded"));
    EXPECT_EQ(text.find(user.Password()), std::string::npos);
    EXPECT_FALSE(test::FileHolds(session, user.Password())) << "the SSH password is kept protected";
    EXPECT_EQ(test::ModeOf(session), 0600u);
    EXPECT_EQ(ReadFileBytes(knownHosts), recorded) << "the recorded key is kept";
    // No table in the target means the run stopped before it loaded anything.
    EXPECT_EQ(test::SqliteRows(target.Database, "select count(*) from sqlite_master"), (TRows{{"0"}}));
    // Removes the key recorded here so it does not stay in the shared home for later runs.
    fs::remove(knownHosts);
}

// A table name that reads as a path decides only the name of a file, never its folder; a name
// written to attach a database file stays a name.
TEST_F(SecurityTest, NamesCannotMoveWrittenFilesOutOfTheirFolders) {
    const std::string target = File("paths.sqlite");
    const std::string attached = Dir.File("attached.db");
    // The name closes the quoted identifier and tries to attach a file outside the run folder. The
    // test expects it to stay one table name and attached never to exist.
    const std::string attacher = "x\"; ATTACH DATABASE '" + attached + "' AS e; --";
    auto connection = test::SqliteConnection(target);
    connection->Connect();
    for (const std::string& table : {std::string("../../escape"), std::string("/tmp/zandolin-escape")})
        connection->ExecSQL("create table " + test::DoubleQuoteName(table) +
                            " (id integer check (id < 2), word text)");
    connection->ExecSQL("create table " + test::DoubleQuoteName(attacher) + " (id integer, word text)");
    connection->Disconnect();

    const std::string badFolder =
        GetDocumentsFolder() + "/Zandolin/" + TBadFileCreator::DatabaseFolderName(target) + "/";
    // Each "/" in the name becomes "_" and "_bad.csv" is appended: "../../escape" gives
    // ".._.._escape_bad.csv".
    const TStrings badFiles = {badFolder + ".._.._escape_bad.csv",
                               badFolder + "_tmp_zandolin-escape_bad.csv"};
    // Where the files would land if the names were taken as paths: two folders above badFolder,
    // and under /tmp; plus the file the attaching name would create.
    const TStrings outside = {fs::weakly_canonical(badFolder + "../../escape_bad.csv").string(),
                              "/tmp/zandolin-escape_bad.csv", attached};
    // Files left from earlier runs are removed, so the checks below see only what this test wrote.
    for (const std::string& file : badFiles)
        fs::remove(file);

    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"../../escape", "../../escape"}, {"/tmp/zandolin-escape", "/tmp/zandolin-escape"}, {"y", attacher}};
    for (const auto& [sourceTable, destTable] : pairs) {
        SCOPED_TRACE(destTable);
        const std::string session = File("paths.uld");
        test::WriteCrLfFile(session, "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                                     "SourceSchema=dbo\nSourceTable=" +
                                         sourceTable + "\nDestTable=" + destTable + "\nLoadType=0\n" +
                                         test::SourceDBSection(*Server) + test::TargetDBSection(target));
        // The exit code is not checked; the outcome is judged by the rows and files alone.
        test::RunZandolin({"session=" + session, "logfile=" + File("paths.log")});
        // Only the row with id 1 passes the check; the word depends on whether the source is "y".
        EXPECT_EQ(test::SqliteRows(target, "select id, word from " + test::DoubleQuoteName(destTable)),
                  (TRows{{"1", sourceTable == "y" ? "survivor" : "in"}}));
    }
    for (const std::string& file : badFiles) {
        // The rejected row holds "out".
        EXPECT_TRUE(test::FileHolds(file, "out")) << file << ": the rejected row is kept in the folder";
        fs::remove(file);
    }
    for (const std::string& file : outside)
        EXPECT_FALSE(fs::exists(file)) << file;
}

} // namespace
} // namespace zandolin
