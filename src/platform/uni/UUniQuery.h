#pragma once
// A statement with named parameters (":name") and, when it returns rows, a forward cursor over them.
//
// Typical use: SetSQL, set parameter values, then Open (rows) or Execute (anything). Prepare keeps the
// compiled statement across runs, so a statement executed once per row is compiled once.

#include "platform/uni/UUniDataSet.h"
#include "platform/uni/UUniOptions.h"
#include "platform/uni/UUniParams.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TUniQuery : public TUniDataSet {
    ZANDOLIN_CLASS(TUniQuery)
public:
    explicit TUniQuery(TComponent* owner = nullptr);
    ~TUniQuery() override;

    const std::string& SQL() const { return FSQL; }
    // A new text closes and unprepares the query; parameters of names still used keep their values.
    void SetSQL(std::string_view sql);
    // With ParamCheck off the text goes to the database as it is, without looking for parameters.
    bool ParamCheck() const { return FParamCheck; }
    void SetParamCheck(bool check);

    TUniParams& Params() { return FParams; }
    TUniParam& ParamByName(std::string_view name) { return FParams.ParamByName(name); }

    void Prepare();
    void Unprepare();
    bool Prepared() const { return FPrepared; }

    // Runs the statement; a result set it returns stays open as by Open. Returns the rows changed.
    int64_t Execute();
    // Rows changed by the last Execute (0 for a query).
    int64_t RowsAffected() const { return FRowsAffected; }

    // Rows fetched per round trip from a server (at least 1); the configured read buffer at first.
    int FetchRows() const { return FFetchRows; }
    void SetFetchRows(int rows) { FFetchRows = rows < 1 ? 1 : rows; }
    // Cursors of this layer only move forward; the flag is kept for callers that set it.
    bool UniDirectional() const { return FUniDirectional; }
    void SetUniDirectional(bool uniDirectional) { FUniDirectional = uniDirectional; }
    // When on, Open also counts the rows of the result (a separate COUNT statement) for RecordCount.
    bool QueryRecCount() const { return FQueryRecCount; }
    void SetQueryRecCount(bool on) { FQueryRecCount = on; }
    // Provider options of the query ("FetchAll"); results are always fetched piece by piece.
    TUniOptions& SpecificOptions() { return FSpecificOptions; }

    // The counted rows when QueryRecCount is on (raises the count statement's error when it failed),
    // all rows read once the end was reached, else -1.
    int64_t RecordCount() const override;

    // Interrupts a fetch under way on another thread; that fetch then fails.
    void Cancel();
    // The next result set of a batch of statements becomes the open result (its rows not counted),
    // in place of the rest of this one; false, the query closed, when the batch has no more. An error
    // of a later statement of the batch raises here.
    bool OpenNextResult();
    // Whether the open statement's database can return further result sets after this one.
    bool CanOpenNextResult() const;

protected:
    void DoOpen() override;
    bool DoFetch() override;
    void DoClose() override;
    void ReleaseStatements() override;

private:
    void Parse();
    void EnsureStatement();
    // Runs the statement; true when it returned a result set, which is then described in Fields.
    bool Run();
    void CountRows();
    void ReleaseUnprepared();

    std::string FSQL;
    bool FParamCheck = true;
    TParsedSql FParsed;
    TUniParams FParams;
    std::vector<TUniParam*> FMarkers; // the parameter of each "?" of FParsed.Sql
    std::unique_ptr<TUniDriverStatement> FStatement;
    bool FPrepared = false;
    int64_t FRowsAffected = 0;
    int FFetchRows;
    bool FUniDirectional = false;
    bool FQueryRecCount = false;
    TUniOptions FSpecificOptions;
    int64_t FCountedRows = -1;
    std::string FCountError;
};

class TUniConnection;

// Runs a statement on the connection and calls `action` with each row it returns.
void ForEachRow(TUniConnection& connection, std::string_view sql,
                const std::function<void(const TUniFields&)>& action);

} // namespace zandolin
