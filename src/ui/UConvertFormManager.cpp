/*
 * Opens SQL windows on the source or target database as MDI children. Every path goes through
 * OpenSqlForm, which creates the form, binds it to the factory and opens it under a caption.
 * Captions are the prefix plus " Query", the file name or the SQL. The factories are looked up
 * from the application instance on each call.
 */
#include "ui/UConvertFormManager.h"

#include "app/UDBConvertApp.h"
#include "ui/ULogForm.h"
#include "ui/UMDIPager.h"
#include "ui/USqlForm.h"
#include "ui/UTaskListForm.h"

#include <QMainWindow>
#include <filesystem>

namespace zandolin {

namespace {

TDBObjectFactory* SourceFactory() {
    return TDBConvertApp::Instance().GetSourceDBObjectFactory();
}

TDBObjectFactory* TargetFactory() {
    return TDBConvertApp::Instance().GetDestDBObjectFactory();
}

} // namespace

void TConvertFormManager::ShowLog() {
    TLogForm::ShowLog(MainForm);
}

void TConvertFormManager::ShowTaskList() {
    TTaskListForm::ShowTaskList(MainForm);
}

// The database is set before the window is opened, so the form is ready when it appears.
TSqlForm* TDBConvertFormManager::OpenSqlForm(TDBObjectFactory* factory, const std::string& caption) {
    auto* form = new TSqlForm;
    form->SetDatabase(factory);
    Pager().OpenChild(form, QString::fromStdString(caption));
    return form;
}

void TDBConvertFormManager::NewSourceQuery(const std::string& prefix) {
    OpenSqlForm(SourceFactory(), prefix + " Query");
}

void TDBConvertFormManager::NewTargetQuery(const std::string& prefix) {
    OpenSqlForm(TargetFactory(), prefix + " Query");
}

void TDBConvertFormManager::OpenSqlFile(TDBObjectFactory* factory, const std::string& prefix,
                                        const std::string& fileName) {
    // Only the file name goes into the caption: "/home/u/q/orders.sql" with prefix "Source SQL
    // Server:" gives "Source SQL Server: orders.sql".
    std::string name = std::filesystem::path(fileName).filename().string();
    // The file is loaded into the window after it has opened.
    OpenSqlForm(factory, prefix + " " + name)->LoadFile(QString::fromStdString(fileName));
}

void TDBConvertFormManager::OpenSourceSqlFile(const std::string& prefix, const std::string& fileName) {
    OpenSqlFile(SourceFactory(), prefix, fileName);
}

void TDBConvertFormManager::OpenTargetSqlFile(const std::string& prefix, const std::string& fileName) {
    OpenSqlFile(TargetFactory(), prefix, fileName);
}

void TDBConvertFormManager::ShowTableData(TDBObjectFactory* factory, const std::string& prefix,
                                          const std::string& sql) {
    // The statement itself becomes part of the caption, such as "Target SQLite: select * from t".
    TSqlForm* form = OpenSqlForm(factory, prefix + " " + sql);
    form->SetSql(QString::fromStdString(sql));
    // Runs at once, so the window opens already showing the object's rows.
    form->Run();
}

void TDBConvertFormManager::ShowSourceTableData(const std::string& prefix, const std::string& sql) {
    ShowTableData(SourceFactory(), prefix, sql);
}

void TDBConvertFormManager::ShowTargetTableData(const std::string& prefix, const std::string& sql) {
    ShowTableData(TargetFactory(), prefix, sql);
}

void TDBConvertFormManager::OpenRecentSqlFile(const std::string& sourcePrefix,
                                              const std::string& targetPrefix, const std::string& fileName) {
    // A null source factory sends the file to the target database under the target prefix.
    if (SourceFactory())
        OpenSqlFile(SourceFactory(), sourcePrefix, fileName);
    else
        OpenSqlFile(TargetFactory(), targetPrefix, fileName);
}

} // namespace zandolin
