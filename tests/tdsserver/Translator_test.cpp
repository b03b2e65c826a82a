// T-SQL to SQLite translation and statement splitting of the test SQL Server.
#include "Generator.h"
#include "Lexer.h"
#include "Translator.h"

#include <gtest/gtest.h>

using namespace zandolin::tds;

namespace {

class Context : public TranslationContext {
public:
    std::string CurrentDatabase() const override { return "Shop"; }
    std::optional<std::string> SystemVariable(const std::string& name) const override {
        if (name == "version")
            return "'Microsoft SQL Server 2019'";
        return std::nullopt;
    }
    std::optional<SqlType> VariableType(const std::string& name) const override {
        if (name == "d")
            return SqlType{TypeId::DateTime2, 0, 0, 7};
        return std::nullopt;
    }
};

// Translates a batch with a fresh Context and keeps only the SQL text, dropping the variable list
// and the select items.
std::string Sql(const std::string& tsql) {
    Context context;
    return Translate(Lex(tsql), context).Sql;
}

} // namespace

// Each case pairs T-SQL with the exact SQLite text expected, so the spacing of each expected
// string is checked as well as its words.
TEST(Translator, TranslatesWhatTheProgramSends) {
    struct Case {
        const char* TSql;
        const char* Sqlite;
    } cases[] = {
        {"select * from [dbo].[Order Lines]", "SELECT * from \"dbo\".\"Order Lines\""},
        {"select top 10 a from t order by a", "SELECT a from t order by a LIMIT 10"},
        {"SELECT TOP (5) * FROM t", "SELECT * FROM t LIMIT (5)"},
        {"select count(1) from (select top 3 * from t) a",
         "SELECT count ( 1 ) from ( SELECT * from t LIMIT 3 ) a"},
        {"select @@version", "SELECT 'Microsoft SQL Server 2019'"},
        // Catalog rows keep the order of the tables in FROM, whatever plan SQLite picks.
        {"select i.name from sys.indexes i join SYS.IDENTITY_COLUMNS on 1=1",
         "SELECT \"i\".\"name\" from temp.\"sys_indexes\" i join temp.\"sys_identity_columns\" on 1 = 1 "
         "ORDER BY "
         "\"i\".rowid, temp.\"sys_identity_columns\".rowid"},
        {"SELECT name FROM master.dbo.sysdatabases order by name",
         "SELECT name FROM temp.\"master_sysdatabases\" order by name"},
        {"select * from Shop.dbo.t", "SELECT * from \"dbo\".\"t\""},
        {"where left(schema_name,3)<>'db_'", "where zt_left ( schema_name , 3 ) <> 'db_'"},
        {"select N'O''Brien', 0x00AB, 0x", "SELECT 'O''Brien' , X'00AB' , X''"},
        // Without N a literal is text of code page 1252, as on a server of the default collation.
        {"where name = '顧客 Straße €' or name = N'顧客'", "where name = '?? Straße €' or name = '顧客'"},
        {"select isnull(a, 0) from t with (nolock)", "SELECT ifnull ( a , 0 ) from t"},
        {"select -9223372036854775808, 12345678901234567.5",
         "SELECT -9223372036854775808 , '12345678901234567.5'"},
        {"select cast(x as decimal(10,2)), convert(nvarchar(max), y, 120)", "SELECT zt_decimal(x, 2) , zt_text(y)"},
        {"select 'a' + b", "SELECT 'a' || b"},
        {"select getdate(), CURRENT_TIMESTAMP", "SELECT getdate ( ) , getdate()"},
    };
    // Streaming the T-SQL into the failure message names the case that broke.
    for (const auto& c : cases)
        EXPECT_EQ(Sql(c.TSql), c.Sqlite) << c.TSql;
}

// With a star in the list the column count is unknown, so Items is expected to stay empty. The
// second statement checks each item: count as int, getdate as datetime, @d with the type Context
// declares, the CAST target with precision 10 and scale 2, and a plain table column with no type.
TEST(Translator, KnowsTheTypesAndNamesOfComputedItems) {
    Context context;
    Translation t = Translate(
        Lex("select count(1), getdate() as Now, @d, cast(x as decimal(10,2)) v, o.name, *"), context);
    EXPECT_TRUE(t.Items.empty()) << "a star hides the column count";

    t = Translate(Lex("select count(1), getdate() as Now, @d, cast(x as decimal(10,2)) v, o.name from t o"),
                  context);
    ASSERT_EQ(t.Items.size(), 5u);
    EXPECT_EQ(t.Items[0].Type, (SqlType{TypeId::Int}));
    // count(1) has no alias, so its column is unnamed, while getdate() as Now is named.
    EXPECT_TRUE(t.Items[0].Unnamed);
    EXPECT_EQ(t.Items[1].Type, (SqlType{TypeId::DateTime}));
    EXPECT_FALSE(t.Items[1].Unnamed);
    EXPECT_EQ(t.Items[2].Type, (SqlType{TypeId::DateTime2, 0, 0, 7}));
    EXPECT_EQ(t.Items[3].Type, (SqlType{TypeId::Decimal, 0, 10, 2}));
    EXPECT_FALSE(t.Items[4].Type);
    EXPECT_FALSE(t.Items[4].Unnamed);
    // Only @d is read, and it is listed without its @.
    EXPECT_EQ(t.Variables, std::vector<std::string>{"d"});
}

