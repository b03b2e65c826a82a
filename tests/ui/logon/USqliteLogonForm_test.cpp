/*
 * Tests the SQLite logon form on the target side and on a logon that belongs to neither side. The
 * tests cover creating a new file, asking before a missing file is created, screen-reader names,
 * the empty-name check, encrypted files, the recent-logon list and where a saved password goes.
 * The fixture helpers type the file and password with key clicks and click Connect while closing
 * every modal window and collecting its text. They also read the status label. TMemoryKeyring is a
 * secret store held in a map. It is set as the current store before the form is rebuilt, so the
 * new form reports and uses it.
 */
#include "LogonWindowTest.h"
#include "base/UFolders.h"
#include "base/USecretStore.h"
#include "db/UCryptUtil.h"
#include "platform/uni/USqliteApi.h"
#include "platform/uni/UUniConnection.h"
#include "plugins/sqlite/USqliteFile.h"
#include "plugins/sqlite/ui/USqliteLogonForm.h"
#include "ui/UFileNameEdit.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

namespace zandolin::test {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes, so tests can check its header or compare it before and after
// a failed logon.
std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

class SqliteLogonFormTest : public LogonWindowTest {
protected:
    // The target side's form. Tests that rebuild the form call this again to get the new one.
    TSqliteLogonForm* Form() { return FormOf<TSqliteLogonForm>(Target()); }

    // Each field is cleared before typing, so text left from an earlier call is replaced and not
    // appended.
    void TypeLogon(QWidget* form, const std::string& file, const std::string& password) {
        QLineEdit* name = Control<TFileNameEdit>(form, "edtSqliteFile")->LineEdit();
        name->clear();
        QTest::keyClicks(name, QString::fromStdString(file));
        auto* passwordEdit = Control<QLineEdit>(form, "edtPassword");
        passwordEdit->clear();
        QTest::keyClicks(passwordEdit, QString::fromStdString(password));
    }

    // Clicks Connect; the texts of the message boxes it showed.
    QStringList ClickConnect(QWidget* form) {
        // CloseBox answers every modal window, so no box can block the click, and each text is
        // collected.
        TModalAnswers answers(CloseBox);
        QTest::mouseClick(Control<QPushButton>(form, "btnConnect"), Qt::LeftButton);
        return answers.Texts();
    }

    QString Status(QWidget* form) { return Control<QLabel>(form, "lblConnect")->text(); }
};

TEST_F(SqliteLogonFormTest, NewButtonCreatesTheFileAndConnectingOpensIt) {
    TSqliteLogonForm* form = Form();
    auto* newButton = Control<QPushButton>(form, "btnNew");
    EXPECT_TRUE(newButton->isVisible()); // the target side's window
    EXPECT_EQ(newButton->text(), "New ");
    EXPECT_TRUE(Control<QCheckBox>(form, "chkUseUnicode")->isChecked());

    // Called directly with a path; the file field is expected to show that same path afterwards.
    form->CreateNewFile(QString::fromStdString(File("new.db")));
    EXPECT_TRUE(fs::exists(File("new.db")));
    EXPECT_EQ(Control<TFileNameEdit>(form, "edtSqliteFile")->FileName(),
              QString::fromStdString(File("new.db")));
    // A plain, unencrypted SQLite database begins with the 15 bytes "SQLite format 3".
    EXPECT_EQ(FileBytes(File("new.db")).substr(0, 15), "SQLite format 3");

    EXPECT_TRUE(ClickConnect(form).isEmpty());
    EXPECT_TRUE(Target()->GetLogon()->IsConnected());
    EXPECT_EQ(Status(form), "Connected.");
    EXPECT_EQ(Target()->GetConnection()->Database(), File("new.db"));
}

// Connect to a file that is not there: the target side asks before it creates it (a typo must not
// leave a stray empty database), another side only reports it.
TEST_F(SqliteLogonFormTest, TargetAsksBeforeItCreatesAMissingFileWhileAnotherSideOnlyReportsIt) {
    TSqliteLogonForm* form = Form();
    TypeLogon(form, File("made.db"), "");
    // No comes first: it must leave neither a connection nor a file. Then Yes creates the file and
    // connects. If Yes came first, the file would exist and No would never be asked.
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        TModalAnswers answers([answer](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                box->button(answer)->click();
        });
        QTest::mouseClick(Control<QPushButton>(form, "btnConnect"), Qt::LeftButton);
        ASSERT_EQ(answers.Texts().size(), 1);
        EXPECT_TRUE(answers.Texts()[0].contains("does not exist")) << answers.Texts()[0].toStdString();
        EXPECT_EQ(Target()->GetLogon()->IsConnected(), answer == QMessageBox::Yes);
        EXPECT_EQ(fs::exists(File("made.db")), answer == QMessageBox::Yes);
    }
    Target()->GetLogon()->Logoff();
    // The file now exists, so Connect shows no question at all.
    EXPECT_TRUE(ClickConnect(form).isEmpty()) << "an existing file is not asked about";
    EXPECT_TRUE(Target()->GetLogon()->IsConnected());

