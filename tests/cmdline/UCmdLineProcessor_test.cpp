/*
 * Tests TCmdLineProcessor: finding name=value parameters after Prepare, the log file that takes
 * the processor's own info lines, the error logged and the exit code when the run throws, and
 * error lines going to standard error when no log file is given. TProbeProcessor supplies a run
 * that writes to both the processor's logger and the global one.
 */
#include "base/ULog.h"
#include "cmdline/UCmdLineProcessor.h"
#include "e2e/E2ETestSupport.h"
#include "platform/uni/UniTestSupport.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;

// A processor whose run logs at both levels and may fail.
class TProbeProcessor : public TCmdLineProcessor {
public:
    using TCmdLineProcessor::TCmdLineProcessor;
    bool Fail = false;

protected:
    // Writes one info line and one debug line through the processor's logger and one error through
    // the global logger, so each test can see which of them reach the log file or standard error.
    bool DoExecute() override {
        Log().Info("info line");
        Log().Debug("debug line");
        TLog::GetLogger().Error("global line");
        if (Fail)
            throw Exception("it broke");
        return true;
    }
};

TEST(CmdLineProcessorTest, ValuesAreFoundByNameWithoutCaseAndTrimmed) {
    TCmdLineProcessor processor(
        {"Session= a b.ula ", "session=second.ula", "noequals", "path=x=y", "empty="});
    ASSERT_TRUE(processor.Prepare());
    // Of two parameters with the same name the first wins, and blanks around the value are trimmed
    // while inner blanks stay.
    EXPECT_EQ(processor.GetParamValue("session"), "a b.ula") << "the first of that name, trimmed";
    EXPECT_EQ(processor.GetParamValue("SESSION"), "a b.ula");
    EXPECT_EQ(processor.GetParamValue("path"), "x=y") << "the text after the first =";
    EXPECT_EQ(processor.GetParamValue("empty"), "");
    EXPECT_EQ(processor.GetParamValue("noequals"), "") << "a parameter without = has no name";
    EXPECT_EQ(processor.GetParamValue("absent"), "");
    // With no parameters at all, Prepare fails.
    EXPECT_FALSE(TCmdLineProcessor({}).Prepare());
}

TEST(CmdLineProcessorTest, LogFileTakesInfoLinesOfTheCmdlineLoggerOnly) {
    test::TTempDir dir;
    const std::string log = dir.File("run.log");
    TProbeProcessor processor({"logfile=" + log});
    EXPECT_TRUE(processor.Execute());
    EXPECT_EQ(processor.GetExitCode(), 0);
    // The debug line and the global logger's error stay out of the file.
    EXPECT_EQ(test::LogLines(log), (Strings{"[info]\tinfo line"}));
}

TEST(CmdLineProcessorTest, EscapingFailureIsLoggedAndEndsWithExitCode2) {
    test::TTempDir dir;
    const std::string log = dir.File("run.log");
    TProbeProcessor processor({"logfile=" + log});
    processor.Fail = true;
    EXPECT_FALSE(processor.Execute());
    EXPECT_EQ(processor.GetExitCode(), ceSetupFailed);
    // Execute catches the exception that escapes DoExecute, logs it as an error line after the
    // info line and turns it into ceSetupFailed.
    EXPECT_EQ(test::LogLines(log), (Strings{"[info]\tinfo line", "[error]\tit broke"}));
}

TEST(CmdLineProcessorTest, WithoutLogFileErrorLinesOfBothLoggersGoToStandardError) {
    testing::internal::CaptureStderr();
    {
        // The processor lives only inside this block, so the stderr appender it added is gone
        // before the next log line.
        TProbeProcessor processor({"session=x.ula"});
        processor.Fail = true;
        processor.Execute();
    }
    TLog::GetLogger("cmdline").Error("after the run"); // the appender left with the processor
    const std::string err = testing::internal::GetCapturedStderr();
    // Error lines of both loggers reach stderr in a "…: error: text" form, and info lines do not.
    EXPECT_NE(err.find(": error: global line\n"), std::string::npos) << err;
    EXPECT_NE(err.find(": error: it broke\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("info line"), std::string::npos);
    EXPECT_EQ(err.find("after the run"), std::string::npos);
}

} // namespace
} // namespace zandolin
