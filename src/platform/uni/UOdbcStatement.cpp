// Statements of the SQL Server provider: parameters bound with SQLBindParameter, results read through
// column-wise bound row arrays, long values read whole in pieces.
#include "platform/uni/UOdbcStatement.h"

#include "platform/uni/UOdbcDriver.h"
#include "platform/uni/UOdbcTypes.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniResultSets.h"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>
#include <string>
#include <thread>
#include <vector>

namespace zandolin {

namespace {

// Caps the bound buffers of one SQLFetch. BindColumns divides it by the bytes one row takes,
// counting an SQLLEN indicator per bound column.
constexpr size_t MaxRowSetBytes = 32 * 1024 * 1024; // bound buffers of one fetch
// A TLongValue's buffer starts at this size and only grows; it is kept for later rows.
constexpr size_t FirstPieceBytes = 64 * 1024;       // first buffer for a value read in pieces

SQLCHAR* Chars(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

// A call to the driver that another thread may cancel.
class TCancellableCall {
public:
    // Registers the statement with calls for the lifetime of this object, so another thread's
    // Cancel can reach it. If Enter throws, the destructor does not run, so a call that never
    // entered is never left. With nullptr calls nothing is tracked.
    TCancellableCall(TOdbcCalls* calls, SQLHSTMT stmt) : FCalls(calls), FStmt(stmt) {
        if (FCalls)
            FCalls->Enter(FStmt);
    }
    ~TCancellableCall() {
        if (FCalls)
            FCalls->Leave(FStmt);
    }
    TCancellableCall(const TCancellableCall&) = delete;
    TCancellableCall& operator=(const TCancellableCall&) = delete;

private:
    TOdbcCalls* FCalls;
    SQLHSTMT FStmt;
};

// The rows of a (MAX)/text/image/xml column are read whole, in growing pieces.
class TLongValue {
public:
    // False for NULL.
    bool Read(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType) {
        // SQLGetData ends each character piece with a terminator that takes buffer room but is not
        // counted in the length: one byte for SQL_C_CHAR, two for SQL_C_WCHAR, none for binary.
        size_t terminator = cType == SQL_C_CHAR ? 1 : cType == SQL_C_WCHAR ? 2 : 0;
        if (FBuffer.size() < FirstPieceBytes)
            FBuffer.resize(FirstPieceBytes);
        FLength = 0;
        for (;;) {
            SQLLEN available = 0;
            size_t room = FBuffer.size() - FLength;
            SQLRETURN rc = SQLGetData(stmt, column, cType, FBuffer.data() + FLength,
                                      static_cast<SQLLEN>(room), &available);
            // Nothing is left after an earlier truncated piece, so the value read so far is
            // complete.
            if (rc == SQL_NO_DATA)
                return true;
            CheckOdbc(rc, SQL_HANDLE_STMT, stmt, "SQLGetData");
            if (available == SQL_NULL_DATA)
                return false;
            // A truncated call fills the room except for its terminator.
            size_t piece = room - terminator;
            // available is the length still left at this call, so a value that fits in the room is
            // complete.
            if (rc == SQL_SUCCESS || (available != SQL_NO_TOTAL && static_cast<size_t>(available) <= piece)) {
                FLength += static_cast<size_t>(available);
                return true;
            }
            FLength += piece;
            // Example with SQL_C_CHAR and a 100000-byte value: the first call fills 65535 bytes,
            // rest is 34465, and the buffer grows to 100001. The second call has 34466 bytes of
            // room, its 34465 bytes fit, and FLength ends at 100000. When no total is given, the
            // buffer grows by about its own size.
            size_t rest = available == SQL_NO_TOTAL ? FBuffer.size() : static_cast<size_t>(available) - piece;
            FBuffer.resize(FLength + rest + terminator);
        }
    }
    std::string_view View() const { return std::string_view(FBuffer.data(), FLength); }

private:
    std::string FBuffer;
    size_t FLength = 0;
};

// Bound columns live in Buffer and Indicators, with one slot per row of the row set. The other
// columns are read into Long and keep a single indicator.
struct TOdbcColumn {
    TOdbcColumnPlan Plan;
    bool Bound = false;
    std::vector<char> Buffer; // Width bytes per row of the row set
    std::vector<SQLLEN> Indicators;
    TLongValue Long;
    char Text[OdbcTextRoom]; // the current row's text of a value fetched as a C struct
    std::string Utf8;        // the current row's text of a value fetched as UTF-16
};

// The driver keeps the addresses of these fields from SQLBindParameter until SQLExecDirect reads
// them. Bit also serves as a non-null buffer for null and empty values.
struct TBoundParam {
    int64_t Int = 0;
    double Double = 0;
    unsigned char Bit = 0;
    SQLLEN Indicator = 0;
};

// Longer values go as long types, with 4000 bytes as the bound for wide kinds and 8000 for the
// others. Example: 5000 bytes give SQL_VARCHAR for ftString but SQL_WLONGVARCHAR for ftWideString.
SQLSMALLINT TextSqlType(TFieldType kind, size_t bytes) {
    bool wide = kind == ftWideString || kind == ftWideMemo || kind == ftFixedWideChar;
    if (wide)
        return bytes > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
    return bytes > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
}

// The SQL type a parameter declares before its value is looked at. A null keeps this type, so the
// server gets a NULL of the parameter's field type. Kinds not listed fall to the narrow or wide
// VARCHAR of TextSqlType.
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

// Prepare keeps the text, and Execute binds the parameters, runs the text and walks to the first
// result set. DescribeResult binds the current result's columns, FetchRow hands out the fetched
// rows one at a time, and NextResultSet moves on through the batch. DescribeResult has to come
// before FetchRow for each result set.
class TOdbcStatement : public TUniDriverStatement, public TUniResultSets {
public:
    // ODBC passes the timeout in seconds as the pointer value itself; 0 leaves the attribute
    // unset.
    TOdbcStatement(SQLHDBC dbc, SQLULEN queryTimeout, TOdbcCalls* calls) : FCalls(calls) {
        CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &FStmt), SQL_HANDLE_DBC, dbc, "SQLAllocHandle");
        if (queryTimeout > 0)
            CheckOdbc(
                SQLSetStmtAttr(FStmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(queryTimeout), 0),
                SQL_HANDLE_STMT, FStmt, "SQL_ATTR_QUERY_TIMEOUT");
    }
    ~TOdbcStatement() override {
        CloseResult();
        SQLFreeHandle(SQL_HANDLE_STMT, FStmt);
    }

