/*
 * Turns one item's source and destination models into a ready reader and writer. Prepare runs
 * first: it prepares the source and takes its reader, and prepares the destination and takes its
 * writer unless a later item of a several-into-one set keeps the earlier writer. It then plans a
 * refresh when the load type asks for one, swaps in a reader opened ahead, wraps the reader in the
 * rows window, and gives the writer the source structure or sample. DoAfterDataReaderOpen runs
 * once the reader is open, checks skip rows and column counts against it, and tells the writer the
 * source size. RowWindow is the only reader this item owns.
 */
#include "engine/UConvertItem.h"

#include "base/ULog.h"
#include "base/UStrUtil.h"
#include "engine/UBadFileCreator.h"
#include "engine/UDBWriter.h"
#include "engine/UDataReader.h"
#include "engine/UDataWriter.h"
#include "engine/UFilterDataReader.h"
#include "engine/UKeySplit.h"
#include "engine/USourcePrefetcher.h"
#include "engine/USourceSample.h"
#include "engine/UUniDBReader.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertRowsSelectOptions.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestOptions.h"
#include "session/URefreshPlanner.h"
#include "session/USourceOptions.h"
#include "session/UTableDestOptions.h"
#include "session/UTableSourceOptions.h"

#include <algorithm>
#include <fmt/format.h>

