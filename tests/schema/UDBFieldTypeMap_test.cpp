/*
 * Tests two type maps: one converts a column type text from a source database's dialect to a
 * destination's, the other turns a field kind into a destination type. Convert builds a fresh map
 * per call, so no setting carries over between cases. ConvertTypes works on name=type lists and
 * keeps their order. A destination server version text can switch conversions to older text types.
 * A configured default type changes what text kinds become, for every map, until the settings are
 * reloaded.
 */
#include "base/UDBImportSettings.h"
#include "base/URttiUtil.h"
#include "base/UStringList.h"
#include "plugins/mssql/UMsSqlDBHelper.h"
#include "plugins/sqlite/USqliteDBHelper.h"
#include "schema/UDBFieldTypeMap.h"
#include "schema/UFieldKindTypeMap.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

class TypeMapTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        TRttiUtil::RegisterClass<TMsSqlDBHelper>("UMsSqlDBHelper");
        TRttiUtil::RegisterClass<TSqliteDBHelper>("USqliteDBHelper");
    }

    // Both short names (MsSql, Sqlite) and display names (SQLite, SQL Server) are accepted as
    // database types, as the cases below show.
    std::string Convert(std::string_view source, std::string_view dest, std::string_view type) {
        TDBFieldTypeMap map;
        map.SetSourceDBType(source);
        map.SetDestDBType(dest);
        return map.ConvertType(type);
    }
};

struct TTypeCase {
    std::string_view Source;
    std::string_view Expected;
};

// Every type the SQL Server dictionary reports, as the dictionary spells it.
TEST_F(TypeMapTest, SqlServerTypesBecomeSqliteTypes) {
    // decimal(18,0) becomes integer and decimal(15,5) becomes numeric(15,5). The other decimals
    // listed, of precision 16 or more, and money become decimal blob. numeric keeps its precision
    // even at (18,0), where decimal does not. A zero-length varchar falls back to 255, and MAX
    // lengths become clob, ntext or blob.
    const TTypeCase cases[] = {
        {"bigint", "integer"},
        {"int", "integer"},
        {"smallint", "integer"},
        {"tinyint", "integer"},
        {"bit", "boolean"},
        {"decimal(18,2)", "decimal blob(18,2)"},
        // More digits than SQLite keeps in a number: no affinity, so exact texts stay.
        {"decimal(38,10)", "decimal blob(38,10)"},
        {"decimal(16,1)", "decimal blob(16,1)"},
        {"decimal(15,5)", "numeric(15,5)"},
        {"decimal(38,0)", "decimal blob(38,0)"},
        {"decimal(18,0)", "integer"},
        {"numeric(10,3)", "numeric(10,3)"},
        {"numeric(18,0)", "numeric(18,0)"},
        {"money", "decimal blob(19,4)"},
        {"smallmoney", "numeric"},
        {"float", "real"},
        {"real", "real"},
        {"date", "date"},
        {"datetime", "datetime"},
        {"smalldatetime", "datetime"},
        {"time", "time"},
        {"datetime2", "datetime"},
        {"datetimeoffset", "datetimeoffset"},
        {"timestamp", "varchar(255)"},
        {"uniqueidentifier", "varchar(255)"},
        {"sql_variant", "varchar(255)"},
        {"geography", "varchar(255)"},
        {"hierarchyid", "varchar(255)"},
        {"char(10)", "char(10)"},
        {"nchar(5)", "nchar(5)"},
        {"varchar(50)", "varchar(50)"},
        {"nvarchar(4000)", "nvarchar(4000)"},
        {"varchar(0)", "varchar(255)"},
        {"varchar(MAX)", "clob"},
        {"text", "clob"},
        {"nvarchar(MAX)", "ntext"},
        {"ntext", "ntext"},
        {"varbinary(50)", "blob(50)"},
        {"varbinary(MAX)", "blob"},
        {"image", "blob"},
        {"binary", "blob"},
        {"xml", "xml"},
    };
    for (const TTypeCase& c : cases)
        EXPECT_EQ(Convert("MsSql", "Sqlite", c.Source), c.Expected) << c.Source;
}

