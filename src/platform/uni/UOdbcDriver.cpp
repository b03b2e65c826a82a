/*
 * Implements the SQL Server session over ODBC and the diagnostics helpers that its statements
 * share. Open allocates the environment and connection handles, applies the timeout options, may
 * set up a FreeTDS certificate check, and connects. It then widens TEXTSIZE before turning on the
 * query timeout for later statements. Transactions switch autocommit off, and back on after
 * SQLEndTran. RaiseOdbcError turns a handle's diagnostic records into one EUniError, and CheckOdbc
 * and most failures here go through it. SqlServerCountSql rewrites a SELECT into a count over a
 * derived table.
 */
#include "platform/uni/UOdbcDriver.h"

#include "platform/uni/UOdbcEnvironment.h"
#include "platform/uni/UOdbcStatement.h"
#include "platform/uni/USqlScanner.h"
#include "platform/uni/USqlText.h"
#include "platform/uni/UUniError.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>

namespace zandolin {

namespace {

// Passed as SQL_ATTR_LOGIN_TIMEOUT when the LoginTimeout option is empty.
constexpr SQLULEN DefaultLoginTimeout = 15; // seconds
// Ten minutes without a byte from the server: far beyond any pause of a working server between two
// packets, short enough that a stalled server ends the item instead of the run waiting forever.
constexpr SQLULEN DefaultQueryTimeout = 600;
// The rows per fetch that Query asks DescribeResult for.
constexpr int MetaDataFetchRows = 100;

// Gives ODBC's non-const SQLCHAR* parameters the string's own buffer, so the string must outlive
// the call.
SQLCHAR* Chars(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

// "[FreeTDS][SQL Server]Invalid object name 't'." gives "Invalid object name 't'.".
std::string WithoutPrefixes(std::string message) {
    // Stops at the first text that does not start with '[', or at a '[' with no ']' after it; a
    // message of just '[' stays as it is.
    while (message.size() > 1 && message.front() == '[') {
        size_t close = message.find(']');
        if (close == std::string::npos)
            break;
        message.erase(0, close + 1);
    }
    return message;
}

// A timeout option in whole seconds, 0 for none; a value that is no such number is refused rather than
// guessed, so a mistyped timeout can never turn into waiting forever.
SQLULEN TimeoutOption(const TUniOptions& options, std::string_view name, SQLULEN fallback) {
    std::string value = options.Value(name);
    std::string_view text = TrimView(value);
    if (text.empty())
        return fallback;
    SQLULEN seconds = 0;
    // from_chars into an unsigned type takes digits only: '-5', '1.5' or '30s' either set ec or
    // end early and are refused, while '0' means no limit.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (ec != std::errc() || end != text.data() + text.size())
        throw EUniError(fmt::format("The option {} must be a number of seconds, not '{}'", name, text));
    return seconds;
}

void SetConnectTimeout(SQLHDBC dbc, SQLINTEGER attribute, SQLULEN seconds, std::string_view what) {
    // ODBC passes an integer attribute's value in the pointer argument itself, hence the cast of
    // seconds.
    CheckOdbc(SQLSetConnectAttr(dbc, attribute, reinterpret_cast<SQLPOINTER>(seconds), 0), SQL_HANDLE_DBC,
              dbc, what);
}

// The driver only says "Timeout expired": name the setting that ended the wait, and its value.
std::string TimeoutExplanation(SQLHANDLE stmt) {
    SQLULEN seconds = 0;
    // Reads back the statement's own timeout, so the message reports the value in force; a failed
    // read leaves it at 0.
    SQLGetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, &seconds, 0, nullptr);
    return fmt::format("\r\nThe server sent nothing for {} seconds (QueryTimeout of the logon; 0 waits "
                       "without limit).",
                       seconds);
}

// FreeTDS reports a certificate it could not verify only as a server it could not reach.
[[noreturn]] void RaiseWithCertificateHint(SQLHDBC dbc, const std::string& authorities) {
    // RaiseOdbcError always throws, so the catch only adds the hint and keeps the error code and
    // SQLSTATE.
    try {
        RaiseOdbcError(SQL_HANDLE_DBC, dbc, "SQLDriverConnect");
    } catch (const EUniError& e) {
        std::string checkedWith =
            authorities == "system" ? std::string("the system's certificate authorities") : authorities;
        throw EUniError(fmt::format("{}\r\nEncryption was asked for and the server's certificate is checked "
                                    "against {}: when it is not trusted there, name the authority that "
                                    "signed it (CAFile, mssql_ca_file) or trust it as it is "
                                    "(TrustServerCertificate, mssql_trust_server_certificate).",
                                    e.what(), checkedWith),
                        e.ErrorCode(), e.SqlState());
    }
}

} // namespace

void CheckOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view what) {
    if (!SQL_SUCCEEDED(rc))
        RaiseOdbcError(handleType, handle, what);
}

void RaiseOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, std::string_view fallback) {
    std::string messages;
    std::string firstState;
    int firstNative = 0;
    // Records are numbered from 1; the loop ends at the first record SQLGetDiagRec cannot return,
    // such as SQL_NO_DATA after the last one.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        // A 4096-byte buffer for each record; the driver cuts a longer message to fit.
        std::vector<SQLCHAR> text(4096);
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRec(handleType, handle, record, state, &native, text.data(),
                                     static_cast<SQLSMALLINT>(text.size()), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        std::string message = WithoutPrefixes(reinterpret_cast<const char*>(text.data()));
        if (record == 1) {
            firstState = reinterpret_cast<const char*>(state);
            firstNative = native;
        }
        // A message already present, even inside an earlier one, is left out, and empty messages
        // are dropped.
        if (!message.empty() && messages.find(message) == std::string::npos)
            messages += (messages.empty() ? "" : "\r\n") + message;
    }
    if (messages.empty())
        messages = fmt::format("{} failed", fallback);
    // HYT00 is the ODBC timeout state; only statement handles carry a query timeout to explain.
    if (firstState == "HYT00" && handleType == SQL_HANDLE_STMT)
        messages += TimeoutExplanation(handle);
    throw EUniError(messages, firstNative, firstState);
}

bool HasOdbcError(SQLSMALLINT handleType, SQLHANDLE handle) {
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        // A null text buffer asks only for the state and the native code.
        if (!SQL_SUCCEEDED(SQLGetDiagRec(handleType, handle, record, state, &native, nullptr, 0, &length)))
            return false;
        // The first record whose SQLSTATE class is not '01' makes this an error; running out of
        // records means there were only warnings, or nothing.
        if (std::string_view(reinterpret_cast<const char*>(state)).substr(0, 2) != "01")
            return true;
    }
}