// Context returns nothing for nosuch, and the translator is expected to throw SyntaxError rather
// than pass the name through.
TEST(Translator, UnknownSystemVariableIsAnError) {
    EXPECT_THROW(Sql("select @@nosuch"), SyntaxError);
}

// A batch without semicolons must still split where a new statement starts, while the select
// inside an insert, a union, a table hint, a CASE ... END and a CTE must stay in their statement.
TEST(StatementSplit, SplitsBatchesWithoutSemicolons) {
    struct Case {
        const char* Batch;
        std::vector<std::string> Firsts; // first token of each statement
    } cases[] = {
        {"SET NOCOUNT ON select 1 select 2", {"SET", "select", "select"}},
        {"declare @x int = 5; select @x", {"declare", "select"}},
        {"insert into t select * from u", {"insert"}},
        {"insert into t values (1) select * from t", {"insert", "select"}},
        {"update t set a = 1 where b = 2 set nocount off", {"update", "set"}},
        {"if object_id('t') is not null drop table t create table t (a int)", {"if", "drop", "create"}},
        {"create view v as select a from t union select b from u", {"create"}},
        {"select a from t with (nolock) where a = 1", {"select"}},
        {"if 1 = 1 begin select 1 select case when a = 1 then 2 end from t end else select 3",
         {"if", "begin", "else", "select"}},
        {"with c as (select 1 a) select a from c", {"with"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> firsts;
        // Only the first token of each statement is compared, which is enough to show where the
        // boundaries fall.
        for (const auto& s : SplitStatements(Lex(c.Batch)))
            firsts.push_back(s.front().Text);
        EXPECT_EQ(firsts, c.Firsts) << c.Batch;
    }
}

// An unclosed string, an unclosed bracketed name and an unclosed block comment each throw while
// lexing.
TEST(Lexer, RejectsUnterminatedText) {
    EXPECT_THROW(Lex("select 'abc"), SyntaxError);
    EXPECT_THROW(Lex("select [abc"), SyntaxError);
    EXPECT_THROW(Lex("select 1 /* open"), SyntaxError);
}

// Worked cases: for row 125, {row%60:02} gives 05 and {row/60} gives 2, so 05:2; NULL EVERY 3
// yields NULL for row 6 and x for row 7; a plain NULL is never present.
TEST(GeneratorPatterns, FormatRowsAndNulls) {
    struct Case {
        const char* Pattern;
        uint64_t Row;
        const char* Expected; // nullptr: NULL
    } cases[] = {
        {"ROW", 42, "42"},
        {"'Name {row}'", 7, "Name 7"},
        {"'{row%60:02}:{row/60}'", 125, "05:2"},
        {"'x' NULL EVERY 3", 6, nullptr},
        {"'x' NULL EVERY 3", 7, "x"},
        {"NULL", 1, nullptr},
        {"REPEAT(N'ab✓', 5)", 1, "ab✓ab"},
    };
    for (const auto& c : cases) {
        Toks t = Lex(c.Pattern);
        ColumnPattern p = ParsePattern(t, 0, t.size());
        std::string out;
        bool present = p.Format(c.Row, out);
        // A Repeat pattern's text is read from Repeated, not from what Format writes; five
        // characters of ab✓ repeated give ab✓ab.
        if (p.K == ColumnPattern::Repeat)
            out = p.Repeated;
        EXPECT_EQ(present, c.Expected != nullptr) << c.Pattern;
        if (c.Expected) {
            EXPECT_EQ(out, c.Expected) << c.Pattern;
        }
    }
    // A modulus of zero is rejected when the pattern is parsed, before any row is formatted.
    Toks bad = Lex("'{row%0}'");
    EXPECT_THROW(ParsePattern(bad, 0, bad.size()), SyntaxError);
}
