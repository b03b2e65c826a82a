#pragma once
// One side's conversion objects, created for the side's connection by the database kind of its
// provider.

#include "app/UObject.h"

#include <string>

namespace zandolin {

class TUniConnection;

class TDBConvertObjectFactory : public TObject {
    ZANDOLIN_CLASS(TDBConvertObjectFactory)
public:
    void SetConnection(TUniConnection* connection) { Connection = connection; }
    TUniConnection* GetConnection() const { return Connection; }
    // The type word of the connection's provider ("MsSql", "Sqlite").
    std::string GetDBType() const;

private:
    TUniConnection* Connection = nullptr;
};

} // namespace zandolin
