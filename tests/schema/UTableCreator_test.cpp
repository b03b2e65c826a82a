/*
 * Tests the SQLite and SQL Server table creators: how they clean and check names, and how Build
 * turns a table description into a CREATE TABLE text plus index statements. It also tests how
 * CreateTable, CreateTableOnly and CreateIndexes run those statements through an executor on a
 * real SQLite file. The name and Build tests need no connection. The run fixture opens a database
 * in a temporary directory and hands the connection to the executor and the executor to the
 * creator. Each description is passed by pointer and is kept alive by the test while the creator
 * uses it.
 */
#include "base/UException.h"
#include "db/UUniSqlExecutor.h"
#include "plugins/mssql/UMsSqlTableCreator.h"
#include "plugins/sqlite/USqliteTableCreator.h"
#include "schema/TableCreatorTestSupport.h"

#include <gtest/gtest.h>
#include <regex>

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;
using test::AddIndex;
using test::MakeTable;

TEST(TableCreatorNamesTest, CleanedNames) {
    TSqliteTableCreator sqlite;
    TMsSqlTableCreator msSql;
    const std::string longName(140, 'n');
    // Brackets, quotes, HTML breaks and full-width parentheses turn into underscores and outer
    // spaces go. In "it's #1 $" the apostrophe is dropped and each space-and-symbol run becomes
    // one underscore, giving its_1_.
    const std::pair<std::string_view, std::string> tables[] = {
        {"Order Details (2019)", "Order_Details_2019"},
        {"  [dbo].\"T\"  ", "dbo_T"},
        {"a<br/>b<br>c", "a_b_c"},
        {"x（y）", "x_y_"},
        {"it's #1 $", "its_1_"},
    };
    for (const auto& [name, expected] : tables)
        EXPECT_EQ(sqlite.CleanTableName(name), expected) << name;

    // With two or more dots only the last part is kept (a.b.c gives c); with one dot the parts are
    // joined by an underscore (items_item).
    const std::pair<std::string_view, std::string> fields[] = {
        {"a.b.c", "c"},         {"items.item", "items_item"},
        {"items.item.x", "x"},  {"Unit Price ($)", "Unit_Price_"},
        {"a-b+c/d", "a_b_c_d"}, {"tail.", "tail_"},
    };
    for (const auto& [name, expected] : fields)
        EXPECT_EQ(sqlite.CleanFieldName(name), expected) << name;

    // Only the SQL Server creator cuts names to 128 characters; SQLite keeps all 140.
    EXPECT_EQ(msSql.CleanFieldName(longName), std::string(128, 'n'));
    EXPECT_EQ(sqlite.CleanFieldName(longName), longName);
}

TEST(TableCreatorNamesTest, CheckMessages) {
    TSqliteTableCreator sqlite;
    TMsSqlTableCreator msSql;
    // A check returns an empty text for a good name, otherwise a message naming the offending
    // characters or the limit. The limit is 128 for SQL Server field names, where exactly 128
    // still passes for an index, and 255 for SQLite table names.
    EXPECT_EQ(sqlite.CheckTableName("Order Details (2019)"), "Table Name can not contain char \" ( )    \".");
    EXPECT_EQ(sqlite.CheckFieldName("a.b"), "Field Name can not contain char \" .  \".");
    EXPECT_EQ(sqlite.CheckIndexName("ix_ok"), "");
    EXPECT_EQ(msSql.CheckFieldName(std::string(129, 'n')), "Field Name length can not > 128.");
    EXPECT_EQ(msSql.CheckIndexName(std::string(128, 'n')), "");
    EXPECT_EQ(sqlite.CheckTableName(std::string(256, 'n')), "Table Name length can not > 255.");
}

class TableCreatorRunTest : public testing::Test {
protected:
    void SetUp() override {
        Connection = test::SqliteConnection(Dir.File("create.db"));
        Connection->Connect();
        Executor.SetConnection(Connection.get());
        Creator.SetExecutor(&Executor);
    }