TEST_F(TypeMapTest, OtherSourcesAndSizeRules) {
    struct TCase {
        std::string_view Source, Dest, Type, Expected;
    };
    // Lengths are read regardless of case. A non-numeric or missing length gives 255, and a
    // numeric(,) with empty precision loses its parentheses. Between two SQL Server databases,
    // varchar(4000) is kept while 8000 and nvarchar(5000) become MAX. Unknown names such as json
    // or enum get a 255-character text type.
    const TCase cases[] = {
        // A SQLite varchar of 256 or more goes through clob; a shorter one keeps its length.
        {"SQLite", "SQL Server", "varchar(300)", "varchar(MAX)"},
        {"SQLite", "SQL Server", "VARCHAR(300)", "varchar(MAX)"},
        {"SQLite", "SQL Server", "varchar(50)", "varchar(50)"},
        {"SQLite", "SQL Server", "varchar(abc)", "varchar(255)"},
        {"SQLite", "SQL Server", "varchar", "varchar(255)"},
        {"SQLite", "SQL Server", "integer", "bigint"},
        {"SQLite", "SQL Server", "blob", "varbinary(MAX)"},
        {"SQLite", "SQL Server", "boolean", "bit"},
        {"SQLite", "SQL Server", "json", "varchar(255)"},
        {"MsSql", "MsSql", "varchar(4000)", "varchar(4000)"},
        {"MsSql", "MsSql", "varchar(8000)", "varchar(MAX)"},
        {"MsSql", "MsSql", "nvarchar(5000)", "nvarchar(MAX)"},
        {"Postgres", "Sqlite", "numeric(,)", "numeric"},
        {"Postgres", "Sqlite", "character varying(40)", "nvarchar(40)"},
        {"Oracle", "Sqlite", "number(10,0)", "integer"},
        {"Oracle", "Sqlite", "number(10,2)", "numeric(10,2)"},
        {"Oracle", "Sqlite", "timestamp(6)", "datetime"},
        {"Oracle", "Sqlite", "long raw", "blob"},
        {"Mysql", "Sqlite", "enum", "nvarchar(255)"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Convert(c.Source, c.Dest, c.Type), c.Expected)
            << c.Source << " " << c.Type << " -> " << c.Dest;
}

// A map with no source, or with a source it does not know, returns an empty type instead of
// throwing.
TEST_F(TypeMapTest, UnknownDatabaseGivesNoType) {
    EXPECT_EQ(Convert("MsSql", "Sqlite", "int"), "integer");
    TDBFieldTypeMap map;
    map.SetDestDBType("Sqlite");
    EXPECT_EQ(map.ConvertType("int"), "");
    map.SetSourceDBType("Informix");
    EXPECT_EQ(map.ConvertType("int"), "");
}

TEST_F(TypeMapTest, ConvertTypesKeepsOrderAndSameDatabaseTypes) {
    TStringList columns{"id=int", "name=nvarchar(MAX)", "price=decimal(18,0)"};
    TDBFieldTypeMap map;
    map.SetSourceDBType("MsSql");
    map.SetDestDBType("Sqlite");
    // decimal(18,0) gives integer here too; with the same database on both sides, the list comes
    // back unchanged.
    EXPECT_EQ(map.ConvertTypes(columns)->Items(),
              (std::vector<std::string>{"id=integer", "name=ntext", "price=integer"}));

    map.SetDestDBType("MsSql");
    EXPECT_EQ(map.ConvertTypes(columns)->Items(), columns.Items());
}

TEST_F(TypeMapTest, OldSqlServerDestinationGetsTextTypes) {
    TStringList columns{"memo=varchar(MAX)", "name=nvarchar(50)"};
    TDBFieldTypeMap map;
    map.SetSourceDBType("Sqlite");
    map.SetDestDBType("MsSql");
    // With this version text, text and blob become TEXT and IMAGE. In a list, varchar(MAX) becomes
    // TEXT while nvarchar(50) is untouched.
    map.SetDestServerVersion("Microsoft SQL Server  8.00.2039 (Intel X86)");
    EXPECT_EQ(map.ConvertType("text"), "TEXT");
    EXPECT_EQ(map.ConvertType("blob"), "IMAGE");

    map.SetSourceDBType("MsSql");
    EXPECT_EQ(map.ConvertTypes(columns)->Items(),
              (std::vector<std::string>{"memo=TEXT", "name=nvarchar(50)"}));

    // The second version text restores plain conversion, so the MsSql-to-MsSql list is unchanged.
    map.SetDestServerVersion("Microsoft SQL Server 15.0.2000.5");
    EXPECT_EQ(map.ConvertTypes(columns)->Items(), columns.Items());

    // A version text that is not a SQL Server one makes ConvertTypes throw EConvertError.
    map.SetDestServerVersion("PostgreSQL 15.2");
    EXPECT_THROW(map.ConvertTypes(columns), EConvertError);
}

TEST(FieldKindTypeMapTest, KindsBecomeDestinationTypes) {
    struct TCase {
        std::string_view DB, Kind, Expected;
    };
    // Kinds with no type of their own on SQLite, such as ftSmallint and ftGuid, fall back to
    // varchar(255); an unknown database gives an empty type.
    const TCase cases[] = {
        {"Sqlite", "ftString", "varchar(255)"},
        {"Sqlite", "ftInteger", "integer"},
        {"Sqlite", "ftLargeint", "bigint"},
        {"Sqlite", "ftFloat", "double"},
        {"Sqlite", "ftMemo", "text"},
        {"Sqlite", "ftWideString", "nvarchar(255)"},
        {"Sqlite", "ftBytes", "blob"},
        {"Sqlite", "ftSmallint", "varchar(255)"},
        {"Sqlite", "ftGuid", "varchar(255)"},
        {"SQL Server", "ftGuid", "uniqueidentifier"},
        {"SQL Server", "ftBlob", "varbinary(MAX)"},
        {"SQL Server", "ftTimeStamp", "datetime"},
        {"Informix", "ftString", ""},
    };
    for (const TCase& c : cases) {
        TFieldKindTypeMap map;
        map.SetDBType(c.DB);
        EXPECT_EQ(map.GetFieldType(c.Kind), c.Expected) << c.DB << " " << c.Kind;
    }
}

TEST(FieldKindTypeMapTest, ConfiguredDefaultTypeServesTextKinds) {
    TFieldKindTypeMap map;
    map.SetDBType("Sqlite");
    // The settings are global: once loaded, the configured type serves ftString for SQLite and SQL
    // Server alike, while ftInteger stays integer.
    const std::string configFile = testing::TempDir() + "/typemap-config.ini";
    std::ofstream(configFile) << "[DBImport]\nDefaultFieldType=nvarchar(100)\n";
    TDBImportSettings::LoadFromFile(configFile);
    EXPECT_EQ(map.GetFieldType("ftString"), "nvarchar(100)");
    EXPECT_EQ(map.GetFieldType("ftInteger"), "integer");
    map.SetDBType("SQL Server");
    EXPECT_EQ(map.GetFieldType("ftString"), "nvarchar(100)");

    // Reloading from the deleted file brings back the built-in varchar(255), which also keeps the
    // setting from reaching later tests.
    std::filesystem::remove(configFile);
    TDBImportSettings::LoadFromFile(configFile);
    EXPECT_EQ(map.GetFieldType("ftString"), "varchar(255)");
}

} // namespace
} // namespace zandolin
