/*
 * Tests the dialog that turns a saved session into a shell script which runs it with the logons of
 * both sides. SetUp fills a SQL Server logon and a SQLite logon, writes a small session file and
 * points the creator at both logons. Each test builds the dialog through NewDialog, which presets
 * it from that session and shows it. Clicks go through Click, which first arms an answer for the
 * message box the click may raise. The tests then read the fields and labels, the written script
 * and session, and the message texts and opened URLs the base fixture collects.
 */
#include "ToolsTest.h"
#include "cmdline/ULogonBatchFileCreator.h"
#include "plugins/mssql/UMsSqlDBLogonOption.h"
#include "plugins/sqlite/USqliteDBLogonOption.h"
#include "ui/UFileNameEdit.h"
#include "ui/ULogonBatchFileCreateDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace zandolin::test {
namespace {

// Holds a single quote. The tests look only for its prefix "s3cret", so any written form of the
// password that keeps that prefix counts as a leak.
constexpr const char* SourcePassword = "s3cret'pw";

// The dialog over a SQL Server and a SQLite logon as the logon window leaves them, with a saved
// session "shop.uld" to make a script for; no server is needed to show or write it.
class BatchFileDialogTest : public ToolsTest {
protected:
    // The base setup runs first. The session is written in binary so its CRLF line ends stay
    // exactly as given. Its one entry, SourceTable=Orders, is what the OK test later expects to
    // survive once the logon sections are added.
    void SetUp() override {
        ToolsTest::SetUp();
        Source.Server = "db1";
        Source.Port = "1433";
        Source.Database = "Shop";
        Source.Authentication = "SQL Server Authentication";
        Source.UserName = "reader";
        Source.Password = SourcePassword;
        Target.Database = File("shop.sqlite");
        // The temporary stream creates the SQLite database file empty, so the target's Database
        // path names a file that exists.
        std::ofstream(Target.Database) << "";
        std::ofstream(File("shop.uld"), std::ios::binary) << "[Load]\r\nSourceTable=Orders\r\n";
        // The creator keeps only pointers to the fixture's logons. A test that changes Source
        // before NewDialog, as the invalid-logon test clears Server, is therefore seen by the
        // dialog.
        Creator.SourceLogonOption = &Source;
        Creator.TargetLogonOption = &Target;
    }

    // The preset proposes the log and script names from the session's name, with its extension
    // replaced: shop.uld gives shop.log and shop.sh. The dialog is shown so that visibility checks
    // and mouse clicks act on a live window.
    std::unique_ptr<TLogonBatchFileCreateDlg> NewDialog() {
        auto dialog = std::make_unique<TLogonBatchFileCreateDlg>(Creator);
        dialog->PresetFromSessionFile(File("shop.uld"));
        dialog->show();
        return dialog;
    }

    // Looks up the file-name widget by object name and returns its inner line edit, which holds
    // the text the dialog reads and the tests clear.
    static QLineEdit* Field(QWidget* dialog, const char* name) {
        auto* field = dialog->findChild<TFileNameEdit*>(name);
        EXPECT_NE(field, nullptr) << name;
        return field->LineEdit();
    }
    static QString LabelText(QWidget* dialog, const char* name) {
        return dialog->findChild<QLabel*>(name)->text();
    }
    // The answer is armed before the click, because the click may open a modal message box that
    // would otherwise block the test.
    void Click(QWidget* dialog, const char* button) {
        AnswerNextMessageBox();
        QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
    }

