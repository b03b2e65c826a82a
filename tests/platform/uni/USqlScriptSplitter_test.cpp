/*
 * Checks SplitSqlScript against a table of scripts in the SQLite and SQL Server dialects. Each
 * script is compared with the statements it should split into, with outer whitespace and
 * separators removed. In SQLite, semicolons split statements unless they are inside quotes,
 * brackets, comments or a trigger's BEGIN…END. In SQL Server, a GO alone on its line splits
 * batches, and semicolons split further unless the batch must stay whole.
 */
#include "platform/uni/USqlScriptSplitter.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

// One row of the table: a name used to identify failures, the dialect, the script text, and the
// statements expected from it in order.
struct TSplitCase {
    const char* Name;
    TSqlDialect Dialect;
    const char* Script;
    // Stays empty when the script holds only whitespace, GO lines and semicolons.
    std::vector<std::string> Expected;
};

// Short aliases that keep the table rows narrow.
constexpr TSqlDialect Lite = TSqlDialect::SQLite;
constexpr TSqlDialect Mss = TSqlDialect::SqlServer;

TEST(SqlScriptSplitter, TableOfScripts) {
    // A piece that holds only comments is dropped, but a comment before a statement stays attached
    // to it. A bare SQLite BEGIN is a transaction statement, not a block. A count after GO, as in
    // GO 2, adds no repeat of the batch. A batch kept whole, such as the view, keeps its text as
    // written, including its final semicolon.
    const TSplitCase cases[] = {
        {"semicolons",
         Lite,
         "create table t(a);\ninsert into t values(1);  ",
         {"create table t(a)", "insert into t values(1)"}},
        {"quotes",
         Lite,
         "insert into t values('a;b', \"c;d\");select 1",
         {"insert into t values('a;b', \"c;d\")", "select 1"}},
        {"doubled quote", Lite, "select 'it''s;';select 2", {"select 'it''s;'", "select 2"}},
        {"brackets", Lite, "select [a;b] from t;select 2", {"select [a;b] from t", "select 2"}},
        {"comments",
         Lite,
         "select 1 -- ; not here\n;/* ; */select 2",
         {"select 1 -- ; not here", "/* ; */select 2"}},
        {"only comments dropped", Lite, "select 1; -- done\n/* end */ ;", {"select 1"}},
        {"trigger body",
         Lite,
         "create trigger tr after insert on t begin update t set a = case when 1 then 2 end; delete from u; "
         "end;select 3",
         {"create trigger tr after insert on t begin update t set a = case when 1 then 2 end; delete from u; "
          "end",
          "select 3"}},
        {"temp trigger",
         Lite,
         "CREATE TEMP TRIGGER x BEGIN SELECT 1; END; SELECT 2",
         {"CREATE TEMP TRIGGER x BEGIN SELECT 1; END", "SELECT 2"}},
        {"sqlite begin is a transaction",
         Lite,
         "begin; insert into t values(1); commit",
         {"begin", "insert into t values(1)", "commit"}},
        {"GO is only a word in SQLite", Lite, "select 1\nGO\nselect 2", {"select 1\nGO\nselect 2"}},
        {"GO lines",
         Mss,
         "create table t(a int)\nGO\ninsert t values(1)\n  go  \r\nselect 1\nGO 2 -- twice\n",
         {"create table t(a int)", "insert t values(1)", "select 1"}},
        {"GO inside text and comments",
         Mss,
         "select 'x\nGO\n' /*\nGO\n*/ as a\nselect [\nGO\n]",
         {"select 'x\nGO\n' /*\nGO\n*/ as a\nselect [\nGO\n]"}},
        {"GO not alone on its line",
         Mss,
         "select 1 go\nselect go.a from go",
         {"select 1 go\nselect go.a from go"}},
        {"T-SQL semicolons",
         Mss,
         "insert t values(1); insert t values(2)",
         {"insert t values(1)", "insert t values(2)"}},
        {"BEGIN END block",
         Mss,
         "if 1=1 begin insert t values(1); insert t values(2); end; select 1",
         {"if 1=1 begin insert t values(1); insert t values(2); end", "select 1"}},
        {"begin tran is no block",
         Mss,
         "begin tran; insert t values(1); commit",
         {"begin tran", "insert t values(1)", "commit"}},
        {"variables keep the batch whole",
         Mss,
         "declare @x int; set @x = 1; select @x\nGO\nselect 2; select 3",
         {"declare @x int; set @x = 1; select @x", "select 2", "select 3"}},
        {"procedure keeps the batch whole",
         Mss,
         "create procedure p as begin select 1; select 2; end\ngo\nexec p",
         {"create procedure p as begin select 1; select 2; end", "exec p"}},
        {"create or alter view",
         Mss,
         "CREATE OR ALTER VIEW v AS SELECT 1 AS a; ",
         {"CREATE OR ALTER VIEW v AS SELECT 1 AS a;"}},
        {"empty", Mss, " \n GO \n ; ", {}},
    };
    // Compares the whole list at once, so an extra or missing statement fails the same way a wrong
    // one does.
    for (const TSplitCase& c : cases)
        EXPECT_EQ(SplitSqlScript(c.Script, c.Dialect), c.Expected) << c.Name;
}

} // namespace
} // namespace zandolin