    std::string Scalar(const std::string& sql) { return test::ScalarText(*Connection, sql); }

    test::TTempDir Dir;
    std::unique_ptr<TUniConnection> Connection;
    TUniSqlExecutor Executor;
    TSqliteTableCreator Creator;
};

// Column names that differ only in case are one name to SQLite; an index follows its column to the
// name it is written under.
TEST_F(TableCreatorRunTest, CollidingColumnNamesGetSuffixesAndIndexesFollowThem) {
    // ID keeps its name, while id and Id collide with it case-insensitively and get _2 and _3. The
    // index on id follows to id_2 and its name gains the table suffix _t.
    auto info = MakeTable("t", {{"ID", "integer"}, {"id", "text"}, {"Id", "real"}});
    AddIndex(*info, "ix_id", "id", "NON_UNIQUE");
    Creator.SetTableInfo(info.get());
    ASSERT_TRUE(Creator.CreateTable());

    EXPECT_EQ(Creator.GetFieldNameList().Items(), (Strings{"ID", "id_2", "Id_3"}));
    EXPECT_EQ(test::TableColumns(*Connection, "t"),
              (Strings{"ID | INTEGER | 0 | <null> | 0", "id_2 | TEXT | 0 | <null> | 0",
                       "Id_3 | REAL | 0 | <null> | 0"}));
    EXPECT_EQ(test::TableIndexes(*Connection, "t"), (Strings{"ix_id_t | 0 | id_2"}));
}

TEST(TableCreatorBuildTest, NamesAtTheLengthLimitMakeRoomForTheirSuffix) {
    TMsSqlTableCreator creator;
    // Both names are 129 characters. The first is cut to 128; the second would then collide, so it
    // is cut to 126 to leave room for _2 within the 128 limit.
    const std::string a = std::string(128, 'a') + "1";
    const std::string b = std::string(128, 'a') + "2";
    auto info = MakeTable("t", {{a, "int"}, {b, "int", "", true}});
    creator.SetTableInfo(info.get());
    creator.Build();
    EXPECT_EQ(creator.GetFieldNameList().Items(),
              (Strings{std::string(128, 'a'), std::string(126, 'a') + "_2"}));
    // The shortened column keeps its type and flags.
    EXPECT_NE(creator.GetSql().find("[" + std::string(126, 'a') + "_2] int not null ,"), std::string::npos);
    // The primary key clause names the renamed column as well.
    EXPECT_NE(creator.GetSql().find("PRIMARY KEY([" + std::string(126, 'a') + "_2])"), std::string::npos);
}

TEST_F(TableCreatorRunTest, IndexNamesThatCollideGetANumber) {
    // 'ix a' cleans to ixa, the same as the second index's name. The first becomes ixa_T, and the
    // second gets ix_ with one or two digits and no table suffix.
    auto info = MakeTable("T", {{"a", "integer"}, {"b", "integer"}});
    AddIndex(*info, "ix a", "a", "NON_UNIQUE");
    AddIndex(*info, "ixa", "b", "NON_UNIQUE");
    Creator.SetTableInfo(info.get());
    ASSERT_TRUE(Creator.CreateTable());

    const Strings& sqls = Creator.GetIndexSqls().Items();
    ASSERT_EQ(sqls.size(), 2u);
    EXPECT_EQ(sqls[0], "create index ixa_T on [T] ([a])");
    EXPECT_TRUE(std::regex_match(sqls[1], std::regex(R"(create index ix_\d{1,2} on \[T\] \(\[b\]\))")))
        << sqls[1];
    EXPECT_EQ(test::TableIndexes(*Connection, "T").size(), 2u);
}