    TMsSqlDBLogonOption Source;
    TSqliteDBLogonOption Target;
    TLogonBatchFileCreator Creator;
};

// The label's "&" marks a mnemonic, and the button's "&&" shows one literal ampersand. The source
// logon text must show the server but only asterisks for the password.
TEST_F(BatchFileDialogTest, ProposesTheFileNamesAndShowsBothLogonsWithTheirPasswordMasked) {
    auto dialog = NewDialog();
    EXPECT_EQ(dialog->windowTitle(), "Create Batch File");
    EXPECT_EQ(Field(dialog.get(), "edtSessionFile")->text().toStdString(), File("shop.uld"));
    EXPECT_EQ(Field(dialog.get(), "edtLogFile")->text().toStdString(), File("shop.log"));
    EXPECT_EQ(Field(dialog.get(), "edtBatchFile")->text().toStdString(), File("shop.sh"));
    EXPECT_EQ(LabelText(dialog.get(), "lblSessionFile"), "&Session File");

    EXPECT_TRUE(LabelText(dialog.get(), "lblSourceDBType").endsWith(" (Source DB)"));
    EXPECT_TRUE(LabelText(dialog.get(), "lblDestDBType").endsWith(" (Target DB)"));
    const QString source = LabelText(dialog.get(), "lblSourceDBOptionString");
    EXPECT_TRUE(source.contains("mssql_server=\"db1\"")) << source.toStdString();
    EXPECT_TRUE(source.contains("mssql_password=\"******\"")) << source.toStdString();
    EXPECT_FALSE(source.contains("s3cret")) << source.toStdString();
    EXPECT_TRUE(
        LabelText(dialog.get(), "lblDestDBOptionString").contains(QString::fromStdString(Target.Database)));
    EXPECT_EQ(dialog->findChild<QPushButton*>("btnScheduleTask")->text(), "Create && Schedule Task");
}

// A successful OK reports the script's name, accepts the dialog and opens the script. The script
// must be a POSIX shell script that execs the program with the session and log file as quoted
// parameters.
TEST_F(BatchFileDialogTest, OkWritesTheLogonsIntoTheSessionAndTheScriptThenOpensIt) {
    auto dialog = NewDialog();
    Click(dialog.get(), "btnOK");

    ASSERT_EQ(MessageTexts.size(), 1u);
    EXPECT_EQ(MessageTexts[0].toStdString(), "File " + File("shop.sh") + " Created.");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0], QUrl::fromLocalFile(QString::fromStdString(File("shop.sh"))));

    const std::string script = ReadFile(File("shop.sh"));
    EXPECT_TRUE(script.starts_with("#!/bin/sh\nexec '")) << script;
    EXPECT_NE(script.find("'  session='" + File("shop.uld") + "' logfile='" + File("shop.log") + "'\n"),
              std::string::npos)
        << script;
    // Masking with perms::all drops the special bits, so the script must be readable, writable and
    // executable by its owner alone.
    EXPECT_EQ(std::filesystem::status(File("shop.sh")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    const std::string session = ReadFile(File("shop.uld"));
    EXPECT_NE(session.find("SourceTable=Orders"), std::string::npos) << session;
    EXPECT_NE(session.find("[SourceDB]"), std::string::npos) << session;
    EXPECT_NE(session.find("Server=db1"), std::string::npos) << session;
    EXPECT_NE(session.find("[TargetDB]"), std::string::npos) << session;
    EXPECT_NE(session.find("Database=" + Target.Database), std::string::npos) << session;
    // Neither the script nor the updated session may hold the plain password.
    for (const std::string& written : {script, session})
        EXPECT_EQ(written.find("s3cret"), std::string::npos) << "a plain password was written";
}

// An empty log name is refused before anything is written. The dialog stays open, no script
// appears, the session is byte for byte as before and nothing is opened.
TEST_F(BatchFileDialogTest, EmptyLogFileNameIsRefusedAndNothingIsWritten) {
    const std::string sessionBefore = ReadFile(File("shop.uld"));
    auto dialog = NewDialog();
    Field(dialog.get(), "edtLogFile")->clear();
    Click(dialog.get(), "btnOK");

    ASSERT_EQ(MessageTexts.size(), 1u);
    EXPECT_EQ(MessageTexts[0], "Please enter log file name.");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(std::filesystem::exists(File("shop.sh")));
    EXPECT_EQ(ReadFile(File("shop.uld")), sessionBefore);
    EXPECT_TRUE(Opened.empty());
}

// Server is cleared before the dialog is built, so the dialog gets a source logon that fails its
// check, and the message names the missing field.
TEST_F(BatchFileDialogTest, AnInvalidLogonIsRefusedWithItsOwnMessage) {
    Source.Server.clear();
    auto dialog = NewDialog();
    Click(dialog.get(), "btnOK");
    ASSERT_EQ(MessageTexts.size(), 1u);
    EXPECT_EQ(MessageTexts[0], "Please choose Server.");
    EXPECT_FALSE(std::filesystem::exists(File("shop.sh")));
}

// "Create && Schedule Task" schedules on a crontab of the tests' own: tests/ui/tasks.

TEST_F(BatchFileDialogTest, TaskKeyNamesTheFieldAndTheParameter) {
    // With the key "Task", both the field's caption and the script's parameter change, from
    // session= to task=.
    Creator.SessionKey = "Task";
    auto dialog = NewDialog();
    EXPECT_EQ(LabelText(dialog.get(), "lblSessionFile"), "&Task File");
    Click(dialog.get(), "btnOK");
    EXPECT_NE(ReadFile(File("shop.sh")).find("'  task='" + File("shop.uld") + "'"), std::string::npos);
}

TEST_F(BatchFileDialogTest, CancelWritesNothing) {
    auto dialog = NewDialog();
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(std::filesystem::exists(File("shop.sh")));
}

// The application's script maker is routed to this dialog. The answer closes the dialog without
// accepting it, so ShowDialogForSession returns false, after the test has checked that the
// proposed log name is the session's path with a .log extension.
TEST_F(BatchFileDialogTest, TheApplicationsScriptMakerOpensThisDialog) {
    RegisterBatchFileDialog();
    AnswerNextModal([](QWidget* dialog) {
        EXPECT_NE(qobject_cast<TLogonBatchFileCreateDlg*>(dialog), nullptr);
        EXPECT_EQ(dialog->findChild<TFileNameEdit*>("edtLogFile")->FileName().toStdString(),
                  (std::filesystem::path(
                       dialog->findChild<TFileNameEdit*>("edtSessionFile")->FileName().toStdString())
                       .replace_extension(".log"))
                      .string());
        dialog->close();
    });
    EXPECT_FALSE(Creator.ShowDialogForSession(File("shop.uld")));
}

} // namespace
} // namespace zandolin::test
