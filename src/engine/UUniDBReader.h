#pragma once
// The reader of a query over a database connection of the access layer. Open runs the statement
// as a script (so a batch that declares variables works) on a forward cursor that fetches a few
// rows per round trip; OpenFirst runs a table's statement limited to a sample. Values become
// texts here: bytes as upper-case hex, dates and times in fixed formats with their exact fraction,
// everything else as the database gave it. GetSourceValue hands whole numbers and doubles on as
// numbers, whose texts are made only when asked for.
//
// StartFetcher hands the open result to a worker thread that fetches and renders the rows ahead into
// a bounded queue; the reader's operations then read the queued rows, still on the caller's thread,
// with the same texts, null marks and errors. StopFetcher, Close and Open end the worker first.

#include "engine/UDBReader.h"
#include "engine/URowFetcher.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class Exception;
class TDBHelper;
class TUniConnection;
class TUniField;
class TUniQuery;
class TUniScript;
class TRangeReader;
struct TKeySplit;

// A forward query of a source's rows, a few fetched per round trip; recordCount: whether opening it
// counts them.
std::unique_ptr<TUniQuery> NewReaderQuery(TUniConnection* connection, bool recordCount);
// The rows of an open query for a fetcher: rendered as the reader renders them, from its current row on.
TRowFetcher::TSource QueryRowSource(TUniQuery& query);

// A field's value as the reader hands it to a writer (a date in the reader's text of it);
// `buffer` holds a text made here.
TSourceValue SourceValueOf(const TUniField& field, std::string& buffer);

class TUniDBReader : public TDBReader {
    ZANDOLIN_CLASS(TUniDBReader)
public:
    TUniDBReader();
    ~TUniDBReader() override;

    void Open() override;
    void OpenFirst(int64_t rowCount) override;
    void Close() override;
    void GotoIndex(int64_t index) override;
    bool HasNext() override;
    void Next() override;
    std::string GetColumnName(int index) override;
    void GetValue(int index, std::string& text) override;
    void FilteredValue(int index, std::string& text) override;
    bool GetValueView(int index, std::string_view& text) override;
    bool IsBinaryValue(int index) override;
    bool GetBytesView(int index, std::string_view& bytes) override;
    // Whole numbers (not booleans, whose text is a word) and doubles as numbers.
    TSourceValue GetSourceValue(int index) override;
    void SetFetchRows(int count) override;
    int GetFetchRows() override;

    // RowCount from the cursor's own count, else from a count statement; -1 when both fail.
    virtual void CalcRowCount();
    // Binds the query and the script to the connection and takes its database's dialect helper.
    virtual void SetConnection(TUniConnection* connection);

    // Fetching on a worker thread, from the current row on; the connection is the worker's until
    // StopFetcher. whileWaiting runs on this thread while it waits for the worker's rows.
    virtual void StartFetcher(std::function<void()> whileWaiting = {});
    // Reads the result again in the split's key ranges instead, on connections like this reader's
    // of their own, read ahead; the open result is closed.
    void StartRangeFetchers(TKeySplit split, std::function<void()> whileWaiting = {});
    void StopFetcher();
    bool IsFetching() const { return Fetcher != nullptr; }
    TUniConnection* GetConnection() const { return Connection; }

    TUniQuery* GetQuery() const { return Query.get(); }
    TDBHelper* GetDBHelper() const { return DBHelper.get(); }

protected:
    // Open and OpenFirst without their log lines: run the statement, read the column names and the
    // row count.
    void OpenResult();
    void OpenFirstResult();
    // The fetcher's wait for rows serves this from now on (a fetcher started before the taker came).
    void ServeWhileWaiting(std::function<void()> whileWaiting);

private:
    void ReplaceQuery();
    void OnScriptError(const Exception& error, const std::string& sql);
    void FillColumnNames();
    void CountWithStatement();
    const TUniField& Field(int index) const;
    bool QueryHasRow() const;
    bool FetcherHasRow();
    // The current queued row's value; raises the error that rendering it met.
    const TRowBlock::TValue& FetchedValue(int index);
    bool FetchedValueView(int index, std::string_view& text);
    TSourceValue FetchedSourceValue(int index);

    TUniConnection* Connection = nullptr;
    std::unique_ptr<TUniQuery> Query;
    std::unique_ptr<TUniScript> Script;
    std::unique_ptr<TDBHelper> DBHelper;
    // One text buffer per column for values whose text is built here; reused row after row.
    std::vector<std::string> ValueTexts;
    TRowFetcher* Fetcher = nullptr; // the one whose rows are taken: WholeFetcher or a range's
    std::unique_ptr<TRowFetcher> WholeFetcher;
    std::unique_ptr<TRangeReader> Ranges;
};

} // namespace zandolin
