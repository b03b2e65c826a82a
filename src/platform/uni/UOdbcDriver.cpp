#include "platform/uni/UOdbcDriver.h"

#include "platform/uni/UOdbcTypes.h"
#include "platform/uni/USqlScanner.h"
#include "platform/uni/USqlText.h"
#include "platform/uni/UUniError.h"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>

namespace zandolin {

namespace {

constexpr const char* DefaultDriver = "FreeTDS";
constexpr SQLULEN LoginTimeoutSeconds = 15;
constexpr size_t MaxRowSetBytes = 32 * 1024 * 1024; // bound buffers of one fetch
constexpr size_t FirstPieceBytes = 64 * 1024;       // first buffer for a value read in pieces
constexpr int MetaDataFetchRows = 100;

SQLCHAR* Chars(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

void Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view what) {
    if (!SQL_SUCCEEDED(rc))
        RaiseOdbcError(handleType, handle, what);
}

// "[FreeTDS][SQL Server]Invalid object name 't'." gives "Invalid object name 't'.".
std::string WithoutPrefixes(std::string message) {
    while (message.size() > 1 && message.front() == '[') {
        size_t close = message.find(']');
        if (close == std::string::npos)
            break;
        message.erase(0, close + 1);
    }
    return message;
}

// Connection string values with separators or braces are enclosed in braces.
std::string Value(std::string_view value) {
    bool plain = value.find_first_of(";{}=") == std::string_view::npos && TrimView(value) == value;
    if (plain)
        return std::string(value);
    std::string result = "{";
    for (char c : value) {
        result += c;
        if (c == '}')
            result += c;
    }
    return result + "}";
}

bool IsFreeTds(std::string_view driver) {
    return LowerCase(driver).find("freetds") != std::string::npos;
}

// The rows of a (MAX)/text/image/xml column are read whole, in growing pieces.
class TLongValue {
public:
    // False for NULL.
    bool Read(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType) {
        size_t terminator = cType == SQL_C_CHAR ? 1 : 0;
        if (FBuffer.size() < FirstPieceBytes)
            FBuffer.resize(FirstPieceBytes);
        FLength = 0;
        for (;;) {
            SQLLEN available = 0;
            size_t room = FBuffer.size() - FLength;
            SQLRETURN rc = SQLGetData(stmt, column, cType, FBuffer.data() + FLength,
                                      static_cast<SQLLEN>(room), &available);
            if (rc == SQL_NO_DATA)
                return true;
            Check(rc, SQL_HANDLE_STMT, stmt, "SQLGetData");
            if (available == SQL_NULL_DATA)
                return false;
            size_t piece = room - terminator;
            if (rc == SQL_SUCCESS || (available != SQL_NO_TOTAL && static_cast<size_t>(available) <= piece)) {
                FLength += static_cast<size_t>(available);
                return true;
            }
            FLength += piece;
            size_t rest = available == SQL_NO_TOTAL ? FBuffer.size() : static_cast<size_t>(available) - piece;
            FBuffer.resize(FLength + rest + terminator);
        }
    }
    std::string_view View() const { return std::string_view(FBuffer.data(), FLength); }

private:
    std::string FBuffer;
    size_t FLength = 0;
};

struct TOdbcColumn {
    TOdbcColumnPlan Plan;
    bool Bound = false;
    std::vector<char> Buffer; // Width bytes per row of the row set
    std::vector<SQLLEN> Indicators;
    TLongValue Long;
};

struct TBoundParam {
    int64_t Int = 0;
    double Double = 0;
    unsigned char Bit = 0;
    SQLLEN Indicator = 0;
};

SQLSMALLINT TextSqlType(TFieldType kind, size_t bytes) {
    bool wide = kind == ftWideString || kind == ftWideMemo || kind == ftFixedWideChar;
    if (wide)
        return bytes > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
    return bytes > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
}

SQLSMALLINT NullSqlType(TFieldType kind) {
    switch (kind) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return SQL_BIGINT;
    case ftBoolean:
        return SQL_BIT;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return SQL_DOUBLE;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftOraBlob:
        return SQL_VARBINARY;
    default:
        return TextSqlType(kind, 0);
    }
}

class TOdbcStatement : public TUniDriverStatement {
public:
    explicit TOdbcStatement(TOdbcSession& session) {
        Check(SQLAllocHandle(SQL_HANDLE_STMT, session.Dbc(), &FStmt), SQL_HANDLE_DBC, session.Dbc(),
              "SQLAllocHandle");
    }
    ~TOdbcStatement() override {
        SQLFreeStmt(FStmt, SQL_CLOSE);
        SQLFreeHandle(SQL_HANDLE_STMT, FStmt);
    }