// An index name that ends with its table's name gets no suffix: a key word is then quoted, and a name
// equal to the table's, which SQLite could not tell from the table, gets the suffix after all.
TEST_F(TableCreatorRunTest, IndexNamesNeitherReadAsKeyWordsNorCollideWithTheirTable) {
    auto info = MakeTable("r", {{"a", "integer"}, {"b", "integer"}});
    AddIndex(*info, "order", "a", "NON_UNIQUE");
    AddIndex(*info, "R", "b", "NON_UNIQUE");
    AddIndex(*info, "plain", "a,b", "UNIQUE");
    Creator.SetTableInfo(info.get());
    ASSERT_TRUE(Creator.CreateTable());

    // order ends in r, so it keeps its name and is bracketed as a key word. R would equal the
    // table r and becomes R_r, and plain gets the usual _r.
    EXPECT_EQ(Creator.GetIndexSqls().Items(),
              (Strings{"create index [order] on [r] ([a])", "create index R_r on [r] ([b])",
                       "create unique index plain_r on [r] ([a],[b])"}));
    EXPECT_EQ(test::TableIndexes(*Connection, "r").size(), 3u);
}

TEST_F(TableCreatorRunTest, FailuresStopWhereTheyHappen) {
    // A failing CREATE TABLE runs no index statement.
    Connection->ExecSQL("create table t (a integer)");
    auto existing = MakeTable("t", {{"a", "integer"}});
    AddIndex(*existing, "ix_a", "a", "NON_UNIQUE");
    Creator.SetTableInfo(existing.get());
    EXPECT_THROW(Creator.CreateTable(), Exception);
    EXPECT_TRUE(test::TableIndexes(*Connection, "t").empty());

    // A failing index statement raises and leaves the table created.
    auto broken = MakeTable("u", {{"a", "integer"}});
    AddIndex(*broken, "ix_missing", "nosuch", "NON_UNIQUE");
    Creator.SetTableInfo(broken.get());
    EXPECT_THROW(Creator.CreateTable(), Exception);
    EXPECT_EQ(Scalar("select count(*) from sqlite_master where type = 'table' and name = 'u'"), "1");

    // The table alone, its indexes later.
    auto later = MakeTable("v", {{"a", "integer"}});
    // With the not-null flag set, the column line carries not null, as the statement text below
    // shows.
    later->NotNulls.SetValue("a", "-1");
    AddIndex(*later, "ix_a", "a", "UNIQUE");
    Creator.SetTableInfo(later.get());
    ASSERT_TRUE(Creator.CreateTableOnly());
    EXPECT_TRUE(test::TableIndexes(*Connection, "v").empty());
    Creator.CreateIndexes();
    EXPECT_EQ(test::TableIndexes(*Connection, "v"), (Strings{"ix_a_v | 1 | a"}));
    // GetSqlText holds the table statement and the later index statement, each ended by CR LF.
    EXPECT_EQ(
        Creator.GetSqlText(),
        "create table [v] (\r\n[a] integer not null \r\n)\r\ncreate unique index ix_a_v on [v] ([a])\r\n");
}

// A nullable unique source column stays nullable: its NULL rows load, and still only once per value.
TEST_F(TableCreatorRunTest, NullableUniqueColumnKeepsItsNulls) {
    auto info = MakeTable("w", {{"id", "integer", "", true}, {"email", "text"}});
    // An entry of "0" leaves email nullable. Two NULL emails therefore load under the unique
    // index, while a second a@b is refused.
    info->NotNulls.SetValue("email", "0");
    AddIndex(*info, "ix_email", "email", "UNIQUE");
    Creator.SetTableInfo(info.get());
    ASSERT_TRUE(Creator.CreateTable());
    Connection->ExecSQL("insert into w (id, email) values (1, null), (2, null), (3, 'a@b')");
    EXPECT_EQ(Scalar("select count(*) from w"), "3");
    EXPECT_THROW(Connection->ExecSQL("insert into w (id, email) values (4, 'a@b')"), Exception);
}

