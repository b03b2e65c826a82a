#include "engine/WriterTestSupport.h"
#include "plugins/sqlite/USqliteKeyDiff.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;

// The source's keys come from a table "source" of the same file; the table refreshed is "t". Both
// ways of finding the deletes (the ordered walk of whole-number keys, the table of keys) must leave
// the same rows.
class SqliteKeyDiffTest : public test::SqliteWriterTest {
protected:
    // Deletes the rows of t whose key `source` lacks; returns the rows left, as "key:value".
    Strings DeleteMissing(bool wholeNumberKey, const Strings& keyColumns, int64_t& deleted) {
        std::string sourceKey;
        for (const std::string& column : keyColumns)
            sourceKey += (sourceKey.empty() ? "" : ", ") + column;
        const auto sourceKeys = [&](bool ordered, const std::function<void(const TUniFields&)>& row) {
            ForEachRow(*Connection,
                       "select " + sourceKey + " from source" + (ordered ? " order by " + sourceKey : ""),
                       row);
        };
        Connection->StartTransaction();
        deleted = TSqliteKeyDiff(*Connection, "t", keyColumns).DeleteMissing(sourceKeys, wholeNumberKey);
        Connection->Commit();
        return test::ColumnTexts(*Connection, "select coalesce(k, 'null') || ':' || v from t order by k, v");
    }
};

// A key need not be unique: rows that share a key the source has are all kept, whether the source
// gives the key once or as often as the table has it; a NULL key the source has is kept too.
TEST_F(SqliteKeyDiffTest, RowsSharingAKeyTheSourceHasAreKeptByBothWays) {
    struct TCase {
        std::string_view Name, SourceRows;
        bool WholeNumberKey;
        Strings Left;
    };
    const Strings kept = {"1:a", "1:b", "3:d", "3:e", "5:g"};
    const TCase cases[] = {
        {"each key once, ordered walk", "(1), (3), (5)", true, kept},
        {"each key once, table of keys", "(1), (3), (5)", false, kept},
        {"keys repeated, ordered walk", "(1), (1), (3), (3), (5), (null)", true, kept},
        {"keys repeated, table of keys", "(1), (1), (3), (3), (5)", false, kept},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Exec({"drop table if exists t", "drop table if exists source", "create table t (k integer, v text)",
              "insert into t values (1, 'a'), (2, 'c'), (1, 'b'), (3, 'd'), (3, 'e'), (4, 'f'), (4, 'x'), "
              "(5, 'g')",
              "create table source (k integer)"});
        Exec({"insert into source values " + std::string(c.SourceRows)});
        int64_t deleted = 0;
        EXPECT_EQ(DeleteMissing(c.WholeNumberKey, {"k"}, deleted), c.Left);
        EXPECT_EQ(deleted, 3) << "rows, not keys: 4 is there twice";
    }

    Exec(
        {"drop table t", "drop table source", "create table t (k text, k2 integer, v text)",
         "insert into t values ('a', 1, 'kept'), (null, 1, 'null kept'), (null, 2, 'gone'), ('b', 1, 'gone')",
         "create table source (k text, k2 integer)", "insert into source values ('a', 1), (null, 1)"});
    int64_t deleted = 0;
    EXPECT_EQ(DeleteMissing(false, {"k", "k2"}, deleted), (Strings{"null:null kept", "a:kept"}));
    EXPECT_EQ(deleted, 2);
}

} // namespace
} // namespace zandolin