    void Prepare(std::string_view sql) override { FSql = sql; }

    bool Execute(const std::vector<TUniParam*>& markers) override {
        CloseResult();
        BindParams(markers);
        SQLRETURN rc = SQLExecDirect(FStmt, Chars(FSql), static_cast<SQLINTEGER>(FSql.size()));
        FRowsAffected = 0;
        if (rc == SQL_NO_DATA) { // a change that touched no rows; more statements may follow
            if (!NextResult())
                return false;
        } else {
            Check(rc, SQL_HANDLE_STMT, FStmt, "SQLExecDirect");
        }
        return FindResultSet();
    }

    int64_t RowsAffected() const override { return FRowsAffected; }

    void DescribeResult(TUniFields& fields, int fetchRows) override {
        fields.Clear();
        FColumns.clear();
        SQLSMALLINT count = 0;
        Check(SQLNumResultCols(FStmt, &count), SQL_HANDLE_STMT, FStmt, "SQLNumResultCols");
        FColumns.resize(count);
        for (SQLUSMALLINT i = 0; i < count; ++i)
            fields.Add(DescribeColumn(i, FColumns[i]));
        BindColumns(fetchRows);
    }

    bool FetchRow(TUniFields& fields) override {
        if (FNextRow >= FRowsInSet && !FetchRowSet())
            return false;
        LoadRow(fields, FNextRow++);
        return true;
    }

    void CloseResult() override {
        SQLFreeStmt(FStmt, SQL_CLOSE);
        SQLFreeStmt(FStmt, SQL_UNBIND);
        FRowsInSet = 0;
        FNextRow = 0;
    }

private:
    // Walks past the row counts of a batch to its first result set; the counts are added up.
    bool FindResultSet() {
        for (;;) {
            SQLSMALLINT columns = 0;
            Check(SQLNumResultCols(FStmt, &columns), SQL_HANDLE_STMT, FStmt, "SQLNumResultCols");
            if (columns > 0)
                return true;
            SQLLEN rows = -1;
            if (SQL_SUCCEEDED(SQLRowCount(FStmt, &rows)) && rows > 0)
                FRowsAffected += rows;
            if (!NextResult())
                return false;
        }
    }

    // False when the batch has no more results; an error of a later statement of the batch shows here.
    bool NextResult() {
        SQLRETURN rc = SQLMoreResults(FStmt);
        if (rc == SQL_NO_DATA)
            return false;
        Check(rc, SQL_HANDLE_STMT, FStmt, "SQLMoreResults");
        return true;
    }

    void BindParams(const std::vector<TUniParam*>& markers) {
        SQLFreeStmt(FStmt, SQL_RESET_PARAMS);
        FParams.resize(markers.size());
        for (size_t i = 0; i < markers.size(); ++i)
            BindParam(static_cast<SQLUSMALLINT>(i + 1), *markers[i], FParams[i]);
    }

    void BindParam(SQLUSMALLINT number, const TUniParam& param, TBoundParam& bound) {
        SQLSMALLINT cType = SQL_C_CHAR;
        SQLSMALLINT sqlType = NullSqlType(param.DataType());
        SQLULEN size = 1;
        SQLPOINTER data = &bound.Bit;
        SQLLEN length = 0;
        std::string_view view = param.View();
        switch (param.Rep()) {
        case TUniValueRep::Null:
            bound.Indicator = SQL_NULL_DATA;
            break;
        case TUniValueRep::Int64:
            if (param.DataType() == ftBoolean) {
                bound.Bit = param.IntValue() != 0;
                cType = SQL_C_BIT;
                sqlType = SQL_BIT;
            } else {
                bound.Int = param.IntValue();
                cType = SQL_C_SBIGINT;
                sqlType = SQL_BIGINT;
                data = &bound.Int;
            }
            bound.Indicator = 0;
            break;
        case TUniValueRep::Double:
        case TUniValueRep::Single:
            bound.Double = param.FloatValue();
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            data = &bound.Double;
            bound.Indicator = 0;
            break;
        case TUniValueRep::Text:
        case TUniValueRep::Bytes: {
            bool bytes = param.Rep() == TUniValueRep::Bytes;
            cType = bytes ? SQL_C_BINARY : SQL_C_CHAR;
            sqlType = bytes ? (view.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY)
                            : TextSqlType(param.DataType(), view.size());
            size = std::max<SQLULEN>(view.size(), 1);
            data = view.empty() ? static_cast<SQLPOINTER>(&bound.Bit) : const_cast<char*>(view.data());
            length = static_cast<SQLLEN>(view.size());
            bound.Indicator = length;
            break;
        }
        }
        SQLRETURN rc = SQLBindParameter(FStmt, number, SQL_PARAM_INPUT, cType, sqlType, size, 0, data, length,
                                        &bound.Indicator);
        if (!SQL_SUCCEEDED(rc))
            RaiseOdbcError(SQL_HANDLE_STMT, FStmt, fmt::format("Parameter '{}'", param.Name()));
    }

