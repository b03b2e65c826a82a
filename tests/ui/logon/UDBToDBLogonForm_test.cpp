#include "LogonWindowTest.h"
#include "base/UStringList.h"
#include "support/TestSqlServer.h"
#include "ui/UDBToDBLogonForm.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace zandolin::test {
namespace {

class DBToDBLogonFormTest : public LogonWindowTest {};

TEST_F(DBToDBLogonFormTest, OkInsistsOnBothSidesBeingLoggedOn) {
    TestSqlServer server;
    auto dialog = std::make_unique<TDBToDBLogonForm>(Source(), Target());
    dialog->show();
    auto* pages = Control<QTabWidget>(dialog.get(), "pcLogon");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(dialog->windowTitle(), "Zandolin Logon");
    EXPECT_EQ(pages->tabText(0), "SQL Server (Source)");
    EXPECT_EQ(pages->tabText(1), "SQLite (Target)");
    EXPECT_FALSE(Control<QPushButton>(pages->widget(1), "btnNew")->isHidden()); // the target's page

    auto clickOk = [&] {
        TModalAnswers answers(CloseBox);
        QTest::mouseClick(Control<QPushButton>(dialog.get(), "btnOk"), Qt::LeftButton);
        return answers.Texts();
    };
    pages->setCurrentIndex(1);
    EXPECT_EQ(clickOk(), QStringList{"Please log on to source SQL Server"});
    EXPECT_EQ(pages->currentWidget()->objectName(), "tsSource");
    EXPECT_TRUE(dialog->isVisible());

    App->LogonBothSides(server, File("target.db"));
    Target()->GetLogon()->Logoff();
    EXPECT_EQ(clickOk(), QStringList{"Please log on to target SQLite"});
    EXPECT_EQ(pages->currentWidget()->objectName(), "tsDest");
    EXPECT_TRUE(dialog->isVisible());

    App->LogonBothSides(server, File("target.db"));
    EXPECT_TRUE(clickOk().isEmpty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    // The logon windows outlive the dialog: they belong to the logon drivers.
    dialog.reset();
    TDBLogonFormBase* form = Source()->GetLogon()->GetLogonForm();
    EXPECT_TRUE(dynamic_cast<QWidget*>(form)->isWindow());
}

} // namespace
} // namespace zandolin::test
