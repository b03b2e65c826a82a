/*
 * Tests the base application through TTestApp, which counts its command-line and window runs, can
 * throw from the command-line run, and collects exception reports. Inside the window run it logs
 * an error and an info line and raises an unhandled exception. TGlobalLog attaches a memory
 * appender to the "Global" logger so a test can search what was logged. The tests cover the
 * single-instance accessor, the choice of run by parameters, start notes, exception logging, the
 * application name and the system information text.
 */
#include "base/UApp.h"
#include "base/UExceptionStat.h"
#include "base/UFileLogAppender.h"
#include "base/UFolders.h"
#include "base/ULog.h"
#include "base/UMemoryLogAppender.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

namespace zandolin {
namespace {

class TTestApp : public TApp {
public:
    explicit TTestApp(std::vector<std::string> parameters) : TApp(std::move(parameters)) {}

    bool RunCommandLine() override {
        ++CommandLineRuns;
        if (!Failure.empty())
            throw std::runtime_error(Failure);
        return true;
    }
    void RunWindow() override {
        ++WindowRuns;
        // GUI mode and the exception-log appender are captured during the window run because the
        // appender is freed when that run ends.
        GUIDuringWindow = IsGUI();
        AppenderDuringWindow = ExceptionLogAppender();
        TLog::GetLogger().Error("window error");
        TLog::GetLogger().Info("window info");
        // Read on both sides of HandleException, which reports the pending error once and then
        // clears the error state.
        ErrorsBeforeHandling = TExceptionStat::HasErrors();
        HandleException(std::runtime_error("unhandled in window"));
        ErrorsAfterHandling = TExceptionStat::HasErrors();
    }
    void ShowExceptionReport(std::string_view message) override { Reports.emplace_back(message); }

    std::string Failure;
    int CommandLineRuns = 0;
    int WindowRuns = 0;
    bool GUIDuringWindow = false;
    bool ErrorsBeforeHandling = false;
    bool ErrorsAfterHandling = true;
    TFileLogAppender* AppenderDuringWindow = nullptr;
    std::vector<std::string> Reports;
};

// Collects the "Global" logger's messages of one test.
struct TGlobalLog {
    TGlobalLog() { TLog::GetLogger().AddAppender(&Memory); }
    std::string Text() const { return Memory.GetText(); }
    // The llDebug level keeps debug lines, which the start and failure checks search for.
    TMemoryLogAppender Memory{llDebug, 0};
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(TApp, InstanceExistsOnlyWhileAnApplicationObjectDoes) {
    // The message is checked inside and the exception is rethrown, so EXPECT_THROW still sees it.
    EXPECT_THROW(
        {
            try {
                TApp::Instance();
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "TApp not create.");
                throw;
            }
        },
        Exception);
    {
        TTestApp app({});
        // A second object does not take over as the instance; once both leave scope, Instance
        // throws again.
        TTestApp second({});
        EXPECT_EQ(&TApp::Instance(), &app);
        EXPECT_FALSE(TApp::IsGUI());
    }
    EXPECT_THROW(TApp::Instance(), Exception);
}

TEST(TApp, AnyParameterTakesTheCommandLineRunWithoutExceptionLog) {
    TGlobalLog log;
    // Any parameter selects the command-line run, which creates no exception-log appender.
    TTestApp app({"session=x.uld"});
    EXPECT_TRUE(app.IsCommandLineRun());
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.CommandLineRuns, 1);
    EXPECT_EQ(app.WindowRuns, 0);
    EXPECT_FALSE(app.GUIMode());
    EXPECT_EQ(app.ExceptionLogAppender(), nullptr);
    EXPECT_NE(log.Text().find("\t[debug]\tStart " + app.AppName() + "\r\n"), std::string::npos);
}

// What the program did before any log was open (files moved at start-up) reaches the run's debug log,
// which the window run shows under "Help > Log".
TEST(TApp, StartNotesGoIntoTheRunsLogAtTheirLevels) {
    TGlobalLog log;
    TTestApp app({});
    app.SetStartNotes({{llInfo, "Moved /a/registry.ini to /b/registry.ini"}, {llWarn, "Left /a/x where it is"}});
    EXPECT_EQ(app.Run(), 0);
    EXPECT_NE(log.Text().find("\t[info]\tMoved /a/registry.ini to /b/registry.ini\r\n"), std::string::npos);
    EXPECT_NE(log.Text().find("\t[warn]\tLeft /a/x where it is\r\n"), std::string::npos) << log.Text();
}

TEST(TApp, AnExceptionInTheCommandLineRunLeavesOneDebugLineAndAFailureCode) {
    TGlobalLog log;
    // A single empty string still counts as a parameter; the failure must be logged exactly once
    // at debug level, which the search past the first match confirms.
    TTestApp app({""});
    app.Failure = "Logon failed: no server";
    EXPECT_EQ(app.Run(), 2);
    std::string text = log.Text();
    const std::string line = "[debug]\tLogon failed: no server\r\n";
    size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("Logon failed", first + line.size()), std::string::npos);
}

