/*
 * Serves one TDS client connection from start to end. Run follows the fixed order of the protocol:
 * PRELOGIN with encryption agreement, an optional TLS handshake, LOGIN7 with a password or NTLM
 * check, and then a loop of requests. Each request is dispatched by Handle to the Session that the
 * login created. WireSink turns the Session's outcomes into tokens on the shared TokenWriter. It
 * holds back each DONE until the next token is known, and it tracks errors for the return status
 * of procedures. Prepared statement handles live in the Connection and last as long as the
 * connection does.
 */
#include "Connection.h"

#include "Login.h"
#include "Ntlm.h"
#include "Packets.h"
#include "Session.h"
#include "Tls.h"
#include "Tokens.h"
#include "WireFormat.h"

#include <cstdio>
#include <fmt/format.h>
#include <map>
#include <random>
#include <unistd.h>

namespace zandolin::tds {

namespace {

// Token type that carries the NTLM challenge to the client in NtlmLogin.
constexpr uint8_t SspiToken = 0xED;

// Writes statement outcomes as tokens. The DONE of a statement is held back until the next token,
// so that the last one of a request goes out without the "more" flag.
class WireSink : public ResultSink {
public:
    WireSink(TokenWriter& writer) : W(writer) {}

    // Set by Handle for each request: Done for batches, DoneInProc for RPC calls. Flush writes
    // held DONEs with this kind.
    DoneKind Kind = DoneKind::Done;

    void Columns(const std::vector<ResultColumn>& columns) override {
        // The DONE of the previous statement goes out first, with the more flag, so the new
        // metadata follows it.
        Flush(true);
        W.ColumnMetadata(columns);
    }
    void Row(const std::vector<ResultColumn>& columns, const std::vector<Cell>& cells) override {
        W.Row(columns, cells);
    }
    void StatementDone(uint16_t status, uint16_t command, uint64_t rows) override {
        Flush(true);
        // Only one DONE is held at a time: the previous one was flushed just above.
        Pending = {status, command, rows};
        HasPending = true;
        // AnyError stays set until the batch or procedure ends. FinishProcedure reads it for the
        // return status and the DONEPROC error flag.
        AnyError = AnyError || (status & DoneError);
    }
    void Message(const ServerMessage& m, bool error) override {
        Flush(true);
        error ? W.Error(m) : W.Info(m);
    }
    void EnvChange(EnvChangeType type, const std::string& newValue, const std::string& oldValue) override {
        Flush(true);
        W.EnvChange(type, newValue, oldValue);
    }
    // The counter makes only every 256th call look at the socket.
    bool CancelRequested() override {
        // Looking at the socket costs a system call: do it every few hundred rows.
        return (++Calls & 255) == 0 ? W.Channel.AttentionRequested() : false;
    }
    // Unlike CancelRequested, this checks the socket on every call.
    bool PollCancel() override { return W.Channel.AttentionRequested(); }
    void DropConnection() override { W.Channel.Drop(); }

    void Flush(bool more) {
        if (!HasPending)
            return;
        HasPending = false;
        W.Done(Kind, uint16_t(Pending.Status | (more ? DoneMore : 0)), Pending.Command, Pending.Rows);
    }
    void FinishBatch() {
        // A batch that produced no statement still needs a final DONE so the client sees the
        // response end.
        if (HasPending)
            Flush(false);
        else
            W.Done(DoneKind::Done, DoneFinal, CmdNone, 0);
        W.EndMessage();
        AnyError = false;
    }
    void FinishProcedure(bool more) {
        Flush(true);
        // The return status is nonzero (-6) when any statement of the procedure reported an error.
        W.ReturnStatus(AnyError ? -6 : 0);
        for (const auto& r : ReturnValues)
            W.ReturnValue(r.Ordinal, r.Name, r.Type, r.Val.AsCell());
        ReturnValues.clear();
        // DONEPROC carries the more flag when another call follows in the same RPC request.
        W.Done(DoneKind::DoneProc, uint16_t((more ? DoneMore : 0) | (AnyError ? DoneError : 0)), CmdExecute,
               0);
        AnyError = false;
    }
    // After a cancel: what was pending is dropped and the client gets its acknowledgement.
    void Acknowledge() {
        // Pending DONEs and return values are dropped, not sent. The response ends with only the
        // DONE that has the attention flag.
        HasPending = false;
        AnyError = false;
        ReturnValues.clear();
        W.Done(DoneKind::Done, DoneAttention, CmdNone, 0);
        W.EndMessage();
        W.Channel.ClearAttention();
    }

