/*
 * Tests the logging stack: named loggers from TLog, appenders that filter by level and tag each
 * line, a file appender, an in-memory appender with a length cap, the debug helper that mirrors
 * the global logger, and TExceptionStat, which gathers global-logger errors and passes them to a
 * report hook. Appenders are attached by raw pointer to loggers that live for the whole process.
 * Each test therefore either removes its appender or relies on an appender's destructor detaching
 * it, which the lifetime test checks.
 */
#include "base/UDebugHelper.h"
#include "base/UException.h"
#include "base/UExceptionStat.h"
#include "base/UFileLogAppender.h"
#include "base/ULog.h"
#include "base/UMemoryLogAppender.h"
#include "support/TestCapture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace zandolin {
namespace {

using test::TCaptureAppender;

namespace fs = std::filesystem;

// Creates a unique folder under the system temp folder and deletes it with everything in it on
// destruction.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "zandolin-log-XXXXXX").string();
        Path = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(Path); }
    fs::path Path;
};

// Reads in binary mode so line ends arrive exactly as written, which the line-end test depends on.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

TEST(Log, LoggersAreNamedWithoutCase) {
    // Names compare without regard to case, and the unnamed logger is the one called GLOBAL.
    EXPECT_EQ(&TLog::GetLogger("CmdLine"), &TLog::GetLogger("cmdline"));
    EXPECT_EQ(&TLog::GetLogger(), &TLog::GetLogger("GLOBAL"));
    EXPECT_NE(&TLog::GetLogger(), &TLog::GetLogger("cmdline"));
    // A logger with no appenders takes the message and does nothing with it.
    TLog::GetLogger("nobody listens").Error("dropped silently");
}

TEST(Log, AppenderLevelsFilterAndTagsFormat) {
    TLogger& logger = TLog::GetLogger("levels");
    TCaptureAppender debug(llDebug), info(llInfo), error(llError);
    for (TCaptureAppender* appender : {&debug, &info, &error})
        logger.AddAppender(appender);

    logger.Info("connected");
    logger.Log(7, "odd level");
    logger.Log(llWarn, "careful");
    logger.Error("failed");

    EXPECT_EQ(debug.Messages, (std::vector<std::string>{"[info]\tconnected", "[debug]\todd level",
                                                        "[warn]\tcareful", "[error]\tfailed"}));
    // Level 7 passes every filter by its value but is tagged as debug.
    EXPECT_EQ(info.Messages, (std::vector<std::string>{"[info]\tconnected", "[debug]\todd level",
                                                       "[warn]\tcareful", "[error]\tfailed"}));
    // The error appender drops info and warn but keeps level 7, so the filter compares raw numbers
    // and 7 ranks above llError.
    EXPECT_EQ(error.Messages, (std::vector<std::string>{"[debug]\todd level", "[error]\tfailed"}));
    // True here because the debug appender accepts debug messages.
    EXPECT_TRUE(logger.IsEnabled(llDebug));
}

TEST(Log, FreedOrRemovedAppenderGetsNothing) {
    TLogger& logger = TLog::GetLogger("lifetime");
    TCaptureAppender kept(llDebug);
    logger.AddAppender(&kept);
    {
        // temporary is attached to two loggers and destroyed at the end of the block; its
        // destructor must detach it from both, or the next Debug would write through a dangling
        // pointer.
        TCaptureAppender temporary(llDebug);
        logger.AddAppender(&temporary);
        TLog::GetLogger("other").AddAppender(&temporary);
    }
    // other has no appenders left, so no level is enabled on it.
    EXPECT_FALSE(TLog::GetLogger("other").IsEnabled(llFatal));
    logger.Debug("after free");
    EXPECT_EQ(kept.Messages.size(), 1u);

    // After removal no appender takes the message, so the count stays at one.
    logger.RemoveAppender(&kept);
    logger.Debug("after remove");
    EXPECT_EQ(kept.Messages.size(), 1u);
}

// Counts how often it is formatted, to show that disabled levels cost no formatting.
struct TCountedArg {
    // Points at the caller's counter, which the formatter below raises each time fmt formats this
    // argument.
    int* Count;
};

} // namespace
} // namespace zandolin

// Formats every TCountedArg as the text arg, so the expected message is fixed, and counts each
// call.
template <> struct fmt::formatter<zandolin::TCountedArg> : fmt::formatter<std::string_view> {
    auto format(const zandolin::TCountedArg& arg, format_context& ctx) const {
        ++*arg.Count;
        return fmt::formatter<std::string_view>::format("arg", ctx);
    }
};

