#include "engine/UUniDBWriter.h"
#include "engine/WriterTestSupport.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

// Records the hooks in the order the writer calls them, with the rows the table holds then.
class THookWriter : public TUniDBWriter {
public:
    std::vector<std::string> Calls;
    bool Refuse = false;
    TUniConnection* Dest = nullptr;

protected:
    void CheckBeforeWork() override {
        Calls.push_back("Check");
        Cancelled = Refuse;
    }
    void PrepareTarget() override { Calls.push_back("Prepare:" + Count()); }
    void SelectWriteMode() override {
        TUniDBWriter::SelectWriteMode();
        Calls.push_back("Select:" + WriteMode);
    }
    void FinishTarget() override { Calls.push_back("Finish:" + Count()); }

private:
    std::string Count() { return test::ColumnTexts(*Dest, "select count(*) from t").at(0); }
};

class UniDBWriterTest : public test::SqliteWriterTest {
protected:
    void SetUp() override {
        SqliteWriterTest::SetUp();
        Exec({"create table t (id INTEGER, name TEXT)", "insert into t values (1, 'a'), (2, 'b'), (3, 'c')"});
        Writer.Dest = Connection.get();
        Writer.SetConnection(Connection.get());
    }

    void Open(std::string_view loadType, std::string_view key = "") {
        test::LoadSqliteStruct(*Connection, "t", Struct);
        Struct.LoadType = loadType;
        Struct.UpdateKey = key;
        Writer.SetTableStruct(&Struct);
    }

    void WriteRow(std::string_view id, std::string_view name) {
        Writer.BeginRecord();
        Writer.SetSourceValue(0, id, false);
        Writer.SetSourceValue(1, name, false);
        Writer.Write();
    }

    std::vector<std::string> Rows() {
        return test::ColumnTexts(*Connection, "select id || ':' || name from t order by id, name");
    }

    TDBTableStruct Struct;
    THookWriter Writer;
};

// One BeforeWork serves every item of an N-to-1 set: the table is emptied once, by "delete"
// since SQLite has no "truncate table".
TEST_F(UniDBWriterTest, ReplaceEmptiesTheTableOnceBeforeTheFirstRow) {
    Open("REPLACE");
    Writer.BeforeWork();
    EXPECT_EQ(CommittedRows("t"), 0);
    WriteRow("10", "first item");
    WriteRow("20", "second item");
    Writer.AfterWork();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"10:first item", "20:second item"}));
    EXPECT_EQ(Writer.Calls,
              (std::vector<std::string>{"Check", "Prepare:0", "Select:one_by_one", "Finish:2"}));
}

TEST_F(UniDBWriterTest, AppendKeepsTheRows) {
    Open("Append");
    Writer.BeforeWork();
    WriteRow("4", "d");
    Writer.AfterWork();
    EXPECT_EQ(Rows().size(), 4u);
    EXPECT_EQ(Writer.GetRecordCounter(), 1);
}

TEST_F(UniDBWriterTest, UpdateByKey) {
    Open("Update", "ID");
    Writer.BeforeWork();
    WriteRow("2", "B");
    Writer.AfterWork();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1:a", "2:B", "3:c"}));
}

TEST_F(UniDBWriterTest, UpdateKeyOutsideTheWriteColumnsIsRefusedBeforeAnythingIsWritten) {
    Open("Update", "code");
    try {
        Writer.BeforeWork();
        FAIL() << "an update without a key column was started";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what()).find("update key code"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(Writer.IsWorking());
    EXPECT_FALSE(Connection->InTransaction());
    EXPECT_EQ(Writer.Calls.back(), "Finish:3");
    EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(UniDBWriterTest, WithoutWriteColumns) {
    Struct.SetDatabaseType("SQLite");
    Struct.TableName = "t";
    Writer.SetTableStruct(&Struct);
    try {
        Writer.BeforeWork();
        FAIL();
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "FieldNames is not init.");
    }
    EXPECT_TRUE(Writer.Calls.empty());
}

TEST_F(UniDBWriterTest, ReplaceThatCannotEmptyTheTable) {
    Open("Replace");
    Struct.TableName = "missing";
    try {
        Writer.BeforeWork();
        FAIL();
    } catch (const Exception& error) {
        EXPECT_EQ(std::string(error.what()).rfind("delete from [missing]\r\n\r\n", 0), 0u) << error.what();
        EXPECT_NE(std::string(error.what()).find("no such table"), std::string::npos) << error.what();
    }
}

TEST_F(UniDBWriterTest, CancelledCheckStopsBeforeWork) {
    Open("Replace");
    Writer.Refuse = true;
    Writer.BeforeWork();
    EXPECT_FALSE(Writer.IsWorking());
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_THROW(Writer.SetSourceValue(0, "1", false), Exception);
}

// A run abandoned by an error left its transaction open; the next run drops it without undoing its
// own emptying of the table.
TEST_F(UniDBWriterTest, TransactionLeftOpenIsRolledBackBeforeReplace) {
    Connection->StartTransaction();
    Exec({"insert into t values (99, 'abandoned')"});
    Open("Replace");
    Writer.BeforeWork();
    WriteRow("5", "e");
    Writer.AfterWork();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"5:e"}));
}

