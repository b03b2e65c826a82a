/*
 * Tests batch script generation: ShellQuote by running sh on its output, GetBatchText by its exact
 * text, Validate by which file it reports first, and WriteBatchFile by the written content and
 * mode.
 */
#include "base/UTextFile.h"
#include "cmdline/UBatchOptions.h"
#include "e2e/E2ETestSupport.h"
#include "platform/uni/UniTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zandolin {
namespace {

TEST(BatchOptionsTest, ShellQuoteHandsShEveryValueLiterally) {
    // Each value must come through sh unchanged: quotes, variable expansion, command substitution,
    // a backslash, a newline, a glob and the empty text.
    for (const std::string value : {"plain", "with blank", "it's", "say \"hi\"", "$HOME and ${PATH}",
                                    "`date`", "$(id)", "back\\slash", "new\nline", "*.ula", "", "'", "''"}) {
        // printf %s prints its argument without adding a newline, so Out can be compared with the
        // value directly.
        const test::TRunResult echo = test::RunProcess("/bin/sh", {"-c", "printf %s " + ShellQuote(value)});
        EXPECT_EQ(echo.Out, value) << ShellQuote(value);
    }
}

TEST(BatchOptionsTest, ScriptIsOneExecLineWithTheSessionAndTheLog) {
    TBatchOptions options;
    options.ExecutablePath = "/opt/zan dolin/zandolin";
    options.SessionFile = "/home/me/it's.ula";
    options.LogFile = "/home/me/run.log";
    // A single quote inside a path is written as a closing quote, an escaped quote and a reopening
    // quote.
    EXPECT_EQ(options.GetBatchText(), "#!/bin/sh\nexec '/opt/zan dolin/zandolin'  "
                                      "session='/home/me/it'\\''s.ula' logfile='/home/me/run.log'\n");
    options.SessionKey = "task";
    // SessionKey replaces "session" as the name of the session parameter.
    EXPECT_NE(options.GetBatchText().find("  task='/home/me/it'\\''s.ula' "), std::string::npos);
}

TEST(BatchOptionsTest, ValidateNamesTheFirstMissingFile) {
    struct TCase {
        std::string Session, Log, Batch, Message;
    };
    // The session, log and batch files are checked in that order, and the first empty one is
    // reported.
    for (const TCase& c : std::vector<TCase>{{"", "", "", "Please enter sessoin file name."},
                                             {"s.ula", "", "b.sh", "Please enter log file name."},
                                             {"s.ula", "l.log", "", "Please enter batch file name."}}) {
        TBatchOptions options;
        options.SessionFile = c.Session;
        options.LogFile = c.Log;
        options.BatchFile = c.Batch;
        EXPECT_FALSE(options.Validate());
        EXPECT_EQ(options.ErrorMessage, c.Message);
    }
    TBatchOptions complete;
    complete.SessionFile = "s.ula";
    complete.LogFile = "l.log";
    complete.BatchFile = "b.sh";
    EXPECT_TRUE(complete.Validate());
}

TEST(BatchOptionsTest, WrittenScriptReplacesTheOldOneWithMode0700) {
    test::TTempDir dir;
    TBatchOptions options;
    options.SessionFile = "s.ula";
    options.LogFile = "l.log";
    options.BatchFile = dir.File("run.sh");
    // The older file is longer and has mode 0600, so the checks below show that it is fully
    // replaced and that its mode is not kept.
    WriteFileAtomic(options.BatchFile, "an older, longer script\r\n", 0600);
    const mode_t mask = umask(077); // the script must be runnable whatever the umask
    options.WriteBatchFile();
    umask(mask);
    EXPECT_EQ(ReadFileBytes(options.BatchFile), options.GetBatchText());
    struct stat info {};
    ASSERT_EQ(stat(options.BatchFile.c_str(), &info), 0);
    // The 0700 comes from the write itself, not from the old file or the umask.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

} // namespace
} // namespace zandolin