    // An output value of an RPC call, queued by RunProcedure and written by FinishProcedure after
    // the return status.
    struct ReturnValueEntry {
        uint16_t Ordinal;
        std::string Name;
        SqlType Type;
        Value Val;
    };
    std::vector<ReturnValueEntry> ReturnValues;

private:
    struct PendingDone {
        uint16_t Status = 0, Command = 0;
        uint64_t Rows = 0;
    } Pending;
    bool HasPending = false;
    bool AnyError = false;
    // Counts CancelRequested calls; only its low eight bits matter.
    uint32_t Calls = 0;
    TokenWriter& W;
};

// Skips the ALL_HEADERS block that starts SQL batch and RPC requests.
size_t SkipAllHeaders(const Bytes& payload) {
    if (payload.size() < 4)
        return 0;
    // The first four bytes hold the total length of the headers, little-endian. Example: 22 means
    // the body starts at byte 22.
    uint32_t total = payload[0] | payload[1] << 8 | payload[2] << 16 | uint32_t(payload[3]) << 24;
    // A length below 4, larger than the payload, or of 64 KiB or more is not taken as headers, and
    // nothing is skipped.
    return total >= 4 && total <= payload.size() && total < 0x10000 ? total : 0;
}

// Ids of the well-known procedures, as an RPC names them with nameLength 0xFFFF.
enum ProcId : uint16_t {
    SpExecuteSql = 10,
    SpPrepare = 11,
    SpExecute = 12,
    SpPrepExec = 13,
    SpUnprepare = 15
};

// Calls by name map to the same ids, so both forms reach the same case in RunProcedure.
const std::map<std::string, uint16_t>& ProcNames() {
    static const std::map<std::string, uint16_t> names = {{"sp_executesql", SpExecuteSql},
                                                          {"sp_prepare", SpPrepare},
                                                          {"sp_execute", SpExecute},
                                                          {"sp_prepexec", SpPrepExec},
                                                          {"sp_unprepare", SpUnprepare}};
    return names;
}

std::string ParamText(const Parameter& p) {
    // A NULL parameter reads as an empty string.
    return p.Val.K == Cell::Null ? std::string() : p.Val.S;
}

class Connection {
public:
    // Members are built in their declaration order, Channel before Writer and Writer before Sink,
    // because each one holds a reference to the one before it.
    Connection(int fd, ServerModel& server, const FaultOptions& faults, const TlsServer* tls, int spid,
               bool verbose)
        : Fd(fd), Channel(fd), Writer(Channel, server.ServerName), Sink(Writer), Server(server),
          Faults(faults), Tls(tls), Spid(spid), Verbose(verbose) {
        Channel.SetDelay(std::chrono::milliseconds(faults.PacketDelayMs));
    }

    void Run() {
        PacketType type;
        Bytes payload;
        // The first message must be PRELOGIN, or the connection ends with no reply.
        if (!Channel.ReadMessage(type, payload) || type != PacketType::PreLogin)
            return;
        EncryptionMode client = ClientEncryption(payload);
        // The agreed mode depends on whether the client wants encryption, whether TLS is set up,
        // and whether TLS is forced.
        EncryptionMode agreed = AgreedEncryption(client, Tls != nullptr, Tls && Tls->Forced());
        Channel.Write(PreLoginResponse(agreed));
        Channel.EndMessage();
        // A client that wants encryption the server cannot give, or the reverse, goes away.
        if ((agreed == EncryptNotSupported && client == EncryptRequired) ||
            (agreed == EncryptRequired && client == EncryptNotSupported))
            return;
        // The handshake runs over the channel after the PRELOGIN response.
        if (agreed != EncryptNotSupported) {
            Channel.StartTls(Tls->Handshake(Channel, Fd));
            if (Verbose)
                std::fprintf(stderr, "spid %d: TLS (%s)\n", Spid,
                             agreed == EncryptOff ? "login only" : "all");
        }
        if (!Channel.ReadMessage(type, payload) || type != PacketType::Login7)
            return;
        // EncryptOff means only the login is encrypted. LOGIN7 was read over TLS, and everything
        // after it goes in clear.
        if (agreed == EncryptOff)
            Channel.StopTls();
        LoginRecord login = ParseLogin7(payload);
        // Integrated security is checked through NTLM first. Login then skips the password
        // comparison for it.
        bool authenticated = login.IntegratedSecurity;
        if (authenticated && !NtlmLogin(login))
            return;
        if (!Login(login, authenticated))
            return;
        while (Channel.ReadMessage(type, payload))
            Handle(type, payload);
    }

private:
    // The client's NEGOTIATE came with the login; the CHALLENGE goes back in an SSPI token and the
    // AUTHENTICATE names the Windows login, checked against the password of the login of that name.
    bool NtlmLogin(LoginRecord& login) {
        NtlmNonce nonce;
        std::random_device random;
        // A fresh random nonce is drawn for each login. The AUTHENTICATE answer is checked against
        // this nonce.
        for (uint8_t& b : nonce)
            b = uint8_t(random());
        Bytes challenge = NtlmChallenge(nonce);
        Bytes token;
        // The SSPI token is a token byte, a 16-bit length, and then the challenge bytes.
        PutU8(token, SspiToken);
        PutU16(token, uint16_t(challenge.size()));
        PutBytes(token, challenge.data(), challenge.size());
        Channel.Write(token);
        Channel.EndMessage();
        PacketType type;
        Bytes payload;
        if (!Channel.ReadMessage(type, payload) || type != PacketType::Sspi)
            return false;
        NtlmAuthenticate auth = ParseNtlmAuthenticate(payload);
        // The user name in LOGIN7 is replaced by the name carried in AUTHENTICATE.
        login.UserName = auth.LoginName();
        if (Verbose)
            std::fprintf(stderr, "spid %d: NTLM login of %s from %s\n", Spid, login.UserName.c_str(),
                         auth.Workstation.c_str());
        auto account = Server.FindLogin(login.UserName);
        // An unknown login and a wrong response give the same failure.
        if (!account || !NtlmV2ResponseMatches(auth, nonce, account->Password))
            return LoginFailed(login.UserName, {});
        return true;
    }