std::unique_ptr<TOdbcSession> TOdbcSession::Open(const TUniConnectParams& params) {
    std::unique_ptr<TOdbcSession> session(new TOdbcSession());
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &session->FEnv)))
        throw EUniError("Cannot allocate an ODBC environment");
    // ODBC 3 behaviour must be declared before a connection handle is allocated on the
    // environment.
    SQLSetEnvAttr(session->FEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_DBC, session->FEnv, &session->FDbc), SQL_HANDLE_ENV, session->FEnv,
              "SQLAllocHandle");
    // Each timeout option is validated here, before any network contact; ConnectionTimeout
    // defaults to 0, which means no limit.
    SetConnectTimeout(session->FDbc, SQL_ATTR_LOGIN_TIMEOUT,
                      TimeoutOption(params.Options, "LoginTimeout", DefaultLoginTimeout), "LoginTimeout");
    SetConnectTimeout(session->FDbc, SQL_ATTR_CONNECTION_TIMEOUT,
                      TimeoutOption(params.Options, "ConnectionTimeout", 0), "ConnectionTimeout");
    SQLULEN queryTimeout = TimeoutOption(params.Options, "QueryTimeout", DefaultQueryTimeout);
    std::string authorities = FreeTdsCertificateAuthorities(params.Options);
    // check lives until Open returns, so the FreeTDS configuration it arranges stays in place
    // throughout SQLDriverConnect.
    TFreeTdsCertificateCheck check(params.Server, params.Port, authorities);
    std::string text = OdbcConnectionString(params, check.Active() ? check.Section : "");
    // Checked after the string is built and before connecting, so a missing driver gets a message
    // that lists the installed ones instead of the driver manager's error.
    CheckOdbcDriverInstalled(session->FEnv, OdbcDriverName(params.Options));
    SQLRETURN rc = SQLDriverConnect(session->FDbc, nullptr, Chars(text), SQL_NTS, nullptr, 0, nullptr,
                                    SQL_DRIVER_NOPROMPT);
    // A failed connect gets the certificate hint only while a certificate check is in force;
    // otherwise the plain diagnostics below are raised.
    if (!SQL_SUCCEEDED(rc) && check.Active())
        RaiseWithCertificateHint(session->FDbc, authorities);
    CheckOdbc(rc, SQL_HANDLE_DBC, session->FDbc, "SQLDriverConnect");
    // Set before the TEXTSIZE query, so that the destructor disconnects if anything later throws
    // out of Open.
    session->FConnected = true;
    session->FDatabase = params.Database;
    // Large values come whole, not cut at the driver's default text size.
    try {
        // Only EUniError is swallowed; any other exception leaves Open, and the destructor
        // disconnects.
        session->Query("SET TEXTSIZE 2147483647", [](const auto&) {});
    } catch (const EUniError&) {
        // a server that does not know the setting has no such limit either
    }
    // Set after the session's own setup, which the login timeout already bounds.
    session->FQueryTimeout = queryTimeout;
    return session;
}