    // Nothing is sent here. Each Execute sends the whole text with SQLExecDirect, so errors in the
    // SQL show at Execute.
    void Prepare(std::string_view sql) override { FSql = sql; }

    bool Execute(const std::vector<TUniParam*>& markers) override {
        CloseResult();
        BindParams(markers);
        // SQLExecDirect and the walk to the first result set run as one cancellable call. The
        // guard is left when Execute returns or throws.
        TCancellableCall call(FCalls, FStmt);
        SQLRETURN rc = SQLExecDirect(FStmt, Chars(FSql), static_cast<SQLINTEGER>(FSql.size()));
        FRowsAffected = 0;
        if (rc == SQL_NO_DATA) { // a change that touched no rows; more statements may follow
            if (!NextResult())
                return false;
        } else {
            CheckOdbc(rc, SQL_HANDLE_STMT, FStmt, "SQLExecDirect");
        }
        // Returns whether a result set follows. FRowsAffected then holds the summed counts of the
        // statements before it.
        return FindResultSet();
    }

    int64_t RowsAffected() const override { return FRowsAffected; }

    void DescribeResult(TUniFields& fields, int fetchRows) override {
        fields.Clear();
        FColumns.clear();
        SQLSMALLINT count = 0;
        CheckOdbc(SQLNumResultCols(FStmt, &count), SQL_HANDLE_STMT, FStmt, "SQLNumResultCols");
        FColumns.resize(count);
        for (SQLUSMALLINT i = 0; i < count; ++i)
            fields.Add(DescribeColumn(i, FColumns[i]));
        BindColumns(fetchRows);
    }

    bool FetchRow(TUniFields& fields) override {
        // Rows come from the current row set until it is used up; then one SQLFetch fills the
        // next.
        if (FNextRow >= FRowsInSet) {
            TCancellableCall call(FCalls, FStmt);
            if (!FetchRowSet())
                return false;
        }
        LoadRow(fields, FNextRow++);
        return true;
    }

    void Cancel() override { SQLCancel(FStmt); }

    bool NextResultSet() override {
        SQLFreeStmt(FStmt, SQL_UNBIND); // the next result's columns are bound when it is described
        // The old row set's counters are dropped, so the first FetchRow of the next result
        // fetches.
        FRowsInSet = 0;
        FNextRow = 0;
        TCancellableCall call(FCalls, FStmt);
        return NextResult() && FindResultSet();
    }