    bool Login(const LoginRecord& login, bool authenticated) {
        // A packet size of 0 from the client means 4096.
        Channel.SetPacketSize(login.PacketSize ? login.PacketSize : 4096);
        auto account = Server.FindLogin(login.UserName);
        // Without NTLM, the plain password must equal the stored one.
        if (!account || (!authenticated && account->Password != login.Password))
            return LoginFailed(login.UserName, {});
        SessionPtr = std::make_unique<Session>(Server, Faults);
        SessionPtr->Spid = Spid;
        SessionPtr->SetLogin(login.UserName, login.HostName, login.AppName);
        // An empty database in LOGIN7 falls back to the login's default database.
        std::string database = login.Database.empty() ? account->DefaultDatabase : login.Database;
        try {
            SessionPtr->Use(database, nullptr);
        } catch (const SqlError&) {
            // A database that cannot be opened sends error 4060, followed by the usual login
            // failure.
            return LoginFailed(
                login.UserName,
                ServerMessage{4060, 1, 11,
                              fmt::format("Cannot open database \"{}\" requested by the login. The "
                                          "login failed.",
                                          database)});
        }
        // The login reply is fixed: database, collation and language changes, LOGINACK, the packet
        // size, then a final DONE, all in one message.
        Writer.EnvChange(EnvChangeType::Database, SessionPtr->DatabaseName(), "master");
        Writer.Info(
            {5701, 2, 0, fmt::format("Changed database context to '{}'.", SessionPtr->DatabaseName())});
        Writer.EnvChangeBytes(EnvChangeType::Collation, Bytes(wire::Collation, wire::Collation + 5), {});
        Writer.EnvChange(EnvChangeType::Language, "us_english", "");
        Writer.Info({5703, 1, 0, "Changed language setting to us_english."});
        Writer.LoginAck("Microsoft SQL Server", Tds74);
        std::string size = std::to_string(Channel.PacketSize());
        Writer.EnvChange(EnvChangeType::PacketSize, size, size);
        Writer.Done(DoneKind::Done, DoneFinal, CmdNone, 0);
        Writer.EndMessage();
        if (Verbose)
            std::fprintf(stderr, "spid %d: %s logged in to %s\n", Spid, login.UserName.c_str(),
                         SessionPtr->DatabaseName().c_str());
        return true;
    }

    // Always returns false, so callers can write return LoginFailed(...).
    bool LoginFailed(const std::string& user, std::optional<ServerMessage> first) {
        if (first)
            Writer.Error(*first);
        Writer.Error({18456, 1, 14, fmt::format("Login failed for user '{}'.", user)});
        Writer.Done(DoneKind::Done, DoneError, CmdNone, 0);
        Writer.EndMessage();
        return false;
    }

