/*
 * Shows a query's result as a flat table whose rows come from a shared row store, either fetched
 * in chunks as the view asks or read ahead by one worker thread. RowsShown is the row count the
 * view sees. For a counted result it can run ahead of the fetched rows, which show empty until
 * read and are removed once the result proves shorter or a fetch fails. The worker touches only
 * the store and posts every model change to the model's thread as a queued call. Edits, one
 * pending new row and deletions go through Writer first and are then applied to the store.
 */
#include "ui/UQueryResultModel.h"

#include "base/UException.h"
#include "ui/UQtText.h"

#include <QMetaObject>
#include <QScopeGuard>
#include <algorithm>
#include <climits>
#include <cstdint>

namespace zandolin {

namespace {

constexpr int MaxShownChars = 200;       // a long cell shows its beginning; clicking it shows it all
// Example: with 500 rows fetched, row 1499 is near and row 1500 is far.
constexpr int64_t ReadAtOnceRows = 1000; // a row within this many of those read is read at once

// Cuts the text to 200 characters plus an ellipsis and turns line breaks into spaces, so a cell
// keeps to one line.
QString ShortText(QString text) {
    if (text.size() > MaxShownChars)
        text = text.left(MaxShownChars) + QChar(0x2026);
    return text.replace('\n', ' ').replace('\r', ' ');
}

} // namespace

TQueryResultModel::TQueryResultModel(TUniQuery& query, int64_t knownRows, int chunkRows, QObject* parent)
    : QAbstractTableModel(parent), Store(std::make_shared<TQueryRowStore>(query)),
      RowsShown(std::max<int64_t>(knownRows, 0)), ChunkRows(std::max(chunkRows, 1)) {
    // A negative count means the size is unknown, so the first chunk is read now; a known count
    // shows that many rows at once, to be filled as they are read.
    if (knownRows < 0)
        FetchChunk();
    else
        NoteEnd(); // a counted result without rows
    // Set last: a fetch failure inside the constructor sees Built false and queues its signal.
    Built = true;
}

// Shows the rows the shared store already holds; EndNoted starts true, so this model never emits
// EndReached.
TQueryResultModel::TQueryResultModel(std::shared_ptr<TQueryRowStore> store, QObject* parent)
    : QAbstractTableModel(parent), Store(std::move(store)), RowsShown(Store->FetchedRows()), ChunkRows(1),
      EndNoted(true), Built(true) {}

// The flag ends the reader's loop before its next chunk, Cancel ends a fetch it waits in, and the
// join must finish before the model's members go away.
TQueryResultModel::~TQueryResultModel() {
    if (!Reader.joinable())
        return;
    ReaderStop = true;
    Store->Cancel(); // a fetch waiting for the server ends now
    Reader.join();
}

int TQueryResultModel::rowCount(const QModelIndex& parent) const {
    // Rows past INT_MAX stay out of the view, which counts rows in int.
    return parent.isValid() ? 0 : static_cast<int>(std::min<int64_t>(RowsShown, INT_MAX));
}

int TQueryResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Store->ColumnCount();
}

bool TQueryResultModel::IsLongText(int column) const {
    TFieldType kind = Column(column).DataType;
    return kind == ftMemo || kind == ftWideMemo || kind == ftFmtMemo || kind == ftOraClob;
}

bool TQueryResultModel::IsBinary(int column) const {
    TFieldType kind = Column(column).DataType;
    return kind == ftBlob || kind == ftVarBytes || kind == ftBytes || kind == ftGraphic ||
           kind == ftTypedBinary || kind == ftOraBlob;
}