    void CloseResult() override {
        // Closing a result left before its end makes the driver cancel it (the server stops sending
        // it). No SQLCancel first: on a statement that has already finished, FreeTDS's SQLCancel
        // unlocks a mutex it never locked.
        SQLFreeStmt(FStmt, SQL_CLOSE);
        // Drops the column bindings, which point into the FColumns buffers that DescribeResult
        // replaces.
        SQLFreeStmt(FStmt, SQL_UNBIND);
        FRowsInSet = 0;
        FNextRow = 0;
    }

private:
    // Walks past the row counts of a batch to its first result set; the counts are added up.
    bool FindResultSet() {
        // Example: a batch of an UPDATE of 3 rows, another of 2 rows and a SELECT stops at the
        // SELECT with FRowsAffected 5. A batch without a SELECT returns false after adding every
        // count.
        for (;;) {
            SQLSMALLINT columns = 0;
            CheckOdbc(SQLNumResultCols(FStmt, &columns), SQL_HANDLE_STMT, FStmt, "SQLNumResultCols");
            if (columns > 0)
                return true;
            SQLLEN rows = -1;
            // A count of -1 (unknown) or 0 adds nothing, and a failed SQLRowCount is ignored.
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
        CheckOdbc(rc, SQL_HANDLE_STMT, FStmt, "SQLMoreResults");
        return true;
    }

    void BindParams(const std::vector<TUniParam*>& markers) {
        // Drops the bindings of the last Execute. FParams is sized before any binding and not
        // resized after, so the addresses handed to the driver stay valid until SQLExecDirect.
        // Text and bytes are bound in place from the parameter's own view, which must stay
        // unchanged until then too.
        SQLFreeStmt(FStmt, SQL_RESET_PARAMS);
        FParams.resize(markers.size());
        for (size_t i = 0; i < markers.size(); ++i)
            BindParam(static_cast<SQLUSMALLINT>(i + 1), *markers[i], FParams[i]);
    }

    void BindParam(SQLUSMALLINT number, const TUniParam& param, TBoundParam& bound) {
        // These defaults serve a null: the declared type, one byte of size and Bit as the buffer,
        // with SQL_NULL_DATA as the indicator.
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
            // Booleans go as bit rather than bigint.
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
            // An empty value still declares size 1 and points at Bit, so the driver gets a buffer
            // while the indicator of 0 sends an empty value.
            size = std::max<SQLULEN>(view.size(), 1);
            data = view.empty() ? static_cast<SQLPOINTER>(&bound.Bit) : const_cast<char*>(view.data());
            length = static_cast<SQLLEN>(view.size());
            bound.Indicator = length;
            break;
        }
        }
        // For text and bytes, both the buffer length and the indicator carry the value's length.
        // Other types have fixed sizes and a buffer length of 0.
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
        CheckOdbc(SQLDescribeCol(FStmt, index + 1, name, sizeof name, &nameLength, &sqlType, &size, &digits,
                                 &nullable),
                  SQL_HANDLE_STMT, FStmt, "SQLDescribeCol");
        char typeName[128] = {};
        SQLSMALLINT typeNameLength = 0;
        SQLColAttribute(FStmt, index + 1, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &typeNameLength,
                        nullptr);

        // PlanOdbcColumn decides the C type, width, representation and whether the column is long;
        // the field description only passes these choices on.
        column.Plan = PlanOdbcColumn(sqlType, size, digits, typeName);
        TUniField::TDesc desc;
        desc.Name = reinterpret_cast<const char*>(name);
        desc.DataType = column.Plan.Kind;
        desc.Size = column.Plan.Size;
        desc.Precision = column.Plan.Precision;
        desc.Scale = column.Plan.Scale;
        // Only SQL_NO_NULLS marks the field required; a driver that reports unknown counts as
        // nullable.
        desc.Required = nullable == SQL_NO_NULLS;
        desc.DBTypeName = typeName;
        return desc;
    }

