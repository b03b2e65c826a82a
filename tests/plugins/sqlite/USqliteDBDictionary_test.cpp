/*
 * Tests the SQLite dictionary against a real database file made fresh in a temporary folder for
 * each test. The fixture connects first and then hands the connection to the dictionary. Each test
 * runs its DDL through Exec and reads back table and view lists, column types, not-null flags,
 * defaults, keys, identities, indexes and foreign keys, plus the SQL text the dictionary
 * generates. Table info lists hold "column=value" entries. The last test builds a result row
 * writer on the dictionary to write and insert through SQLite's rowid.
 */
#include "base/URttiUtil.h"
#include "base/UStringList.h"
#include "db/UResultRowWriter.h"
#include "platform/uni/UniTestSupport.h"
#include "plugins/sqlite/USqliteDBDictionary.h"
#include "plugins/sqlite/USqliteDBHelper.h"
#include "schema/UTableInfo.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;

// Names with a quote, blanks and non-ASCII letters, as users create them.
constexpr std::string_view OrdersTable = "Bestell'ungen Ü";

class SqliteDictionaryTest : public testing::Test {
protected:
    // Registered once for the whole suite, before any test runs, under the name given here.
    static void SetUpTestSuite() { TRttiUtil::RegisterClass<TSqliteDBHelper>("USqliteDBHelper"); }

    // The connection must be open before the dictionary receives it, because every test queries
    // the catalog straight away.
    void SetUp() override {
        Connection = test::SqliteConnection(Dir.File("dict.db"));
        Connection->Connect();
        Dictionary.SetConnection(Connection.get());
    }

    // Statements run one by one in the given order, so later ones may rely on tables made by
    // earlier ones.
    void Exec(std::initializer_list<std::string_view> statements) {
        for (std::string_view sql : statements)
            Connection->ExecSQL(sql);
    }

    // Members are destroyed in reverse order, so the dictionary goes first, then the connection,
    // and the temporary folder is removed only after the file is closed.
    test::TTempDir Dir;
    std::unique_ptr<TUniConnection> Connection;
    TSqliteDBDictionary Dictionary;
};

