#pragma once
// The window manager of the application: opens its tool windows (SQL windows, table data, the task
// list, the log) over the MDI area.

#include "ui/UFormManager.h"

#include <string>

namespace zandolin {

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
};

} // namespace zandolin
