/*
 * Exercises how the session manager names, saves and guards session files. TEnteredNames plays the
 * save dialog: SaveSession fills a request with extension, filter and label, and the dialog passes
 * each entered name through CheckSessionFileName and accepts the first that passes. The manager
 * then writes the session and, if asked, hands the file to the batch-file callback. The fixture
 * builds a QueryToTable session over SQLite and empties the documents session folder before and
 * after each test, so earlier saved files never affect a name check.
 */
#include "base/UFileUtil.h"
#include "base/UFolders.h"
#include "base/UTextFile.h"
#include "session/SessionTestSupport.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertSession.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestSetOptions.h"
#include "session/UQuerySourceOptions.h"
#include "session/USessionManager.h"
#include "session/USourceSetOptions.h"
#include "session/UTableDestOptions.h"

#include <filesystem>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

// The window's save dialog as a user drives it: names are entered in turn until one passes.
class TEnteredNames : public TSessionSaveDialog {
public:
    TEnteredNames(std::vector<std::string> names, bool makeBatchFile = false)
        : Names(std::move(names)), MakeBatchFile(makeBatchFile) {}

    // Keeps the request as first received, then tries the names in order, and each rejected name
    // leaves its message. An empty list returns false at once, so SaveSession reports nothing
    // saved.
    bool Execute(TSessionSaveRequest& request) override {
        Seen = request;
        for (const std::string& name : Names) {
            const TSessionFileNameCheck check = TSessionManager::CheckSessionFileName(name, request.FileExt);
            if (!check.Ok) {
                Messages.push_back(check.Message);
                continue;
            }
            // Only the name the check returns is used; for example "nightly run" becomes the
            // session folder plus "/nightly_run.ulq".
            request.FileName = check.FileName;
            request.MakeBatchFile = MakeBatchFile;
            return true;
        }
        return false; // cancelled
    }

    std::vector<std::string> Names;
    bool MakeBatchFile;
    TSessionSaveRequest Seen;
    std::vector<std::string> Messages;
};

class SessionManagerTest : public test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        UseSqliteSource({"create table t (a integer)"});
        UseTarget({"create table d (a integer)"});
        fs::remove_all(SessionFolder());
    }
    void TearDown() override {
        fs::remove_all(SessionFolder());
        SessionTest::TearDown();
    }
    static std::string SessionFolder() { return GetDocumentsFolder() + "/Zandolin"; }

    // The query source selects from t and the table destination writes d, both tables created in
    // SetUp.
    std::unique_ptr<TConvertSession> QuerySession() {
        auto session = Factory.NewSession(*TConvertTypeOptions::FromConvertType("QueryToTable"));
        dynamic_cast<TQuerySourceOptions&>(session->GetSourceSetOptions().GetSourceOptions())
            .SetSql("select a from t");
        dynamic_cast<TTableDestOptions&>(session->GetDestSetOptions().GetDestOptions()).SetTable("d");
        return session;
    }

    TDBToDBSessionObjectFactory Factory;
};

TEST_F(SessionManagerTest, EnteredNamesFollowTheDialogRules) {
    const std::string folder = SessionFolder() + "/";
    struct TCase {
        std::string Entered, FileName;
    };
    // A bare name is trimmed, its blanks become underscores, .uld is added when absent and the
    // session folder is put in front; a full path keeps its folder and its blanks and only gains
    // the extension.
    const TCase cases[] = {
        {"  My daily load ", folder + "My_daily_load.uld"},
        {"report.uld", folder + "report.uld"},
        {File("with blanks/x y"), File("with blanks/x y") + ".uld"},
    };
    // The folder of the third case must exist, because the check creates the file to prove the
    // name is writable.
    fs::create_directory(File("with blanks"));
    for (const TCase& c : cases) {
        const TSessionFileNameCheck check = TSessionManager::CheckSessionFileName(c.Entered, "uld");
        EXPECT_TRUE(check.Ok) << check.Message;
        EXPECT_EQ(check.FileName, c.FileName);
        EXPECT_FALSE(fs::exists(c.FileName)) << "written to know the name is writable, then removed";
    }

    // A name of only a blank and a tab is refused with the choose/enter message.
    EXPECT_EQ(TSessionManager::CheckSessionFileName(" \t", "uld").Message,
              "Please choose/enter Sessoin file.");
    // A file in a folder that does not exist cannot be created: the message quotes the path, adds
    // reason text after it, and ends by asking for another file.
    const std::string missing = File("no such folder/s.uld");
    const TSessionFileNameCheck check = TSessionManager::CheckSessionFileName(missing, "uld");
    EXPECT_FALSE(check.Ok);
    EXPECT_TRUE(check.Message.starts_with("Can not create Session file \"" + missing + "\": "))
        << check.Message;
    EXPECT_TRUE(check.Message.ends_with(", please select another file.")) << check.Message;
}

TEST_F(SessionManagerTest, SavesThroughTheDialogAndMakesTheBatchFileOnRequest) {
    std::vector<std::string> batchFiles;
    TSessionManager manager([&](const std::string& file) { batchFiles.push_back(file); });
    auto session = QuerySession();

    TEnteredNames cancelled({});
    EXPECT_FALSE(manager.SaveSession(*session, cancelled));
    EXPECT_EQ(cancelled.Seen.FileExt, "ulq");
    EXPECT_EQ(cancelled.Seen.FileFilter, "Import From Query Session(*.ulq)|*.ulq");
    // The label puts the session description on one line by turning its first CR LF into two
    // blanks.
    EXPECT_EQ(cancelled.Seen.Label,
              "Save Session (" +
                  session->GetDescription().replace(session->GetDescription().find("\r\n"), 2, "  ") + ")");

    // The empty first name is refused with one message and the second passes; the true flag asks
    // the manager to call the batch-file callback with the saved file name.
    TEnteredNames dialog({"", "nightly run"}, true);
    EXPECT_TRUE(manager.SaveSession(*session, dialog));
    EXPECT_EQ(dialog.Messages, (std::vector<std::string>{"Please choose/enter Sessoin file."}));
    EXPECT_EQ(session->FileName, SessionFolder() + "/nightly_run.ulq");
    EXPECT_EQ(batchFiles, (std::vector<std::string>{session->FileName}));
    // Loading the written file back restores the convert type, which shows that the session itself
    // was saved.
    EXPECT_EQ(Factory.LoadSession(session->FileName)->GetTypeOptions().ConvertType, "QueryToTable");
}

TEST_F(SessionManagerTest, AsksOnlyForChangedSessions) {
    TSessionManager manager;
    std::vector<std::string> questions;
    auto yes = [&](std::string_view question) {
        questions.emplace_back(question);
        return true;
    };
    auto session = QuerySession();
    // Saving to a file marks the session unchanged, so the first ask returns false without asking
    // anything.
    session->Save(File("q.ulq"));
    EXPECT_FALSE(manager.AskSaveChanged(*session, yes));
    session->GetMiscOptions().ErrorsToAllow = 3;
    // After a change the question is asked, with the file name after a CR LF, and a yes answer
    // makes the call return true.
    EXPECT_TRUE(manager.AskSaveChanged(*session, yes));
    // A no answer returns false. This lambda records nothing, so the list holds only the one
    // question from the yes call.
    EXPECT_FALSE(manager.AskSaveChanged(*session, [](std::string_view) { return false; }));
    EXPECT_EQ(questions, (std::vector<std::string>{"Save changed session now?\r\n" + File("q.ulq")}));
}

} // namespace
} // namespace zandolin
