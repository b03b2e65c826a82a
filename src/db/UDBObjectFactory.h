#pragma once
// One side's database objects. The factory owns the side's logon driver (which owns the connection),
// its dictionary and its SQL executor, and creates the per-database classes of a database kind by
// composing their names from the kind's type word and a role word and asking the class registry.

#include "base/UObject.h"

#include <memory>
#include <string>
#include <string_view>

namespace zandolin {

class TDBDictionary;
class TDBHelper;
class TDBLogon;
class TDBLogonOption;
class TUniConnection;
class TUniProvider;
class TTableCreator;
class TUniSqlExecutor;

class TDBObjectFactory : public TObject {
    ZANDOLIN_CLASS(TDBObjectFactory)
public:
    // Creates the logon driver (and so the connection), then the dictionary and the executor.
    explicit TDBObjectFactory(std::string_view dbType);
    ~TDBObjectFactory() override;

    virtual std::string GetDBType() const;
    virtual TDBDictionary* GetDictionary() const;
    virtual TDBLogon* GetLogon() const;
    virtual TUniSqlExecutor* GetExecutor() const;
    // The connection that the logon driver owns.
    TUniConnection* GetConnection() const;

    // Class-level creation. `text` is a type word or a provider name; the caller owns the result.
    // A class that is not registered raises EClassNotFound; one of the wrong class EInvalidCast.
    static std::unique_ptr<TUniConnection> CreateConnection(std::string_view text);
    static std::unique_ptr<TDBLogon> CreateLogon(std::string_view text);
    static std::unique_ptr<TDBDictionary> CreateDictionary(TUniConnection* connection);
    static std::unique_ptr<TUniSqlExecutor> CreateExecutor(TUniConnection* connection);
    static std::unique_ptr<TDBHelper> CreateDBHelper(std::string_view text);
    static std::unique_ptr<TDBLogonOption> CreateDBLogonOption(std::string_view text);
    static std::unique_ptr<TTableCreator> CreateTableCreator(std::string_view text);
    // The provider component that must exist before a connection of the kind opens.
    static std::unique_ptr<TUniProvider> CreateProvider(std::string_view text);

private:
    std::string DBType;
    std::unique_ptr<TDBLogon> Logon;
    std::unique_ptr<TDBDictionary> Dictionary;
    std::unique_ptr<TUniSqlExecutor> Executor;
};

} // namespace zandolin