// A copy of the row: the reader thread writes out and clears the store's blocks meanwhile. After a
// failed fetch the rows read so far stay readable, and nothing more is read.
std::optional<TResultRow> TQueryResultModel::RowAt(int row) const {
    int64_t fetched = Store->FetchedRows();
    if (Failed && row >= fetched)
        return std::nullopt;
    // Example: with 500 fetched, row 900 is asked of the store here unless the reader runs; row
    // 1600 is far and only raises the reader's target to 1601.
    bool far = row - fetched >= ReadAtOnceRows;
    if (!far)
        HeldByStop = false; // the view came back to the rows read: a far row is a new request
    if (row >= fetched && (Reading || far)) {
        // After StopReading, a far row does not restart the reader until the view asks for a near
        // row or ReadToEnd is called.
        if (!HeldByStop)
            ReadInBackground(row + 1);
        // The cell shows empty for now; RowsRead repaints it when its chunk arrives.
        return std::nullopt;
    }
    try {
        std::optional<TResultRow> values = Store->Row(row);
        if (!values && row < RowsShown) // fewer rows than counted: the rest went meanwhile
            QMetaObject::invokeMethod(const_cast<TQueryResultModel*>(this),
                                      &TQueryResultModel::ShrinkToFetched, Qt::QueuedConnection);
        // Reaching the last shown row lets NoteEnd announce the end once the store has reached it.
        if (row + 1 >= RowsShown)
            NoteEnd();
        return values;
    } catch (const Exception& e) {
        // Reported, not thrown, as RowAt runs under data() and the other view requests.
        FailFetch(QString::fromStdString(e.Message()));
        return std::nullopt;
    }
}

std::optional<std::string> TQueryResultModel::Value(int row, int column) const {
    std::optional<TResultRow> values = RowAt(row);
    if (!values || column < 0 || column >= static_cast<int>(values->size()))
        return std::nullopt;
    return std::move((*values)[column]);
}

QString TQueryResultModel::Text(int row, int column) const {
    std::optional<std::string> value = Value(row, column);
    if (!value)
        return {};
    // Binary values show as uppercase hex, two digits per byte, such as bytes 0x0A 0xFF as "0AFF";
    // fromRawData does not copy, and value outlives the conversion.
    if (IsBinary(column))
        return QString::fromLatin1(
            QByteArray::fromRawData(value->data(), static_cast<qsizetype>(value->size())).toHex().toUpper());
    return ToQString(*value);
}

QVariant TQueryResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return ShortText(Text(index.row(), index.column()));
    case Qt::EditRole:
        return Text(index.row(), index.column());
    case Qt::ToolTipRole:
        return IsLongText(index.column()) || IsBinary(index.column())
                   ? QVariant("Click to see the whole value")
                   : QVariant();
    default:
        return {};
    }
}

QVariant TQueryResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return section < Store->ColumnCount() ? ToQString(Column(section).Name) : QVariant();
    // Row headers count from 1.
    return QString::number(section + 1);
}

bool TQueryResultModel::canFetchMore(const QModelIndex& parent) const {
    // Asks for a chunk only when every shown row is fetched; a counted result with unread rows
    // leaves them to RowAt or the reader.
    return !parent.isValid() && !Failed && !Fetching && !Reading && Store->FetchedRows() >= RowsShown &&
           !Store->AtEnd();
}

void TQueryResultModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent))
        FetchChunk();
}

void TQueryResultModel::FetchChunk() {
    // views ask for more while rows are being inserted: one chunk at a time
    Fetching = true;
    // Cleared on every exit from this method.
    auto done = qScopeGuard([this] { Fetching = false; });
    try {
        Store->FetchMore(ChunkRows);
    } catch (const Exception& e) {
        FailFetch(QString::fromStdString(e.Message()));
    }
    NoteEnd();
    int64_t after = Store->FetchedRows();
    // Example: 100 rows shown and 150 fetched after the call inserts rows 100 to 149; a counted
    // result still within RowsShown inserts nothing.
    if (after <= RowsShown)
        return;
    beginInsertRows({}, static_cast<int>(RowsShown), static_cast<int>(after - 1));
    RowsShown = after;
    endInsertRows();
}

