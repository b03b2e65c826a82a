#pragma once
// A connection to one database through the provider named by ProviderName ("SQL Server", "SQLite").
// Changing a logon setting of an open connection closes it; provider options take effect at the next
// Connect. Data sets on the connection are closed before it disconnects; a data set opened on a
// closed connection connects it first.

#include "base/UObject.h"
#include "platform/uni/UUniDriver.h"
#include "platform/uni/UUniOptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

// Anything that keeps statements open on a connection and has to give them up when it closes.
class TUniConnectionClient {
public:
    virtual void ConnectionClosing() = 0;
    virtual void ConnectionDestroyed() = 0;

protected:
    ~TUniConnectionClient() = default;
};

// A provider's name and connection settings; Open opens a session with them (on any thread).
struct TUniConnectRequest {
    std::string ProviderName;
    TUniConnectParams Params;
    std::unique_ptr<TUniDriverConnection> Open() const;
};

class TUniConnection : public TComponent {
    ZANDOLIN_CLASS(TUniConnection)
public:
    explicit TUniConnection(TComponent* owner = nullptr);
    ~TUniConnection() override;

    const std::string& ProviderName() const { return FProviderName; }
    void SetProviderName(std::string_view name) { Change(FProviderName, name); }
    const std::string& Server() const { return FParams.Server; }
    void SetServer(std::string_view server) { Change(FParams.Server, server); }
    int Port() const { return FParams.Port; }
    void SetPort(int port) { Change(FParams.Port, port); }
    // The database name, or the file path for SQLite.
    const std::string& Database() const { return FParams.Database; }
    void SetDatabase(std::string_view database) { Change(FParams.Database, database); }
    const std::string& Username() const { return FParams.Username; }
    void SetUsername(std::string_view username) { Change(FParams.Username, username); }
    const std::string& Password() const { return FParams.Password; }
    void SetPassword(std::string_view password) { Change(FParams.Password, password); }
    // Kept for the callers that switch it off; this layer never prompts.
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool prompt) { FLoginPrompt = prompt; }
    // Provider options by name: "UseUnicode", "Authentication" ("auServer"/"auWindows"), "Driver" (the
    // ODBC driver, default "FreeTDS"), "LoginTimeout"/"ConnectionTimeout"/"QueryTimeout" (SQL Server,
    // seconds, see UOdbcDriver.h), "EncryptionAlgorithm", "EncryptionKey", "ForceCreateDatabase" ...
    TUniOptions& SpecificOptions() { return FParams.Options; }
    const TUniOptions& SpecificOptions() const { return FParams.Options; }

    void Connect();
    // Connecting in two halves, so that a window can wait for the server on a thread of its own: the
    // settings (copied), a session opened with them on any thread, then that session taken as this
    // connection's.
    TUniConnectRequest ConnectRequest() const { return {FProviderName, FParams}; }
    void AttachSession(std::unique_ptr<TUniDriverConnection> session);
    // A new, closed connection with this one's provider, logon settings and provider options: a
    // second session to the same database, for work beside this connection's.
    std::unique_ptr<TUniConnection> NewLike() const;
    // Closes the data sets on the connection, rolls back an open transaction and closes the session.
    void Disconnect();
    bool Connected() const { return FSession != nullptr; }
    void SetConnected(bool connected);

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    // See TUniDriverConnection: cheaper commits for a long run of inserts, then the database's own
    // settings again.
    void BeginBulkWrite();
    void EndBulkWrite();
    // The server's version text (SQL Server "16.00.1000"), the library version for SQLite.
    std::string ServerVersion();
    // Runs one statement without parameters; returns the rows it changed.
    int64_t ExecSQL(std::string_view sql);

    // The open session, connecting first when needed (used by the data sets of this layer).
    TUniDriverConnection& Session();
    void AddClient(TUniConnectionClient* client);
    void RemoveClient(TUniConnectionClient* client);

private:
    TUniDriverConnection& OpenSession();
    template <typename T, typename V> void Change(T& setting, const V& value) {
        if (setting == value)
            return;
        Disconnect();
        setting = value;
    }

    std::string FProviderName;
    TUniConnectParams FParams;
    bool FLoginPrompt = false;
    std::unique_ptr<TUniDriverConnection> FSession;
    std::vector<TUniConnectionClient*> FClients;
};

} // namespace zandolin
