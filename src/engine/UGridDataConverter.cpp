/*
 * Drives one conversion item row by row. Init takes the reader, writer and bad file from the item
 * and opens the reader. StartConvert starts the writer, positions the reader and may start
 * background fetching on a database reader. Each ConvertOneRecord moves the current row's values
 * one at a time and writes the row. EndConvert finishes the writer and records its row changes,
 * Finalize closes the reader and bad file, and AbandonWork rolls back after a failure. Errors on
 * single values or rows are counted and sent to the bad file, while a failed Next or an
 * EDestWriteError ends the item.
 */
#include "engine/UGridDataConverter.h"

#include "base/ULog.h"
#include "base/UStrUtil.h"
#include "engine/UBadFileCreator.h"
#include "engine/UConvertItem.h"
#include "engine/UDataReader.h"
#include "engine/UDataWriter.h"
#include "engine/UFilterDataReader.h"
#include "engine/UKeySplit.h"
#include "engine/URowFetcher.h"
#include "engine/UUniDBReader.h"
#include "engine/UUniDBWriter.h"
#include "session/UDestOptions.h"

#include <fmt/format.h>

namespace zandolin {

namespace {

// This is compared with FailedRows before it is increased. While fewer than 20 rows have failed
// (of any kind), each write error is logged with its position and text. At exactly 20, one summary
// line is logged, and after that nothing.
constexpr int64_t DetailedWriteErrors = 20;

void Step(std::string_view text) {
    TLog::GetLogger().Debug(text);
}

// Characters, not bytes, as a user counts a value's length.
size_t CharacterCount(std::string_view text) {
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx). For example, "é" is two
    // bytes but counts as 1.
    size_t count = 0;
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

} // namespace

int64_t TGridDataConverter::GetRecordIndex() {
    // Returns 0 when Init has not set a reader yet.
    return DataReader ? DataReader->GetRecordIndex() : 0;
}

std::string TGridDataConverter::GetPositionText() {
    return DataReader ? Trim(DataReader->GetPositionText()) : TIterativeConverter::GetPositionText();
}

bool TGridDataConverter::HasNext() {
    return DataReader->HasNext();
}

bool TGridDataConverter::IsRowCountUnknown() {
    return DataReader->IsRowCountUnknown();
}

void TGridDataConverter::CalcTotalRows() {
    // The count may be -1 when the source cannot count its rows.
    Status->TotalRows = DataReader->GetRowCount();
    Logger().Debug("CalcTotalRows: {}", Status->TotalRows);
}

void TGridDataConverter::Init() {
    // Every part is cleared first, so a failed Init leaves no stale pointers from an earlier run
    // for Finalize to use.
    DataReader = nullptr;
    DataWriter = nullptr;
    BadFileCreator = nullptr;
    Fetching = nullptr;
    ColumnCount = 0;
    if (!Item)
        throw Exception("TGridDataConverter.Init: no convert item");
    TakeItemParts();
    // The descriptions are taken before the reader is opened.
    Status->SourceDescription = DataReader->GetSourceDesc();
    DataWriter->GetDestDesc(Status->DestDescription);
    Step("TGridDataConverter.SetupNeedDebugOnRecordLevel: -1");
    OpenReader();
}

void TGridDataConverter::TakeItemParts() {
    Step("TGridDataConverter.Init ConvertItem.Prepare");
    Item->Prepare();
    Step("TGridDataConverter.Init DataReader");
    DataReader = Item->GetDataReader();
    Step("TGridDataConverter.Init DataWriter");
    DataWriter = Item->GetDataWriter();
    // This throws before BadFileCreator is set, so Finalize then skips the bad file.
    if (!DataReader || !DataWriter)
        throw Exception("TGridDataConverter.Init: the convert item has no reader or no writer");
    Step("TGridDataConverter.Init BadFileCreator");
    BadFileCreator = &Item->GetBadFileCreator();
    MaxErrors = Item->GetErrorsToAllow();
}

void TGridDataConverter::OpenReader() {
    Step("TGridDataConverter.Init DataReader.Open");
    DataReader->Open();
    Step("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
    Item->DoAfterDataReaderOpen();
    Step("TGridDataConverter.Init BadFileCreator.StartCreate");
    BadFileCreator->StartCreate();
    // ColumnCount is read last, after the open and the item's hook, and it sets how many values
    // every row transfers.
    ColumnCount = DataReader->GetColumnCount();
}

void TGridDataConverter::StartConvert() {
    TIterativeConverter::StartConvert();
    try {
        // When several items share one writer, only the first item begins its work.
        if (StartsWriter()) {
            Step("TGridDataConverter.StartConvert DataWriter.BeforeWork");
            DataWriter->BeforeWork();
        }
        // This snapshot lets EndWork report only the changes made by this item.
        ChangesAtStart = DataWriter->GetRowChanges();
        Step("TGridDataConverter.StartConvert DataReader.GotoIndex");
        // The reader is placed on row 1 only when its count is known and positive. Otherwise it
        // starts from wherever it stands.
        if (!IsRowCountUnknown() && DataReader->GetRowCount() > 0)
            DataReader->GotoIndex(1);
        Step("TGridDataConverter.StartConvert Done");
    } catch (const std::exception& error) {
        ReportException(error.what());
        // The error is recorded in the status first, then rethrown as a plain Exception with the
        // same message.
        throw Exception(error.what());
    }
    // Fetching starts outside the try, only after the writer and reader are set up, so its
    // failures are not reported by the handler above.
    StartFetching();
}

void TGridDataConverter::StartFetching() {
    if (!TRowFetcher::Enabled())
        return;
    Fetching = FetchingReader();
    if (!Fetching)
        return;
    // The window stays served while the loop waits for a slow source.
    std::function<void()> whileWaiting = [this] { Status->ProcessMessages(); };
    // A key split from the item starts one fetcher per key range. Without a split, a single
    // fetcher is started.
    if (std::optional<TKeySplit> split = Item->KeySplitFor(*Fetching))
        Fetching->StartRangeFetchers(std::move(*split), std::move(whileWaiting));
    else
        Fetching->StartFetcher(std::move(whileWaiting));
}

void TGridDataConverter::StopFetching() noexcept {
    if (Fetching)
        Fetching->StopFetcher();
    Fetching = nullptr;
}

// The database reader under the item's wrappers, unless its connection is the writer's: a
// connection serves one thread at a time.
TUniDBReader* TGridDataConverter::FetchingReader() const {
    TDataReader* reader = DataReader;
    // The wrapper chain is unwrapped through GetReader. A null reader ends the loop, because
    // dynamic_cast of a null pointer gives null.
    while (auto* filter = dynamic_cast<TFilterDataReader*>(reader))
        reader = filter->GetReader();
    auto* source = dynamic_cast<TUniDBReader*>(reader);
    const auto* dest = dynamic_cast<TUniDBWriter*>(DataWriter);
    // Returns null when the innermost reader is not a database reader, or when the writer is a
    // database writer on the same connection.
    if (!source || (dest && dest->GetConnection() == source->GetConnection()))
        return nullptr;
    return source;
}

// The hot path: one virtual call per value on each side, no copy of the value, numbers as numbers.
void TGridDataConverter::ConvertOneRecord() {
    DataWriter->BeginRecord();
    for (int i = 0; i < ColumnCount; ++i)
        if (!TransferValue(i))
            return;
    WriteRecord();
}

bool TGridDataConverter::TransferValue(int index) {
    TSourceValue value;
    try {
        value = DataReader->GetSourceValue(index);
    } catch (const std::exception& error) {
        Logger().Debug("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue({})", index);
        ReportReadError(error);
        return false;
    }
    try {
        // Any exception while handing the value to the writer counts as a set-value error for this
        // column.
        DataWriter->SetSource(index, value);
    } catch (const std::exception& error) {
        Logger().Debug("TGridDataConverter.ConvertOneRecord DataWriter.SetValue({})", index);
        ReportSetValueError(index, error);
        return false;
    }
    return true;
}

void TGridDataConverter::WriteRecord() {
    try {
        DataWriter->Write();
    } catch (const EDestWriteError& error) {
        // A destination that takes no more rows ends the item. The error is rethrown with the
        // position and the destination description, without counting a failed row.
        throw EDestWriteError(fmt::format("Write Data Error, at: {}, {}\r\n{}", DataReader->GetPositionText(),
                                          Status->DestDescription, error.what()));
    } catch (const std::exception& error) {
        if (Status->FailedRows < DetailedWriteErrors)
            Logger().Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write {}: {}",
                           DataReader->GetPositionText(), error.what());
        else if (Status->FailedRows == DetailedWriteErrors)
            Logger().Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
        ReportWriteError(error);
    }
}

// A cursor that failed to fetch stands nowhere: going on would repeat or skip rows, so the item
// ends here after the failure is counted.
void TGridDataConverter::Next() {
    try {
        DataReader->Next();
    } catch (const std::exception& error) {
        ReportReadError(error);
        throw ESourceReadError(fmt::format("Read Data Error, at: {}, {}\r\n{}", DataReader->GetPositionText(),
                                           Status->SourceDescription, error.what()));
    }
}

void TGridDataConverter::ReportReadError(const std::exception& error) {
    ++Status->FailedRows;
    ReportError("Read Data Error, at: " + DataReader->GetPositionText(), error);
}

void TGridDataConverter::ReportSetValueError(int index, const std::exception& error) {
    ++Status->FailedRows;
    try {
        // The value is read again as text only to show it in the message, and this read can fail
        // too.
        DataReader->FilteredValue(index, ValueText);
    } catch (const std::exception&) {
        ValueText.clear(); // the value that could not be read is reported without its text
    }
    const std::string text =
        fmt::format("Set Value Error, at {}, Col: {} [{}], Value: {}", DataReader->GetPositionText(), index,
                    DataReader->GetColumnName(index), ValueText);
    // A failed set always copies the source row, even for writers that provide their own bad text.
    CopyRowToBadFile();
    ReportError(text, error);
}

void TGridDataConverter::ReportWriteError(const std::exception& error) {
    ++Status->FailedRows;
    const std::string text = WriteErrorText();
    // A writer with its own bad text writes that text to the bad file. Otherwise the source row is
    // copied.
    if (DataWriter->ProvidesBadText()) {
        std::string badText;
        DataWriter->GetBadText(badText);
        BadFileCreator->WriteText(badText);
    } else {
        CopyRowToBadFile();
    }
    ReportError(text, error);
}

std::string TGridDataConverter::WriteErrorText() {
    std::string text = "Write Data Error, at: " + DataReader->GetPositionText() + "\r\n";
    for (int i = 0; i < ColumnCount; ++i) {
        // The raw value is used (GetValue, not FilteredValue), and it is trimmed before its length
        // is taken. For example, " abc " is shown as "Value: abc  Length: 3".
        DataReader->GetValue(i, ValueText);
        const std::string_view value = TrimView(ValueText);
        text += fmt::format("Col: {}  Value: {}  Length: {}\r\n", i, value, CharacterCount(value));
    }
    return text;
}

void TGridDataConverter::CopyRowToBadFile() {
    BadFileCreator->WriteCurrentRow();
}

void TGridDataConverter::EndConvert() {
    StopFetching(); // a stopped or limited loop leaves the server sending no longer than needed
    try {
        // A failure here is reported and rethrown, so the base EndConvert never runs for this
        // item.
        EndWork();
    } catch (const std::exception& error) {
        ReportException(error.what());
        // Rows the writer could not commit are lost: the item must not count as converted.
        throw;
    }
    TIterativeConverter::EndConvert();
}

void TGridDataConverter::EndWork() {
    // EndedEarly is called before AfterWork, as the writer's contract requires.
    if (EndedEarly)
        DataWriter->EndedEarly(); // kept by the writer until its AfterWork, for sets of sources too
    if (FinishesWriter()) {
        Step("TGridDataConverter.EndConvert DataWriter.AfterWork");
        DataWriter->AfterWork();
    }
    // Since this item's start: a writer shared by several sources counts them all.
    Status->Changes = DataWriter->GetRowChanges().Since(ChangesAtStart);
    Step("TGridDataConverter.EndConvert Done");
    // Any row in the bad file makes the status point to it, even when the item succeeded.
    if (BadFileCreator->GetHasRows())
        ReportException("Please see the Bad File: " + BadFileCreator->GetFileName() + ".");
}

void TGridDataConverter::Finalize() {
    StopFetching();
    // These null checks cover a Finalize that runs after Init failed part way.
    if (BadFileCreator)
        BadFileCreator->Close();
    if (DataReader)
        DataReader->Close();
}

// Only the item's own work is undone: a set loading several sources into one table shares one
// transaction across its items.
void TGridDataConverter::AbandonWork() {
    // A missing writer or a shared writer is left untouched.
    if (!DataWriter || SharesWriter())
        return;
    try {
        DataWriter->AbortWork();
    } catch (const std::exception& error) {
        Logger().Error(std::string("TGridDataConverter: rollback failed: ") + error.what());
    }
}

bool TGridDataConverter::SharesWriter() const {
    // Returns false when there is no item or no destination options, so the writer then counts as
    // the item's own.
    return Item && Item->DestOptions && Item->DestOptions->IsNTo1;
}

bool TGridDataConverter::StartsWriter() const {
    // For example, with three items sharing a writer, only the first starts it and only the third
    // finishes it (FinishesWriter), while the middle item does neither.
    return !SharesWriter() || Item->DestOptions->IsFirstItem;
}

bool TGridDataConverter::FinishesWriter() const {
    return !SharesWriter() || Item->DestOptions->IsLastItem;
}

} // namespace zandolin
