#include "ui/UConvertFormManager.h"

#include "ui/ULogForm.h"
#include "ui/UNotYetAvailable.h"

#include <QMainWindow>

namespace zandolin {

namespace {

// The SQL windows come with the database tools; until then each entry says what it would open.
void SqlWindowNotYet(QWidget* parent, const std::string& prefix, const std::string& content = {}) {
    QString what = QString::fromStdString(prefix);
    if (!content.empty())
        what += " " + QString::fromStdString(content);
    ShowNotYetAvailable(parent, QString("The SQL window (%1)").arg(what));
}

} // namespace

void TConvertFormManager::ShowLog() {
    TLogForm::ShowLog(MainForm);
}

void TConvertFormManager::ShowTaskList() {
    ShowNotYetAvailable(MainForm, "The scheduled task list");
}

void TDBConvertFormManager::NewSourceQuery(const std::string& prefix) {
    SqlWindowNotYet(MainForm, prefix);
}

void TDBConvertFormManager::NewTargetQuery(const std::string& prefix) {
    SqlWindowNotYet(MainForm, prefix);
}

void TDBConvertFormManager::OpenSourceSqlFile(const std::string& prefix, const std::string& fileName) {
    SqlWindowNotYet(MainForm, prefix, fileName);
}

void TDBConvertFormManager::OpenTargetSqlFile(const std::string& prefix, const std::string& fileName) {
    SqlWindowNotYet(MainForm, prefix, fileName);
}

void TDBConvertFormManager::ShowSourceTableData(const std::string& prefix, const std::string& sql) {
    SqlWindowNotYet(MainForm, prefix, sql);
}

void TDBConvertFormManager::ShowTargetTableData(const std::string& prefix, const std::string& sql) {
    SqlWindowNotYet(MainForm, prefix, sql);
}

} // namespace zandolin
