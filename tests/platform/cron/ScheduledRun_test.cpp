// A scheduled session as cron runs it: the real cron daemon starts the script of a saved session
// for the scratch user, which converts tables of the test SQL Server into a SQLite file; and the
// script under cron's minimal environment leaves its log when the run fails.
#include "ScratchCrontab.h"
#include "cmdline/ULogonBatchOptions.h"
#include "e2e/E2ETestSupport.h"
#include "plugins/mssql/UMsSqlDBLogonOption.h"
#include "plugins/sqlite/USqliteDBLogonOption.h"

#include <csignal>
#include <pwd.h>
#include <thread>

namespace zandolin::test {
namespace {

namespace fs = std::filesystem;

// The daemon runs as root and stays running for later runs; empty when it runs, else why not.
std::string EnsureCronRuns() {
    if (RunProcessWithInput({"pidof", "cron"}, {}).ExitCode == 0)
        return {};
    if (geteuid() != 0)
        return "cron is not running and starting it needs root";
    const TProcessResult started = RunProcessWithInput({"cron"}, {});
    if (started.ExitCode != 0)
        return "cron could not be started: " + started.Err;
    return RunProcessWithInput({"pidof", "cron"}, {}).ExitCode == 0 ? std::string() : "cron ended at once";
}

void GiveTo(const std::string& user, const fs::path& path) {
    const passwd* entry = getpwnam(user.c_str());
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(chown(path.c_str(), entry->pw_uid, entry->pw_gid), 0) << path;
}

// A session of two tables of the shop, with both logons stored in it, and its script, in a folder of
// the scratch user.
class ScheduledRunTest : public ScratchCrontabTest {
protected:
    void SetUp() override {
        ScratchCrontabTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UserFolder = Folder / "session";
        fs::create_directory(UserFolder);
        fs::permissions(Folder, fs::perms::owner_all | fs::perms::others_exec);
    }

    // Writes the session and its script for a server on that port; every file is the user's.
    void WriteSession(int port, const std::string& database, const std::string& user,
                      const std::string& password) {
        Source.Server = "127.0.0.1";
        Source.Port = std::to_string(port);
        Source.Database = database;
        Source.Authentication = "SQL Server Authentication";
        Source.UserName = user;
        Source.Password = password;
        Target.Database = (UserFolder / "shop.sqlite").string();
        CreateEmptyFile(Target.Database);
        Script = (UserFolder / "shop.sh").string();
        Log = (UserFolder / "shop.log").string();
        // The names as a user types them, relative to the program's folder; cron runs the script
        // in the home folder.
        const fs::path programFolder = fs::current_path();
        fs::current_path(UserFolder);
        TLogonBatchOptions options;
        options.ExecutablePath = ZandolinPath();
        options.SourceLogonOption = &Source;
        options.TargetLogonOption = &Target;
        options.SessionFile = "shop.ula";
        options.LogFile = "shop.log";
        options.BatchFile = "shop.sh";
        WriteCrLfFile(options.SessionFile,
                      "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
                      "SourceSchema=dbo\nLoadType=Replace\n"
                      "TableMaps=-1;Customers;To Be Created|-1;Sales2023;To Be Created\n");
        const bool valid = options.Validate();
        if (valid)
            options.WriteBatchFile();
        fs::current_path(programFolder);
        ASSERT_TRUE(valid) << options.ErrorMessage;
        for (const char* name : {"", "shop.ula", "shop.sh", "shop.sqlite"})
            GiveTo(ScratchCronUser, UserFolder / name);
    }

    fs::path UserFolder;
    TMsSqlDBLogonOption Source;
    TSqliteDBLogonOption Target;
    std::string Script, Log;
};

TEST_F(ScheduledRunTest, CronRunsTheScheduledSessionAtItsMinute) {
    const std::string why = EnsureCronRuns();
    if (!why.empty())
        GTEST_SKIP() << why;
    TestSqlServer server(std::string(ZANDOLIN_SOURCE_DIR) + "/tests/e2e/shop.sql");
    ASSERT_NO_FATAL_FAILURE(WriteSession(server.Port(), server.Database(), server.User(), server.Password()));

    // Cron looks at changed crontabs once a minute, at its start: a minute that begins within a few
    // seconds might be missed, the one after is not.
    const std::time_t now = std::time(nullptr);
    const std::time_t at = now - now % 60 + (now % 60 < 50 ? 60 : 120);
    std::tm when{};
    localtime_r(&at, &when);
    TScheduledTask task;
    task.Name = "shop at the next minute";
    task.Program = Script;
    task.Trigger.Kind = tkOnce;
    task.Trigger.StartDate = {when.tm_year + 1900, when.tm_mon + 1, when.tm_mday};
    task.Trigger.Hour = when.tm_hour;
    task.Trigger.Minute = when.tm_min;
    TTaskScheduler().SaveTask(task, "", false);

    // The run takes a second or two; a run that has not happened a minute later will not happen.
    const auto converted = [&] { return CountRowsIfReadable(Target.Database, "Sales2023") == 2; };
    while (!converted() && std::time(nullptr) < at + 60)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the run ends after its last commit
    ASSERT_TRUE(converted()) << "no conversion by cron; its log:\n" << ReadFileBytes(Log);
    EXPECT_EQ(SqliteRows(Target.Database, "select count(*) from Customers"), (TRows{{"3"}}));
    EXPECT_TRUE(HasLine(LogLines(Log), "Succeeded 2 tables")) << ReadFileBytes(Log);
    struct stat info {};
    ASSERT_EQ(stat(Target.Database.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, getpwnam(ScratchCronUser)->pw_uid) << "run as the crontab's user";
    // The run's end reaches the task list; the script ends a moment after its last commit.
    std::optional<std::string> result;
    for (int wait = 0; wait < 100 && !(result = TTaskScheduler().LastResult(task.Name)); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(result.has_value()) << "no result recorded";
    EXPECT_TRUE(result->starts_with("0 at ")) << *result;
}

TEST_F(ScheduledRunTest, UnderCronsEnvironmentAFailedRunLeavesItsLog) {
    ASSERT_NO_FATAL_FAILURE(WriteSession(1, "Shop", "nobody", "wrong")); // nothing listens on port 1
    const passwd* user = getpwnam(ScratchCronUser);
    // As cron starts a job: the user's own id, HOME, a minimal PATH, no display, in the home folder.
    const TRunResult run =
        RunProcess("/usr/sbin/runuser",
                   {"-u", ScratchCronUser, "--", "/usr/bin/env", "-i", std::string("HOME=") + user->pw_dir,
                    "LOGNAME=" + std::string(ScratchCronUser), "PATH=/usr/bin:/bin", "SHELL=/bin/sh",
                    "/bin/sh", "-c", "cd && exec " + ShellQuote(Script)});
    EXPECT_EQ(run.ExitCode, 2) << run.Err;
    const TStrings lines = LogLines(Log);
    ASSERT_FALSE(lines.empty()) << "no log file";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("[error]");
    })) << ReadFileBytes(Log);
}

} // namespace
} // namespace zandolin::test