    TUniField::TDesc DescribeColumn(SQLUSMALLINT index, TOdbcColumn& column) {
        SQLCHAR name[512] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT sqlType = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
        Check(SQLDescribeCol(FStmt, index + 1, name, sizeof name, &nameLength, &sqlType, &size, &digits,
                             &nullable),
              SQL_HANDLE_STMT, FStmt, "SQLDescribeCol");
        char typeName[128] = {};
        SQLSMALLINT typeNameLength = 0;
        SQLColAttribute(FStmt, index + 1, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &typeNameLength,
                        nullptr);

        column.Plan = PlanOdbcColumn(sqlType, size, digits, typeName);
        TUniField::TDesc desc;
        desc.Name = reinterpret_cast<const char*>(name);
        desc.DataType = column.Plan.Kind;
        desc.Size = column.Plan.Size;
        desc.Precision = column.Plan.Precision;
        desc.Scale = column.Plan.Scale;
        desc.Required = nullable == SQL_NO_NULLS;
        desc.DBTypeName = typeName;
        return desc;
    }

    // Columns before the first long one are bound; SQLGetData reads the rest in column order.
    void BindColumns(int fetchRows) {
        auto firstLong = std::find_if(FColumns.begin(), FColumns.end(), [](auto& c) { return c.Plan.Long; });
        size_t rowWidth = 0;
        for (auto it = FColumns.begin(); it != firstLong; ++it)
            rowWidth += it->Plan.Width + sizeof(SQLLEN);
        size_t rows = firstLong != FColumns.end() ? 1 : static_cast<size_t>(std::max(fetchRows, 1));
        rows = std::max<size_t>(1, std::min(rows, MaxRowSetBytes / std::max<size_t>(rowWidth, 1)));

        SQLSetStmtAttr(FStmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
        Check(SQLSetStmtAttr(FStmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0),
              SQL_HANDLE_STMT, FStmt, "SQL_ATTR_ROW_ARRAY_SIZE");
        SQLSetStmtAttr(FStmt, SQL_ATTR_ROWS_FETCHED_PTR, &FRowsFetched, 0);
        FRowStatus.resize(rows);
        SQLSetStmtAttr(FStmt, SQL_ATTR_ROW_STATUS_PTR, FRowStatus.data(), 0);
        for (auto it = FColumns.begin(); it != firstLong; ++it) {
            it->Bound = true;
            it->Buffer.resize(rows * it->Plan.Width);
            it->Indicators.resize(rows);
            auto number = static_cast<SQLUSMALLINT>(it - FColumns.begin() + 1);
            Check(SQLBindCol(FStmt, number, it->Plan.CType, it->Buffer.data(), it->Plan.Width,
                             it->Indicators.data()),
                  SQL_HANDLE_STMT, FStmt, "SQLBindCol");
        }
    }

    bool FetchRowSet() {
        FRowsFetched = 0;
        SQLRETURN rc = SQLFetch(FStmt);
        if (rc == SQL_NO_DATA)
            return false;
        Check(rc, SQL_HANDLE_STMT, FStmt, "SQLFetch");
        FRowsInSet = FRowsFetched;
        FNextRow = 0;
        for (size_t i = 0; i < FColumns.size(); ++i)
            if (!FColumns[i].Bound)
                FColumns[i].Indicators.assign(
                    1, FColumns[i].Long.Read(FStmt, static_cast<SQLUSMALLINT>(i + 1), FColumns[i].Plan.CType)
                           ? 0
                           : SQL_NULL_DATA);
        return FRowsInSet > 0;
    }

    void LoadRow(TUniFields& fields, size_t row) {
        for (size_t i = 0; i < FColumns.size(); ++i) {
            TOdbcColumn& column = FColumns[i];
            TUniField& field = fields[static_cast<int>(i)];
            if (!column.Bound) {
                std::string_view value = column.Long.View();
                if (column.Indicators[0] == SQL_NULL_DATA)
                    field.LoadNull();
                else if (!column.Plan.Long) // a short column after a long one, read with SQLGetData too
                    LoadBound(field, column, value.data(), static_cast<SQLLEN>(value.size()));
                else if (column.Plan.Rep == TUniValueRep::Bytes)
                    field.LoadBytes(value);
                else
                    field.LoadText(value);
                continue;
            }
            SQLLEN indicator = column.Indicators[row];
            const char* data = column.Buffer.data() + row * column.Plan.Width;
            if (indicator == SQL_NULL_DATA) {
                field.LoadNull();
                continue;
            }
            LoadBound(field, column, data, indicator);
        }
    }

    void LoadBound(TUniField& field, const TOdbcColumn& column, const char* data, SQLLEN indicator) {
        switch (column.Plan.Rep) {
        case TUniValueRep::Int64:
            if (column.Plan.CType == SQL_C_BIT)
                field.LoadInt64(static_cast<unsigned char>(*data));
            else
                field.LoadInt64(ReadAs<int64_t>(data));
            break;
        case TUniValueRep::Double:
            field.LoadDouble(ReadAs<double>(data));
            break;
        case TUniValueRep::Single:
            field.LoadSingle(ReadAs<float>(data));
            break;
        default: {
            SQLLEN room = column.Plan.Width - (column.Plan.Rep == TUniValueRep::Text ? 1 : 0);
            if (indicator == SQL_NO_TOTAL || indicator > room)
                throw EUniError(fmt::format("The value of column '{}' is longer than its declared size",
                                            field.FieldName()));
            std::string_view view(data, static_cast<size_t>(indicator));
            if (HasYear(column.Plan.Kind))
                view = PadYear(const_cast<char*>(data), view, static_cast<size_t>(room));
            if (column.Plan.Rep == TUniValueRep::Bytes)
                field.LoadBytes(view);
            else
                field.LoadText(view);
        }
        }
    }

    static bool HasYear(TFieldType kind) {
        return kind == ftDate || kind == ftDateTime || kind == ftTimeStamp || kind == ftTimeStampOffset;
    }

    // The driver writes years before 1000 without leading zeros ("1-01-01"); dates always get four digits.
    static std::string_view PadYear(char* data, std::string_view text, size_t room) {
        size_t dash = text.find('-');
        if (dash == 0 || dash >= 4 || dash == std::string_view::npos)
            return text;
        size_t pad = 4 - dash;
        if (text.size() + pad > room)
            return text;
        std::memmove(data + pad, data, text.size());
        std::memset(data, '0', pad);
        return std::string_view(data, text.size() + pad);
    }

    template <typename T> static T ReadAs(const char* data) {
        T value;
        std::memcpy(&value, data, sizeof value);
        return value;
    }

    SQLHSTMT FStmt = SQL_NULL_HSTMT;
    std::string FSql;
    int64_t FRowsAffected = 0;
    std::vector<TBoundParam> FParams;
    std::vector<TOdbcColumn> FColumns;
    std::vector<SQLUSMALLINT> FRowStatus;
    SQLULEN FRowsFetched = 0;
    size_t FRowsInSet = 0;
    size_t FNextRow = 0;
};

} // namespace

void RaiseOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, std::string_view fallback) {
    std::string messages;
    std::string firstState;
    int firstNative = 0;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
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
        if (!message.empty() && messages.find(message) == std::string::npos)
            messages += (messages.empty() ? "" : "\r\n") + message;
    }
    if (messages.empty())
        messages = fmt::format("{} failed", fallback);
    throw EUniError(messages, firstNative, firstState);
}

