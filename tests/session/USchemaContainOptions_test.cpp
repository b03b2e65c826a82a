/*
 * Checks the schema container that maps source item names onto destination tables. Existing tables
 * are looked up without regard to letter case, and slashes and backslashes in a name become
 * underscores. Applying an item to a destination sets its table and the batch load type, drops its
 * old field list and reads the table's columns.
 */
#include "session/SessionTestSupport.h"
#include "session/USchemaContainOptions.h"
#include "session/UTableDestOptions.h"

namespace zandolin {
namespace {

class SchemaContainOptionsTest : public test::SessionTest {};

TEST_F(SchemaContainOptionsTest, NamesTheDestinationTableOfEachItem) {
    UseTarget({"create table [Sales_2024] (id integer, amount numeric)"});
    TSchemaContainOptions container;
    EXPECT_FALSE(container.IsNewItem("sales_2024")) << "existing tables are found without regard to case";
    EXPECT_TRUE(container.IsNewItem("Sales_2025"));
    EXPECT_EQ(container.MakeDestName("Sales/2024"), "Sales_2024");
    EXPECT_EQ(container.MakeDestName("a\\b/c"), "a_b_c");

    container.GetBatchOptions().LoadType = "Append";
    TTableDestOptions dest;
    dest.DestFieldNames.Add("stale");
    container.ApplyItem(dest, {"Sales/2024"});
    EXPECT_EQ(dest.GetTable(), "Sales_2024");
    EXPECT_EQ(dest.GetLoadType(), "Append");
    EXPECT_TRUE(dest.DestFieldNames.IsEmpty());
    EXPECT_EQ(dest.GetTableFieldNames().Items(), (std::vector<std::string>{"id", "amount"}));

    // The container keeps the table list it has read, so a table created afterwards counts as new
    // until Refresh reads the list again.
    Target->Exec({"create table Sales_2025 (id integer)"});
    EXPECT_TRUE(container.IsNewItem("Sales_2025"));
    container.Refresh();
    EXPECT_FALSE(container.IsNewItem("Sales_2025"));
}

} // namespace
} // namespace zandolin
