// The log viewer, the about box and the error report, through their named controls.
#include "ToolsTest.h"
#include "base/UDebugHelper.h"
#include "base/ULog.h"
#include "base/ULogger.h"
#include "ui/UAboutDlg.h"
#include "ui/UExceptionReportDlg.h"
#include "ui/ULogForm.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace zandolin::test {
namespace {

TEST(LogFormTest, ShowsTheLoggedLinesReadOnly) {
    TDebugHelper::Start();
    TLog::GetLogger().Info("first line of the log viewer test");
    TLog::GetLogger().Error("second line: it's an error");
    TLogForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "Log");
    auto* memo = form.findChild<QPlainTextEdit*>("memLog");
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    const QString text = memo->toPlainText();
    // This only orders the two lines. If the first line were missing, indexOf would return -1 and
    // this check would still pass, which is why the next check is separate.
    EXPECT_LT(text.indexOf("first line of the log viewer test"), text.indexOf("second line: it's an error"));
    EXPECT_GE(text.indexOf("first line of the log viewer test"), 0) << text.toStdString();
    // The text shown must use \n line ends only.
    EXPECT_FALSE(text.contains('\r'));
    // Clicking Close must hide the form.
    QTest::mouseClick(form.findChild<QPushButton*>("btnClose"), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

TEST(AboutDlgTest, ListsTheProgramsVersionAndTheComponents) {
    TAboutDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "About Zandolin");
    EXPECT_TRUE(dialog.findChild<QLabel*>("lblVersion")->text().contains(ZANDOLIN_VERSION));
    ASSERT_NE(dialog.findChild<QLabel*>("lblLicence"), nullptr);
    EXPECT_TRUE(dialog.findChild<QLabel*>("lblLicence")->text().contains("Apache License 2.0"));
    auto* list = dialog.findChild<QTreeWidget*>("lvComponents");
    ASSERT_NE(list, nullptr);
    const QStringList expected{"Qt", "SQLite", "SQLCipher", "FreeTDS", "unixODBC", "libssh"};
    // The count is asserted rather than expected, so the row loop below never reads past the last
    // item.
    ASSERT_EQ(list->topLevelItemCount(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        EXPECT_EQ(list->topLevelItem(row)->text(0), expected[row]);
        EXPECT_FALSE(list->topLevelItem(row)->text(1).isEmpty()) << expected[row].toStdString();
    }
    // The Qt row must show the version of the Qt library loaded at run time.
    EXPECT_EQ(list->topLevelItem(0)->text(1), qVersion());
}

TEST(ExceptionReportDlgTest, ShowsTheMessageAndTheSystemInformationAndCopiesBoth) {
    // The system information is passed with \r\n line ends, and the expectation below wants \n, so
    // the dialog normalises them.
    TExceptionReportDlg dialog(
        nullptr, "Cannot create \"/nowhere\"",
        "Debian GNU/Linux 12\r\nSystem Language: English\r\nSystem Decimal Separator: .");
    dialog.show();
    EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("memMessage")->toPlainText(), "Cannot create \"/nowhere\"");
    EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("memSystemInfo")->toPlainText(),
              "Debian GNU/Linux 12\nSystem Language: English\nSystem Decimal Separator: .");

    QTest::mouseClick(dialog.findChild<QPushButton*>("btnCopy"), Qt::LeftButton);
    const QString copied = QApplication::clipboard()->text();
    // The copied text is the message, then a blank line, then the system information.
    EXPECT_TRUE(copied.startsWith("Cannot create \"/nowhere\"\n\nDebian GNU/Linux 12\n"))
        << copied.toStdString();
    EXPECT_TRUE(copied.contains("System Decimal Separator: ."));
}

} // namespace
} // namespace zandolin::test
