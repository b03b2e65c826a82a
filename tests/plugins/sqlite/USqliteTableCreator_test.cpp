/*
 * Tests the SQLite table creator on a real file. A TTableInfo built by MakeTable and AddIndex is
 * handed to the creator, which runs its statements through a TUniSqlExecutor bound to the
 * connection. Each test then checks the generated CREATE TABLE and index SQL, and what SQLite's
 * catalog reports back. The tests cover key and identity shapes, defaults, names that must stay
 * inside their identifiers, computed columns and checks on plain and encrypted files, foreign keys
 * that never refuse rows, and the configured default type for untyped columns.
 */
#include "base/UDBImportSettings.h"
#include "base/UFolders.h"
#include "base/UTextFile.h"
#include "db/UUniSqlExecutor.h"
#include "platform/uni/USqliteApi.h"
#include "plugins/sqlite/USqliteTableCreator.h"
#include "schema/TableCreatorTestSupport.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;
using test::AddIndex;
using test::MakeTable;

// Set-up order matters: the connection opens, the executor gets it, and the creator gets the
// executor.
class SqliteTableCreatorTest : public testing::Test {
protected:
    void SetUp() override {
        Connection = test::SqliteConnection(Dir.File("create.db"));
        Connection->Connect();
        Executor.SetConnection(Connection.get());
        Creator.SetExecutor(&Executor);
    }

    std::string Scalar(const std::string& sql) { return test::ScalarText(*Connection, sql); }

    // Destroyed in reverse order: the creator and executor go before the connection, and the
    // folder goes last.
    test::TTempDir Dir;
    std::unique_ptr<TUniConnection> Connection;
    TUniSqlExecutor Executor;
    TSqliteTableCreator Creator;
};

// One row of the table-driven test: a table builder, the exact SQL expected, the index statements,
// and the catalog's view of columns and indexes.
struct TShapeCase {
    std::string_view Title;
    std::function<std::unique_ptr<TTableInfo>()> Make;
    std::string_view Sql;
    Strings IndexSqls;
    Strings Columns; // name | type | notnull | default | pk, as SQLite reports them
    Strings Indexes; // name | unique | columns
};