    TDBLogon other("Sqlite"); // a logon of neither side
    auto* otherForm = dynamic_cast<TSqliteLogonForm*>(other.GetLogonForm());
    otherForm->show();
    // The New button stays hidden on a logon of neither side.
    EXPECT_FALSE(Control<QPushButton>(otherForm, "btnNew")->isVisible());
    TypeLogon(otherForm, File("missing.db"), "");
    QStringList texts = ClickConnect(otherForm);
    ASSERT_EQ(texts.size(), 1);
    // The report ends with two spaces, then "Sqlite file: " and the path.
    EXPECT_TRUE(texts[0].endsWith(QString::fromStdString("  Sqlite file: " + File("missing.db"))))
        << texts[0].toStdString();
    EXPECT_EQ(Status(otherForm), "Cannot Connect.");
    EXPECT_FALSE(fs::exists(File("missing.db")));
}

TEST_F(SqliteLogonFormTest, TheFileFieldIsNamedForAScreenReader) {
    TSqliteLogonForm* form = Form();
    form->show();
    auto* file = Control<TFileNameEdit>(form, "edtSqliteFile");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(file->LineEdit())->text(QAccessible::Name),
              "Sqlite File");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(file->BrowseButton())->text(QAccessible::Name), "Browse");
}

TEST_F(SqliteLogonFormTest, EmptyFileNameIsAskedFor) {
    TSqliteLogonForm* form = Form();
    // A name made only of spaces is treated as empty.
    TypeLogon(form, "   ", "");
    EXPECT_EQ(ClickConnect(form), QStringList{"Please input Sqlite file name."});
    EXPECT_FALSE(Target()->GetLogon()->IsConnected());
}

TEST_F(SqliteLogonFormTest, EncryptedFileOpensOnlyWithItsPasswordAndIsNotDamaged) {
    if (!SqlCipherAvailable())
        GTEST_SKIP() << "this build cannot load SQLCipher beside the system SQLite";
    CreateSqliteFile(File("plain.db"), "");
    CreateSqliteFile(File("secret.db"), "right");
    // The encrypted file does not start with the plain SQLite header.
    EXPECT_NE(FileBytes(File("secret.db")).substr(0, 15), "SQLite format 3");
    // Kept so each failed logon can be shown to leave the file byte for byte unchanged.
    std::string before = FileBytes(File("secret.db"));

    TSqliteLogonForm* form = Form();
    TypeLogon(form, File("plain.db"), "");
    EXPECT_TRUE(ClickConnect(form).isEmpty());
    EXPECT_TRUE(Target()->GetLogon()->IsConnected());

    struct TCase {
        const char* Password;
        const char* Expected;
    };
    // A wrong password and no password each fail with their own message, and neither alters the
    // file.
    for (TCase wrong :
         {TCase{"wrong", "the password is wrong"}, TCase{"", "an encrypted database needs its password"}}) {
        TypeLogon(form, File("secret.db"), wrong.Password);
        QStringList texts = ClickConnect(form);
        ASSERT_EQ(texts.size(), 1) << wrong.Password;
        EXPECT_TRUE(texts[0].contains(wrong.Expected)) << texts[0].toStdString();
        EXPECT_FALSE(Target()->GetLogon()->IsConnected());
        EXPECT_EQ(FileBytes(File("secret.db")), before);
    }

    TypeLogon(form, File("secret.db"), "right");
    EXPECT_TRUE(ClickConnect(form).isEmpty());
    EXPECT_TRUE(Target()->GetLogon()->IsConnected());
    // Running DDL shows the connection opened with the right key is usable.
    Target()->GetConnection()->ExecSQL("create table t (a integer)");
}

