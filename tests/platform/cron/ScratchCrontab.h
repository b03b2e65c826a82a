#pragma once
// A crontab that tests may change: the crontab of a scratch user made for the tests, edited through
// the real crontab program with "-u". The real user's crontab and autostart folder are never used.
// Test programs run side by side, so each test holds a lock on the scratch user while it runs.

#include "platform/cron/UChildProcess.h"
#include "platform/cron/UTaskScheduler.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace zandolin::test {

constexpr const char* ScratchCronUser = "zandolin-cron";
// A user that /etc/cron.deny lists: crontab refuses to work for it.
constexpr const char* DeniedCronUser = "zandolin-cron-denied";

inline std::vector<std::string> CrontabOf(const std::string& user) {
    return {"crontab", "-u", user};
}

inline bool UserExists(const std::string& user) {
    return RunProcessWithInput({"id", "-u", user}, {}).ExitCode == 0;
}

// Makes the user (with a home folder: cron runs its jobs there) unless it exists. Empty when done,
// else why not.
inline std::string EnsureUser(const std::string& user) {
    if (UserExists(user))
        return {};
    if (geteuid() != 0)
        return "making the scratch user " + user + " needs root";
    const TProcessResult made =
        RunProcessWithInput({"useradd", "--create-home", "--shell", "/bin/sh", user}, {});
    return made.ExitCode == 0 ? std::string() : "useradd " + user + ": " + made.Err;
}

inline void EnsureDenied(const std::string& user) {
    std::ifstream in("/etc/cron.deny");
    for (std::string line; std::getline(in, line);)
        if (line == user)
            return;
    std::ofstream("/etc/cron.deny", std::ios::app) << user << "\n";
}

inline std::string ReadCrontab(const std::string& user) {
    return RunProcessWithInput({"crontab", "-u", user, "-l"}, {}).Out;
}

inline void InstallCrontab(const std::string& user, const std::string& text) {
    const TProcessResult result = RunProcessWithInput({"crontab", "-u", user, "-"}, text);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
}

// Holds the scratch user's crontab for this process while it lives.
class TScratchCrontabLock {
public:
    TScratchCrontabLock() : Fd(open("/tmp/zandolin-cron-scratch.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (Fd >= 0)
            flock(Fd, LOCK_EX);
    }
    ~TScratchCrontabLock() {
        if (Fd >= 0)
            close(Fd); // releases the lock
    }
    TScratchCrontabLock(const TScratchCrontabLock&) = delete;
    TScratchCrontabLock& operator=(const TScratchCrontabLock&) = delete;

private:
    int Fd;
};

inline void RemoveCrontab(const std::string& user) {
    RunProcessWithInput({"crontab", "-u", user, "-r"}, {});
}

// A fixture over the scratch user's crontab, emptied before and after each test, and an autostart
// folder of its own.
class ScratchCrontabTest : public testing::Test {
protected:
    void SetUp() override {
        Lock = std::make_unique<TScratchCrontabLock>();
        const std::string why = EnsureUser(ScratchCronUser);
        if (!why.empty())
            GTEST_SKIP() << why;
        RemoveCrontab(ScratchCronUser);
        std::string pattern = (std::filesystem::temp_directory_path() / "zandolin-cron-XXXXXX").string();
        Folder = mkdtemp(pattern.data());
        Settings.CrontabCommand = CrontabOf(ScratchCronUser);
        Settings.AutostartFolder = (Folder / "autostart").string();
        Settings.Account = ScratchCronUser;
        PreviousSettings = DefaultTaskSchedulerSettings();
        SetDefaultTaskSchedulerSettings(Settings);
    }
    void TearDown() override {
        SetDefaultTaskSchedulerSettings(PreviousSettings);
        if (!Folder.empty()) {
            RemoveCrontab(ScratchCronUser);
            std::filesystem::remove_all(Folder);
        }
        Lock.reset();
    }

    std::string File(const std::string& name) const { return (Folder / name).string(); }
    std::string Crontab() const { return ReadCrontab(ScratchCronUser); }

    std::filesystem::path Folder;
    TTaskSchedulerSettings Settings;
    TTaskSchedulerSettings PreviousSettings;
    std::unique_ptr<TScratchCrontabLock> Lock;
};

} // namespace zandolin::test
