#include "platform/uni/USqliteCheckpointer.h"

#include <string_view>

namespace zandolin {

namespace {

// A connection knows that its file writes ahead only once it has read it.
bool ReadsAWriteAheadFile(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db, "pragma journal_mode", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        wal = std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) == "wal";
    sqlite3_finalize(statement);
    return wal &&
           sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

std::unique_ptr<TSqliteCheckpointer> TSqliteCheckpointer::Start(sqlite3* writer) {
    const char* path = sqlite3_db_filename(writer, "main");
    if (!path || !*path)
        return nullptr;
    sqlite3* own = nullptr;
    if (sqlite3_open_v2(path, &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
        !ReadsAWriteAheadFile(own)) {
        sqlite3_close_v2(own);
        return nullptr;
    }
    return std::unique_ptr<TSqliteCheckpointer>(new TSqliteCheckpointer(writer, own));
}

TSqliteCheckpointer::TSqliteCheckpointer(sqlite3* writer, sqlite3* own) : Writer(writer), Own(own) {
    Worker = std::thread([this] { Run(); });
    // Replaces the automatic checkpoint, which SQLite runs through the same hook.
    sqlite3_wal_hook(Writer, &TSqliteCheckpointer::AfterCommit, this);
}

TSqliteCheckpointer::~TSqliteCheckpointer() {
    sqlite3_wal_autocheckpoint(Writer, CheckpointPages);
    {
        std::lock_guard lock(Mutex);
        Stopping = true;
    }
    Changed.notify_all();
    Worker.join();
    sqlite3_close_v2(Own);
}

int TSqliteCheckpointer::Checkpoints() const {
    std::lock_guard lock(Mutex);
    return Done;
}

// On the writer's thread, after each commit. The thread's checkpoints copy the log while the writer
// appends to it, so the log is never copied whole and the next transaction never starts it again from
// its beginning: a long write grew it to the size of the file. Past LogBoundPages the writer waits for
// a checkpoint of the thread under way and finishes the copy itself between two transactions (only
// the frames the thread has not copied yet), so the log starts again.
int TSqliteCheckpointer::AfterCommit(void* self, sqlite3* db, const char* schema, int pages) {
    auto* checkpointer = static_cast<TSqliteCheckpointer*>(self);
    if (pages >= LogBoundPages) {
        checkpointer->CheckpointOnWriter(db, schema);
        return SQLITE_OK;
    }
    if (pages >= CheckpointPages) {
        {
            std::lock_guard lock(checkpointer->Mutex);
            checkpointer->Due = true;
        }
        checkpointer->Changed.notify_one();
    }
    return SQLITE_OK;
}

void TSqliteCheckpointer::CheckpointOnWriter(sqlite3* db, const char* schema) {
    {
        std::unique_lock lock(Mutex);
        WriterWaits = true;
        Changed.wait(lock, [&] { return !Checkpointing; });
    }
    sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    {
        std::lock_guard lock(Mutex);
        WriterWaits = false;
    }
    Changed.notify_all();
}

void TSqliteCheckpointer::Run() {
    std::unique_lock lock(Mutex);
    for (;;) {
        Changed.wait(lock, [&] { return (Due && !WriterWaits) || Stopping; });
        if (Stopping)
            return;
        Due = false;
        Checkpointing = true;
        lock.unlock();
        // A checkpoint that cannot run now (SQLITE_BUSY, or an error of its own connection) is
        // tried again after the next commit; the writer's data is in the log either way, and the
        // end of the bulk write checkpoints the whole log on the writer's connection.
        sqlite3_wal_checkpoint_v2(Own, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
        Checkpointing = false;
        ++Done;
        Changed.notify_all(); // a writer may wait for it
    }
}

} // namespace zandolin
