/*
 * Tests TTableInfoMapper, which rewrites a TTableInfo read from one database kind so that it can
 * be created in another. Types are mapped, stored defaults simplified, keys and indexes adjusted,
 * and foreign keys pointed at the tables the run creates. The fixture registers the SQL Server and
 * SQLite helper classes by name once per suite before any mapping. Each test builds a table with
 * the local MakeTable and AddIndex, calls MapTableInfo with source and destination kinds and the
 * new schema and name, and then reads the changed lists back from the same object.
 */
#include "base/ULog.h"
#include "base/UMemoryLogAppender.h"
#include "base/URttiUtil.h"
#include "plugins/mssql/UMsSqlDBHelper.h"
#include "plugins/sqlite/USqliteDBHelper.h"
#include "schema/UTableInfo.h"
#include "schema/UTableInfoMapper.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

// One column of a test table; the flags follow the brace order used below: not null, primary key,
// identity.
struct TColumn {
    std::string_view Name, Type, Default;
    bool NotNull = false, PrimaryKey = false, Identity = false;
};

// Encodes columns the way TTableInfo keeps them: types as name=type pairs, flags as -1 or 0, and
// key and identity entries written only when set.
std::unique_ptr<TTableInfo> MakeTable(std::string_view schema, std::string_view table,
                                      std::initializer_list<TColumn> columns) {
    auto result = std::make_unique<TTableInfo>(schema, table);
    TTableInfo& info = *result;
    for (const TColumn& c : columns) {
        info.FieldNames.Add(c.Name);
        info.FieldTypes.Add(std::string(c.Name) + "=" + std::string(c.Type));
        info.NotNulls.SetValue(c.Name, c.NotNull ? "-1" : "0");
        info.SetDefaultValue(c.Name, c.Default);
        if (c.PrimaryKey)
            info.PrimaryKeys.SetValue(c.Name, "-1");
        if (c.Identity)
            info.Identities.SetValue(c.Name, "-1");
    }
    return result;
}

// An index is two entries keyed by its name: its comma-separated column list and its kind.
void AddIndex(TTableInfo& info, std::string_view name, std::string_view columns, std::string_view kind) {
    info.IndexFields.SetValue(name, columns);
    info.IndexKinds.SetValue(name, kind);
}

class TableInfoMapperTest : public testing::Test {
protected:
    // Runs once for the whole suite, so both helpers are registered before any test maps a table.
    static void SetUpTestSuite() {
        TRttiUtil::RegisterClass<TMsSqlDBHelper>("UMsSqlDBHelper");
        TRttiUtil::RegisterClass<TSqliteDBHelper>("USqliteDBHelper");
    }
    TTableInfoMapper Mapper;
};

// Each pair is a default as stored and the plain value expected. Wrapping parentheses and N
// prefixes go, doubled quotes are halved, quotes and parentheses inside a text survive, and a
// sequence's nextval becomes empty. Here (NULL) stays the text NULL; the mapper itself empties it.
TEST(SimplifyDefaultValueTest, StoredDefaultsBecomePlainValues) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"((0))", "0"},
        {"((-1))", "-1"},
        {"((1.5))", "1.5"},
        {"('abc')", "abc"},
        {"(N'abc')", "abc"},
        {"('it''s')", "it's"},
        {"('a(b)')", "a(b)"},
        {"('xN''y')", "xN'y"},
        {"('')", ""},
        {"(NULL)", "NULL"},
        {"(getdate())", "getdate()"},
        {"'abc'::character varying", "abc"},
        {"nextval('orders_id_seq'::regclass)", ""},
        {"CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP"},
    };
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(TTableInfoMapper::SimplifyDefaultValue(stored), expected) << stored;
}

