// The log of a file being bulk-written is copied into the file by the checkpointer's thread, not by
// the writer's commits, stays bounded however long the write, and the writer gets its own
// checkpoints back afterwards.
#include "UniTestSupport.h"
#include "platform/uni/USqliteCheckpointer.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace zandolin {
namespace {

using test::TTempDir;

std::string Scalar(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    std::string text;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return text;
}

TEST(SqliteCheckpointer, CopiesTheLogIntoTheFileOnItsOwnThread) {
    TTempDir dir;
    const std::string path = dir.File("bulk.db");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(Scalar(writer, "pragma journal_mode = wal"), "wal");
    sqlite3_exec(writer, "pragma synchronous = normal; create table t (x)", nullptr, nullptr, nullptr);

    auto checkpointer = TSqliteCheckpointer::Start(writer);
    ASSERT_NE(checkpointer, nullptr);
    // 3000 pages of 4 kB rows in commits of 100: three times the log size that asks for a checkpoint.
    for (int batch = 0; batch < 30; ++batch) {
        sqlite3_exec(writer, "begin", nullptr, nullptr, nullptr);
        for (int row = 0; row < 100; ++row)
            sqlite3_exec(writer, "insert into t values (zeroblob(4000))", nullptr, nullptr, nullptr);
        ASSERT_EQ(sqlite3_exec(writer, "commit", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    for (int waited = 0; checkpointer->Checkpoints() == 0 && waited < 3000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // a bound against hanging only
    EXPECT_GT(checkpointer->Checkpoints(), 0);
    EXPECT_GE(std::filesystem::file_size(path), 1000u * 4096u) << "the log was copied into the file";
    checkpointer.reset();

    EXPECT_EQ(Scalar(writer, "pragma wal_autocheckpoint"), "1000")
        << "the writer checkpoints by itself again";
    EXPECT_EQ(Scalar(writer, "select count(*) from t"), "3000");
    EXPECT_EQ(Scalar(writer, "pragma integrity_check"), "ok");
    sqlite3_close(writer);
}

// A write far longer than the log's bound, in commits that follow each other without a pause: the log
// starts again from its beginning instead of growing with the file.
TEST(SqliteCheckpointer, TheLogStaysBoundedThroughALongWrite) {
    TTempDir dir;
    const std::string path = dir.File("long.db");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(Scalar(writer, "pragma journal_mode = wal"), "wal");
    sqlite3_exec(writer, "pragma synchronous = normal; create table t (x)", nullptr, nullptr, nullptr);
    auto checkpointer = TSqliteCheckpointer::Start(writer);
    ASSERT_NE(checkpointer, nullptr);
    constexpr uintmax_t Page = 4096;
    uintmax_t largest = 0;
    for (int batch = 0; batch < 10 * TSqliteCheckpointer::LogBoundPages / 100; ++batch) {
        sqlite3_exec(writer, "begin", nullptr, nullptr, nullptr);
        for (int row = 0; row < 100; ++row)
            sqlite3_exec(writer, "insert into t values (zeroblob(4000))", nullptr, nullptr, nullptr);
        ASSERT_EQ(sqlite3_exec(writer, "commit", nullptr, nullptr, nullptr), SQLITE_OK);
        largest = std::max(largest, std::filesystem::file_size(path + "-wal"));
    }
    EXPECT_LT(largest, 2 * TSqliteCheckpointer::LogBoundPages * Page);
    checkpointer.reset();
    EXPECT_EQ(Scalar(writer, "select count(*) from t"),
              std::to_string(10 * TSqliteCheckpointer::LogBoundPages));
    sqlite3_close(writer);
}

TEST(SqliteCheckpointer, NotForAMemoryDatabase) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    EXPECT_EQ(TSqliteCheckpointer::Start(db), nullptr);
    sqlite3_close(db);
}

} // namespace
} // namespace zandolin