    // Columns before the first long one are bound; SQLGetData reads the rest in column order.
    void BindColumns(int fetchRows) {
        // SQLGetData reads only columns after the last bound one. Binding therefore stops at the
        // first long column, and every column after it, short or long, goes through SQLGetData.
        auto firstLong = std::find_if(FColumns.begin(), FColumns.end(), [](auto& c) { return c.Plan.Long; });
        size_t rowWidth = 0;
        for (auto it = FColumns.begin(); it != firstLong; ++it)
            rowWidth += it->Plan.Width + sizeof(SQLLEN);
        // A long column forces a row set of one row, because SQLGetData reads the current row
        // only. Example: fetchRows 1000 with bound widths 8 and 256 gives rowWidth 16 + 264 = 280,
        // and 33554432 / 280 is 119837, so 1000 rows stay. One column 100000 bytes wide allows 335
        // rows.
        size_t rows = firstLong != FColumns.end() ? 1 : static_cast<size_t>(std::max(fetchRows, 1));
        rows = std::max<size_t>(1, std::min(rows, MaxRowSetBytes / std::max<size_t>(rowWidth, 1)));

        // Column-wise binding gives each column its own contiguous Buffer of rows. The result of
        // this call is not checked.
        SQLSetStmtAttr(FStmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
        CheckOdbc(SQLSetStmtAttr(FStmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0),
                  SQL_HANDLE_STMT, FStmt, "SQL_ATTR_ROW_ARRAY_SIZE");
        // At every SQLFetch the driver writes the count of fetched rows and each row's status into
        // these members, which live as long as the statement.
        SQLSetStmtAttr(FStmt, SQL_ATTR_ROWS_FETCHED_PTR, &FRowsFetched, 0);
        FRowStatus.resize(rows);
        SQLSetStmtAttr(FStmt, SQL_ATTR_ROW_STATUS_PTR, FRowStatus.data(), 0);
        for (auto it = FColumns.begin(); it != firstLong; ++it) {
            it->Bound = true;
            it->Buffer.resize(rows * it->Plan.Width);
            it->Indicators.resize(rows);
            auto number = static_cast<SQLUSMALLINT>(it - FColumns.begin() + 1);
            CheckOdbc(SQLBindCol(FStmt, number, it->Plan.CType, it->Buffer.data(), it->Plan.Width,
                                 it->Indicators.data()),
                      SQL_HANDLE_STMT, FStmt, "SQLBindCol");
        }
    }

    bool FetchRowSet() {
        FRowsFetched = 0;
        SQLRETURN rc = SQLFetch(FStmt);
        if (rc == SQL_NO_DATA)
            return false;
        CheckOdbc(rc, SQL_HANDLE_STMT, FStmt, "SQLFetch");
        // A row the server failed to send (an overflow, a conversion error) must never pass for the
        // end of the result.
        if (rc == SQL_SUCCESS_WITH_INFO && (HasRowError() || HasOdbcError(SQL_HANDLE_STMT, FStmt)))
            RaiseOdbcError(SQL_HANDLE_STMT, FStmt, "SQLFetch");
        // From here FetchRow hands out rows 0 to FRowsFetched - 1 of the row set.
        FRowsInSet = FRowsFetched;
        FNextRow = 0;
        // The unbound columns are read right after the fetch, in column order as SQLGetData needs.
        // Each result goes into the column's single indicator slot: 0 for a value, SQL_NULL_DATA
        // for NULL.
        for (size_t i = 0; i < FColumns.size(); ++i)
            if (!FColumns[i].Bound)
                FColumns[i].Indicators.assign(
                    1, FColumns[i].Long.Read(FStmt, static_cast<SQLUSMALLINT>(i + 1), FColumns[i].Plan.CType)
                           ? 0
                           : SQL_NULL_DATA);
        return FRowsInSet > 0;
    }

    bool HasRowError() const {
        // Only the statuses that the last fetch filled in are looked at.
        for (size_t row = 0; row < FRowsFetched && row < FRowStatus.size(); ++row)
            if (FRowStatus[row] == SQL_ROW_ERROR)
                return true;
        return false;
    }

    // Unbound columns give their single value for whatever row is asked for. This holds because
    // unbound columns exist only after a long column, which keeps the row set at one row.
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
            // The indicator holds the value's length in bytes, or SQL_NULL_DATA.
            SQLLEN indicator = column.Indicators[row];
            const char* data = column.Buffer.data() + row * column.Plan.Width;
            if (indicator == SQL_NULL_DATA) {
                field.LoadNull();
                continue;
            }
            LoadBound(field, column, data, indicator);
        }
    }

    void LoadBound(TUniField& field, TOdbcColumn& column, const char* data, SQLLEN indicator) {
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
            // Values fetched as C structs are turned into text by FormatOdbcValue in the column's
            // Text buffer. Only driver text and UTF-16 continue below.
            if (column.Plan.Form != TOdbcTextForm::Driver && column.Plan.Form != TOdbcTextForm::Utf16) {
                field.LoadText(FormatOdbcValue(column.Plan, data, column.Text));
                break;
            }
            const bool wide = column.Plan.Form == TOdbcTextForm::Utf16;
            // room is the width less the terminator: 2 bytes for UTF-16, 1 for narrow text, 0 for
            // bytes. Example: narrow text of Width 101 holds up to 100 bytes, so an indicator of
            // 101 means the driver truncated the value.
            SQLLEN room = column.Plan.Width - (wide ? 2 : column.Plan.Rep == TUniValueRep::Text ? 1 : 0);
            // A truncated value raises rather than loading part of it.
            if (indicator == SQL_NO_TOTAL || indicator > room)
                throw EUniError(fmt::format("The value of column '{}' is longer than its declared size",
                                            field.FieldName()));
            if (wide) {
                field.LoadText(Utf16ToUtf8(data, static_cast<size_t>(indicator), column.Utf8));
                break;
            }
            std::string_view view(data, static_cast<size_t>(indicator));
            // Date and time texts get their year padded in place, within the room of the buffer.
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
        // Example: "1-01-01" has its dash at 1, so pad is 3. The text moves right by 3 and "000"
        // fills the front, giving "0001-01-01". A dash at 0, at 4 or later, or none at all leaves
        // the text unchanged, as does a padded text longer than room.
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
        // memcpy reads the value whatever the alignment of data, which sits at row * Width in a
        // byte buffer.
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
    // Rows of the current row set; FNextRow is the next one that FetchRow hands out.
    size_t FRowsInSet = 0;
    size_t FNextRow = 0;
    TOdbcCalls* FCalls;
};

} // namespace

