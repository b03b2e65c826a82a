#pragma once
// The record loop over a convert item's reader and writer. Each value travels from the reader's
// null-marked view to the writer's null-aware set-value call without a copy. A row that fails to
// read, to bind or to write is counted, reported and skipped; the rows that failed to bind or
// write are copied into the rejected-row file. A source that cannot move on to its next row (a
// lost connection) ends the item, and so does a destination that takes no more rows (full,
// locked, a failed commit) and a writer that cannot finish (its last commit failed): the open
// transaction is rolled back, committed batches stay.
//
// The source's rows are fetched ahead on a worker thread from the first row of the loop until the
// loop ends (TRowFetcher); every other step stays on this thread, in this order. The worker is
// stopped and joined before the writer finishes and whenever the item ends by an exception.

#include "base/UException.h"
#include "engine/UIterativeConverter.h"

#include <exception>
#include <string>
#include <string_view>

namespace zandolin {

class TBadFileCreator;
class TConvertItem;
class TDataReader;
class TDataWriter;
class TUniDBReader;

// The source failed between two rows; the rows after it were not converted.
class ESourceReadError : public Exception {
public:
    using Exception::Exception;
};

class TGridDataConverter : public TIterativeConverter {
    ZANDOLIN_CLASS(TGridDataConverter)
public:
    // The session's convert item (not owned), set before Execute.
    void SetItem(TConvertItem* item) { Item = item; }
    TConvertItem* GetItem() const { return Item; }
    int GetColumnCount() const { return ColumnCount; }

    int64_t GetRecordIndex() override;
    std::string GetPositionText() override;

protected:
    void Init() override;
    void StartConvert() override;
    void EndConvert() override;
    void Finalize() override;
    bool HasNext() override;
    void Next() override;
    void ConvertOneRecord() override;
    bool IsRowCountUnknown() override;
    void CalcTotalRows() override;
    void AbandonWork() override;

    void ReportReadError(const std::exception& error);
    void ReportSetValueError(int index, const std::exception& error);
    void ReportWriteError(const std::exception& error);

private:
    void TakeItemParts();
    void OpenReader();
    bool TransferValue(int index);
    void WriteRecord();
    void CopyRowToBadFile();
    std::string WriteErrorText();
    // A later item of a set loading several sources into one table shares the first item's
    // writer: only the first starts it and only the last finishes it.
    bool StartsWriter() const;
    bool FinishesWriter() const;
    bool SharesWriter() const;
    void EndWork();
    void StartFetching();
    void StopFetching() noexcept;
    TUniDBReader* FetchingReader() const;

    TConvertItem* Item = nullptr;
    int ColumnCount = 0;
    TDataReader* DataReader = nullptr;         // the item's
    TDataWriter* DataWriter = nullptr;         // the item's
    TBadFileCreator* BadFileCreator = nullptr; // the item's
    std::string ValueText;                     // a failed value's text, kept for its report
    TUniDBReader* Fetching = nullptr;          // the source reader while its worker fetches
    TRowChanges ChangesAtStart;                // the writer's counts when the item began
};

} // namespace zandolin