namespace zandolin {

namespace {

void LogStep(std::string_view step) {
    TLog::GetLogger().Debug(step);
}

} // namespace

// The rejected-row file creator lives as long as the item object; each Prepare sets its
// shared-file mode again.
TConvertItem::TConvertItem() : BadFileCreator(std::make_unique<TBadFileCreator>()) {}

// The rejected-row file goes first: it may still point at the rows window.
TConvertItem::~TConvertItem() = default;

// Order matters: the refresh plan narrows the source statement before TakeReaderReadAhead compares
// statements, and the read-ahead reader is taken before the rows window wraps it, so the window is
// always the outermost reader.
void TConvertItem::Prepare() {
    // Sources loaded into one table write their rejected rows into one file.
    BadFileCreator->SetSharedFile(KeepsFirstItemWriter(), DestOptions->IsNTo1 && !DestOptions->IsLastItem);
    LogStep("SourceOptions.PrepareConvert");
    TLog::GetLogger("cmdline").Debug("SourceOptions.PrepareConvert");
    SourceOptions->PrepareConvert();
    LogStep("SourceOptions.DataReader");
    DataReader = SourceOptions->GetDataReader();
    // For a later item of a several-into-one set the destination is not prepared again, and
    // DataWriter keeps the value an earlier Prepare left; the check below rejects the case where
    // none was set.
    if (!KeepsFirstItemWriter()) {
        LogStep("DestOptions.PrepareConvert");
        DestOptions->PrepareConvert();
        LogStep("DestOptions.DataWriter");
        DataWriter = DestOptions->GetDataWriter();
    }
    if (!DataWriter && KeepsFirstItemWriter())
        throw EConvertItemError("The destination table " + DestOptions->GetItemName() +
                                " was not opened: the first table into it failed.");
    if (!DataWriter)
        throw EConvertItemError("TConvertItem.Prepare: the destination has no writer");
    // A refresh is planned before the window is built, and planning raises for a window, so a
    // refreshed item never reads through one.
    if (Refreshes())
        PlanRefresh();
    TakeReaderReadAhead();
    LogStep("ConfigDataReaderWithConvertRowsSelectOptions");
    ConfigDataReaderWithConvertRowsSelectOptions();
    if (DataWriter->NeedsSourceTableStruct()) {
        LogStep("FDataWriter.InitBySourceTableStruct");
        DataWriter->InitBySourceTableStruct(SourceOptions->GetTableStruct());
    }
    // A sample is read only in a multi-item run or a conversion into a table, and then only when
    // the writer asks; for a TDBWriter that is when its structure has auto-detect.
    if (WantsSourceSample() && DataWriter->NeedsSourceSample()) {
        LogStep("FDataWriter.ReadSourceSample");
        // The writer's field i receives the i-th selected column, so its sample is taken that way.
        DataWriter->ReadSourceSample(SourceOptions->GetSelectedSampleRows());
    }
    LogDescriptions();
}

// Once the statement is final (a refresh narrows it): only a reader opened ahead for the same
// statement stands in for the source's own.
void TConvertItem::TakeReaderReadAhead() {
    // DataReader is dereferenced here, so the source model must have handed out a reader.
    if (ReadAhead)
        DataReader = ReadAhead->ReaderFor(ItemIndex, *DataReader);
}

bool TConvertItem::KeepsFirstItemWriter() const {
    // False for the first item of the set, which prepares the shared destination, and false
    // whenever the item is not part of a several-into-one set.
    return DestOptions->IsNTo1 && !DestOptions->IsFirstItem;
}

bool TConvertItem::Refreshes() const {
    // Only a table destination carries a load type; every other destination kind never refreshes.
    const auto* dest = dynamic_cast<const TTableDestOptions*>(DestOptions);
    return dest && dest->GetLoadType() == "Refresh";
}

void TConvertItem::PlanRefresh() {
    LogStep("PlanRefresh");
    auto* source = dynamic_cast<TTableSourceOptions*>(SourceOptions);
    auto* dest = dynamic_cast<TTableDestOptions*>(DestOptions);
    auto* writer = dynamic_cast<TDBWriter*>(DataWriter);
    const std::string table = DestOptions->GetItemName();
    // The checks raise before anything is read, and the last one is the writer's own
    // CheckCanRefresh; the base TDBWriter's version always raises.
    if (!source)
        throw EConvertItemError(
            "Refresh of " + table +
            ": only a table's rows can be refreshed; a query's rows cannot tell which changed.");
    if (DestOptions->IsNTo1)
        throw EConvertItemError("Refresh of " + table +
                                ": several sources into one table cannot be refreshed.");
    if (RowsSelectOptions && RowsSelectOptions->IsPart())
        throw EConvertItemError("Refresh of " + table +
                                " copies every changed row: it cannot take a window of rows.");
    // The writer must be the very writer the destination model holds for the database; a different
    // writer, or one that is not a TDBWriter, fails here.
    if (!writer || writer != dest->GetDBWriter())
        throw EConvertItemError("Refresh of " + table + " writes into the database, not into a script file.");
    writer->CheckCanRefresh();
    // A non-null plan makes SetRefreshPlan ask CheckCanRefresh once more.
    writer->SetRefreshPlan(TRefreshPlanner(*source, *dest, SessionFile).Plan());
}

bool TConvertItem::WantsSourceSample() const {
    // A single-item run into a destination type other than Table takes no sample, even when the
    // writer asks for one.
    return IsMultiItem || (ConvertTypeOptions && ConvertTypeOptions->DestType == "Table");
}

void TConvertItem::LogDescriptions() const {
    TLogger& logger = TLog::GetLogger();
    logger.Debug(SourceOptions->GetDesc());
    logger.Debug(DestOptions->GetDesc());
    logger.Debug(DataReader->GetDesc());
    logger.Debug(DataWriter->GetDescription());
}

void TConvertItem::ConfigDataReaderWithConvertRowsSelectOptions() {
    RowWindow.reset();
    // With no options, or with a whole-source load, DataReader stays the reader Prepare took.
    if (!RowsSelectOptions || !RowsSelectOptions->IsPart())
        return;
    // A count from a hand-edited file below zero means none, not a window that starts before row 1.
    const int64_t skipRows = std::max<int64_t>(RowsSelectOptions->SkipRows, 0);
    const int64_t loadRows = std::max<int64_t>(RowsSelectOptions->LoadRows, 0);
    // The window's start index is one-based. For example, SkipRows 10 and LoadRows 5 give a window
    // starting at row 11 with a load count of 5. SkipRows -3 is first raised to 0 and so starts at
    // row 1.
    RowWindow = std::make_unique<TPartRowDataReader>(DataReader, skipRows + 1, loadRows);
    // From here on, every user of DataReader reads through the window, which reads from the reader
    // it wraps.
    DataReader = RowWindow.get();
}

void TConvertItem::DoAfterDataReaderOpen() {
    // The rejected-row file is tied to the reader as Prepare left it, window included.
    BadFileCreator->SetReader(DataReader, DestOptions->GetItemName(), DestOptions->GetDatabaseName());
    // Both checks raise before the writer learns the source size.
    CheckSkipRows();
    CheckColumnCount();
    // The row count can be -1 when unknown. The bytes per row are estimated from the selected
    // sample rows.
    DataWriter->ExpectSource(
        {DataReader->GetRowCount(), StoredBytesPerRow(SourceOptions->GetSelectedSampleRows())});
}

void TConvertItem::CheckSkipRows() {
    if (!RowWindow)
        return;
    // The total comes from the wrapped reader, not the window. The skip count is the window's
    // start minus one. For example, a total of 10 with start 11 (skip 10) raises; a total of 11
    // passes and leaves one row.
    const int64_t total = RowWindow->GetReader()->GetRowCount();
    const int64_t skipRows = RowWindow->GetStartIndex() - 1;
    // An unknown count (-1) is not checked: the window skips and limits as it reads.
    if (total > 0 && total <= skipRows)
        throw EConvertItemError(fmt::format("Error: Skip rows ({}) >= Total rows ({})", skipRows, total));
}

void TConvertItem::CheckColumnCount() {
    const int readCount = DataReader->GetColumnCount();
    const int writeCount = DataWriter->GetFieldNames().Count();
    // Fewer reader columns than writer fields passes; only extra reader columns fail. For example,
    // 5 read and 3 write gives "has 3 columns for the 5 columns".
    if (writeCount >= readCount)
        return;
    // Name the table that lacks the columns first; the counts follow for the details.
    const std::string lacks = writeCount == 0
                                  ? fmt::format("has none of the {} columns", readCount)
                                  : fmt::format("has {} columns for the {} columns", writeCount, readCount);
    throw EConvertItemError(fmt::format("The destination table {} {} of {}.\r\nReadColumnCount: {} > "
                                        "WriteColumnCount: {}, SourceOptions.SelectedColumnCount: {}, "
                                        "SourceOptions.OriginColumnCount: {}. ",
                                        DestOptions->GetItemName(), lacks, SourceOptions->GetSourceDesc(),
                                        readCount, writeCount, SourceOptions->SelectedColumnCount(),
                                        SourceOptions->OriginColumnCount()));
}

std::optional<TKeySplit> TConvertItem::KeySplitFor(TUniDBReader& reader) const {
    // No split without misc options, under a rows window, or once the reader has moved past its
    // first row.
    if (!MiscOptions || RowWindow || reader.GetRecordIndex() != 1)
        return std::nullopt;
    TKeySplitRequest request;
    request.Connections = MiscOptions->SourceConnections;
    request.Column = MiscOptions->SplitColumn;
    request.BytesPerRow = StoredBytesPerRow(SourceOptions->GetSelectedSampleRows());
    // A table source supplies schema and table. A query source needs an explicit split column. Any
    // other source kind gets no split.
    if (const auto* table = dynamic_cast<const TTableSourceOptions*>(SourceOptions)) {
        // A statement narrowed by a refresh is read as it is.
        if (reader.Sql != table->GetSelectSql())
            return std::nullopt;
        request.Schema = Trim(table->GetSchema());
        request.Table = Trim(table->GetTable());
    } else if (reader.SourceKind != "Query" || request.Column.empty()) {
        return std::nullopt;
    }
    return PlanKeySplit(reader, request);
}

bool TConvertItem::LoadsData() const {
    return DestOptions->LoadsData();
}

int TConvertItem::GetErrorsToAllow() const {
    // MiscOptions must be set before this is called.
    return MiscOptions->ErrorsToAllow;
}

} // namespace zandolin