    void Handle(PacketType type, const Bytes& payload) {
        // Kind is reset for every request; Rpc switches it to DoneInProc.
        Sink.Kind = DoneKind::Done;
        try {
            switch (type) {
            case PacketType::SqlBatch: {
                size_t at = SkipAllHeaders(payload);
                // The batch text is UTF-16, two bytes per code unit; an odd trailing byte is
                // dropped.
                std::string sql = Utf16ToUtf8(payload.data() + at, (payload.size() - at) / 2);
                if (Verbose)
                    std::fprintf(stderr, "spid %d batch: %s\n", Spid, sql.c_str());
                SessionPtr->ExecuteBatch(sql, Sink);
                Sink.FinishBatch();
                break;
            }
            case PacketType::Rpc:
                Rpc(payload);
                break;
            case PacketType::TransactionManager:
                Transaction(payload);
                break;
            case PacketType::Attention:
                // An attention packet outside a running request is acknowledged at once.
                return Sink.Acknowledge();
            default:
                // ProtocolError is not caught here, so it leaves Run and ends the connection.
                throw ProtocolError(fmt::format("unsupported packet type {}", int(type)));
            }
        } catch (const Cancelled&) {
            return Sink.Acknowledge();
        }
        // A cancel read off the socket while the response was being written (the last rows of a
        // result, or a long value sent in pieces) still needs its acknowledgement, or the client
        // waits for it forever.
        if (Channel.AttentionRequested())
            Sink.Acknowledge();
    }

    // Transactions are acknowledged; every statement commits on its own in this server.
    void Transaction(const Bytes& payload) {
        Reader r(payload);
        r.Seek(SkipAllHeaders(payload));
        // The request type is a 16-bit value after the headers; a short payload reads as 0, which
        // gets only a DONE.
        uint16_t request = r.Remaining() >= 2 ? r.U16() : 0;
        const Bytes descriptor = {1, 0, 0, 0, 0, 0, 0, 0};
        // Begin sends the fixed descriptor as the new value. Commit and rollback send it as the
        // old value.
        if (request == 5) // begin
            Writer.EnvChangeBytes(EnvChangeType::BeginTransaction, descriptor, {});
        else if (request == 7)
            Writer.EnvChangeBytes(EnvChangeType::CommitTransaction, {}, descriptor);
        else if (request == 8)
            Writer.EnvChangeBytes(EnvChangeType::RollbackTransaction, {}, descriptor);
        Writer.Done(DoneKind::Done, DoneFinal, CmdNone, 0);
        Writer.EndMessage();
    }

    void Rpc(const Bytes& payload) {
        Reader r(payload);
        r.Seek(SkipAllHeaders(payload));
        Sink.Kind = DoneKind::DoneInProc;
        // One RPC request can hold several calls. Each call is answered with its own DONEPROC, and
        // the whole response ends with one EndMessage.
        while (r.Remaining() > 0) {
            uint16_t nameLength = r.U16();
            uint16_t proc = 0;
            std::string name;
            // 0xFFFF in place of a length means a procedure id follows instead of a name.
            if (nameLength == 0xFFFF) {
                proc = r.U16();
            } else {
                name = r.Utf16(nameLength);
                // A name that is not in the map gives id 0, which RunProcedure answers with "Could
                // not find stored procedure".
                auto it = ProcNames().find(LowerAscii(name));
                proc = it == ProcNames().end() ? 0 : it->second;
            }
            r.U16(); // option flags
            std::vector<Parameter> params;
            while (r.Remaining() > 0 && r.Take(0) && PeekParameter(r))
                params.push_back(ReadParameter(r));
            bool more = false;
            if (r.Remaining() > 0) {
                uint8_t separator = r.U8();
                // 0x80 or 0xFF after the parameters means another call follows, so this call's
                // DONEPROC gets the more flag.
                more = separator == 0x80 || separator == 0xFF;
            }
            if (Verbose)
                std::fprintf(stderr, "spid %d rpc %u %s (%zu parameters)\n", Spid, proc, name.c_str(),
                             params.size());
            RunProcedure(proc, name, params);
            Sink.FinishProcedure(more);
        }
        Writer.EndMessage();
    }

    // Parameters run until the end of the request or a batch separator.
    static bool PeekParameter(Reader& r) {
        // Reads one byte and seeks back, so the parameter or separator is still there to read.
        size_t at = r.Position();
        uint8_t next = r.U8();
        r.Seek(at);
        return next != 0x80 && next != 0xFF;
    }