void TQueryResultModel::FetchAll() {
    // Stops the reader and winds it up at once under the current generation, joining it after its
    // chunk in progress; its queued RowsRead and ReaderDone then find Reading false and do
    // nothing.
    StopReading();
    ReaderDone(ReaderGeneration);
    // An uncounted result grows one chunk at a time.
    while (canFetchMore({}))
        FetchChunk();
    try {
        // A counted result reads the rest of its shown rows in one fetch; with none missing the
        // count is zero.
        Store->FetchMore(RowsShown - Store->FetchedRows());
    } catch (const Exception& e) {
        FailFetch(QString::fromStdString(e.Message()));
    }
    // Drops counted rows the result did not have.
    ShrinkToFetched();
    NoteEnd();
    if (rowCount() > 0) // rows the reader had not reached showed empty
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int64_t TQueryResultModel::FetchedRows() const {
    return Store->FetchedRows();
}

void TQueryResultModel::ReadToEnd() {
    // Lifts a stop and sets no limit, so the reader runs until the store reports its end.
    HeldByStop = false;
    ReadInBackground(INT64_MAX);
}

void TQueryResultModel::StopReading() {
    ReaderStop = true;
    // Set only when a reader ran, so stopping an idle model leaves later far rows free to start
    // one.
    HeldByStop = Reading;
}

void TQueryResultModel::ReadInBackground(int64_t rows) const {
    // The target only grows; a running reader rereads it each round, so a farther request extends
    // the current run instead of starting another.
    if (rows > ReadTarget)
        ReadTarget = rows;
    // After a failed fetch nothing more is read.
    if (Reading || Failed)
        return;
    if (Reader.joinable()) // ended, its last message still on the way
        Reader.join();
    auto* self = const_cast<TQueryResultModel*>(this);
    self->ReaderStop = false;
    Reading = true;
    // A new generation makes ReaderDone ignore the end notice of any earlier reader.
    int generation = ++ReaderGeneration;
    Reader = std::thread([self, generation] { self->ReaderLoop(generation); });
    emit self->ReadingChanged(true);
}

void TQueryResultModel::ReaderLoop(int generation) {
    for (;;) {
        // Runs on the worker thread: it touches only the store and posts each model change as a
        // queued call.
        const int64_t from = Store->FetchedRows();
        if (ReaderStop || from >= ReadTarget || Store->AtEnd())
            break;
        try {
            // Example: chunk 100, fetched 950, target 1001: this round reads 51 rows, and the next
            // round ends on the target.
            Store->FetchMore(std::min<int64_t>(ChunkRows, ReadTarget - from));
        } catch (const Exception& e) {
            QString message = QString::fromStdString(e.Message());
            QMetaObject::invokeMethod(
                this, [this, message] { FailFetch(message); }, Qt::QueuedConnection);
            break;
        }
        const int64_t to = Store->FetchedRows();
        QMetaObject::invokeMethod(
            this, [this, from, to] { RowsRead(from, to); }, Qt::QueuedConnection);
    }
    // Posted whichever way the loop ends.
    QMetaObject::invokeMethod(
        this, [this, generation] { ReaderDone(generation); }, Qt::QueuedConnection);
}

void TQueryResultModel::RowsRead(int64_t from, int64_t to) {
    if (!Reading)
        return;           // FetchAll took over and has shown them
    if (to > RowsShown) { // a result without a count grows
        beginInsertRows({}, static_cast<int>(RowsShown), static_cast<int>(to - 1));
        RowsShown = to;
        endInsertRows();
    }
    to = std::min(to, RowsShown);
    // Rows shown by count had been empty until now, so they are repainted.
    if (from < to)
        emit dataChanged(index(static_cast<int>(from), 0),
                         index(static_cast<int>(to - 1), columnCount() - 1));
}

void TQueryResultModel::ReaderDone(int generation) {
    // Ignores a notice FetchAll has already handled, or one from a reader older than the running
    // one.
    if (!Reading || generation != ReaderGeneration)
        return;
    if (Reader.joinable())
        Reader.join();
    Reading = false;
    // Reset so the next run aims at its own request, not this run's.
    ReadTarget = 0;
    ShrinkToFetched();
    NoteEnd();
    emit ReadingChanged(false);
}

void TQueryResultModel::FailFetch(const QString& message) const {
    Failed = true;
    auto* self = const_cast<TQueryResultModel*>(this);
    if (Built)
        emit FetchFailed(message);
    else // the first chunk failed while the model was built: its listeners connect after that
        QMetaObject::invokeMethod(
            self, [self, message] { emit self->FetchFailed(message); }, Qt::QueuedConnection);
    // Queued, so the unread rows are removed after the current call, which may be a view's data
    // request, has returned.
    QMetaObject::invokeMethod(self, &TQueryResultModel::ShrinkToFetched, Qt::QueuedConnection);
}

// Told after the view's request has been served: the listener may move the query on.
void TQueryResultModel::NoteEnd() const {
    // EndReached goes out at most once per model.
    if (EndNoted || Failed || !Store->AtEnd())
        return;
    EndNoted = true;
    QMetaObject::invokeMethod(const_cast<TQueryResultModel*>(this), &TQueryResultModel::EndReached,
                              Qt::QueuedConnection);
}

void TQueryResultModel::ShrinkToFetched() {
    if (Reading)
        return; // the reader's end shrinks
    int64_t fetched = Store->FetchedRows();
    // Only a failed or ended result shrinks; one still open keeps its counted rows to be read.
    if (fetched >= RowsShown || (!Failed && !Store->AtEnd()))
        return;
    // Example: counted 1000, store ends at 980: rows 980 to 999 go and RowsShown becomes 980.
    beginRemoveRows({}, static_cast<int>(fetched), static_cast<int>(RowsShown - 1));
    RowsShown = fetched;
    endRemoveRows();
}

Qt::ItemFlags TQueryResultModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Binary cells stay read-only; their shown text is hex, not the stored bytes.
    if (index.isValid() && IsEditable() && !IsBinary(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TQueryResultModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !IsEditable())
        return false;
    std::optional<TResultRow> current = RowAt(index.row());
    if (!current)
        return false;
    TResultRow changed = *current;
    // A null variant writes a database null; anything else is stored as its text.
    if (value.isNull())
        changed[index.column()].reset();
    else
        changed[index.column()] = value.toString().toStdString();
    // An unchanged value is accepted without a write.
    if (changed == *current)
        return true;
    try {
        if (index.row() != PendingRow) // the new row is written as a whole when it is posted
            Writer.Update(*current, changed);
    } catch (const Exception& e) {
        // The store keeps the old values; the signal carries the refused value.
        emit PostFailed(index, value, QString::fromStdString(e.Message()));
        return false;
    }
    Store->ReplaceRow(index.row(), std::move(changed));
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
    return true;
}

bool TQueryResultModel::InsertNewRow(int row) {
    // One pending row at a time, none while the reader runs, and only at a position from 0 to the
    // row count.
    if (!Writer.Insert || Reading || PendingRow >= 0 || row < 0 || row > rowCount())
        return false;
    // The row to be pushed down must still be readable.
    if (row < rowCount() && !RowAt(row))
        return false;
    // The new row must land within the fetched rows, where the store has a place for it.
    if (row > Store->FetchedRows())
        return false;
    beginInsertRows({}, row, row);
    // A row of empty fields, one per column, written only by PostNewRow.
    Store->InsertRow(row, TResultRow(Store->ColumnCount()));
    ++RowsShown;
    PendingRow = row;
    endInsertRows();
    return true;
}

bool TQueryResultModel::PostNewRow() {
    if (PendingRow < 0)
        return false;
    std::optional<TResultRow> row = RowAt(PendingRow);
    if (!row) { // its values are lost with the rows a failed fetch took along
        emit RowChangeFailed(PendingRow, "The new row can no longer be read.");
        return false;
    }
    try {
        // The writer's returned row replaces the edited one; on failure the row stays pending, to
        // be posted again or cancelled.
        Store->ReplaceRow(PendingRow, Writer.Insert(*row));
    } catch (const Exception& e) {
        emit RowChangeFailed(PendingRow, QString::fromStdString(e.Message()));
        return false;
    }
    int posted = std::exchange(PendingRow, -1);
    emit dataChanged(index(posted, 0), index(posted, columnCount() - 1));
    return true;
}

void TQueryResultModel::CancelNewRow() {
    // Removes the row from the store without a write.
    if (PendingRow >= 0)
        RemoveRow(std::exchange(PendingRow, -1));
}

bool TQueryResultModel::DeleteRow(int row) {
    if (row == PendingRow) {
        CancelNewRow();
        return true;
    }
    // The writer gets the whole row as read.
    std::optional<TResultRow> values = Writer.Delete && !Reading ? RowAt(row) : std::nullopt;
    if (!values)
        return false;
    try {
        Writer.Delete(*values);
    } catch (const Exception& e) {
        emit RowChangeFailed(row, QString::fromStdString(e.Message()));
        return false;
    }
    RemoveRow(row);
    // A pending row below the deleted one moves up by one.
    if (PendingRow > row)
        --PendingRow;
    return true;
}

void TQueryResultModel::RemoveRow(int row) {
    // Store and RowsShown drop the row together, so the count stays in step with the store.
    beginRemoveRows({}, row, row);
    Store->DeleteRow(row);
    --RowsShown;
    endRemoveRows();
}

} // namespace zandolin
