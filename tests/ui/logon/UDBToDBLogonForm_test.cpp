/*
 * Drives the two-page logon dialog that logs on both sides at once, against a test SQL Server and
 * a SQLite file. Ok goes through the pages in order and logs on each side not yet connected. When
 * a page lacks a value, a message box names it, that page is brought forward and the dialog stays
 * open. clickOk presses Ok, closes message boxes as they appear and returns their texts.
 */
#include "LogonWindowTest.h"
#include "base/UStringList.h"
#include "platform/uni/UUniConnection.h"
#include "plugins/sqlite/USqliteFile.h"
#include "support/TestSqlServer.h"
#include "ui/UDBToDBLogonForm.h"
#include "ui/UFileNameEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace zandolin::test {
namespace {

class DBToDBLogonFormTest : public LogonWindowTest {};

// "Ok" logs on each side that is not connected yet with what its page holds; a page that cannot
// stays in front and says why.
TEST_F(DBToDBLogonFormTest, OkLogsOnEachSideNotYetConnectedWithWhatItsPageHolds) {
    TestSqlServer server;
    auto dialog = std::make_unique<TDBToDBLogonForm>(Source(), Target());
    dialog->show();
    auto* pages = Control<QTabWidget>(dialog.get(), "pcLogon");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(dialog->windowTitle(), "Zandolin Logon");
    EXPECT_EQ(pages->tabText(0), "SQL Server (Source)");
    EXPECT_EQ(pages->tabText(1), "SQLite (Target)");
    QWidget* source = pages->widget(0);
    QWidget* target = pages->widget(1);
    EXPECT_FALSE(Control<QPushButton>(target, "btnNew")->isHidden()); // the target's page

    auto clickOk = [&] {
        TModalAnswers answers(CloseBox);
        QTest::mouseClick(Control<QPushButton>(dialog.get(), "btnOk"), Qt::LeftButton);
        return answers.Texts();
    };
    // Starting on the target page shows that a failing source page is brought forward.
    pages->setCurrentIndex(1);
    Control<QLineEdit>(source, "edServer")->clear();
    EXPECT_EQ(clickOk(), QStringList{"Please input Server."});
    EXPECT_EQ(pages->currentWidget()->objectName(), "tsSource");
    EXPECT_TRUE(dialog->isVisible());

    Control<QLineEdit>(source, "edServer")->setText("127.0.0.1");
    Control<QSpinBox>(source, "edtPort")->setValue(server.Port());
    Control<QComboBox>(source, "cbbAuthentication")->setCurrentText("SQL Server Authentication");
    Control<QLineEdit>(source, "edUsername")->setText(QString::fromStdString(server.User()));
    Control<QLineEdit>(source, "edPassword")->setText(QString::fromStdString(server.Password()));
    Control<QComboBox>(source, "cbbDatabase")->setEditText(QString::fromStdString(server.Database()));
    Control<TFileNameEdit>(target, "edtSqliteFile")->SetFileName("");
    EXPECT_EQ(clickOk(), QStringList{"Please input Sqlite file name."});
    // The source stays connected although the target then failed, so the next Ok leaves it as it
    // is.
    EXPECT_TRUE(Source()->GetLogon()->IsConnected()) << "the source side logged on";
    EXPECT_EQ(pages->currentWidget()->objectName(), "tsDest");
    EXPECT_TRUE(dialog->isVisible());

    // An existing empty database file is made so the target logon can open it.
    CreateSqliteFile(File("target.db"), "");
    Control<TFileNameEdit>(target, "edtSqliteFile")->SetFileName(QString::fromStdString(File("target.db")));
    EXPECT_TRUE(clickOk().isEmpty());
    EXPECT_TRUE(Target()->GetLogon()->IsConnected());
    EXPECT_EQ(Target()->GetConnection()->Database(), File("target.db"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    // The logon windows outlive the dialog: they belong to the logon drivers.
    dialog.reset();
    TDBLogonFormBase* form = Source()->GetLogon()->GetLogonForm();
    // The form still exists after the dialog is destroyed, and it is a top-level window again.
    EXPECT_TRUE(dynamic_cast<QWidget*>(form)->isWindow());
}

} // namespace
} // namespace zandolin::test
