/*
 * Drives the database information dialog from the main window's action and checks its text. Each
 * connected side gets a section, source first, giving its type and version, and the copy action
 * puts the same text on the clipboard. A side that is logged off gets no section.
 */
#include "DBToolsTest.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "ui/UMainActions.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace zandolin::test {
namespace {

TEST_F(DBToolsTest, DatabaseInformationDescribesBothSidesAndCopiesThem) {
    QString shown, copied;
    AnswerNextModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Database Information");
        shown = Find<QPlainTextEdit>(dialog, "memInfo")->toPlainText();
        // Cleared first, so the later comparison proves that the copy action wrote the text and
        // did not find it left over.
        QApplication::clipboard()->clear();
        Find<QAction>(dialog, "actCopy")->trigger();
        copied = QApplication::clipboard()->text();
        Find<QAction>(dialog, "actClose")->trigger();
    });
    Form->Actions().Action("actDBInfo")->trigger();

    EXPECT_TRUE(shown.startsWith("[Source DB]\nDB Type: MsSql\nVersion: ")) << shown.toStdString();
    EXPECT_TRUE(
        shown.contains(QRegularExpression("\n\n\\[Target DB\\]\nDB Type: Sqlite\nVersion: 3\\.[0-9.]+\n\n$")))
        << shown.toStdString();
    EXPECT_EQ(copied, shown);
}

TEST_F(DBToolsTest, DatabaseInformationLeavesOutASideThatIsNotConnected) {
    // With the source logged off, only the target section remains, so the text must open with it.
    App->GetSourceDBObjectFactory()->GetLogon()->Logoff();
    AnswerNextModal([](QWidget* dialog) {
        EXPECT_TRUE(Find<QPlainTextEdit>(dialog, "memInfo")->toPlainText().startsWith("[Target DB]\n"));
        static_cast<QDialog*>(dialog)->accept();
    });
    Form->Actions().Action("actDBInfo")->trigger();
}

} // namespace
} // namespace zandolin::test