// Every shape that a source table can take on its way in: each statement must run and the table must
// read back as intended.
TEST_F(SqliteTableCreatorTest, EachTableShapeRunsAndReadsBack) {
    const TShapeCase cases[] = {
        {"identity key, defaults, indexes",
         [] {
             // Each column entry gives name, type, default, key flag and identity flag. The
             // expected SQL shows that a true sixth flag writes the default unquoted as an
             // expression, while other defaults are written as quoted strings.
             auto info = MakeTable(
                 "Orders", {{"id", "integer", "", true, true},
                            {"name", "nvarchar(50)", "it's"},
                            {"qty", "integer", "0"},
                            {"created", "datetime", "(datetime('now','localtime'))", false, false, true},
                            {"stamp", "datetime", "CURRENT_TIMESTAMP", false, false, true}});
             // Index names are suffixed with "_Orders" unless they already end with the table
             // name, as the expected index SQL shows.
             AddIndex(*info, "ix_name", "name", "NON_UNIQUE");
             info->NotNulls.SetValue("qty", "-1"); // a NOT NULL source column of a unique index stays so
             AddIndex(*info, "ux_qty", "qty", "UNIQUE");
             AddIndex(*info, "ix_id", "id", "NON_UNIQUE"); // exactly the key: the key's own index, left out
             AddIndex(*info, "ix_Orders", "qty,name", "UNIQUE"); // already ends with the table name
             return info;
         },
         "create table [Orders] (\r\n"
         "[id] INTEGER not null  PRIMARY KEY AUTOINCREMENT,\r\n"
         "[name] nvarchar(50) DEFAULT 'it''s' ,\r\n"
         "[qty] integer DEFAULT '0'  not null ,\r\n"
         "[created] datetime DEFAULT (datetime('now','localtime')) ,\r\n"
         "[stamp] datetime DEFAULT CURRENT_TIMESTAMP \r\n"
         ")",
         {"create index ix_name_Orders on [Orders] ([name])",
          "create unique index ux_qty_Orders on [Orders] ([qty])",
          "create unique index ix_Orders on [Orders] ([qty],[name])"},
         {"id | INTEGER | 1 | <null> | 1", "name | nvarchar(50) | 0 | 'it''s' | 0",
          "qty | INTEGER | 1 | '0' | 0", "created | datetime | 0 | datetime('now','localtime') | 0",
          "stamp | datetime | 0 | CURRENT_TIMESTAMP | 0"},
         {"ix_Orders | 1 | qty,name", "ix_name_Orders | 0 | name", "ux_qty_Orders | 1 | qty"}},
        {"composite key",
         [] {
             // Two key columns cannot use the inline key, so they become a named pk_T constraint
             // and each is made not null.
             auto info = MakeTable(
                 "T", {{"col1", "integer", "", true}, {"col2", "varchar(10)", "", true}, {"v", "real"}});
             AddIndex(*info, "ix_v", "v", "NON_UNIQUE");
             return info;
         },
         "create table [T] (\r\n"
         "[col1] integer not null ,\r\n"
         "[col2] varchar(10) not null ,\r\n"
         "[v] real,\r\n"
         "CONSTRAINT pk_T PRIMARY KEY([col1],[col2])\r\n"
         ")",
         {"create index ix_v_T on [T] ([v])"},
         {"col1 | INTEGER | 1 | <null> | 1", "col2 | varchar(10) | 1 | <null> | 2",
          "v | REAL | 0 | <null> | 0"},
         {"ix_v_T | 0 | v"}},
        {"bigint identity",
         [] {
             // A bigint identity becomes INTEGER PRIMARY KEY AUTOINCREMENT, since SQLite allows
             // AUTOINCREMENT only on an INTEGER PRIMARY KEY. The numeric default 1.5 is written
             // quoted as '1.5'.
             return MakeTable("Big", {{"id", "bigint", "", true, true}, {"n", "numeric(18,2)", "1.5"}});
         },
         "create table [Big] (\r\n"
         "[id] INTEGER not null  PRIMARY KEY AUTOINCREMENT,\r\n"
         "[n] numeric(18,2) DEFAULT '1.5' \r\n"
         ")",
         {},
         {"id | INTEGER | 1 | <null> | 1", "n | numeric(18,2) | 0 | '1.5' | 0"},
         {}},
        // The mapper flags an identity column as a key column beside the source's own key.
        {"identity beside another key column",
         [] {
             // Only the identity becomes the primary key (pk 1). code keeps not null but reads pk
             // 0.
             return MakeTable("Codes",
                              {{"code", "varchar(10)", "", true}, {"id", "numeric(18,0)", "", true, true}});
         },
         "create table [Codes] (\r\n"
         "[code] varchar(10) not null ,\r\n"
         "[id] INTEGER not null  PRIMARY KEY AUTOINCREMENT\r\n"
         ")",
         {},
         {"code | varchar(10) | 1 | <null> | 0", "id | INTEGER | 1 | <null> | 1"},
         {}},
    };
    // Each shape needs a fresh table name because all cases share one database file.
    for (const TShapeCase& c : cases) {
        SCOPED_TRACE(c.Title);
        std::unique_ptr<TTableInfo> info = c.Make();
        Creator.SetTableInfo(info.get());
        // CreateTable must succeed before its SQL and the catalog are checked.
        ASSERT_TRUE(Creator.CreateTable());
        EXPECT_EQ(Creator.GetSql(), c.Sql);
        EXPECT_EQ(Creator.GetIndexSqls().Items(), c.IndexSqls);
        EXPECT_EQ(test::TableColumns(*Connection, info->TableName), c.Columns);
        EXPECT_EQ(test::TableIndexes(*Connection, info->TableName), c.Indexes);
    }
}

// This table mixes an identity key, literal defaults and two time expressions, so inserting with
// no values shows what each default gives.
TEST_F(SqliteTableCreatorTest, IdentityNumbersRowsAndDefaultsFillTheRest) {
    auto info =
        MakeTable("Orders", {{"id", "bigint", "", true, true},
                             {"name", "nvarchar(50)", "it's"},
                             {"qty", "integer", "0"},
                             {"price", "numeric(18,2)", "1.5"},
                             {"created", "datetime", "(datetime('now','localtime'))", false, false, true},
                             {"utc", "datetime", "CURRENT_TIMESTAMP", false, false, true}});
    Creator.SetTableInfo(info.get());
    Creator.CreateTable();
    Connection->ExecSQL("insert into Orders default values");
    Connection->ExecSQL("insert into Orders (name) values ('b')");

    // Identity numbers 1 and 2 in insert order. The first row takes name's default, it's.
    EXPECT_EQ(Scalar("select group_concat(id || ':' || name, ',') from Orders"), "1:it's,2:b");
    // The quoted defaults '0' and '1.5' are stored as integer and real, not text.
    EXPECT_EQ(Scalar("select typeof(qty) || ' ' || qty || ' ' || typeof(price) || ' ' || price from Orders "
                     "where id = 1"),
              "integer 0 real 1.5");
    // Checks only the shape YYYY-MM-DD HH:MM:SS, since the actual time differs from run to run.
    const std::string timeLike =
        "glob '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'";
    EXPECT_EQ(Scalar("select (created " + timeLike + ") and (utc " + timeLike + ") from Orders where id = 1"),
              "1");
    // sqlite_sequence holds the last identity handed out, 2 after two inserts.
    EXPECT_EQ(Scalar("select seq from sqlite_sequence where name = 'Orders'"), "2");
}