TEST_F(SqliteDictionaryTest, ListsTablesAndViewsWithoutSequenceTable) {
    Exec({R"(CREATE TABLE "Bestell'ungen Ü" (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT))",
          R"(INSERT INTO "Bestell'ungen Ü" (name) VALUES ('a'))", "CREATE TABLE plain (x INT)",
          R"(CREATE VIEW "v ü" AS SELECT name FROM "Bestell'ungen Ü")"});

    // AUTOINCREMENT makes SQLite create sqlite_sequence, and the expected list leaves it out.
    EXPECT_EQ(Dictionary.GetTables("")->Items(), (Strings{"Bestell'ungen Ü", "plain"}));
    EXPECT_EQ(Dictionary.GetViews("")->Items(), (Strings{"v ü"}));
    // SQLite has no schemas, so the schema list is empty and the default schema is the empty
    // string.
    EXPECT_TRUE(Dictionary.GetSchemas()->IsEmpty());
    EXPECT_EQ(Dictionary.GetDefaultSchema(), "");
    EXPECT_FALSE(Dictionary.IsServerDatabase());
    // For a file database, the description is the file's path.
    EXPECT_EQ(Dictionary.GetConnectionDescription(), Dir.File("dict.db"));
    EXPECT_EQ(Dictionary.GetDropTableSql("", "plain"), "drop table [plain]");

    // The program's own bookkeeping is listed, but never offered as a destination to pick.
    Exec({"CREATE TABLE zandolin_refresh_state (dest_table TEXT)",
          "CREATE TABLE zandolin_shadow_plain (x INT)"});
    // Four tables: the two user tables plus the two bookkeeping tables just created.
    EXPECT_EQ(Dictionary.GetTables("")->Count(), 4);
    // Both zandolin_ tables are dropped from the pickable list, leaving the user tables in the
    // same order as GetTables.
    EXPECT_EQ(Dictionary.GetPickableTables("")->Items(), (Strings{"Bestell'ungen Ü", "plain"}));
    // A blank schema adds no qualifier, just as an empty one does.
    EXPECT_EQ(Dictionary.GetCountSql(" ", "plain"), "select count(1) from [plain]");
}

TEST_F(SqliteDictionaryTest, TableInfoReadsColumnsKeysIdentityDefaultsAndIndexes) {
    Exec({R"(CREATE TABLE "Bestell'ungen Ü" (
             id INTEGER PRIMARY KEY AUTOINCREMENT,
             "Kunde Näme" VARCHAR(50) NOT NULL DEFAULT 'it''s',
             price NUMERIC(18,2) DEFAULT 0,
             memo TEXT,
             created DATETIME DEFAULT CURRENT_TIMESTAMP))",
          R"(CREATE UNIQUE INDEX "ux kunde" ON "Bestell'ungen Ü" ("Kunde Näme"))",
          R"(CREATE INDEX ix_price_memo ON "Bestell'ungen Ü" (price, memo))",
          R"(INSERT INTO "Bestell'ungen Ü" ("Kunde Näme") VALUES ('x'))"});

    std::unique_ptr<TTableInfo> info = Dictionary.GetTableInfo("", OrdersTable);

    EXPECT_EQ(info->TableName, OrdersTable);
    // Columns come back in declaration order, with their names unchanged.
    EXPECT_EQ(info->FieldNames.Items(), (Strings{"id", "Kunde Näme", "price", "memo", "created"}));
    // Types are lowercased, and any size or precision is kept.
    EXPECT_EQ(info->FieldTypes.Items(), (Strings{"id=integer", "Kunde Näme=varchar(50)",
                                                 "price=numeric(18,2)", "memo=text", "created=datetime"}));
    // NOT NULL reads as -1, otherwise 0. The key column id reads 0 because it was declared without
    // NOT NULL.
    EXPECT_EQ(info->NotNulls.Items(), (Strings{"id=0", "Kunde Näme=-1", "price=0", "memo=0", "created=0"}));
    // Only the three columns with a default appear. Each default stays as SQL text, so the doubled
    // quote of 'it''s' survives.
    EXPECT_EQ(info->DefaultValues.Items(),
              (Strings{"Kunde Näme='it''s'", "price=0", "created=CURRENT_TIMESTAMP"}));
    // The value is the column's 1-based position in the key.
    EXPECT_EQ(info->PrimaryKeys.Items(), (Strings{"id=1"}));
    // Marked as identity (-1) because the table is AUTOINCREMENT and the earlier insert gave it a
    // row in sqlite_sequence.
    EXPECT_EQ(info->Identities.Items(), (Strings{"id=-1"}));
    // Index columns are comma-joined in index order, and the kind is UNIQUE or NON_UNIQUE.
    EXPECT_EQ(info->IndexFields.Values("ux kunde"), "Kunde Näme");
    EXPECT_EQ(info->IndexKinds.Values("ux kunde"), "UNIQUE");
    EXPECT_EQ(info->IndexFields.Values("ix_price_memo"), "price,memo");
    EXPECT_EQ(info->IndexKinds.Values("ix_price_memo"), "NON_UNIQUE");
    EXPECT_EQ(Dictionary.GetFieldTypes("", OrdersTable)->Values("Kunde Näme"), "varchar(50)");
}

// Keys in the order they were declared; one without referenced columns refers to the parent's key.
TEST_F(SqliteDictionaryTest, ForeignKeysWithTheirColumnsAndActions) {
    Exec({R"(CREATE TABLE "Line's" (Id INTEGER PRIMARY KEY, Up INTEGER REFERENCES "Line's", Code TEXT,
             Region TEXT, FOREIGN KEY (Code, Region) REFERENCES "Are as" (Code, Region) ON DELETE CASCADE
             ON UPDATE SET NULL))"});
    using A = TReferentialAction;
    // Keys come in declaration order, with empty names because neither constraint was named. The
    // key on Up refers to the parent's key, so its referenced column list is empty.
    EXPECT_EQ(Dictionary.GetTableInfo("", "Line's")->ForeignKeys,
              (std::vector<TForeignKey>{
                  {"", {"Up"}, "", "Line's", {}},
                  {"", {"Code", "Region"}, "", "Are as", {"Code", "Region"}, A::Cascade, A::SetNull}}));
}

TEST_F(SqliteDictionaryTest, NumericTypesWithoutPrecisionStayBare) {
    // Only p and s carry a precision; the others must not get one added.
    Exec({"CREATE TABLE amounts (n NUMERIC, d decimal, r REAL, p NUMERIC(10), s DECIMAL(12,3))"});
    const Strings expected = {"n=numeric", "d=decimal", "r=real", "p=numeric(10)", "s=decimal(12,3)"};
    // GetTableInfo and GetFieldTypes must agree on the same text.
    EXPECT_EQ(Dictionary.GetTableInfo("", "amounts")->FieldTypes.Items(), expected);
    EXPECT_EQ(Dictionary.GetFieldTypes("", "amounts")->Items(), expected);
}

TEST_F(SqliteDictionaryTest, CompositeKeyAndUniqueIndexFields) {
    Exec({"CREATE TABLE pairs (a INTEGER, b VARCHAR(10), c INT, d INT, PRIMARY KEY (a, b))",
          "CREATE UNIQUE INDEX ux_c ON pairs (c)", "CREATE UNIQUE INDEX ux_cd ON pairs (c, d)"});

    std::unique_ptr<TTableInfo> info = Dictionary.GetTableInfo("", "pairs");
    // Both key columns are listed with their positions, 1 and 2.
    EXPECT_EQ(info->PrimaryKeys.Items(), (Strings{"a=1", "b=2"}));
    EXPECT_TRUE(info->Identities.IsEmpty()); // the database has no sqlite_sequence at all
    EXPECT_EQ(info->IndexFields.Values("ux_cd"), "c,d");

    // SQLite answers with its key columns; the generic reader with single-column unique indexes.
    EXPECT_EQ(Dictionary.GetUniqueIndexFields("", "pairs")->Items(), (Strings{"a", "b"}));
    // The qualified call runs the base implementation. It takes only single-column unique indexes,
    // so ux_c's column c is returned and the two-column ux_cd is not.
    EXPECT_EQ(Dictionary.TUniDBDictionary::GetUniqueIndexFields("", "pairs")->Items(), (Strings{"c"}));
}

// An identity is reported only for a table that has a row in sqlite_sequence. An AUTOINCREMENT
// table that was never inserted into has none, even though it has an integer key.
TEST_F(SqliteDictionaryTest, AutoincrementTableThatNeverHeldRowsHasNoIdentity) {
    Exec({"CREATE TABLE used (id INTEGER PRIMARY KEY AUTOINCREMENT)", "INSERT INTO used DEFAULT VALUES",
          "CREATE TABLE unused (id INTEGER PRIMARY KEY AUTOINCREMENT, x TEXT)"});

    std::unique_ptr<TTableInfo> info = Dictionary.GetTableInfo("", "unused");
    EXPECT_EQ(info->PrimaryKeys.Items(), (Strings{"id=1"}));
    EXPECT_TRUE(info->Identities.IsEmpty());
    EXPECT_EQ(Dictionary.GetTableInfo("", "used")->Identities.Items(), (Strings{"id=-1"}));
}

TEST_F(SqliteDictionaryTest, FieldNamesOfMissingTableAreEmpty) {
    Exec({R"(CREATE TABLE "Bestell'ungen Ü" (id INTEGER, "Kunde Näme" TEXT))"});
    EXPECT_EQ(Dictionary.GetFieldNames("", OrdersTable)->Items(), (Strings{"id", "Kunde Näme"}));
    // A missing table yields an empty list rather than an error.
    EXPECT_TRUE(Dictionary.GetFieldNames("", "no such table")->IsEmpty());
}

// After the insert, t has a row in sqlite_sequence, so a lookup that matched every table would
// find it.
TEST_F(SqliteDictionaryTest, QuoteInTableNameCannotChangeCatalogStatements) {
    Exec({"CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT)", "INSERT INTO t DEFAULT VALUES"});
    // Unescaped, this name would close the literal and make the count match every table.
    const std::string hostile = "x' OR name<>'";
    // Both the key lookup and the table info must match no table for this name.
    EXPECT_TRUE(Dictionary.GetUniqueIndexFields("", hostile)->IsEmpty());
    EXPECT_TRUE(Dictionary.GetTableInfo("", hostile)->FieldNames.IsEmpty());
}

// A result that holds SQLite's rowid can be written to without a key; a new row comes back with its
// rowid and defaults (RETURNING).
TEST_F(SqliteDictionaryTest, ASqlWindowRowOfAKeylessTableIsFoundByItsRowid) {
    // The keyless table has no primary key, so only a rowid in the select can identify a row.
    Exec({"CREATE TABLE keyless (a TEXT DEFAULT 'd', b INT)", "INSERT INTO keyless VALUES ('x', 1)"});
    std::string reason;
    // The result's column list includes rowid, which the writer can use as the row's key.
    auto writer =
        TResultRowWriter::Create(Dictionary, "select rowid, a, b from keyless", {"rowid", "a", "b"}, reason);
    ASSERT_TRUE(writer) << reason;
    // Old values, then new ones: the row with rowid 1 has a changed from x to y.
    writer->Write({std::string("1"), std::string("x"), std::string("1")},
                  {std::string("1"), std::string("y"), std::string("1")});
    // Null entries for rowid and a are filled from the database: the new rowid 2 and a's default
    // 'd'.
    const TResultRow inserted = writer->Insert({std::nullopt, std::nullopt, std::string("2")});
    EXPECT_EQ(inserted, (TResultRow{std::string("2"), std::string("d"), std::string("2")}));
    // Without rowid in the select, creation fails and says why in reason.
    EXPECT_FALSE(TResultRowWriter::Create(Dictionary, "select a, b from keyless", {"a", "b"}, reason));
    EXPECT_EQ(reason, "keyless has no primary key");
}

} // namespace
} // namespace zandolin