TEST_F(TableInfoMapperTest, SqlServerTableBecomesSqliteTable) {
    auto table = MakeTable("dbo", "Orders",
                           {
                               {"id", "int", "", true, false, true},
                               {"region", "int", "", true, true},
                               {"code", "varchar(10)", "", true, true},
                               {"sku", "varchar(20)", "('it''s')"},
                               {"name", "nvarchar(MAX)", "(N'abc')"},
                               {"qty", "int", "((0))", true},
                               {"price", "decimal(18,2)", "((1.5))"},
                               {"total", "decimal(18,0)", "(NULL)"},
                               {"note", "varchar(50)", "(NULL)"},
                               {"label", "varchar(20)", "('(none)')"},
                               {"created", "datetime", "(getdate())"},
                               {"created_utc", "datetime2", "(sysutcdatetime())"},
                               {"stamp", "datetime", "(CURRENT_TIMESTAMP)"},
                               {"guid", "uniqueidentifier", "(newid())"},
                               {"flag", "bit", "(CONVERT([bit],(0)))"},
                               {"word", "varchar(10)", "('NULL')"},
                               {"empty", "nvarchar(10)", "(N'')"},
                               {"blanks", "varchar(10)", "(' it''s ')"},
                           });
    AddIndex(*table, "ux_sku", "sku", "UNIQUE");
    AddIndex(*table, "ix_name", "name", "NON_UNIQUE");
    AddIndex(*table, "ux_sku_qty", "sku,qty", "UNIQUE");

    TTableInfo& info = *table;
    // Mapping works in place; an empty target schema clears SchemaName, and the table takes the
    // new name.
    Mapper.MapTableInfo(info, "MsSql", "Sqlite", "", "Orders_copy");

    EXPECT_EQ(info.SchemaName, "");
    EXPECT_EQ(info.TableName, "Orders_copy");
    // Scale decides the decimal mapping here: decimal(18,2) becomes "decimal blob(18,2)" while
    // decimal(18,0) becomes integer; nvarchar(MAX) becomes ntext and uniqueidentifier becomes
    // varchar(255).
    EXPECT_EQ(info.FieldTypes.Items(),
              (std::vector<std::string>{"id=integer", "region=integer", "code=varchar(10)", "sku=varchar(20)",
                                        "name=ntext", "qty=integer", "price=decimal blob(18,2)",
                                        "total=integer", "note=varchar(50)", "label=varchar(20)",
                                        "created=datetime", "created_utc=datetime", "stamp=datetime",
                                        "guid=varchar(255)", "flag=boolean", "word=varchar(10)",
                                        "empty=nvarchar(10)", "blanks=varchar(10)"}));

    // Each entry names a column, its expected stored default, and whether that default is kept as
    // an expression. Date functions become SQLite's local-time or UTC expressions, while newid and
    // the CONVERT default are dropped.
    const std::tuple<std::string_view, std::string_view, bool> defaults[] = {
        {"sku", "it's", false},
        {"name", "abc", false},
        {"qty", "0", false},
        {"price", "1.5", false},
        {"total", "", false}, // DEFAULT NULL: no default, never a made-up 0
        {"note", "", false},
        {"label", "(none)", false},
        {"created", "(datetime('now','localtime'))", true},
        {"created_utc", "CURRENT_TIMESTAMP", true},
        {"stamp", "(datetime('now','localtime'))", true},
        {"guid", "", false},
        {"flag", "", false},
        // Texts arrive as written: the text NULL is no NULL; an empty or blank-edged one goes quoted,
        // since a plain default is trimmed and an empty one is none.
        {"word", "NULL", false},
        {"empty", "''", true},
        {"blanks", "' it''s '", true},
    };
    for (const auto& [column, value, isExpression] : defaults) {
        EXPECT_EQ(info.DefaultValues.Values(column), value) << column;
        EXPECT_EQ(info.IsDefaultExpression(column), isExpression) << column;
    }

    // The source's key stays the key; the identity beside it is a plain integer for SQLite, which
    // numbers rows only in a column that is the whole key. SQLite keeps every index.
    EXPECT_FALSE(info.IsPrimaryKey("id"));
    // id is an identity beside a two-column key of region and code, so it loses the identity and
    // is not made the key.
    EXPECT_FALSE(info.IsIdentity("id"));
    EXPECT_TRUE(info.IsPrimaryKey("region"));
    EXPECT_TRUE(info.IsPrimaryKey("code"));
    EXPECT_FALSE(info.IsPrimaryKey("sku"));
    EXPECT_EQ(info.IndexKinds.Items(),
              (std::vector<std::string>{"ux_sku=UNIQUE", "ix_name=NON_UNIQUE", "ux_sku_qty=UNIQUE"}));
    EXPECT_EQ(info.IndexFields.Values("ux_sku_qty"), "sku,qty");
    EXPECT_TRUE(info.IsNotNull("qty"));
    // Not-null flags are carried over unchanged: qty was created not null, sku was not.
    EXPECT_FALSE(info.IsNotNull("sku"));
}

