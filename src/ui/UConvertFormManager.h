#pragma once
// The window manager of the application: opens its tool windows (SQL windows, table data, the task
// list, the log) over the MDI area.

#include "ui/UFormManager.h"

#include <string>

namespace zandolin {

class TDBObjectFactory;
class TSqlForm;

class TConvertFormManager : public TMDIFormManager {
public:
    using TMDIFormManager::TMDIFormManager;
    void ShowLog();
    void ShowTaskList();
};

class TDBConvertFormManager : public TConvertFormManager {
public:
    using TConvertFormManager::TConvertFormManager;
    // prefix: "Source SQL Server:", "Target SQLite:".
    void NewSourceQuery(const std::string& prefix);
    void NewTargetQuery(const std::string& prefix);
    void OpenSourceSqlFile(const std::string& prefix, const std::string& fileName);
    void OpenTargetSqlFile(const std::string& prefix, const std::string& fileName);
    // Opens a SQL window that shows and runs "select * from" the object.
    void ShowSourceTableData(const std::string& prefix, const std::string& sql);
    void ShowTargetTableData(const std::string& prefix, const std::string& sql);
    // A recent SQL file, in a window on the source database (the target when there is no source).
    void OpenRecentSqlFile(const std::string& sourcePrefix, const std::string& targetPrefix,
                           const std::string& fileName);

private:
    TSqlForm* OpenSqlForm(TDBObjectFactory* factory, const std::string& caption);
    void OpenSqlFile(TDBObjectFactory* factory, const std::string& prefix, const std::string& fileName);
    void ShowTableData(TDBObjectFactory* factory, const std::string& prefix, const std::string& sql);
};

} // namespace zandolin