namespace zandolin {
namespace {

TEST(Log, DisabledLevelIsNotFormatted) {
    TLogger& logger = TLog::GetLogger("cheap");
    TCaptureAppender error(llError);
    logger.AddAppender(&error);
    int formatted = 0;
    // The only appender rejects debug, so the logger must check the level before formatting; the
    // count stays at zero.
    logger.Debug("value {}", TCountedArg{&formatted});
    EXPECT_EQ(formatted, 0);
    logger.Error("value {}", TCountedArg{&formatted});
    EXPECT_EQ(formatted, 1);
    EXPECT_EQ(error.Messages, (std::vector<std::string>{"[error]\tvalue arg"}));
}

// Log files are read with Linux tools: every line ends in "\n", also inside a message.
TEST(Log, FileLinesCarryTimeStampTagAndLinuxLineEnds) {
    TempFolder folder;
    const fs::path file = folder.Path / "run.log";
    TFileLogAppender appender((file).string(), llInfo);
    TLogger& logger = TLog::GetLogger("cmdline");
    logger.AddAppender(&appender);
    // Starts the debug helper, which keeps global-logger lines in memory with CRLF ends, apart
    // from the cmdline file.
    TDebugHelper::Start();

    // Below the appender's info level, so it never reaches the file.
    logger.Debug("not at info");
    logger.Info("Start zandolin");
    // The CRLF inside the message becomes one LF in the file, and the continuation line gets no
    // time stamp or tag.
    logger.Error("Login failed for user 'sa'\r\nServer: db1, port: 1433");
    TLog::GetLogger().Info("global only");

    const std::regex lines(
        R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3}\] \[info\]\tStart zandolin\n)"
        R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3}\] \[error\]\tLogin failed for user 'sa'\n)"
        R"(Server: db1, port: 1433\n)");
    EXPECT_TRUE(std::regex_match(ReadAll(file), lines)) << ReadAll(file);
    const std::string debugLog = TDebugHelper::GetLogText();
    // The debug text holds the global line with a tab before the tag and a CRLF end, and nothing
    // from the cmdline logger.
    EXPECT_NE(debugLog.find("\t[info]\tglobal only\r\n"), std::string::npos);
    EXPECT_EQ(debugLog.find("Start zandolin"), std::string::npos);
    TDebugHelper::Stop();
    // Stopping also clears the captured text.
    EXPECT_EQ(TDebugHelper::GetLogText(), "");
    logger.RemoveAppender(&appender);
}

TEST(Log, UnwritableLogFileRaisesNamingTheFile) {
    TempFolder folder;
    TFileLogAppender appender(folder.Path.string(), llDebug); // a folder cannot take lines
    try {
        // Opening a folder as the log file fails on the first Append, which raises EInOutError
        // with the path in its text.
        appender.Append("line");
        FAIL() << "no error raised";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find(folder.Path.string()), std::string::npos);
    }
    TFileLogAppender unnamed;
    unnamed.Append("nowhere"); // an empty file name does nothing
}

TEST(MemoryLog, LengthIsCheckedOnEvery1001stAppend) {
    // A maximum length of 100 is not checked on each append: the first 1000 appends only count,
    // and the check runs on the one after.
    TMemoryLogAppender appender(llDebug, 100);
    for (int i = 1; i <= 1000; ++i)
        appender.Append(fmt::format("line {}", i));
    EXPECT_EQ(appender.Lines.Count(), 1000); // still unbounded
    EXPECT_EQ(appender.AppendCount, 1000);
    const std::string before = appender.GetText();

    appender.Append("line 1001");
    // Each stored line has a prefix before a tab, and GetText joins lines with CRLF, so the last
    // line is rebuilt the same way.
    const std::string lastLine = appender.Lines[appender.Lines.Count() - 1] + "\r\n";
    ASSERT_TRUE(lastLine.ends_with("\tline 1001\r\n"));
    const std::string joined = before + lastLine;
    // The trimmed text is six dots plus the last 94 characters, exactly the 100-character limit;
    // the append counter then starts again from zero.
    EXPECT_EQ(appender.GetText(), "......" + joined.substr(joined.size() - 94));
    EXPECT_EQ(appender.AppendCount, 0);
}

TEST(MemoryLog, ZeroMaxLengthKeepsEverything) {
    // A maximum of zero turns trimming off, so 2500 appends keep every line even past two check
    // points.
    TMemoryLogAppender appender(llDebug, 0);
    for (int i = 0; i < 2500; ++i)
        appender.Append("x");
    EXPECT_EQ(appender.Lines.Count(), 2500);
    appender.Clear();
    EXPECT_EQ(appender.GetText(), "");
}

TEST(ExceptionStat, CollectsErrorsAndReportsThroughTheHook) {
    std::vector<std::string> reports;
    TExceptionStat::SetReportHook([&](const std::string& text) { reports.push_back(text); });
    TExceptionStat::ReportErrors("before start"); // not started: nothing to report
    TExceptionStat::Start();
    // Only errors on the global logger count; info there and errors on other loggers leave
    // HasErrors false.
    TLog::GetLogger().Info("just info");
    EXPECT_FALSE(TExceptionStat::HasErrors());
    TLog::GetLogger("cmdline").Error("elsewhere");
    EXPECT_FALSE(TExceptionStat::HasErrors());

    TLog::GetLogger().Error("Table missing");
    EXPECT_TRUE(TExceptionStat::HasErrors());
    EXPECT_NE(TExceptionStat::ErrorText().find("[error]\tTable missing"), std::string::npos);
    // The hook receives only the caption passed in, and reporting clears the gathered errors.
    TExceptionStat::ReportErrors("Session failed");
    EXPECT_EQ(reports, std::vector<std::string>{"Session failed"});
    EXPECT_FALSE(TExceptionStat::HasErrors());

    // With no hook set, ReportErrors shows nothing but still clears the gathered errors.
    TExceptionStat::SetReportHook(nullptr);
    TLog::GetLogger().Error("again");
    TExceptionStat::ReportErrors("nobody shows this");
    EXPECT_FALSE(TExceptionStat::HasErrors());
    TExceptionStat::Stop();
    EXPECT_FALSE(TExceptionStat::HasErrors());
}

} // namespace
} // namespace zandolin