TEST_F(SqliteLogonFormTest, RecentLogonsSelectTheLastUsedAndShowTheChosenOne) {
    CreateSqliteFile(File("a.db"), "");
    CreateSqliteFile(File("b.db"), "");
    TSqliteLogonForm* form = Form();
    for (const char* name : {"a.db", "b.db"}) {
        TypeLogon(form, File(name), "");
        EXPECT_TRUE(ClickConnect(form).isEmpty());
    }
    Target()->GetLogon()->Logoff();

    // Both logons were saved, so the rebuilt form lists two recent entries and selects b.db, the
    // last one used.
    form = Form(); // made again: the saved logons come from the registry store
    auto* recent = Control<QComboBox>(form, "cbbRecentDatabases");
    ASSERT_EQ(recent->count(), 2);
    EXPECT_EQ(recent->currentText(), QString::fromStdString(File("b.db")));
    auto* file = Control<TFileNameEdit>(form, "edtSqliteFile");
    EXPECT_EQ(file->FileName(), QString::fromStdString(File("b.db")));

    // Choosing a.db in the recent list puts its path into the file field.
    recent->setCurrentIndex(recent->findText(QString::fromStdString(File("a.db"))));
    EXPECT_EQ(file->FileName(), QString::fromStdString(File("a.db")));
}

// A keyring that answers, kept in memory: the real one is tested with the platform.
class TMemoryKeyring : public TSecretStore {
public:
    // Always reports itself available. Store keys secrets by the first argument only and ignores
    // the second.
    bool Available() override { return true; }
    void Store(const std::string& key, const std::string&, const std::string& secret) override {
        Secrets[key] = secret;
    }
    // Gives nullopt for a key never stored or already removed.
    std::optional<std::string> Lookup(const std::string& key) override {
        const auto found = Secrets.find(key);
        return found == Secrets.end() ? std::nullopt : std::optional(found->second);
    }
    void Remove(const std::string& key) override { Secrets.erase(key); }

    // Key to secret. It is public so the test can read what the form stored.
    std::map<std::string, std::string> Secrets;
};

// The window says where "Save Password" keeps the password, and keeps it there.
TEST_F(SqliteLogonFormTest, SavedPasswordGoesWhereTheWindowSays) {
    // With no store set, the label names the settings as the place the password is kept.
    EXPECT_EQ(Control<QLabel>(Form(), "lblPasswordPlace")->text(),
              "Password kept protected in your settings, readable by you only");

    auto keyring = std::make_unique<TMemoryKeyring>();
    TMemoryKeyring& kept = *keyring;
    // Ownership moves to the global store; `kept` still refers to it and is only read before
    // SetCurrent(nullptr) below.
    TSecretStore::SetCurrent(std::move(keyring));
    // Releasing the form makes the next Form() build a new one, which reads the store just set.
    Target()->GetLogon()->ReleaseLogonForm(); // the program sets its store before any window
    TSqliteLogonForm* form = Form();
    EXPECT_EQ(Control<QLabel>(form, "lblPasswordPlace")->text(), "Password kept in the keyring");
    if (SqlCipherAvailable()) {
        CreateSqliteFile(File("kept.db"), "Kept-Key-5");
        TypeLogon(form, File("kept.db"), "Kept-Key-5");
        Control<QCheckBox>(form, "chkSavePassword")->setChecked(true);
        EXPECT_TRUE(ClickConnect(form).isEmpty());
        // Saving with the box checked puts exactly one secret, the password, into the keyring.
        ASSERT_EQ(kept.Secrets.size(), 1u);
        EXPECT_EQ(kept.Secrets.begin()->second, "Kept-Key-5");
        // The encrypted form of the password must not appear in registry.ini, so the password is
        // kept in the keyring only.
        EXPECT_EQ(FileBytes(GetConfigFolder() + "registry.ini").find(EncryptPassword("Kept-Key-5")),
                  std::string::npos);
    }
    // Clears the global store so later tests do not see this keyring.
    TSecretStore::SetCurrent(nullptr);
}

} // namespace
} // namespace zandolin::test
