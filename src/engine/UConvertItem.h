#pragma once
// Everything one conversion of one source into one destination needs: the session's models for the
// current item (not owned), the reader and writer they hand out, and the rejected-row file. The
// session points the item at each item's models; the record converter prepares it, takes its reader,
// writer and rejected-row file, and calls it again right after the reader is open.

#include "base/UException.h"
#include "base/UObject.h"

#include <memory>
#include <optional>
#include <string>

namespace zandolin {

class TBadFileCreator;
class TConvertMiscOptions;
class TConvertRowsSelectOptions;
class TConvertTypeOptions;
class TDataReader;
class TDataWriter;
class TDestOptions;
class TPartRowDataReader;
class TSourceOptions;
class TSourcePrefetcher;
class TUniDBReader;
struct TKeySplit;

// A check of the item failed before any row was read.
class EConvertItemError : public Exception {
public:
    using Exception::Exception;
};

class TConvertItem : public TObject {
    ZANDOLIN_CLASS(TConvertItem)
public:
    TConvertItem();
    ~TConvertItem() override;

    // Prepares both models and takes their reader and writer. A later item of a set that loads
    // several sources into one table keeps the writer of the first.
    void Prepare();
    // Narrows the reader to the rows window of the session ("LoadRowsType" "part").
    void ConfigDataReaderWithConvertRowsSelectOptions();
    // Names the rejected-row file after the open reader, checks skip rows and column counts, and
    // tells the writer how much the source holds.
    void DoAfterDataReaderOpen();
    // Fails when the window would skip every row of a source that knows its row count.
    void CheckSkipRows();
    // Fails when the reader yields more columns than the writer has fields for.
    void CheckColumnCount();
    bool LoadsData() const;
    // The key ranges to read the item's open source in on several connections, when it is large and
    // read whole from its first row; otherwise nothing.
    std::optional<TKeySplit> KeySplitFor(TUniDBReader& reader) const;
    int GetErrorsToAllow() const;

    TDataReader* GetDataReader() const { return DataReader; }
    TDataWriter* GetDataWriter() const { return DataWriter; }
    TBadFileCreator& GetBadFileCreator() const { return *BadFileCreator; }
    // The rows window, while one is in use.
    TPartRowDataReader* GetRowWindow() const { return RowWindow.get(); }

    // Set by the session before each item.
    TConvertTypeOptions* ConvertTypeOptions = nullptr;
    TSourceOptions* SourceOptions = nullptr;
    TDestOptions* DestOptions = nullptr;
    TConvertRowsSelectOptions* RowsSelectOptions = nullptr;
    TConvertMiscOptions* MiscOptions = nullptr;
    bool IsMultiItem = false;
    // The session's file, kept with a refresh's state; empty for a session not saved.
    std::string SessionFile;
    // Set by the executor of a batch that reads its tables ahead: the item's index in the run and the
    // prefetcher that may hold the item's reader already open (not owned).
    TSourcePrefetcher* ReadAhead = nullptr;
    int ItemIndex = 0;

private:
    void TakeReaderReadAhead();
    bool KeepsFirstItemWriter() const;
    bool WantsSourceSample() const;
    // "Refresh" into a table: the planner narrows the source to the changed rows and tells the
    // writer what to do.
    bool Refreshes() const;
    void PlanRefresh();
    void LogDescriptions() const;

    TDataReader* DataReader = nullptr; // the source model's reader, or the rows window over it
    TDataWriter* DataWriter = nullptr; // the destination model's
    std::unique_ptr<TPartRowDataReader> RowWindow;
    std::unique_ptr<TBadFileCreator> BadFileCreator; // declared last, so freed before the window
};

} // namespace zandolin
