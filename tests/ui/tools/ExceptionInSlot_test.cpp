// An exception that escapes a slot of the window run reaches the application's handler: it is
// reported, written to the exception log, and the event loop goes on. The window run needs its own
// QApplication (the one whose notify catches), so the scenario runs in a child process of this
// test program, where the test environment's application is replaced by the window run's.
#include "ToolsTest.h"
#include "base/UApp.h"
#include "base/UException.h"
#include "base/UFolders.h"
#include "ui/UExceptionReportDlg.h"
#include "ui/UGuiApplication.h"

#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace zandolin::test {
namespace {

constexpr const char* Failure = "Boom in a slot";

// The window run of this scenario: a slot raises, the report is read and closed, a later slot
// shows that the loop went on.
class TSlotExceptionApp : public TApp {
public:
    TSlotExceptionApp() : TApp(std::vector<std::string>{}) {}

    void RunWindow() override {
        TGuiApplication gui(*this);
        SetExceptionReporter(&TExceptionReportDlg::Show);
        AnswerNextModal([this, &gui](QWidget* report) {
            ReportedMessage = report->findChild<QPlainTextEdit*>("memMessage")->toPlainText();
            ReportedSystemInfo = report->findChild<QPlainTextEdit*>("memSystemInfo")->toPlainText();
            report->close();
            QTimer::singleShot(0, &gui, [this, &gui] {
                LoopWentOn = true;
                gui.quit();
            });
        });
        QTimer::singleShot(0, &gui, [] { throw Exception(Failure); });
        gui.exec();
        SetExceptionReporter(nullptr);
    }

    QString ReportedMessage;
    QString ReportedSystemInfo;
    bool LoopWentOn = false;
};

TEST(ExceptionInSlotTest, IsReportedLoggedAndTheLoopGoesOn) {
    const std::string command = "'" + GetExecutablePath() +
                                "' --gtest_also_run_disabled_tests "
                                "--gtest_filter=ExceptionInSlotTest.DISABLED_WindowRunInChildProcess 2>&1";
    std::string output;
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    char buffer[512];
    while (fgets(buffer, sizeof buffer, child))
        output += buffer;
    EXPECT_EQ(pclose(child), 0) << output;
}

TEST(ExceptionInSlotTest, DISABLED_WindowRunInChildProcess) {
    // The test environment's application; this process ends below, before anything frees it again.
    delete QCoreApplication::instance();
    TSlotExceptionApp app;
    app.Run();

    EXPECT_EQ(app.ReportedMessage, Failure);
    EXPECT_TRUE(app.ReportedSystemInfo.contains("System Language: ")) << app.ReportedSystemInfo.toStdString();
    EXPECT_TRUE(app.LoopWentOn);
    const std::string log = ReadFile(GetConfigFolder() + "exception.log");
    EXPECT_NE(log.find(Failure), std::string::npos) << log;
    std::fflush(stdout);
    std::_Exit(testing::Test::HasFailure() ? 1 : 0);
}

} // namespace
} // namespace zandolin::test
