#pragma once
// The writer into a SQLite table: every load type goes row by row.
// "Replace" loads a shadow table and swaps it in when every row is in (unless the session asks for
// the table to be emptied first), so readers never see a half table and a failed or stopped run
// leaves the old one whole.
// "Refresh" follows its plan: a whole copy is an atomic Replace; a copy of the changed rows upserts
// them by the key, deletes the rows the source no longer has, and keeps the state for the next run,
// all in one transaction.

#include "engine/UUniDBWriter.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace zandolin {

class TSqliteShadowTable;

class TSqliteWriter : public TUniDBWriter {
    ZANDOLIN_CLASS(TSqliteWriter)
public:
    TSqliteWriter();
    ~TSqliteWriter() override;

    // The main database's tables only: the state and the atomic swap live there.
    void CheckCanRefresh() const override;
    void BeforeWork() override;
    void AfterWork() override;
    void AbortWork() override;
    // A refresh in place also counts the rows it deleted; a whole copy counts nothing.
    TRowChanges GetRowChanges() override;

protected:
    void SelectWriteMode() override;
    void StartReplace() override;
    bool CommitsInBatches() const override;

private:
    bool InMainDatabase() const;
    bool ReplacesAtomically() const;
    bool RefreshesInPlace() const;
    void RefuseUnfinishedRun();
    void FinishRefreshInPlace();
    // Inside the swap: the state of a refresh, or none after a Replace.
    void UpdateRefreshState();
    void AbandonShadow();
    void EndRefresh();
    // What the refresh cost, when it ended well.
    void LogRefreshDone() const;

    std::unique_ptr<TSqliteShadowTable> Shadow; // while an atomic "Replace" runs
    std::chrono::steady_clock::time_point RefreshStarted;
    int64_t RefreshDeleted = 0;
    enum class TRefreshKind { None, Whole, InPlace } LastRefresh = TRefreshKind::None; // since BeforeWork
};

} // namespace zandolin