// The check and the registration happen under the same lock, so a call either fails or is visible
// to Cancel.
void TOdbcCalls::Enter(SQLHSTMT stmt) {
    std::lock_guard lock(FMutex);
    if (FCancelled)
        throw EUniError("Operation canceled");
    FBusy.push_back({stmt, std::chrono::steady_clock::now()});
}

void TOdbcCalls::Leave(SQLHSTMT stmt) {
    std::lock_guard lock(FMutex);
    std::erase_if(FBusy, [stmt](const TBusyCall& call) { return call.Stmt == stmt; });
}

// Calls older than SendingTime are cancelled at once. If younger ones remain, Cancel sleeps
// SendingTime without the lock, then cancels every call still under way unless Resume came
// meanwhile. Example: a call begun 100 ms earlier is skipped at first and cancelled 250 ms later,
// at 350 ms old, if it has not left.
void TOdbcCalls::Cancel() {
    uint64_t resumes = 0;
    {
        std::lock_guard lock(FMutex);
        FCancelled = true;
        // This snapshot is compared after the sleep to tell whether Resume came in between.
        resumes = FResumes;
        if (!CancelCallsBegunBefore(std::chrono::steady_clock::now() - SendingTime))
            return;
    }
    std::this_thread::sleep_for(SendingTime);
    // No call begins while the calls are cancelled: unless Resume came meanwhile, the ones still
    // under way are the young ones.
    std::lock_guard lock(FMutex);
    if (FResumes == resumes)
        CancelCallsBegunBefore(std::chrono::steady_clock::time_point::max());
}

bool TOdbcCalls::CancelCallsBegunBefore(std::chrono::steady_clock::time_point before) {
    bool youngerLeft = false;
    for (const TBusyCall& call : FBusy) {
        if (call.Began < before)
            SQLCancel(call.Stmt);
        else
            youngerLeft = true;
    }
    return youngerLeft;
}

// Counting resumes lets a Cancel that is still sleeping drop its late pass.
void TOdbcCalls::Resume() {
    std::lock_guard lock(FMutex);
    FCancelled = false;
    ++FResumes;
}

// With nullptr calls no call is tracked, and only the statement's own Cancel reaches it.
std::unique_ptr<TUniDriverStatement> NewOdbcStatement(SQLHDBC dbc, SQLULEN queryTimeout, TOdbcCalls* calls) {
    return std::make_unique<TOdbcStatement>(dbc, queryTimeout, calls);
}

} // namespace zandolin