TEST(TApp, WindowRunKeepsAnExceptionLogWhileItRuns) {
    TTestApp app({});
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.WindowRuns, 1);
    EXPECT_TRUE(app.GUIMode());
    EXPECT_TRUE(app.GUIDuringWindow);
    ASSERT_NE(app.AppenderDuringWindow, nullptr);
    EXPECT_EQ(app.ExceptionLogAppender(), nullptr); // freed when the window run ended

    // The exception log keeps error lines, the raised exception's among them, but not info lines;
    // the file is removed afterwards.
    std::filesystem::path logFile = std::filesystem::path(GetConfigFolder()) / "exception.log";
    std::string text = ReadFile(logFile);
    EXPECT_NE(text.find("] [error]\twindow error\n"), std::string::npos) << text;
    EXPECT_NE(text.find("] [error]\tunhandled in window\n"), std::string::npos);
    EXPECT_EQ(text.find("window info"), std::string::npos);
    EXPECT_EQ(app.Reports, std::vector<std::string>{"unhandled in window"});
    EXPECT_TRUE(app.ErrorsBeforeHandling);
    EXPECT_FALSE(app.ErrorsAfterHandling); // reported once, then cleared
    std::filesystem::remove(logFile);
}

TEST(TApp, AppNameIsTheFileNameWithoutItsFirstExe) {
    // Only a lowercase ".exe" is dropped, and only its first occurrence, even mid-name:
    // "copy.exe.old" gives "copy.old", while ".EXE" stays.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/usr/local/bin/zandolin", "zandolin"},
        {"/opt/tools/Zandolin.exe", "Zandolin"},
        {"/opt/tools/ZANDOLIN.EXE", "ZANDOLIN.EXE"},
        {"copy.exe.old", "copy.old"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(TApp::AppNameOf(path), name) << path;
    EXPECT_EQ(TTestApp({}).AppName(), "test_base");
}

TEST(TApp, SystemInfoNamesSystemLanguageAndDecimalSeparator) {
    TTestApp app({});
    std::string info = app.GetSystemInfo();
    EXPECT_NE(info.find("\r\nSystem Language: "), std::string::npos) << info;
    EXPECT_NE(info.find("\r\nSystem Decimal Separator: ."), std::string::npos) << info;
    EXPECT_FALSE(info.starts_with("\r\n"));

    // The encoding and "@euro" suffix are dropped; an unknown country code stays as given ("AO"),
    // and an unknown language or the C locale returns the whole string unchanged.
    const std::pair<std::string_view, std::string_view> languages[] = {
        {"en_US.UTF-8", "English (United States)"},
        {"de_AT@euro", "German (Austria)"},
        {"fr", "French"},
        {"pt_AO.UTF-8", "Portuguese (AO)"},
        {"xx_YY.UTF-8", "xx_YY.UTF-8"},
        {"C.UTF-8", "C.UTF-8"},
    };
    for (const auto& [locale, name] : languages)
        EXPECT_EQ(LanguageDisplayName(locale), name) << locale;
}

} // namespace
} // namespace zandolin
