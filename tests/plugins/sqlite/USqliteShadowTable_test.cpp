/*
 * Tests TSqliteShadowTable::RenameCreateStatement, which swaps the table name in a stored CREATE
 * TABLE statement for a given one and keeps the rest of the text as written.
 */
#include "plugins/sqlite/USqliteShadowTable.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

// The shadow is made from the table's own definition, however SQLite stored its name.
TEST(SqliteShadowTable, TheTableNameOfACreateStatementIsReplaced) {
    struct TCase {
        std::string_view Sql, Expected;
    };
    // The name forms covered are bare, double-quoted, bracketed, backticked, single-quoted, and
    // with doubled quotes inside. A schema prefix such as main, with or without blanks around the
    // dot, is replaced along with the name. Comments and IF NOT EXISTS stay.
    const TCase cases[] = {
        {"CREATE TABLE t (a)", "CREATE TABLE [s] (a)"},
        {"create table \"Order Lines\"(a integer)", "create table [s](a integer)"},
        {"CREATE TABLE [Order Lines] (a)", "CREATE TABLE [s] (a)"},
        {"CREATE TABLE `x` (a)", "CREATE TABLE [s] (a)"},
        {"CREATE TABLE 'q''s' (a)", "CREATE TABLE [s] (a)"},
        {"CREATE TABLE IF NOT EXISTS main.t(a)", "CREATE TABLE IF NOT EXISTS [s](a)"},
        {"CREATE TABLE \"a\"\"b\" (a)", "CREATE TABLE [s] (a)"},
        {"CREATE /* note */ TABLE -- line\n t (a)", "CREATE /* note */ TABLE -- line\n [s] (a)"},
        {"CREATE TABLE \"main\" . \"t\" (a)", "CREATE TABLE [s] (a)"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TSqliteShadowTable::RenameCreateStatement(c.Sql, "[s]"), c.Expected) << c.Sql;
    // Anything other than a CREATE TABLE statement throws.
    EXPECT_THROW(TSqliteShadowTable::RenameCreateStatement("CREATE VIEW v AS SELECT 1", "[s]"),
                 std::exception);
    // A quoted name that is never closed throws rather than producing a statement.
    EXPECT_THROW(TSqliteShadowTable::RenameCreateStatement("CREATE TABLE \"open (a)", "[s]"), std::exception);
}

} // namespace
} // namespace zandolin