// Names travel from the source as they are: quotes, brackets and key words must stay inside their
// identifier, and a column named like a key clause must not stand in for one.
TEST_F(SqliteTableCreatorTest, NamesNeverChangeTheStatement) {
    // The table name holds a quote, a blank and a closing bracket.
    const std::string table = "Bestell'ungen ]x";
    // The names imitate a key clause, bracket and quote characters, a default that tries to end
    // its literal, and a column name that tries to add columns.
    auto info = MakeTable(table, {{"Primary Key", "integer", "", true},
                                  {"a]b", "integer", "", true},
                                  {"c[d", "varchar(10)"},
                                  {"e\"f", "text", "x'); drop table t; --"},
                                  {"x] integer, evil text, [y", "integer"}});
    AddIndex(*info, "ix odd", "c[d,e\"f", "NON_UNIQUE");
    // Table t exists so the test can show that the odd default never drops it.
    Connection->ExecSQL("create table t (a)");
    Creator.SetTableInfo(info.get());
    ASSERT_TRUE(Creator.CreateTable());

    // Both key columns really are the key, and the odd default is stored as one literal with its
    // quote doubled.
    EXPECT_EQ(test::TableColumns(*Connection, table),
              (Strings{"Primary Key | INTEGER | 1 | <null> | 1", "a]b | INTEGER | 1 | <null> | 2",
                       "c[d | varchar(10) | 0 | <null> | 0", "e\"f | TEXT | 0 | 'x''); drop table t; --' | 0",
                       "x] integer, evil text, [y | INTEGER | 0 | <null> | 0"}));
    // Blanks are removed from both the index name and the table suffix, giving
    // ixodd_Bestell'ungen]x.
    EXPECT_EQ(test::TableIndexes(*Connection, table), (Strings{"ixodd_Bestell'ungen]x | 0 | c[d,e\"f"}));
    // t still exists, so no name or default ran as a statement of its own.
    EXPECT_EQ(Scalar("select count(*) from sqlite_master where name = 't'"), "1");
}

// A computed column is generated where the engine has generated columns, and a plain column on an
// encrypted file, whose older engine has none; the table is made either way, with its checks.
TEST_F(SqliteTableCreatorTest, ComputedColumnsAreGeneratedWhereTheEngineComputesThem) {
    auto info = MakeTable("Lines", {{"Id", "integer", "", true}, {"Price", "real"}, {"Total", "real"}});
    // The expression refers to Price by its quoted name.
    info->ComputedColumns.SetValue("Total", R"("Price" * 2)");
    info->Checks = {{"CK_Price", "Price", R"("Price" >= 0)"}};
    Creator.SetTableInfo(info.get());
    ASSERT_TRUE(Creator.CreateTable());
    // A computed column is generated VIRTUAL, and the check is kept as a named constraint.
    EXPECT_EQ(Creator.GetSql(), "create table [Lines] (\r\n"
                                "[Id] integer not null ,\r\n"
                                "[Price] real,\r\n"
                                "[Total] real GENERATED ALWAYS AS (\"Price\" * 2) VIRTUAL ,\r\n"
                                "CONSTRAINT pk_Lines PRIMARY KEY([Id]),\r\n"
                                "CONSTRAINT [CK_Price] CHECK (\"Price\" >= 0)\r\n"
                                ")");
    Connection->ExecSQL("insert into Lines (Id, Price) values (1, 1.25)");
    // Total is computed as 1.25 times 2.
    EXPECT_EQ(Scalar("select Total from Lines"), "2.5");
    // The check refuses a negative price.
    EXPECT_THROW(Connection->ExecSQL("insert into Lines (Id, Price) values (2, -1)"), std::exception);
    // The rest needs SQLCipher, so the test ends here without it.
    if (!SqlCipherAvailable())
        GTEST_SKIP() << "no SQLCipher";
    auto encrypted = test::SqliteConnection(Dir.File("encrypted.db"));
    encrypted->SpecificOptions().SetValue("EncryptionAlgorithm", "leAES256");
    encrypted->SpecificOptions().SetValue("EncryptionKey", "k3y");
    encrypted->Connect();
    // The same creator and table info are reused, and only the executor's connection changes, so
    // the generated SQL depends on the connection it runs against.
    Executor.SetConnection(encrypted.get());
    ASSERT_TRUE(Creator.CreateTable());
    // Here Total is a plain column, so the insert below supplies it.
    EXPECT_EQ(Creator.GetSql().find("GENERATED"), std::string::npos) << Creator.GetSql();
    encrypted->ExecSQL("insert into Lines (Id, Price, Total) values (1, 1.25, 2.5)");
    EXPECT_EQ(test::ScalarText(*encrypted, "select Total from Lines"), "2.5");
    // The check is still enforced on the encrypted file.
    EXPECT_THROW(encrypted->ExecSQL("insert into Lines (Id, Price, Total) values (2, -1, 0)"),
                 std::exception);
}

