/*
 * Tests that SingleSourceTable gives a schema and table only when a select reads from exactly one
 * table, with no join, comma list, distinct or grouping. A subquery does not count as a second
 * source. Bracket and double-quote names are unquoted, with "]]" read as "]". A trailing comment,
 * WHERE, ORDER BY or LIMIT is allowed. A three-part name, a select with no table, or an update
 * gives no value.
 */
#include "db/UResultRowWriter.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

TEST(TResultRowWriterTest, OnlyAResultOfOneTableNamesItsTable) {
    struct TCase {
        const char* Sql;
        const char* Schema; // nullptr: not one table
        const char* Table;
    } cases[] = {
        {"select * from t", "", "t"},
        {"SELECT a, b FROM [dbo].[Order Lines] l WHERE a > 1 ORDER BY b;", "dbo", "Order Lines"},
        {"select * from [a]]b] -- note", "", "a]b"},
        {"select * from \"x y\" limit 5", "", "x y"},
        {"select (select max(id) from u) from t where id in (select id from u)", "", "t"},
        {"select * from t join u on u.id = t.id", nullptr, nullptr},
        {"select * from t, u", nullptr, nullptr},
        {"select distinct a from t", nullptr, nullptr},
        {"select a, count(*) from t group by a", nullptr, nullptr},
        {"select 1", nullptr, nullptr},
        {"select * from db.dbo.t", nullptr, nullptr},
        {"update t set a = 1", nullptr, nullptr},
    };
    for (const TCase& c : cases) {
        std::optional<TSelectedTable> table = SingleSourceTable(c.Sql);
        // The presence check is an ASSERT, so a case with the wrong presence stops the test before
        // the optional is read.
        ASSERT_EQ(table.has_value(), c.Schema != nullptr) << c.Sql;
        if (table) {
            EXPECT_EQ(table->Schema, c.Schema) << c.Sql;
            EXPECT_EQ(table->Table, c.Table) << c.Sql;
        }
    }
}

} // namespace
} // namespace zandolin