std::string OdbcConnectionString(const TUniConnectParams& params) {
    std::string driver = params.Options.Value("Driver");
    if (TrimView(driver).empty())
        driver = DefaultDriver;
    bool freeTds = IsFreeTds(driver);
    bool hasInstance = params.Server.find('\\') != std::string::npos;
    std::string text = "DRIVER={" + driver + "};SERVER=" + Value(params.Server);
    if (params.Port > 0 && !(hasInstance && params.Port == 1433)) {
        if (freeTds)
            text += ";PORT=" + std::to_string(params.Port);
        else
            text =
                "DRIVER={" + driver + "};SERVER=" + Value(params.Server + "," + std::to_string(params.Port));
    }
    if (!params.Database.empty())
        text += ";DATABASE=" + Value(params.Database);
    bool windows = SameText(params.Options.Value("Authentication"), "auWindows");
    // A DOMAIN\user name logs on with NTLM through the driver; without one the login is integrated.
    if (windows && params.Username.find('\\') == std::string::npos)
        text += ";Trusted_Connection=Yes";
    else
        text += ";UID=" + Value(params.Username) + ";PWD=" + Value(params.Password);
    if (freeTds)
        text += ";TDS_Version=7.4;ClientCharset=UTF-8";
    return text;
}

std::unique_ptr<TOdbcSession> TOdbcSession::Open(const TUniConnectParams& params) {
    std::unique_ptr<TOdbcSession> session(new TOdbcSession());
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &session->FEnv)))
        throw EUniError("Cannot allocate an ODBC environment");
    SQLSetEnvAttr(session->FEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    Check(SQLAllocHandle(SQL_HANDLE_DBC, session->FEnv, &session->FDbc), SQL_HANDLE_ENV, session->FEnv,
          "SQLAllocHandle");
    SQLSetConnectAttr(session->FDbc, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(LoginTimeoutSeconds), 0);
    std::string text = OdbcConnectionString(params);
    SQLRETURN rc = SQLDriverConnect(session->FDbc, nullptr, Chars(text), SQL_NTS, nullptr, 0, nullptr,
                                    SQL_DRIVER_NOPROMPT);
    Check(rc, SQL_HANDLE_DBC, session->FDbc, "SQLDriverConnect");
    session->FConnected = true;
    session->FDatabase = params.Database;
    // Large values come whole, not cut at the driver's default text size.
    try {
        session->Query("SET TEXTSIZE 2147483647", [](const auto&) {});
    } catch (const EUniError&) {
        // a server that does not know the setting has no such limit either
    }
    return session;
}

