/*
 * Builds one side's database objects and the per-kind classes of a database kind. The constructor
 * creates the logon driver first, because the dictionary and executor are then bound to the
 * connection that driver owns, read back through GetConnection. The static creators turn a type
 * word or provider name into a unit-qualified class name with GetDBClassName or
 * GetProviderClassName. They have the class registry build it, cast it to the role's base class,
 * and hand ownership to the caller.
 */
#include "db/UDBObjectFactory.h"

#include "base/URttiUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBHelper.h"
#include "db/UDBLogon.h"
#include "db/UDBLogonOption.h"
#include "db/UDBUtil.h"
#include "db/UUniSqlExecutor.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniProvider.h"
#include "schema/UTableCreator.h"

namespace zandolin {
namespace {

// Creates the class registered for the database's role and checks it is of the role's base class.
template <class TRole> std::unique_ptr<TRole> CreateByRole(std::string_view text, std::string_view role) {
    // For example, text "SQL Server" and role "DBHelper" ask the registry for
    // "UMsSqlDBHelper.TMsSqlDBHelper", and the object is then cast to TRole.
    return TRttiUtil::Cast<TRole>(TRttiUtil::CreateObject(GetDBClassName(text, role)));
}

} // namespace

// Member initialisers run in declaration order (DBType, Logon, Dictionary, Executor), so
// GetConnection already has a logon to ask when the dictionary and executor are built; the members
// must keep that order in the header.
TDBObjectFactory::TDBObjectFactory(std::string_view dbType)
    : DBType(dbType), Logon(CreateLogon(dbType)), Dictionary(CreateDictionary(GetConnection())),
      Executor(CreateExecutor(GetConnection())) {}

// Members go in reverse order: the executor, the dictionary, then the logon with its connection.
TDBObjectFactory::~TDBObjectFactory() = default;

std::string TDBObjectFactory::GetDBType() const {
    return DBType;
}

TDBDictionary* TDBObjectFactory::GetDictionary() const {
    return Dictionary.get();
}

TDBLogon* TDBObjectFactory::GetLogon() const {
    return Logon.get();
}

TUniSqlExecutor* TDBObjectFactory::GetExecutor() const {
    return Executor.get();
}

TUniConnection* TDBObjectFactory::GetConnection() const {
    return Logon->GetConnection();
}

// The login prompt is turned off so a connect never asks interactively. The provider name comes
// from the type word, e.g. "sqlite" -> "Sqlite" -> "SQLite", and a text of no known kind is passed
// on unchanged.
std::unique_ptr<TUniConnection> TDBObjectFactory::CreateConnection(std::string_view text) {
    auto connection = std::make_unique<TUniConnection>();
    connection->SetLoginPrompt(false);
    connection->SetProviderName(GetProviderName(GetDBTypeName(text)));
    return connection;
}

std::unique_ptr<TDBLogon> TDBObjectFactory::CreateLogon(std::string_view text) {
    return std::make_unique<TDBLogon>(text);
}

// The dictionary class is chosen from the connection's provider name, so the connection must
// already have its provider set, as CreateConnection does, and must not be null.
std::unique_ptr<TDBDictionary> TDBObjectFactory::CreateDictionary(TUniConnection* connection) {
    auto dictionary = CreateByRole<TDBDictionary>(connection->ProviderName(), "DBDictionary");
    dictionary->SetConnection(connection);
    return dictionary;
}

std::unique_ptr<TUniSqlExecutor> TDBObjectFactory::CreateExecutor(TUniConnection* connection) {
    auto executor = std::make_unique<TUniSqlExecutor>();
    executor->SetConnection(connection);
    return executor;
}

std::unique_ptr<TDBHelper> TDBObjectFactory::CreateDBHelper(std::string_view text) {
    return CreateByRole<TDBHelper>(text, "DBHelper");
}

std::unique_ptr<TDBLogonOption> TDBObjectFactory::CreateDBLogonOption(std::string_view text) {
    return CreateByRole<TDBLogonOption>(text, "DBLogonOption");
}

std::unique_ptr<TTableCreator> TDBObjectFactory::CreateTableCreator(std::string_view text) {
    return CreateByRole<TTableCreator>(text, "TableCreator");
}

// The component is created without an owner, so the returned pointer is its only owner; "SQL
// Server" gives "SQLServerUniProvider.TSQLServerUniProvider".
std::unique_ptr<TUniProvider> TDBObjectFactory::CreateProvider(std::string_view text) {
    TComponent* component = TRttiUtil::CreateComponent(GetProviderClassName(text), nullptr);
    return TRttiUtil::Cast<TUniProvider>(std::unique_ptr<TComponent>(component));
}

} // namespace zandolin
