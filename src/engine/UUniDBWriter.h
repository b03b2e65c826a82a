#pragma once
// The database writer of the access layer: writes into a table of the destination connection
// through a write strategy. Plug-in writers derive from it and fill four hooks: SelectWriteMode,
// CheckBeforeWork (may refuse the table, setting Cancelled), PrepareTarget (after the table was
// emptied for "Replace") and FinishTarget (after the strategy finished).

#include "engine/UDBWriteExecutor.h"
#include "engine/UDBWriter.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zandolin {

class TUniConnection;
class TUniParam;
class TUniQuery;

class TUniDBWriter : public TDBWriter {
    ZANDOLIN_CLASS(TUniDBWriter)
public:
    TUniDBWriter();
    ~TUniDBWriter() override;

    // Binds the writer's statement to the destination connection (not owned).
    void SetConnection(TUniConnection* connection);
    TUniConnection* GetConnection() const;

    // Checks the columns, empties the table for "Replace", creates the strategy and starts it.
    void BeforeWork() override;
    // Finishes the strategy (committing what is pending) and frees it.
    void AfterWork() override;
    // Rolls back the open transaction and frees the strategy without finishing it; committed
    // batches stay.
    void AbortWork() override;
    void EndedEarly() override { LoopEndedEarly = true; }
    void BeginRecord() override;
    void SetValue(int index, std::string_view text) override;
    void SetSourceValue(int index, std::string_view text, bool isNull) override;
    void SetSourceBytes(int index, std::string_view bytes) override;
    void SetSourceInteger(int index, int64_t number) override;
    void SetSourceReal(int index, double number) override;
    // Runs the row; only a row that went in advances the record counter.
    void Write() override;
    bool ProvidesBadText() override;
    void GetBadText(std::string& text) override;
    // "To Table: " + the qualified table name.
    void GetDestDesc(std::string& text) override;
    // Counted for Update and Upsert, whose converted rows do not say what changed.
    TRowChanges GetRowChanges() override;

    // Binds `value` to write column `index` as a row's value is bound, and gives the bound parameter
    // (its text may stay in the memory of `value`); only while working, with a strategy that keeps
    // one parameter per column.
    const TUniParam& BindAsWritten(int index, const TSourceValue& value);
    // Rows written since BeforeWork.
    int64_t GetRecordCounter() const { return RecordCounter; }
    const std::string& GetWriteMode() const { return WriteMode; }
    bool IsWorking() const { return Executor != nullptr; }

protected:
    virtual void SelectWriteMode();
    virtual void CheckBeforeWork() {}
    virtual void PrepareTarget() {}
    virtual void FinishTarget() {}
    // "Replace": makes the table ready for its new rows; here it is emptied.
    virtual void StartReplace();
    // false: the whole work is one transaction, committed by AfterWork.
    virtual bool CommitsInBatches() const { return true; }
    // Rows begun since BeforeWork that did not go in.
    int64_t FailedRecords() const { return RecordsBegun - RecordCounter; }

    TUniQuery& GetQuery() const { return *Query; }
    // What the strategy counted, whatever the load type; Counted when it could count.
    TRowChanges StrategyChanges() const;
    // Runs a statement of a hook on the destination connection.
    void ExecSQL(std::string_view sql);

    std::unique_ptr<TDBWriteExecutor> Executor; // exists between BeforeWork and AfterWork
    std::unique_ptr<TUniQuery> Query;
    int64_t RecordCounter = 0;
    bool Cancelled = false;
    bool LoopEndedEarly = false; // since BeforeWork
    int64_t RecordsBegun = 0;
    std::string WriteMode;

private:
    // The strategy's counts, kept when it is freed.
    void KeepRowChanges();

    TDBWriteExecutor& Working();
    void StartExecutor();
    std::unique_ptr<TDBWriteExecutor> CreateExecutor() const;

    TRowChanges FinishedChanges; // of the last strategy, once it is freed
};

} // namespace zandolin