TOdbcSession::~TOdbcSession() {
    if (FConnected) {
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
    if (FInTransaction)
        throw EUniError("A transaction is already active");
    Check(SQLSetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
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
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, FDbc, completion);
    if (!SQL_SUCCEEDED(rc))
        RaiseOdbcError(SQL_HANDLE_DBC, FDbc, "SQLEndTran");
    FInTransaction = false;
    Check(SQLSetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
          SQL_HANDLE_DBC, FDbc, "SQL_ATTR_AUTOCOMMIT");
}

std::string TOdbcSession::ServerVersion() {
    char version[256] = {};
    SQLSMALLINT length = 0;
    Check(SQLGetInfo(FDbc, SQL_DBMS_VER, version, sizeof version, &length), SQL_HANDLE_DBC, FDbc,
          "SQLGetInfo");
    return version;
}

std::unique_ptr<TUniDriverStatement> TOdbcSession::CreateStatement() {
    return std::make_unique<TOdbcStatement>(*this);
}

// A trailing ORDER BY is not allowed in a derived table (unless TOP or OFFSET needs it).
std::string SqlServerCountSql(std::string_view sql) {
    std::vector<TSqlToken> tokens = ScanSql(sql);
    auto firstWord = std::find_if(tokens.begin(), tokens.end(),
                                  [](const TSqlToken& t) { return t.Kind == TSqlTokenKind::Word; });
    if (firstWord == tokens.end() || !SameText(firstWord->Text, "SELECT"))
        return {};
    int depth = 0;
    size_t orderBy = std::string_view::npos;
    bool orderNeeded = false;
    for (const TSqlToken& token : tokens) {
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
    std::string_view body = TrimView(orderNeeded ? sql : sql.substr(0, orderBy));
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
    TOdbcStatement statement(*this);
    statement.Prepare(sql);
    if (!statement.Execute({}))
        return;
    TUniFields fields;
    statement.DescribeResult(fields, MetaDataFetchRows);
    std::vector<std::optional<std::string>> row(fields.Count());
    while (statement.FetchRow(fields)) {
        for (int i = 0; i < fields.Count(); ++i)
            row[i] = fields[i].IsNull() ? std::nullopt : std::optional<std::string>(fields[i].AsString());
        onRow(row);
    }
    statement.CloseResult();
}

} // namespace zandolin