// Toward SQL Server, varchar(300) widens to varchar(MAX). Only ix_body, whose sole column is body,
// is expected to go; ix_body_tag is still expected after mapping. The text default 'true' becomes
// 1.
TEST_F(TableInfoMapperTest, SqlServerDestinationDropsIndexesOnMaxColumns) {
    auto table = MakeTable("", "notes",
                           {
                               {"id", "integer", "", true, true},
                               {"body", "varchar(300)", "'x'"},
                               {"tag", "varchar(20)", ""},
                               {"done", "boolean", "'true'"},
                           });
    AddIndex(*table, "ix_body", "body", "NON_UNIQUE");
    AddIndex(*table, "ix_body_tag", "body,tag", "NON_UNIQUE");
    AddIndex(*table, "ix_tag", "tag", "UNIQUE");

    TTableInfo& info = *table;
    Mapper.MapTableInfo(info, "Sqlite", "MsSql", "dbo", "notes");

    EXPECT_EQ(info.FieldTypes.Values("body"), "varchar(MAX)");
    EXPECT_EQ(info.IndexKinds.Items(), (std::vector<std::string>{"ix_body_tag=NON_UNIQUE", "ix_tag=UNIQUE"}));
    EXPECT_EQ(info.IndexFields.Values("ix_body"), "");
    EXPECT_EQ(info.PrimaryKeys.Values("body"), "false");
    EXPECT_EQ(info.DefaultValues.Values("done"), "1");
    EXPECT_EQ(info.DefaultValues.Values("body"), "x");
}

// Source and destination are the same kind, so types stay as they are, but defaults are still
// simplified and an index on a (MAX) column is still dropped.
TEST_F(TableInfoMapperTest, SameDatabaseOnlySimplifiesDefaults) {
    auto table = MakeTable("dbo", "t",
                           {
                               {"id", "numeric(18,0)", "", true, false, true},
                               {"n", "int", "(NULL)"},
                               {"memo", "varchar(MAX)", "('x')"},
                           });
    AddIndex(*table, "ix_memo", "memo", "NON_UNIQUE");

    TTableInfo& info = *table;
    Mapper.MapTableInfo(info, "MsSql", "MsSql", "dbo", "t2");

    EXPECT_EQ(info.FieldTypes.Items(),
              (std::vector<std::string>{"id=numeric(18,0)", "n=int", "memo=varchar(MAX)"}));
    EXPECT_EQ(info.DefaultValues.Values("n"), ""); // not the text 'NULL'
    EXPECT_EQ(info.DefaultValues.Values("memo"), "x");
    EXPECT_TRUE(info.IndexKinds.IsEmpty()); // SQL Server cannot index a (MAX) column
    // The table has no key of its own, so the identity column is expected to become the key.
    EXPECT_TRUE(info.IsPrimaryKey("id"));
}

// A numeric(18,0) identity is expected to become bigint for SQLite and, with no other key, the key
// itself.
TEST_F(TableInfoMapperTest, NumericIdentityBecomesBigint) {
    auto table = MakeTable("dbo", "t", {{"id", "numeric(18,0)", "", true, false, true}});
    TTableInfo& info = *table;
    Mapper.MapTableInfo(info, "MsSql", "Sqlite", "", "t");
    EXPECT_EQ(info.FieldTypes.Values("id"), "bigint");
    EXPECT_TRUE(info.IsPrimaryKey("id"));
}

// Keys refer to the tables a run creates: by the source table's name with slashes as "_", a key on
// the table itself by the table's new name. A key to a table of another schema is left out, logged.
TEST_F(TableInfoMapperTest, ForeignKeysReferToTheCopiesOfTheirTables) {
    // The slash in the table names checks that referenced names get "_" for "/". The cases also
    // show that schema and self-reference matching ignore case ("sales", "order/lines"). fk_old
    // points into another schema and must be dropped with a log line.
    auto table = MakeTable("Sales", "Order/Lines",
                           {{"Id", "int", "", true, true}, {"Head", "int", ""}, {"Up", "int", ""}});
    table->ForeignKeys = {{"fk_head", {"Head"}, "sales", "Order/Heads", {"Id"}, TReferentialAction::Cascade},
                          {"fk_up", {"Up"}, "Sales", "order/lines", {"Id"}},
                          {"fk_old", {"Up"}, "Archive", "Old", {"Id"}}};
    // Collects info-level messages during the mapping; the appender is removed right after, so the
    // logger keeps no pointer to this local once it goes out of scope.
    TMemoryLogAppender log(llInfo, 0);
    TLog::GetLogger().AddAppender(&log);
    Mapper.MapTableInfo(*table, "MsSql", "Sqlite", "", "Lines Copy");
    TLog::GetLogger().RemoveAppender(&log);

    // Carried keys lose their schema, and the self-reference now names the table's new name, Lines
    // Copy.
    EXPECT_EQ(table->ForeignKeys,
              (std::vector<TForeignKey>{
                  {"fk_head", {"Head"}, "", "Order_Heads", {"Id"}, TReferentialAction::Cascade},
                  {"fk_up", {"Up"}, "", "Lines Copy", {"Id"}}}));
    EXPECT_NE(
        log.GetText().find("foreign key fk_old of Order/Lines is not carried over: it refers to Archive.Old "
                           "of another schema"),
        std::string::npos)
        << log.GetText();
}

} // namespace
} // namespace zandolin
