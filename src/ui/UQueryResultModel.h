#pragma once
// The rows of an open query as a table model. Rows are read from the database only as the view
// needs them and are kept in a temporary file by the core's row store, so a result of millions of
// rows opens at once and memory stays flat while the user scrolls through it.
//
// With a known row count (the query's count statement) the model has all its rows from the start and
// reads up to a row when the view asks for it; without one it grows a chunk at a time through
// canFetchMore/fetchMore. A row far beyond those read (the scroll bar dragged to the end, "Last") is
// read on a thread of the model's own, a chunk at a time, so the view never waits for the database:
// such a row shows empty until its chunk has come. The store serves both threads under its own lock
// and hands rows out as copies.

#include "db/UQueryRowStore.h"

#include <QAbstractTableModel>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace zandolin {

class TUniQuery;

class TQueryResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Writes rows to the database; each raises with the database's message when it is refused.
    struct TRowWriter {
        // a changed row (old and new values)
        std::function<void(const TResultRow& oldRow, const TResultRow& newRow)> Update;
        // a new row; returns it as the database holds it
        std::function<TResultRow(const TResultRow& row)> Insert;
        std::function<void(const TResultRow& row)> Delete;
    };

    // `query` is open and must stay open (not owned) while the model lives. `knownRows` is the
    // counted number of rows, or -1 when unknown. `chunkRows` rows are read per step.
    TQueryResultModel(TUniQuery& query, int64_t knownRows, int chunkRows, QObject* parent = nullptr);
    // The rows of a result read whole before (a store that left its query).
    explicit TQueryResultModel(std::shared_ptr<TQueryRowStore> store, QObject* parent = nullptr);
    ~TQueryResultModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The field kind and size of a column.
    const TUniField::TDesc& Column(int column) const { return Store->Column(column); }
    // The value as the database holds it (nullopt for NULL, raw bytes for binary values).
    std::optional<std::string> Value(int row, int column) const;
    // The value as text for copying and viewing: binary values as hexadecimal digits, NULL empty.
    QString Text(int row, int column) const;
    bool IsLongText(int column) const;
    bool IsBinary(int column) const;
    // Reads every remaining row (copying a whole column or the whole result).
    void FetchAll();
    // Reads every remaining row in the background; ReadingChanged tells when it has ended.
    void ReadToEnd();
    bool IsReading() const { return Reading; }
    // Ends the background reading after its current chunk. The view's requests for rows far beyond
    // those read (it may still stand at the end) read nothing until it asks for a row near them again
    // or ReadToEnd is called.
    void StopReading();
    int64_t FetchedRows() const;
    // The rows stay, the query goes on without the model (to a further result of its statement).
    void LeaveQuery() { Store->Detach(); }

    // Edits go to the writer; without one the result is read-only.
    void SetRowWriter(TRowWriter writer) { Writer = std::move(writer); }
    bool IsEditable() const { return static_cast<bool>(Writer.Update); }

    // An empty new row before row `row` (or at the end), in the result only: values typed into it stay
    // there until PostNewRow. False, with nothing changed, when the result is read-only, is being read,
    // already has a new row or `row` is not read yet.
    bool InsertNewRow(int row);
    // The new row's index, -1 when there is none.
    int NewRow() const { return PendingRow; }
    // Inserts the new row into the table and shows it as the table holds it; a refusal emits
    // RowChangeFailed and keeps the row for correction.
    bool PostNewRow();
    void CancelNewRow();
    // Deletes the row from the table and from the result (the new row only from the result); a
    // refusal emits RowChangeFailed and keeps the row.
    bool DeleteRow(int row);

signals:
    // Reading rows failed; the rows read so far stay.
    void FetchFailed(const QString& message) const;
    // The database refused the value for the cell; the row keeps its old values.
    void PostFailed(const QModelIndex& index, const QVariant& value, const QString& message);
    // The database refused to insert the new row or to delete the row; the row stays.
    void RowChangeFailed(int row, const QString& message);
    // The background reading began or ended.
    void ReadingChanged(bool reading);
    // Every row of the query's result has been read (once, and not after a failure).
    void EndReached();

private:
    std::optional<TResultRow> RowAt(int row) const;
    void ReadInBackground(int64_t rows) const;
    void ReaderLoop(int generation);
    void RowsRead(int64_t from, int64_t to);
    void ReaderDone(int generation);
    void FetchChunk();
    void FailFetch(const QString& message) const;
    void NoteEnd() const;
    void ShrinkToFetched();
    void RemoveRow(int row);

    std::shared_ptr<TQueryRowStore> Store;
    TRowWriter Writer;
    int64_t RowsShown;   // rows the view sees: the counted rows, or the rows read so far
    int PendingRow = -1; // the new row not yet in the table
    int ChunkRows;
    mutable bool Failed = false;
    bool Fetching = false;
    mutable std::thread Reader;
    mutable bool Reading = false;
    mutable int ReaderGeneration = 0; // a reader's messages that come after its end are dropped
    mutable std::atomic<int64_t> ReadTarget = 0;
    std::atomic<bool> ReaderStop = false;
    mutable bool HeldByStop = false; // Stop ended the reading; the view has not come back since
    mutable bool EndNoted = false;
    bool Built = false; // the constructor has ended
};

} // namespace zandolin
