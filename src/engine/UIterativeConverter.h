#pragma once
// The generic record loop: Init, StartConvert, then one row after another until the rows run out,
// the user stops it or the failed rows exceed MaxErrors, then EndConvert; Finalize always runs.
// Counters, texts and events of the running item are in Status; CurrentStep names the loop step
// under way, so a failure of the whole item can say where it happened.
//
// An item that ends by an exception after its writer started loses only what was not yet
// committed: AbandonWork undoes the open work, so the destination holds whole batches only.

#include "base/UObject.h"
#include "execute/UConvertStatus.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace zandolin {

class TLogger;

class TIterativeConverter : public TObject {
    ZANDOLIN_CLASS(TIterativeConverter)
public:
    TIterativeConverter();
    ~TIterativeConverter() override;

    // Converts the item; an exception of a step is passed on after Finalize. Returns true.
    bool Execute();
    // Takes effect before the next row.
    void Stop() { Stopped = true; }
    bool IsStopped() const { return Stopped; }

    TConvertStatus& GetStatus() const { return *Status; }
    std::string_view GetCurrentStep() const { return CurrentStep; }
    int64_t GetProcessedCount() const { return ProcessedCount; }
    int GetLoggedErrors() const { return LoggedErrors; }
    // 0 or less: no limit.
    int GetMaxErrors() const { return MaxErrors; }
    void SetMaxErrors(int maxErrors) { MaxErrors = maxErrors; }
    virtual int64_t GetRecordIndex() = 0;
    // The current row as failure messages name it ("Row 12").
    virtual std::string GetPositionText() { return "Row " + std::to_string(GetRecordIndex()); }

protected:
    virtual void Init() {}
    virtual void StartConvert();
    virtual void EndConvert();
    virtual void Finalize() {}
    virtual bool HasNext() = 0;
    virtual void Next() = 0;
    virtual void ConvertOneRecord() = 0;
    virtual bool IsRowCountUnknown();
    virtual void CalcTotalRows() = 0;
    // Undoes what the item wrote since its last commit; called when the item ends by an exception.
    virtual void AbandonWork() {}

    // A failed row: its text and the error's message become ErrorText; the first five messages of
    // an item also reach the error log.
    void ReportError(std::string_view text, const std::exception& error);
    // A failure outside a single row.
    void ReportException(std::string_view message);
    static TLogger& Logger();

    bool Stopped = false;
    bool EndedEarly = false; // the loop ended on a Stop or the error limit
    int MaxErrors = 0;
    std::unique_ptr<TConvertStatus> Status;
    int LoggedErrors = 0;
    int64_t ProcessedCount = 0;
    std::string LastFailedRow;    // the position of the latest failed row, for the error limit's message
    std::string_view CurrentStep; // always one of the step names, which are literals

private:
    void RunLoop();
    bool ShouldStop();
    bool ErrorLimitExceeded();
    void DoAfterConvertOneRecord();
    void FinalizeAfterFailure() noexcept;
};

} // namespace zandolin
