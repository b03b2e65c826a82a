#include "engine/UIterativeConverter.h"

#include "base/ULog.h"

#include <fmt/format.h>

namespace zandolin {

namespace {

constexpr int MaxLoggedErrors = 5;

} // namespace

TIterativeConverter::TIterativeConverter() : Status(std::make_unique<TConvertStatus>()) {}

TIterativeConverter::~TIterativeConverter() = default;

TLogger& TIterativeConverter::Logger() {
    return TLog::GetLogger();
}

bool TIterativeConverter::Execute() {
    CurrentStep = {}; // a failure before the loop names no step of this item
    Stopped = false;  // a Stop while the item prepares (a window run answers then too) stops it
    try {
        Init();
        StartConvert();
        RunLoop();
        EndConvert();
    } catch (...) {
        AbandonWork();
        FinalizeAfterFailure();
        throw;
    }
    Finalize();
    return true;
}

// The item's own exception is what the caller must see; a second failure while closing is logged.
void TIterativeConverter::FinalizeAfterFailure() noexcept {
    try {
        Finalize();
    } catch (const std::exception& error) {
        Logger().Error(std::string("Finalize after a failed conversion: ") + error.what());
    }
}

void TIterativeConverter::StartConvert() {
    EndedEarly = false;
    LoggedErrors = 0;
    LastFailedRow.clear();
    CalcTotalRows();
    Status->Start();
}

void TIterativeConverter::EndConvert() {
    if (!Stopped)
        Status->SettleTotal();
    Status->Finish();
}

bool TIterativeConverter::IsRowCountUnknown() {
    return Status->TotalRows == -1;
}

// The hot loop: besides reading and writing, a row costs one progress event and one look at the
// message pump.
void TIterativeConverter::RunLoop() {
    ProcessedCount = 0;
    CurrentStep = "HasNext";
    while (HasNext() && !ShouldStop()) {
        CurrentStep = "ConvertOneRecord";
        ConvertOneRecord();
        CurrentStep = "DoAfterConvertOneRecord";
        DoAfterConvertOneRecord();
        CurrentStep = "Next";
        Next();
        ++ProcessedCount;
        CurrentStep = "HasNext";
    }
}

bool TIterativeConverter::ShouldStop() {
    if (Stopped || ErrorLimitExceeded()) {
        EndedEarly = true;
        return true;
    }
    // All rows the source announced are done: this ends a row window.
    return !IsRowCountUnknown() && Status->TotalRows != -1 && GetRecordIndex() > Status->TotalRows;
}

bool TIterativeConverter::ErrorLimitExceeded() {
    if (MaxErrors <= 0 || Status->FailedRows <= MaxErrors)
        return false;
    // The loop has moved on when the limit is seen: the row to name is the failed one, not the next.
    Status->MessageText = fmt::format("Maxinum error count ({}) exceeded. ", MaxErrors);
    if (!LastFailedRow.empty())
        Status->MessageText += fmt::format("{} was failed row {}, more than the {} allowed: the conversion "
                                           "stopped there and the rows after it were not converted.",
                                           LastFailedRow, Status->FailedRows, MaxErrors);
    Logger().Info(Status->MessageText);
    Status->RaiseMessage();
    return true;
}

void TIterativeConverter::DoAfterConvertOneRecord() {
    const int64_t converted = GetRecordIndex() - Status->FailedRows;
    Status->ConvertedRows = converted < 0 ? 0 : converted;
    Status->RaiseProgress();
    Status->ProcessMessages();
}

void TIterativeConverter::ReportError(std::string_view text, const std::exception& error) {
    LastFailedRow = GetPositionText();
    Status->ErrorText.assign(text).append("\r\n").append(error.what());
    Status->RaiseError();
    if (LoggedErrors < MaxLoggedErrors) {
        Logger().Error(error.what());
        ++LoggedErrors;
    }
}

void TIterativeConverter::ReportException(std::string_view message) {
    Status->ErrorText = fmt::format("On record index {}, {}", GetRecordIndex(), message);
    Status->RaiseError();
    Logger().Error(message);
}

} // namespace zandolin
