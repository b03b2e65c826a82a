/*
 * Tests many-to-one sessions of the "TableSetToTable" kind, where several similar source tables
 * feed one destination table. The first test calls ConfigOne for each item. It checks that the
 * destination is marked as many-to-one and flagged for the first and the last item, that the
 * source points at the i-th chosen table, and that the destination stays the same. The second test
 * runs the whole session through the executor with the Replace load type. It then counts the rows
 * in the destination.
 */
#include "base/UStrUtil.h"
#include "execute/UConvertSessionExecutor.h"
#include "execute/ULogConvertOutputer.h"
#include "platform/uni/UUniQuery.h"
#include "session/SessionTestSupport.h"
#include "session/UConvertSession.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestSetOptions.h"
#include "session/UNItemSourceSetOptions.h"
#include "session/USchemaChoiceOptions.h"
#include "session/UTableDestOptions.h"
#include "session/UTableSourceOptions.h"

namespace zandolin {
namespace {

class NTo1ItemMapOptionsTest : public test::SessionTest {};

TEST_F(NTo1ItemMapOptionsTest, MarksTheFirstAndTheLastOfTheSimilarTables) {
    UseSqliteSource(
        {"create table s1 (x integer)", "create table s2 (x integer)", "create table s3 (x integer)"});
    UseTarget({"create table d (x integer)"});
    TDBToDBSessionObjectFactory factory;
    struct TCase {
        std::string Tables;
        std::vector<std::pair<bool, bool>> FirstLast;
    };
    // Each case lists the chosen tables and the expected first and last flags per item. A single
    // table is both the first and the last.
    const TCase cases[] = {
        {"s1,s2,s3", {{true, false}, {false, false}, {false, true}}},
        {"s2", {{true, true}}},
    };
    for (const TCase& c : cases) {
        auto session = factory.NewSession(*TConvertTypeOptions::FromConvertType("TableSetToTable"));
        auto& set = dynamic_cast<TNItemSourceSetOptions&>(session->GetSourceSetOptions());
        dynamic_cast<TSchemaChoiceOptions&>(set.GetChoice())
            .GetItemsOptions()
            .SelectedItems.SetCommaText(c.Tables);
        auto& dest = dynamic_cast<TTableDestOptions&>(session->GetDestSetOptions().GetDestOptions());
        dest.SetTable("d");
        // ASSERT ends the case if the count differs, so indexing FirstLast by i stays in range.
        ASSERT_EQ(session->GetItemCount(), static_cast<int>(c.FirstLast.size()));
        for (int i = 0; i < session->GetItemCount(); ++i) {
            session->ConfigOne(i);
            EXPECT_TRUE(dest.IsNTo1);
            EXPECT_EQ(std::make_pair(dest.IsFirstItem, dest.IsLastItem), c.FirstLast[i])
                << c.Tables << " " << i;
            // The i-th name of the comma list is the table the source should point at.
            EXPECT_EQ(dynamic_cast<TTableSourceOptions&>(set.GetSourceOptions()).GetTable(),
                      SplitText(c.Tables, ',')[i]);
            EXPECT_EQ(dest.GetTable(), "d");
        }
    }
}

TEST_F(NTo1ItemMapOptionsTest, SimilarTablesAreAppendedIntoOneTableReplacedOnce) {
    UseSqliteSource({"create table s1 (x integer)", "create table s2 (x integer)",
                     "create table s3 (x integer)", "insert into s1 values (1), (2)",
                     "insert into s2 values (3)", "insert into s3 values (4), (5), (6)"});
    UseTarget({"create table d (x integer)", "insert into d values (99)"});
    TDBToDBSessionObjectFactory factory;
    auto session = factory.NewSession(*TConvertTypeOptions::FromConvertType("TableSetToTable"));
    auto& set = dynamic_cast<TNItemSourceSetOptions&>(session->GetSourceSetOptions());
    dynamic_cast<TSchemaChoiceOptions&>(set.GetChoice())
        .GetItemsOptions()
        .SelectedItems.SetCommaText("s1,s2,s3");
    auto& dest = dynamic_cast<TTableDestOptions&>(session->GetDestSetOptions().GetDestOptions());
    dest.SetTable("d");
    // Replace empties d before the first table only, and the later tables are appended.
    dest.SetLoadType("Replace");

    TLogConvertOutputer outputer;
    TConvertSessionExecutor executor;
    executor.SetSession(session.get());
    executor.SetOutputer(&outputer);
    EXPECT_TRUE(executor.Execute());
    EXPECT_TRUE(executor.GetFailedItems().IsEmpty());
    TUniQuery query;
    query.SetConnection(&Target->Connection());
    query.SetSQL("select count(*), sum(x) from d");
    query.Open();
    // The rows 1 to 6 give a count of 6 and a sum of 21, and the earlier row 99 is gone. If each
    // table had replaced d, only s3's three rows, summing to 15, would be left.
    EXPECT_EQ(query.Fields()[0].AsString() + "|" + query.Fields()[1].AsString(), "6|21");
}

} // namespace
} // namespace zandolin