TOdbcSession::~TOdbcSession() {
    if (FConnected) {
        // An open transaction is rolled back before disconnecting; the results of these calls are
        // ignored, since a destructor cannot report them.
        if (FInTransaction)
            SQLEndTran(SQL_HANDLE_DBC, FDbc, SQL_ROLLBACK);
        SQLDisconnect(FDbc);
    }
    if (FDbc != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
    if (FEnv != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
}

void TOdbcSession::StartTransaction() {
    // Nesting is refused: ODBC has one transaction per connection, begun implicitly once
    // autocommit is off.
    if (FInTransaction)
        throw EUniError("A transaction is already active");
    CheckOdbc(
        SQLSetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
        SQL_HANDLE_DBC, FDbc, "SQL_ATTR_AUTOCOMMIT");
    FInTransaction = true;
}

void TOdbcSession::Commit() {
    EndTransaction(SQL_COMMIT);
}

void TOdbcSession::Rollback() {
    EndTransaction(SQL_ROLLBACK);
}

void TOdbcSession::EndTransaction(SQLSMALLINT completion) {
    if (!FInTransaction)
        throw EUniError("No transaction is active");
    // On failure the transaction stays marked active and autocommit stays off, so the caller can
    // try again or roll back.
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, FDbc, completion);
    if (!SQL_SUCCEEDED(rc))
        RaiseOdbcError(SQL_HANDLE_DBC, FDbc, "SQLEndTran");
    // Cleared before autocommit is restored, so if that restore fails the session still counts as
    // outside a transaction.
    FInTransaction = false;
    CheckOdbc(
        SQLSetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
        SQL_HANDLE_DBC, FDbc, "SQL_ATTR_AUTOCOMMIT");
}

std::string TOdbcSession::ServerVersion() {
    // Holds up to 255 characters plus the terminator; the zeroed buffer keeps the result
    // terminated.
    char version[256] = {};
    SQLSMALLINT length = 0;
    CheckOdbc(SQLGetInfo(FDbc, SQL_DBMS_VER, version, sizeof version, &length), SQL_HANDLE_DBC, FDbc,
              "SQLGetInfo");
    return version;
}

std::unique_ptr<TUniDriverStatement> TOdbcSession::CreateStatement() {
    // Statements share the connection handle, the query timeout and FCalls, through which
    // CancelStatements and ResumeStatements reach them.
    return NewOdbcStatement(FDbc, FQueryTimeout, &FCalls);
}

// A trailing ORDER BY is not allowed in a derived table (unless TOP or OFFSET needs it).
std::string SqlServerCountSql(std::string_view sql) {
    std::vector<TSqlToken> tokens = ScanSql(sql);
    auto firstWord = std::find_if(tokens.begin(), tokens.end(),
                                  [](const TSqlToken& t) { return t.Kind == TSqlTokenKind::Word; });
    // Only a statement whose first word is SELECT is counted; one starting with WITH or EXEC gives
    // an empty string.
    if (firstWord == tokens.end() || !SameText(firstWord->Text, "SELECT"))
        return {};
    int depth = 0;
    size_t orderBy = std::string_view::npos;
    bool orderNeeded = false;
    for (const TSqlToken& token : tokens) {
        // Parentheses track nesting, so ORDER, TOP, OFFSET and FOR inside subqueries are ignored.
        if (token.Kind == TSqlTokenKind::Symbol && (token.Text == "(" || token.Text == ")"))
            depth += token.Text == "(" ? 1 : -1;
        if (token.Kind != TSqlTokenKind::Word || depth != 0)
            continue;
        if (SameText(token.Text, "FOR"))
            return {}; // FOR XML / FOR JSON results cannot be counted this way
        if (SameText(token.Text, "TOP") || SameText(token.Text, "OFFSET"))
            orderNeeded = true;
        else if (SameText(token.Text, "ORDER") && orderBy == std::string_view::npos)
            orderBy = token.Offset;
    }
    // Example: 'SELECT a FROM t ORDER BY a;' becomes 'SELECT COUNT(*) FROM (SELECT a FROM t' plus
    // a newline and ') AS counted'; with TOP 5 the ORDER BY stays, because the derived table needs
    // it.
    std::string_view body = TrimView(orderNeeded ? sql : sql.substr(0, orderBy));
    // Trailing semicolons, even with blanks between them, are removed because they cannot sit
    // inside the parentheses.
    while (!body.empty() && body.back() == ';')
        body = TrimView(body.substr(0, body.size() - 1));
    return fmt::format("SELECT COUNT(*) FROM ({}\n) AS counted", body);
}

std::string TOdbcSession::CountSql(std::string_view sql) const {
    return SqlServerCountSql(sql);
}

TUniMetaRows TOdbcSession::ReadMetaData(std::string_view kind, const TUniOptions& restrictions) {
    return ReadSqlServerMetaData(*this, kind, restrictions);
}

void TOdbcSession::Query(const std::string& sql,
                         const std::function<void(const std::vector<std::optional<std::string>>&)>& onRow) {
    std::unique_ptr<TUniDriverStatement> statement = CreateStatement();
    statement->Prepare(sql);
    // An Execute that returns false is taken as no result set, so onRow is never called.
    if (!statement->Execute({}))
        return;
    TUniFields fields;
    statement->DescribeResult(fields, MetaDataFetchRows);
    // One row vector is reused for every call, so onRow must copy anything it keeps.
    std::vector<std::optional<std::string>> row(fields.Count());
    while (statement->FetchRow(fields)) {
        for (int i = 0; i < fields.Count(); ++i)
            row[i] = fields[i].IsNull() ? std::nullopt : std::optional<std::string>(fields[i].AsString());
        onRow(row);
    }
    // Only the first result is read; CloseResult ends it before the statement is destroyed.
    statement->CloseResult();
}

} // namespace zandolin