// Foreign keys follow the key clause as table constraints, on the columns as written into the table;
// a key over a column the table lacks is left out rather than fail the statement.
TEST(TableCreatorBuildTest, ForeignKeysAreDeclaredAfterTheKey) {
    using A = TReferentialAction;
    struct TCase {
        std::string_view Title;
        TForeignKey Key;
        std::string_view Clauses; // what follows the column lines
    };
    // A name with quotes is bracketed and one holding a closing bracket is double-quoted. An empty
    // name omits CONSTRAINT, and an empty referenced column list omits the parentheses. The schema
    // dbo never appears in the reference, and a key without actions has no ON clauses.
    const TCase cases[] = {
        {"composite, named, both actions",
         {"fk \"area\" 'x'",
          {"Code", "Region"},
          "",
          "Cust 'O' Mers",
          {"Code", "Region"},
          A::SetNull,
          A::Cascade},
         "CONSTRAINT pk_t PRIMARY KEY([Id]),\r\nCONSTRAINT [fk \"area\" 'x'] FOREIGN KEY ([Code],[Region]) "
         "REFERENCES [Cust 'O' Mers] ([Code],[Region]) ON DELETE SET NULL ON UPDATE CASCADE\r\n)"},
        {"unnamed, to the referenced table's key",
         {"", {"Up"}, "", "t", {}, A::SetDefault, A::Restrict},
         "CONSTRAINT pk_t PRIMARY KEY([Id]),\r\nFOREIGN KEY ([Up]) REFERENCES [t] ON DELETE SET DEFAULT ON "
         "UPDATE "
         "RESTRICT\r\n)"},
        {"brackets in names",
         {"k]1", {"Up"}, "dbo", "a]b", {"x]y"}},
         "CONSTRAINT pk_t PRIMARY KEY([Id]),\r\nCONSTRAINT \"k]1\" FOREIGN KEY ([Up]) REFERENCES \"a]b\" "
         "(\"x]y\")\r\n)"},
        {"a column the table lacks",
         {"gone", {"Nope"}, "", "p", {"Id"}},
         "CONSTRAINT pk_t PRIMARY KEY([Id])\r\n)"},
    };
    for (const TCase& c : cases) {
        TSqliteTableCreator creator;
        auto info = MakeTable(
            "t", {{"Id", "integer", "", true}, {"Up", "integer"}, {"Code", "text"}, {"Region", "text"}});
        info->ForeignKeys = {c.Key};
        creator.SetTableInfo(info.get());
        creator.Build();
        const std::string& sql = creator.GetSql();
        // Only the text from the key clause on is compared, so the column lines do not matter
        // here.
        const size_t clauses = sql.find("CONSTRAINT pk_t");
        ASSERT_NE(clauses, std::string::npos) << c.Title << ": " << sql;
        EXPECT_EQ(sql.substr(clauses), c.Clauses) << c.Title;
    }

    // Without a key clause the keys follow the last column; a database that checks every row gets none.
    auto info = MakeTable("t", {{"Id", "integer"}});
    info->ForeignKeys = {{"", {"Id"}, "", "p", {"Id"}}};
    TSqliteTableCreator sqlite;
    sqlite.SetTableInfo(info.get());
    sqlite.Build();
    EXPECT_EQ(sqlite.GetSql(),
              "create table [t] (\r\n[Id] integer,\r\nFOREIGN KEY ([Id]) REFERENCES [p] ([Id])\r\n)");
    TMsSqlTableCreator msSql;
    msSql.SetTableInfo(info.get());
    msSql.Build();
    EXPECT_EQ(msSql.GetSql(), "create table [t] (\r\n[Id] integer\r\n)");
}

// Build without a description throws, and CreateTable with a description but no executor throws
// too, so nothing reaches a database.
TEST(TableCreatorBuildTest, WithoutDescriptionOrExecutorNothingRuns) {
    TSqliteTableCreator creator;
    EXPECT_THROW(creator.Build(), Exception);
    auto info = MakeTable("t", {{"a", "integer"}});
    creator.SetTableInfo(info.get());
    EXPECT_THROW(creator.CreateTable(), Exception);
}

} // namespace
} // namespace zandolin