// Our connections leave SQLite's foreign-key checks off, on plain and encrypted files: a row whose
// parent is missing, or whose parent table is, is stored as the source holds it.
TEST_F(SqliteTableCreatorTest, ForeignKeysNeverRefuseARow) {
    std::vector<std::unique_ptr<TUniConnection>> connections;
    // The fixture's connection moves into the list, leaving Connection empty for the rest of this
    // test.
    connections.push_back(std::move(Connection));
    if (SqlCipherAvailable()) {
        connections.push_back(test::SqliteConnection(Dir.File("encrypted.db")));
        connections.back()->SpecificOptions().SetValue("EncryptionAlgorithm", "leAES256");
        connections.back()->SpecificOptions().SetValue("EncryptionKey", "k3y");
        connections.back()->Connect();
    }
    for (auto& connection : connections) {
        Executor.SetConnection(connection.get());
        auto parent = MakeTable("parent", {{"Id", "integer", "", true}});
        auto child = MakeTable("child", {{"Id", "integer", "", true}, {"Up", "integer"}, {"P", "integer"}});
        // fk up refers to its own table, while fk p refers to parent and has a cascade action.
        child->ForeignKeys = {{"fk up", {"Up"}, "", "child", {"Id"}},
                              {"fk p", {"P"}, "", "parent", {"Id"}, TReferentialAction::Cascade}};
        auto orphan = MakeTable("orphan", {{"Id", "integer", "", true}, {"Gone", "integer"}});
        // This key refers to a table that does not exist.
        orphan->ForeignKeys = {{"", {"Gone"}, "", "no such table", {"Id"}}};
        // Creating a table must succeed even when its foreign key points to a missing table.
        for (auto* info : {parent.get(), child.get(), orphan.get()}) {
            Creator.SetTableInfo(info);
            ASSERT_TRUE(Creator.CreateTable());
        }
        // Foreign-key checks are off on this connection.
        EXPECT_EQ(test::ScalarText(*connection, "PRAGMA foreign_keys"), "0");
        // Neither parent row 5 nor parent row 7 exists, yet the insert succeeds.
        connection->ExecSQL("insert into child values (1, 5, 7)");
        connection->ExecSQL("insert into orphan values (1, 3)");
        // Both rows were stored and share Id 1.
        EXPECT_EQ(test::ScalarText(*connection, "select count(*) from child join orphan using (Id)"), "1");
    }
}

TEST_F(SqliteTableCreatorTest, ConfiguredDefaultFieldTypeTypesUntypedColumns) {
    // The config file sets DefaultFieldType=TEXT for the settings load below.
    const std::string configFile = GetConfigFolder() + "config.ini";
    WriteFileAtomic(configFile, "[DBImport]\r\nDefaultFieldType=TEXT\r\n");
    TDBImportSettings::Load();
    // The creator is built while the setting is loaded. It still reports TEXT after the file is
    // removed and the settings reloaded, so it keeps what it read at construction.
    TSqliteTableCreator creator;
    std::filesystem::remove(configFile);
    TDBImportSettings::Load();

    EXPECT_EQ(creator.GetDefaultFieldType(), "TEXT");
    // The modes keep the creator's own default next to the large text type.
    EXPECT_EQ(creator.GetFieldTypeModes().Items(), (Strings{"nvarchar(255)", "clob"}));
    // The fixture's creator was built before the config existed, so it keeps its own default.
    EXPECT_EQ(Creator.GetDefaultFieldType(), "NVARCHAR(255)");

    auto info = MakeTable("t", {{"a", ""}, {"b", "integer"}});
    creator.SetTableInfo(info.get());
    // Build only produces the SQL without running it. Column a has no type, so it gets the
    // configured TEXT.
    creator.Build();
    EXPECT_EQ(creator.GetSql(), "create table [t] (\r\n[a] TEXT,\r\n[b] integer\r\n)");
}

} // namespace
} // namespace zandolin
