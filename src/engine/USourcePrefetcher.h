#pragma once
// Reads the tables of a batch ahead, each on a source connection of its own, while the run still
// converts an earlier table: the next tables' samples are read, their statements run, their row
// counts come back and their first rows are fetched into each reader's own bounded queue. The run still takes
// the tables one after another in its order: at a table's turn ReaderFor hands over the reader opened ahead
// for it, so only the waiting moves, never the order of what is written or logged.
//
// A table is read ahead as "select *" of the table; its reader is handed over only when the run would
// send the same select (every column, in table order), else it is dropped and the run opens the
// table itself. Its sample (the first rows of "select *", as the run reads them to prepare the
// table) serves every sample the run reads of that statement during the table's turn, and its
// description and column types, read as the run's dictionary reads them, serve the dictionary's
// first call for them at the turn (with the run notes reading them made, logged then). A table that failed to
// open ahead is opened by the run at its turn too, over the session's connection, so its failure is reported
// where and as a run without reading ahead reports it. The connections copy the session's source connection
// (a tunnel's local port included) and are opened on the opening threads; they are kept for the next tables
// and closed with the prefetcher. Stop, MoveTo and the destructor end the readers they drop (their fetching
// worker stopped and joined) and wait for an open under way: no thread outlives the prefetcher.
//
// A turn that waits for its table to open ahead (a slow connect or row count) waits in slices and
// runs the run's whileWaiting between them: a window run keeps answering, and its Stop (Cancel) ends
// the wait.

#include "db/UDBDictionary.h"

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TDataReader;
class TDBHelper;
struct TSourceSample;
class TUniConnection;

struct TSourceTable {
    std::string Schema;
    std::string Name; // empty: the item is not read ahead
};

class TSourcePrefetcher {
public:
    // tables: the source table of each item of the run, by item index. readers: how many tables are
    // read at once, the one converted included (at least 1). whileWaiting: see above (may be empty).
    TSourcePrefetcher(const TUniConnection& source, std::vector<TSourceTable> tables, int readers,
                      std::function<void()> whileWaiting = {});
    ~TSourcePrefetcher();
    TSourcePrefetcher(const TSourcePrefetcher&) = delete;
    TSourcePrefetcher& operator=(const TSourcePrefetcher&) = delete;

    // The run is at the item: the readers of earlier items end, and the item and those after it, as
    // many as are read at once, are being opened.
    void MoveTo(int index);
    // The reader opened ahead for the item when it runs the statement of `configured` (a database
    // reader of a table, configured for this turn); otherwise `configured`. The reader handed over
    // stays valid until MoveTo passes the item.
    TDataReader* ReaderFor(int index, TDataReader& configured);
    // The sample read ahead for the item when `configured` is a table reader configured for the
    // sample of that table; otherwise nullptr. Valid until MoveTo passes the item.
    const TSourceSample* SampleFor(int index, const TDataReader& configured);
    // The description and column types of the item's table read ahead, when the run asks for that
    // table (the run's dictionary takes each once); otherwise nullptr.
    TDBDictionary::TTableAnswers* AnswersFor(int index, std::string_view schema, std::string_view table);
    // Ends every reader and closes the connections.
    void Stop();
    // The run stops (called from whileWaiting too): tables still opening are given up, no turn waits
    // for them any more and no further table is read ahead. The run opens what it still reads itself.
    void Cancel();

    // How many tables a batch reads at once unless its session or command line says otherwise.
    static constexpr int DefaultReaders = 4;

private:
    struct TSlot;

    void Start(int index);
    TSlot* SlotOf(int index) const;
    std::string SelectAll(const TSourceTable& table) const;
    void Release(std::unique_ptr<TSlot> slot);
    bool Await(TSlot& slot, const std::future<void>& ready) const;

    const TUniConnection& Source;
    std::vector<TSourceTable> Tables;
    int Readers;
    std::function<void()> WhileWaiting;
    std::unique_ptr<TDBHelper> Helper;
    int Next = 0; // the first item not started yet
    std::deque<std::unique_ptr<TSlot>> Slots;
    std::vector<std::unique_ptr<TUniConnection>> Idle; // opened before, free for the next table
};

} // namespace zandolin
