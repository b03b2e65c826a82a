/*
 * Runs a statement through a driver statement created by the connection's session. SetSQL and
 * SetParamCheck reparse the text, rebuild the parameter list and map each `?` to its parameter.
 * Run optionally runs a count statement, then executes with that map and describes any result into
 * Fields. The driver statement is kept between runs only after Prepare; otherwise it is dropped
 * when the result closes or when a run returns no rows.
 */
#include "platform/uni/UUniQuery.h"

#include "base/UDBReadSettings.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniResultSets.h"

#include <algorithm>

namespace zandolin {

TUniQuery::TUniQuery(TComponent* owner)
    : TUniDataSet(owner), FFetchRows(std::max(1, TDBReadSettings::ReadBuffer())) {}

TUniQuery::~TUniQuery() {
    Shutdown();
}

void TUniQuery::SetSQL(std::string_view sql) {
    // An unchanged text returns early, so a prepared statement survives setting the same SQL
    // again.
    if (sql == FSQL)
        return;
    Unprepare();
    FSQL = sql;
    Parse();
}

void TUniQuery::SetParamCheck(bool check) {
    if (check == FParamCheck)
        return;
    Unprepare();
    FParamCheck = check;
    Parse();
}

void TUniQuery::Parse() {
    // With ParamCheck off there are no markers, so Rebuild empties the parameter list.
    FParsed = FParamCheck ? ParseSqlParams(FSQL) : TParsedSql{FSQL, {}};
    FParams.Rebuild(FParsed.Markers);
    // FMarkers holds raw pointers into FParams and must be rebuilt after every Rebuild; a name
    // used twice puts the same pointer at both markers.
    FMarkers.clear();
    for (const std::string& name : FParsed.Markers)
        FMarkers.push_back(FParams.FindParam(name));
}

void TUniQuery::Prepare() {
    EnsureStatement();
    FPrepared = true;
}

void TUniQuery::Unprepare() {
    Close();
    FStatement.reset();
    FPrepared = false;
}

void TUniQuery::EnsureStatement() {
    // A statement already held, whether prepared or left over from an open result, is reused
    // without compiling again.
    if (FStatement)
        return;
    std::unique_ptr<TUniDriverStatement> statement = RequireConnection().Session().CreateStatement();
    statement->Prepare(FParsed.Sql);
    // The statement is stored only after Prepare succeeds, so a failed compile leaves none behind.
    FStatement = std::move(statement);
}

int64_t TUniQuery::Execute() {
    Close();
    if (Run()) {
        ActivateResult();
        return FRowsAffected;
    }
    // With no result set no Close follows, so an unprepared statement is released here.
    ReleaseUnprepared();
    return FRowsAffected;
}

void TUniQuery::DoOpen() {
    if (!Run()) {
        ReleaseUnprepared();
        throw EUniError("The statement returned no columns to read: " + FSQL.substr(0, 200));
    }
}

bool TUniQuery::Run() {
    // The count state is reset on every run, so RecordCount never reports an earlier run's count.
    FCountedRows = -1;
    FCountError.clear();
    if (FQueryRecCount)
        CountRows(); // before the statement itself: a server connection serves one result at a time
    EnsureStatement();
    FRowsAffected = 0;
    bool hasResult = FStatement->Execute(FMarkers);
    FRowsAffected = FStatement->RowsAffected();
    if (hasResult)
        FStatement->DescribeResult(Fields(), FFetchRows);
    return hasResult;
}

void TUniQuery::CountRows() {
    TUniDriverConnection& session = RequireConnection().Session();
    std::string countSql = session.CountSql(FParsed.Sql);
    if (countSql.empty()) {
        FCountError = "The rows of this statement cannot be counted";
        return;
    }
    try {
        std::unique_ptr<TUniDriverStatement> count = session.CreateStatement();
        count->Prepare(countSql);
        // The count statement is executed with the same marker list, in the same order, as the
        // statement itself.
        std::vector<TUniParam*> markers = FMarkers;
        if (!count->Execute(markers))
            throw EUniError("The count statement returned no rows");
        TUniFields fields;
        count->DescribeResult(fields, 1);
        // A count with no row or no column reads as 0.
        FCountedRows = count->FetchRow(fields) && fields.Count() > 0 ? fields[0].AsLargeInt() : 0;
        count->CloseResult();
    } catch (const Exception& e) {
        FCountError = e.Message();
    }
}

bool TUniQuery::OpenNextResult() {
    auto* resultSets = dynamic_cast<TUniResultSets*>(FStatement.get());
    // Drivers whose statements do not also implement TUniResultSets get false, and the query stays
    // open.
    if (!Active() || !resultSets)
        return false;
    FCountedRows = -1;
    FCountError = "The rows of a later result of a batch are not counted";
    bool found = false;
    try {
        found = resultSets->NextResultSet();
        if (found)
            FStatement->DescribeResult(Fields(), FFetchRows);
    } catch (...) {
        // A failing move closes the query before passing the error on, so it is not left active
        // over a half-described result.
        Close();
        throw;
    }
    if (!found) {
        Close();
        return false;
    }
    ActivateResult();
    return true;
}

bool TUniQuery::CanOpenNextResult() const {
    return dynamic_cast<TUniResultSets*>(FStatement.get()) != nullptr;
}

void TUniQuery::Cancel() {
    if (FStatement)
        FStatement->Cancel();
}

bool TUniQuery::DoFetch() {
    return FStatement->FetchRow(Fields());
}

void TUniQuery::DoClose() {
    if (FStatement)
        FStatement->CloseResult();
    // Closing a result also ends the run, so an unprepared statement goes with it.
    ReleaseUnprepared();
}

void TUniQuery::ReleaseUnprepared() {
    if (!FPrepared)
        FStatement.reset();
}

void TUniQuery::ReleaseStatements() {
    FStatement.reset();
    FPrepared = false;
}

int64_t TUniQuery::RecordCount() const {
    if (!Active())
        return -1;
    if (FQueryRecCount) {
        // With counting on, a failed count raises instead of falling back to the rows read.
        if (!FCountError.empty())
            throw EUniError(FCountError);
        return FCountedRows;
    }
    return TUniDataSet::RecordCount();
}

void ForEachRow(TUniConnection& connection, std::string_view sql,
                const std::function<void(const TUniFields&)>& action) {
    TUniQuery query;
    query.SetConnection(&connection);
    // ParamCheck is off so that colons in the text reach the database unchanged and no parameters
    // are made.
    query.SetParamCheck(false);
    query.SetUniDirectional(true); // rows are read once, in order: none is kept
    query.SetFetchRows(1000);
    query.SetSQL(sql);
    query.Open();
    while (!query.Eof()) {
        action(query.Fields());
        query.Next();
    }
    query.Close();
}

} // namespace zandolin
