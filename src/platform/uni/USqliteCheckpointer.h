#pragma once
// Copies the write-ahead log of a plain SQLite file into the file on a thread of its own, through a
// second connection, while the writer's connection goes on writing. SQLite's own checkpoint runs
// inside the commit that fills the log, on the writer's thread: about a thousand page writes and two
// syncs during which a conversion (and the window that serves it) stands still.
//
// While it lives, the writer's connection does not checkpoint by itself; after each of its commits
// that leaves the log at CheckpointPages or more, the thread runs a passive checkpoint (it never
// waits for a lock and never blocks the writer); past LogBoundPages the writer's commit completes it,
// so the log stays bounded. The destructor stops and joins the thread, closes
// its connection and gives the writer its automatic checkpoints back.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace zandolin {

class TSqliteCheckpointer {
public:
    static constexpr int CheckpointPages = 1000; // SQLite's own default
    // The log's bound: past it the writer completes the checkpoint after its commit.
    static constexpr int LogBoundPages = 4 * CheckpointPages;

    // nullptr when the file has no name (a memory or temporary database) or the second connection
    // cannot be opened: the writer then keeps checkpointing by itself.
    static std::unique_ptr<TSqliteCheckpointer> Start(sqlite3* writer);
    ~TSqliteCheckpointer();
    TSqliteCheckpointer(const TSqliteCheckpointer&) = delete;
    TSqliteCheckpointer& operator=(const TSqliteCheckpointer&) = delete;

    // Checkpoints run so far (for tests).
    int Checkpoints() const;

private:
    TSqliteCheckpointer(sqlite3* writer, sqlite3* own);
    static int AfterCommit(void* self, sqlite3* db, const char* schema, int pages);
    void CheckpointOnWriter(sqlite3* db, const char* schema);
    void Run();

    sqlite3* const Writer;
    sqlite3* const Own;
    mutable std::mutex Mutex;
    std::condition_variable Changed;
    bool Due = false;
    bool Checkpointing = false; // the thread runs a checkpoint
    bool WriterWaits = false;   // the writer runs one, or waits to
    bool Stopping = false;
    int Done = 0;
    std::thread Worker;
};

} // namespace zandolin
