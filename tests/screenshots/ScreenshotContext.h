#pragma once
// What every group of screenshots shares: where the pictures go, the application logged on to the
// test SQL Server and a SQLite file, the main window after logon, and a scratch folder.

#include <QString>
#include <filesystem>

class QWidget;

namespace zandolin {

class TMainForm;

namespace test {
class TestSqlServer;
class TTestZandolin;
} // namespace test

class TScreenshots {
public:
    explicit TScreenshots(QString folder);
    // Shows the window, lets it paint, and writes it as <name>.png.
    void Save(QWidget* window, const QString& name);

private:
    QString Folder;
};

struct TScreenshotContext {
    TScreenshots& Shots;
    test::TestSqlServer& Server;
    test::TTestZandolin& App;
    TMainForm& MainForm;
    std::filesystem::path Scratch;
    std::string TargetFile; // the logged-on SQLite file
};

// The groups, one file each, drawn in this order. The window run's logon pictures are drawn before
// the context exists (they log on).
void DrawWindowRun(TScreenshotContext& context);
void DrawDatabaseTools(TScreenshotContext& context);
void DrawSqlWindow(TScreenshotContext& context);
void DrawWizards(TScreenshotContext& context);
void DrawTasks(TScreenshotContext& context);

} // namespace zandolin
