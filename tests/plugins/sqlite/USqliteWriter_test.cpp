/*
 * Checks the SQLite writer plugin through its generic writer interface. Each test builds a table
 * on the fixture's connection and loads its structure. It then sets a load type and runs
 * BeforeWork, one BeginRecord, SetSourceValue and Write round per row, and AfterWork, before
 * reading the table back. The suite registers the writer class under a unit name, so CreateWriter
 * can create it from the qualified name and cast it to the base writer type.
 */
#include "engine/WriterTestSupport.h"
#include "plugins/sqlite/USqliteWriter.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

class SqliteWriterPluginTest : public test::SqliteWriterTest {
protected:
    // Runs once per suite, before any CreateObject call; the name registered here is the prefix of
    // the qualified name CreateWriter asks for.
    static void SetUpTestSuite() {
        test::RegisterWriterTestClasses();
        TRttiUtil::RegisterClass<TSqliteWriter>("USqliteWriter");
    }

    // The writer only receives a pointer to the fixture's Connection, which keeps owning it for
    // the whole test.
    std::unique_ptr<TUniDBWriter> CreateWriter() {
        auto writer = TRttiUtil::Cast<TUniDBWriter>(TRttiUtil::CreateObject("USqliteWriter.TSqliteWriter"));
        writer->SetConnection(Connection.get());
        return writer;
    }
};

// Every load type goes row by row; an upsert replaces the row with the same key.
TEST_F(SqliteWriterPluginTest, UpsertRowByRow) {
    Exec({"create table p (id INTEGER PRIMARY KEY, name TEXT)",
          "insert into p values (1, 'old'), (2, 'kept')"});
    TDBTableStruct tableStruct;
    test::LoadSqliteStruct(*Connection, "p", tableStruct);
    tableStruct.LoadType = "Upsert";
    tableStruct.UpdateKey = "id";
    std::unique_ptr<TUniDBWriter> writer = CreateWriter();
    writer->SetTableStruct(&tableStruct);
    writer->BeforeWork();
    EXPECT_EQ(writer->GetWriteMode(), "one_by_one");
    // Id 1 exists and is replaced ('old' becomes 'new'), and id 3 is inserted. Id 2 is never
    // written and must survive, giving 1:new, 2:kept, 3:added.
    for (auto [id, name] : {std::pair{"1", "new"}, {"3", "added"}}) {
        writer->BeginRecord();
        writer->SetSourceValue(0, id, false);
        writer->SetSourceValue(1, name, false);
        writer->Write();
    }
    writer->AfterWork();
    EXPECT_EQ(test::ColumnTexts(*Connection, "select id || ':' || name from p order by id"),
              (std::vector<std::string>{"1:new", "2:kept", "3:added"}));
}

// A refresh of the changed rows writes them as an upsert by its plan's key without changing the
// destination's structure, which the session and the other writers of the run share.
TEST_F(SqliteWriterPluginTest, RefreshUpsertsByItsKeyAndLeavesTheSharedStructureAlone) {
    Exec({"create table p (id INTEGER PRIMARY KEY, name TEXT)",
          "insert into p values (1, 'old'), (2, 'kept')"});
    TDBTableStruct tableStruct;
    test::LoadSqliteStruct(*Connection, "p", tableStruct);
    tableStruct.LoadType = "Refresh";
    // The structure carries no update key, so the upsert key can come only from the plan: column
    // id at source position 0.
    tableStruct.UpdateKey = "";
    std::unique_ptr<TUniDBWriter> writer = CreateWriter();
    writer->SetTableStruct(&tableStruct);
    auto plan = std::make_unique<TRefreshPlan>();
    plan->Incremental = true;
    plan->KeyColumns = {"id"};
    plan->KeyPositions = {0};
    // The plan is moved into the writer before BeforeWork, which is where the load type is seen to
    // switch to Upsert.
    writer->SetRefreshPlan(std::move(plan));
    writer->BeforeWork();
    EXPECT_EQ(writer->GetLoadType(), "Upsert");
    // Only the writer's own load type changed; the structure still says Refresh with an empty key.
    EXPECT_EQ(tableStruct.LoadType, "Refresh");
    EXPECT_EQ(tableStruct.UpdateKey, "");
    for (auto [id, name] : {std::pair{"1", "new"}, {"3", "added"}}) {
        writer->BeginRecord();
        writer->SetSourceValue(0, id, false);
        writer->SetSourceValue(1, name, false);
        writer->Write();
    }
    writer->AfterWork();
    // After AfterWork the writer reports the structure's Refresh again.
    EXPECT_EQ(writer->GetLoadType(), "Refresh");
    EXPECT_EQ(test::ColumnTexts(*Connection, "select id || ':' || name from p order by id"),
              (std::vector<std::string>{"1:new", "2:kept", "3:added"}));
}

} // namespace
} // namespace zandolin