// A failed conversion leaves neither uncommitted rows nor a strategy behind, and the target is
// switched back as after a finished one.
TEST_F(UniDBWriterTest, AbortWorkRollsBackWhatWasNotCommitted) {
    Open("Append");
    Writer.BeforeWork();
    WriteRow("4", "d");
    ASSERT_TRUE(Connection->InTransaction());
    Writer.AbortWork();
    EXPECT_FALSE(Writer.IsWorking());
    EXPECT_FALSE(Connection->InTransaction());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1:a", "2:b", "3:c"}));
    EXPECT_EQ(Writer.Calls,
              (std::vector<std::string>{"Check", "Prepare:3", "Select:one_by_one", "Finish:3"}));
    Writer.AbortWork(); // nothing is left to undo
    EXPECT_EQ(Writer.Calls.size(), 4u);
}

// The run writes ahead (WAL) for cheap commits; afterwards the file is a plain rollback-journal file
// again, without -wal or -shm files, whether the run finished or was abandoned.
TEST_F(UniDBWriterTest, TheFileGetsItsJournalModeBackAfterAFinishedAndAnAbortedRun) {
    const std::string path = Dir.File("dest.db");
    for (bool finish : {true, false}) {
        Open("Append");
        Writer.BeforeWork();
        WriteRow(finish ? "4" : "5", "d");
        EXPECT_EQ(test::ScalarText(*Connection, "pragma journal_mode"), "wal");
        if (finish)
            Writer.AfterWork();
        else
            Writer.AbortWork();
        EXPECT_EQ(test::ScalarText(*Connection, "pragma journal_mode"), "delete") << finish;
        EXPECT_FALSE(std::filesystem::exists(path + "-wal")) << finish;
        EXPECT_FALSE(std::filesystem::exists(path + "-shm")) << finish;
    }
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1:a", "2:b", "3:c", "4:d"}));
}

// Writes `rows` rows on a connection of its own, then dies as a crashed process does.
[[noreturn]] void WriteAndDie(const std::string& path, int rows) {
    auto connection = test::SqliteConnection(path, false);
    TDBTableStruct tableStruct;
    test::LoadSqliteStruct(*connection, "t", tableStruct);
    tableStruct.LoadType = "Append";
    TUniDBWriter writer;
    writer.SetConnection(connection.get());
    writer.SetTableStruct(&tableStruct);
    writer.BeforeWork();
    for (int i = 0; i < rows; ++i) {
        writer.BeginRecord();
        writer.SetSourceValue(0, std::to_string(100 + i), false);
        writer.SetSourceValue(1, "x", false);
        writer.Write();
    }
    std::raise(SIGKILL);
    std::abort();
}

// A killed run leaves a file that passes the integrity check and holds every committed batch (a
// commit every 1000 rows): 2500 rows written means 2000 kept.
TEST_F(UniDBWriterTest, AKilledRunLeavesAnIntactFileWithEveryCommittedBatch) {
    const std::string path = Dir.File("dest.db");
    Connection->Disconnect();
    EXPECT_EXIT(WriteAndDie(path, 2500), testing::KilledBySignal(SIGKILL), "");
    EXPECT_TRUE(std::filesystem::exists(path + "-wal")); // it died writing ahead
    auto reopened = test::SqliteConnection(path, false);
    EXPECT_EQ(test::ScalarText(*reopened, "pragma integrity_check"), "ok");
    EXPECT_EQ(test::ScalarText(*reopened, "select count(*) from t"), "2003");
    EXPECT_EQ(test::ScalarText(*reopened, "select max(id) from t"), "2099");
}

TEST_F(UniDBWriterTest, Descriptions) {
    Open("Append");
    std::string text;
    Writer.GetDestDesc(text);
    EXPECT_EQ(text, "To Table: [t]");
    EXPECT_EQ(Writer.GetDescription(), "DataWriter class TUniDBWriter\r\n Desc: To Table: [t]");
    EXPECT_FALSE(Writer.ProvidesBadText());
    EXPECT_FALSE(Writer.NeedsSourceTableStruct());
}

} // namespace
} // namespace zandolin
