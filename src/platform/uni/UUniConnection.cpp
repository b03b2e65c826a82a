/*
 * Keeps at most one driver session for a connection component, opened on first use through the
 * provider found by name. Transactions, ServerVersion and ExecSQL all go through Session, which
 * opens the session when there is none. Registered clients get ConnectionClosing before a session
 * is dropped, and ConnectionDestroyed when the component is freed. Both notifications loop over a
 * copy of the client list, so a client calling RemoveClient from its callback does not disturb the
 * loop.
 */
#include "platform/uni/UUniConnection.h"

#include "platform/uni/UUniError.h"
#include "platform/uni/UUniProvider.h"

#include <algorithm>
#include <fmt/format.h>

namespace zandolin {

TUniConnection::TUniConnection(TComponent* owner) : TComponent(owner) {}

TUniConnection::~TUniConnection() {
    try {
        // Disconnect runs first, so clients close their statements while the session still exists.
        // After that, ConnectionDestroyed lets them drop their pointer to this object.
        Disconnect();
    } catch (...) {
        // closing a broken session must not stop the owner from being freed
    }
    std::vector<TUniConnectionClient*> clients = FClients;
    for (TUniConnectionClient* client : clients)
        client->ConnectionDestroyed();
}

void TUniConnection::Connect() {
    OpenSession();
}

TUniDriverConnection& TUniConnection::OpenSession() {
    // Later calls reuse the open session. If Open throws, FSession stays null and the next call
    // tries again.
    if (!FSession)
        FSession = ConnectRequest().Open();
    return *FSession;
}

std::unique_ptr<TUniDriverConnection> TUniConnectRequest::Open() const {
    const TUniProvider* provider = FindUniProvider(ProviderName);
    // An unknown provider name fails here, before any session is opened.
    if (!provider)
        throw EUniError(fmt::format("Unknown database provider: '{}'", ProviderName));
    return provider->OpenSession(Params);
}

std::unique_ptr<TUniConnection> TUniConnection::NewLike() const {
    // Copies only the settings: the new connection has no session, no clients, and the default
    // LoginPrompt.
    auto copy = std::make_unique<TUniConnection>();
    copy->SetProviderName(ProviderName());
    copy->SetServer(Server());
    copy->SetPort(Port());
    copy->SetDatabase(Database());
    copy->SetUsername(Username());
    copy->SetPassword(Password());
    copy->SpecificOptions() = SpecificOptions();
    return copy;
}

void TUniConnection::AttachSession(std::unique_ptr<TUniDriverConnection> session) {
    // Any current session is wound down first (clients told, transaction rolled back). A session
    // opened on another thread from ConnectRequest can then replace it.
    Disconnect();
    FSession = std::move(session);
}

void TUniConnection::Disconnect() {
    if (!FSession)
        return;
    std::vector<TUniConnectionClient*> clients = FClients;
    for (TUniConnectionClient* client : clients)
        client->ConnectionClosing();
    // The session is moved out before the rollback, so Connected() already reads false while it
    // closes. A failed rollback is swallowed, and the session is destroyed when `session` leaves
    // scope.
    std::unique_ptr<TUniDriverConnection> session = std::move(FSession);
    try {
        if (session->InTransaction())
            session->Rollback();
    } catch (const Exception&) {
        // the session is closed below either way
    }
    session->ReleaseCachedStatements();
}

void TUniConnection::SetConnected(bool connected) {
    if (connected)
        Connect();
    else
        Disconnect();
}

void TUniConnection::StartTransaction() {
    Session().StartTransaction();
}

void TUniConnection::Commit() {
    Session().Commit();
}

void TUniConnection::Rollback() {
    Session().Rollback();
}

void TUniConnection::BeginBulkWrite() {
    Session().BeginBulkWrite();
}

void TUniConnection::EndBulkWrite() {
    // Unlike BeginBulkWrite, this does not connect; with no session it does nothing.
    if (FSession)
        FSession->EndBulkWrite();
}

bool TUniConnection::InTransaction() const {
    return FSession && FSession->InTransaction();
}

std::string TUniConnection::ServerVersion() {
    return Session().ServerVersion();
}

int64_t TUniConnection::ExecSQL(std::string_view sql) {
    std::unique_ptr<TUniDriverStatement> statement = Session().CreateStatement();
    statement->Prepare(sql);
    // True means a result set is open, and it is closed before the count is read. The count may be
    // -1 when the driver does not report one.
    if (statement->Execute({}))
        statement->CloseResult();
    return statement->RowsAffected();
}

TUniDriverConnection& TUniConnection::Session() {
    return OpenSession();
}

void TUniConnection::AddClient(TUniConnectionClient* client) {
    // A second registration of the same client is ignored. RemoveClient removes the client if
    // present and does nothing otherwise.
    if (std::find(FClients.begin(), FClients.end(), client) == FClients.end())
        FClients.push_back(client);
}

void TUniConnection::RemoveClient(TUniConnectionClient* client) {
    FClients.erase(std::remove(FClients.begin(), FClients.end(), client), FClients.end());
}

} // namespace zandolin
