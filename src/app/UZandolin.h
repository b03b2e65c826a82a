#pragma once
// The product: copies SQL Server ("MsSql") data into SQLite ("Sqlite") files.

#include "app/UDBToDB.h"

#include <string>
#include <vector>

namespace zandolin {

class TZandolin : public TDBToDB {
    ZANDOLIN_CLASS(TZandolin)
public:
    // The application object, made on the first call from the process's parameters; null when it
    // could not be built (the reason was shown). Run frees it.
    static TZandolin* Instance();
    // The same with the given parameters, for callers that are not the process entry.
    static TZandolin* Instance(std::vector<std::string> parameters);

protected:
    explicit TZandolin(std::vector<std::string> parameters);

    std::string DeclaredSourceDBType() const override { return "MsSql"; }
    std::string DeclaredDestDBType() const override { return "Sqlite"; }
};

} // namespace zandolin
