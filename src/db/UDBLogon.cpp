/*
 * Drives the logon of one side, which owns its connection, provider, SSH tunnel, logon option and
 * logon window. Each logon path first applies the option to the connection and tunnel. When a
 * tunnel is used it then opens it, which points the connection at the local end, and connects
 * last. The path records LoggedOn and TunnelUsed, and CheckConnection and RestoreConnection rely
 * on both to rebuild the tunnel before reconnecting. A newly created SQLite file is noted so that
 * DiscardCreatedDatabase can delete it again while it still holds no table.
 */
#include "db/UDBLogon.h"

#include "base/UFileUtil.h"
#include "base/ULog.h"
#include "db/UDBHelper.h"
#include "db/UDBLogonOption.h"
#include "db/UDBObjectFactory.h"
#include "db/USSHConnection.h"
#include "db/USSHConnectionOption.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniProvider.h"
#include "platform/uni/UUniQuery.h"

#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <utility>

namespace zandolin {
namespace {

TDBLogonFormCreator& FormCreator() {
    // One creator shared by every logon; it stays empty until SetLogonFormCreator is called, which
    // GetLogonForm checks for.
    static TDBLogonFormCreator creator;
    return creator;
}

} // namespace

TDBLogon::TDBLogon(std::string_view dbType)
    : DBType(dbType), Connection(TDBObjectFactory::CreateConnection(dbType)),
      Provider(TDBObjectFactory::CreateProvider(dbType)), SSHConnection(std::make_unique<TSSHConnection>()),
      LogonOption(TDBObjectFactory::CreateDBLogonOption(dbType)) {
    // Runs after all members exist, so the option can set up the connection before any logon.
    LogonOption->PrepareConnection(*Connection);
}

TDBLogon::~TDBLogon() {
    LogonForm.reset();
    LogonOption.reset();
    // The connection runs through the tunnel: close it before the tunnel goes.
    Connection->Disconnect();
    SSHConnection->Disconnect();
    SSHConnection.reset();
    // The connection itself is freed after this body, by its unique_ptr, once the provider is
    // already gone.
    Provider.reset();
}

void TDBLogon::SetLogonFormCreator(TDBLogonFormCreator creator) {
    FormCreator() = std::move(creator);
}

TDBLogonFormBase* TDBLogon::GetLogonForm() {
    if (!LogonForm) {
        if (!FormCreator())
            throw Exception("No logon window for " + DBType + " in a run without windows.");
        LogonForm = FormCreator()(*this);
    }
    // The window is made only once but is bound to the connection again on each call.
    LogonForm->SetConnection(Connection.get());
    return LogonForm.get();
}

bool TDBLogon::LogonByIni(std::string_view fileName, std::string_view section) {
    // Closes any earlier session and tunnel before the option is reloaded over them.
    Logoff();
    LogonOption->LoadFromIni(fileName, section);
    if (LogonOption->UseSSH && !GivenSSHPassword.empty())
        LogonOption->SSHOption().Password = GivenSSHPassword;
    ApplyLogonOption();
    // Built after ApplyLogonOption, so the message names the database just taken from the section.
    const std::string failure =
        LogonFailure("ini", "in [" + std::string(section) + "] of " + std::string(fileName));
    // Recorded so that Reconnect knows to rebuild the tunnel.
    TunnelUsed = LogonOption->UseSSH;
    if (TunnelUsed) {
        try {
            OpenTunnel();
        } catch (const std::exception& e) {
            throw ELogonError(failure + "At SSH connect: " + e.what());
        }
    }
    try {
        Connection->Connect();
    } catch (const std::exception& e) {
        throw ELogonError(failure + e.what() + LogonOption->LogonFailureHint());
    }
    LogonOption->AfterConnect(*Connection);
    LoggedOn = IsConnected();
    return LoggedOn;
}

bool TDBLogon::LogonByCmd(const TStringList& params) {
    Logoff();
    LogonOption->LoadFromCmdLine(params);
    ApplyLogonOption();
    // A command-line logon never opens a tunnel, whatever the option holds.
    TunnelUsed = false;
    try {
        Connection->Connect();
    } catch (const std::exception& e) {
        throw ELogonError(LogonFailure("cmd", "on the command line") + e.what() +
                          LogonOption->LogonFailureHint());
    }
    LogonOption->AfterConnect(*Connection);
    LoggedOn = IsConnected();
    return LoggedOn;
}

// The start of a logon's failure message: the database it logged on to, or that none was given.
std::string TDBLogon::LogonFailure(std::string_view how, std::string_view where) const {
    const std::string& database = Connection->Database();
    if (database.empty())
        return fmt::format("Can not via {} login: no {} database given {}. ", how, Connection->ProviderName(),
                           where);
    return fmt::format("Can not via {} login database {}. ", how, database);
}

void TDBLogon::ApplyLogonOption() {
    LogonOption->ApplyTo(*Connection, *SSHConnection);
    // Cleared on each logon, so only the last logon's file is ever removed.
    CreatedDatabaseFile.clear();
    if (!CreatesMissingDatabase)
        return;
    LogonOption->AllowNewDatabase(*Connection);
    // Checked before any connect, so the name is recorded only when the SQLite file was absent
    // beforehand.
    if (Connection->ProviderName() == "SQLite" && !FileExists(Connection->Database()))
        CreatedDatabaseFile = Connection->Database();
}

void TDBLogon::DiscardCreatedDatabase() {
    // Taking the name out first makes a second call do nothing.
    const std::string file = std::exchange(CreatedDatabaseFile, "");
    if (file.empty() || !HoldsNoTable(file))
        return;
    // Logs off only after HoldsNoTable, which uses the open connection when there is one.
    Logoff();
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::remove((file + suffix).c_str());
    const std::string text = "Removed the empty database file " + file + " that this run created";
    TLog::GetLogger().Info(text);
    TLog::GetLogger("cmdline").Info(text); // the run log
}

// Asked through the connection; a logon that failed after creating the file left it without bytes.
bool TDBLogon::HoldsNoTable(const std::string& file) const {
    if (!IsConnected()) {
        std::error_code error;
        // A file that is missing or unreadable sets the error and so is never treated as empty.
        return std::filesystem::file_size(file, error) == 0 && !error;
    }
    TUniQuery query;
    query.SetConnection(Connection.get());
    query.SetSQL("select count(*) from sqlite_master");
    query.Open();
    // sqlite_master lists every table, index, view and trigger, so "0" means the file holds no
    // schema object.
    return query.Fields()[0].AsString() == "0";
}

void TDBLogon::Connect() {
    FinishConnect(BeginConnect().Open());
}

TUniConnectRequest TDBLogon::BeginConnect() {
    TunnelUsed = LogonOption->UseSSH;
    // The tunnel opens before the request is taken, because OpenTunnel rewrites the server and
    // port the request carries.
    if (TunnelUsed)
        OpenTunnel();
    return Connection->ConnectRequest();
}

void TDBLogon::FinishConnect(std::unique_ptr<TUniDriverConnection> session) {
    Connection->AttachSession(std::move(session));
    LoggedOn = true;
}

void TDBLogon::OpenTunnel() {
    SSHConnection->RemotePort = Connection->Port();
    SSHConnection->Connect();
    Connection->SetServer("127.0.0.1");
    Connection->SetPort(SSHConnection->LocalPort);
}

void TDBLogon::Logoff() {
    // Cleared first, so RestoreConnection does nothing after a logoff.
    LoggedOn = false;
    Connection->Disconnect();
    SSHConnection->Disconnect();
}

bool TDBLogon::IsConnected() const {
    return Connection->Connected();
}

void TDBLogon::SetDatabase(std::string_view name) {
    if (Connection->ProviderName() == "MySQL")
        Connection->SetDatabase(name);
}

bool TDBLogon::CheckConnection() {
    std::string testSql =
        TDBObjectFactory::CreateDBHelper(Connection->ProviderName())->GetConnectionTestSql();
    bool usable = IsConnected();
    if (usable && !testSql.empty()) {
        try {
            TUniQuery query;
            query.SetConnection(Connection.get());
            query.SetSQL(testSql);
            query.Open();
        } catch (const std::exception&) {
            usable = false;
        }
    }
    if (!usable)
        Reconnect();
    return IsConnected();
}

void TDBLogon::Reconnect() {
    try {
        Connection->Disconnect();
        if (TunnelUsed) {
            // The connection points at the old tunnel end: start again from the option's settings.
            SSHConnection->Disconnect();
            // Reapplying the option restores the real server and port that OpenTunnel replaced.
            LogonOption->ApplyTo(*Connection, *SSHConnection);
            OpenTunnel();
        }
        Connection->Connect();
        ReconnectError.clear();
    } catch (const std::exception& e) {
        // Failures are kept and logged, not raised; the caller reads IsConnected or
        // GetReconnectError.
        ReconnectError = e.what();
        TLog::GetLogger().Error(e.what());
    }
}

void TDBLogon::RestoreConnection() {
    if (!LoggedOn || CheckConnection())
        return;
    // A connection that failed to open is left closed; its reason is what the user needs.
    Connection->Disconnect();
    throw ELogonError("Lost the connection to " + GetLogonName() + " and could not open it again. " +
                      ReconnectError);
}

std::string TDBLogon::GetLogonName() const {
    return LogonOption->GetLogonName(*Connection);
}

} // namespace zandolin
