/*
 * Tests TLogConvertOutputer, which takes over a TConvertStatus's handlers on Attach and appends
 * time-stamped entries to a log file for errors, messages and the end of an item. The fixture
 * gives each test a fresh temporary folder and attaches the outputer to its status. Each test then
 * drives the status and reads the file back through Lines. Lines strips the stamps and checks for
 * bare line feeds and a final one.
 */
#include "base/UException.h"
#include "execute/UConvertStatus.h"
#include "execute/ULogConvertOutputer.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

class TLogConvertOutputerTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zandolin-outputer-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place with a unique name and creates the folder, so each
        // test writes its own run.log.
        Folder = mkdtemp(pattern.data());
        Outputer.FileName = (Folder / "run.log").string();
        Outputer.SetStatus(&Status);
        Outputer.Attach();
    }
    void TearDown() override { fs::remove_all(Folder); }

    // The texts of the log entries, time stamps taken off; an entry may hold line breaks itself.
    std::vector<std::string> Lines() const {
        std::ifstream file(Outputer.FileName, std::ios::binary);
        std::stringstream all;
        all << file.rdbuf();
        const std::string text = all.str();
        // The optional line feed belongs to the stamp's match, so each entry's text stops before
        // the line feed that comes ahead of the next stamp.
        const std::regex stamp(R"((^|\n)\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] )");
        std::vector<std::string> lines;
        auto it = std::sregex_iterator(text.begin(), text.end(), stamp);
        for (auto end = std::sregex_iterator(); it != end;) {
            const size_t start = it->position() + it->length();
            // The last entry runs to the end less one character, which drops the file's final line
            // feed. For example, "[stamp] a\n[stamp] b\n" gives "a" and "b".
            const size_t stop = ++it == end ? text.size() - 1 : static_cast<size_t>(it->position());
            lines.push_back(text.substr(start, stop - start));
        }
        EXPECT_EQ(text.find('\r'), std::string::npos) << "Linux line ends";
        EXPECT_TRUE(text.empty() || text.ends_with("\n"));
        return lines;
    }

    // Ends the item as if it had run for the given time.
    void FinishAfter(double elapsedMs) {
        // Now() counts in milliseconds here, so moving StartTick back by 3'723'000 (3723 s) makes
        // Finish report an elapsed time of 01:02:03.
        Status.StartTick = TConvertStatus::Now() - elapsedMs;
        Status.Finish();
    }

    fs::path Folder;
    // Declared before Outputer, so it is destroyed after it, and the pointer passed to SetStatus
    // stays valid for the outputer's whole life.
    TConvertStatus Status;
    TLogConvertOutputer Outputer;
};

TEST_F(TLogConvertOutputerTest, ErrorsMessagesAndTheEndBecomeLines) {
    Status.Start();
    Status.RaiseProgress(); // start and progress write nothing
    // The CR LF inside the error text is written as a bare line feed, as Lines expects.
    Status.ErrorText = "Read Data Error, at:  Row 3\r\nbroken";
    Status.RaiseError();
    Status.MessageText = "Maxinum error count (3) exceeded. ";
    Status.RaiseMessage();
    Status.SourceDescription = "From Table: dbo.people";
    Status.DestDescription = "To Table: [people]";
    Status.ConvertedRows = 3'000'000'000;
    Status.FailedRows = 2;
    // Both descriptions and a failure count are set, so the end takes three entries. The 64-bit
    // count is written in full.
    FinishAfter(3'723'000);

    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Read Data Error, at:  Row 3\nbroken",
                           "Maxinum error count (3) exceeded. ",
                           "From Table: dbo.people",
                           "To Table: [people]",
                           "3000000000 records    Elapsed: 01:02:03.  2 rows can not convert.",
                       }));
}

TEST_F(TLogConvertOutputerTest, EndWithoutFailuresOrDescriptionsIsOneLine) {
    Status.Start();
    Status.SourceDescription = "From Table: dbo.people"; // alone it is not written
    Status.ConvertedRows = 12;
    FinishAfter(0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"12 records    Elapsed: 00:00:00"}));
}

TEST_F(TLogConvertOutputerTest, WithoutAFileNothingIsWrittenAndWithoutAStatusAttachFails) {
    Outputer.FileName.clear();
    Status.Start();
    Status.ErrorText = "e";
    Status.RaiseError();
    FinishAfter(0);
    // With an empty FileName neither the error nor the end writes anything, so the folder holds no
    // file at all.
    EXPECT_TRUE(fs::is_empty(Folder));

    TLogConvertOutputer unattached;
    EXPECT_THROW(unattached.Attach(), Exception);
}

TEST_F(TLogConvertOutputerTest, DetachLeavesTheStatusWithoutHandlers) {
    Outputer.Detach();
    EXPECT_FALSE(Status.OnError || Status.OnMessage || Status.OnStart || Status.OnEnd || Status.OnProgress);
}

} // namespace
} // namespace zandolin