    void RunProcedure(uint16_t proc, const std::string& name, std::vector<Parameter>& params) {
        // Reports an error as a failed statement, so FinishProcedure gives the error status and
        // the DONEPROC error flag.
        auto fail = [&](const ServerMessage& m) {
            Sink.Message(m, true);
            Sink.StatementDone(DoneError, CmdNone, 0);
        };
        switch (proc) {
        case SpExecuteSql: {
            if (params.empty())
                return fail({201, 4, 16,
                             "Procedure or function 'sp_executesql' expects parameter '@statement', "
                             "which was not supplied."});
            std::string sql = ParamText(params[0]);
            // Parameter 0 is the statement, parameter 1 the declarations, and the values follow.
            // The std::min keeps begin within range when fewer than two parameters came.
            std::vector<Parameter> values(params.begin() + std::min<long>(2, long(params.size())),
                                          params.end());
            return SessionPtr->ExecuteWithParameters(
                sql, Named(values, params.size() > 1 ? ParamText(params[1]) : ""), Sink);
        }
        case SpPrepare:
        case SpPrepExec: {
            if (params.size() < 3)
                return fail({8144, 2, 16, "Procedure or function has too many arguments specified."});
            // Handles start at 1 and are never reused on this connection.
            int handle = NextHandle++;
            // Parameter 0 receives the handle, parameter 1 holds the declarations, parameter 2 the
            // SQL, and values start at parameter 3.
            Prepared[handle] = {ParamText(params[2]), ParamText(params[1])};
            // The new handle goes back as output parameter 1, under the name the client gave
            // parameter 0.
            Sink.ReturnValues.push_back(
                {1, params[0].Name, SqlType{TypeId::Int}, Value{Cell::Integer, handle}});
            if (proc == SpPrepExec) {
                std::vector<Parameter> values(params.begin() + 3, params.end());
                SessionPtr->ExecuteWithParameters(Prepared[handle].Sql,
                                                  Named(values, Prepared[handle].Declarations), Sink);
            } else {
                // sp_prepare only describes the result; it does not run the statement.
                SessionPtr->DescribeOnly(Prepared[handle].Sql, Prepared[handle].Declarations, Sink);
            }
            return;
        }
        case SpExecute: {
            // The handle comes from parameter 0; values follow from parameter 1.
            auto it = params.empty() ? Prepared.end() : Prepared.find(int(params[0].Val.I));
            if (it == Prepared.end())
                return fail({8179, 1, 16, "Could not find prepared statement with handle."});
            std::vector<Parameter> values(params.begin() + 1, params.end());
            return SessionPtr->ExecuteWithParameters(it->second.Sql, Named(values, it->second.Declarations),
                                                     Sink);
        }
        case SpUnprepare:
            if (!params.empty())
                Prepared.erase(int(params[0].Val.I));
            return;
        default:
            return fail({2812, 62, 16,
                         fmt::format("Could not find stored procedure '{}'.",
                                     name.empty() ? std::to_string(proc) : name)});
        }
    }

    // Values passed by position take their names from the declaration list ("@P1 int,@P2 nvarchar(10)").
    static std::vector<Parameter> Named(std::vector<Parameter> values, const std::string& declarations) {
        // Declarations that fail to lex give no names, and the values keep the names they came
        // with.
        std::vector<std::string> names;
        try {
            for (const Tok& t : Lex(declarations))
                if (t.Kind == TokKind::Variable)
                    names.push_back(t.Text);
        } catch (const SyntaxError&) {
        }
        // Example: with "@P1 int,@P2 nvarchar(10)" and two unnamed values, the values become @P1
        // and @P2. A value the client already named keeps its name, but still uses up its
        // position.
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i].Name.empty() && i < names.size())
                values[i].Name = names[i];
        return values;
    }

    struct PreparedStatement {
        std::string Sql, Declarations;
    };

    int Fd;
    PacketChannel Channel;
    TokenWriter Writer;
    WireSink Sink;
    ServerModel& Server;
    FaultOptions Faults;
    const TlsServer* Tls;
    int Spid;
    bool Verbose;
    // Created only after a successful login, which Run requires before it handles any request.
    std::unique_ptr<Session> SessionPtr;
    // Prepared statements by handle, as sp_prepare and sp_prepexec return them to the client.
    std::map<int, PreparedStatement> Prepared;
    int NextHandle = 1;
};

} // namespace

void ServeConnection(int fd, ServerModel& server, const FaultOptions& faults, const TlsServer* tls, int spid,
                     bool verbose) {
    try {
        // The Connection lives only for this call and handles the client until the channel stops
        // returning messages.
        Connection(fd, server, faults, tls, spid, verbose).Run();
    } catch (const ConnectionClosed&) {
    } catch (const std::exception& e) {
        if (verbose)
            std::fprintf(stderr, "spid %d: %s\n", spid, e.what());
    }
    // The socket is closed after a normal end and after any of the exceptions caught above.
    close(fd);
}

} // namespace zandolin::tds
