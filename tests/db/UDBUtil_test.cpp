/*
 * Table-driven tests for the text helpers that normalize a database type, name its provider and
 * classes, describe a connection, and build bound-parameter names. Each failing case prints its
 * input through the streamed message.
 */
#include "db/UDBUtil.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

struct TTextCase {
    std::string_view input;
    std::string_view expected;
};

// Matching ignores case, and the checks run in a fixed order. "postgres via sql server" yields
// Postgres, so the Postgres check comes before the SQL Server check. Text that matches nothing,
// such as "Oracle", comes back unchanged.
TEST(GetDBTypeName, FirstMatchingSubstringWinsElseTextUnchanged) {
    const TTextCase cases[] = {
        {"Microsoft SQL Server", "MsSql"},
        {"SQL Server", "MsSql"},
        {"SQLite", "Sqlite"},
        {"Sqlite", "Sqlite"},
        {"MsSql", "MsSql"},
        {"Oracle", "Oracle"},
        {"PostgreSQL", "Postgres"},
        {"MySQL", "Mysql"},
        {"dBase DBF", "DBF"},
        {"postgres via sql server", "Postgres"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDBTypeName(c.input), c.expected) << c.input;
}

// This one does compare case: "Sqlite" and "SQLite" both map, but "sqlite" passes through
// untouched.
TEST(GetProviderName, ExactTypeWordsOnly) {
    const TTextCase cases[] = {
        {"MsSql", "SQL Server"},    {"Sqlite", "SQLite"}, {"SQLite", "SQLite"}, {"Mysql", "MySQL"},
        {"Postgres", "PostgreSQL"}, {"sqlite", "sqlite"}, {"Oracle", "Oracle"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetProviderName(c.input), c.expected) << c.input;
}

// Abbreviations are also case-sensitive: "Sql" expands to MsSql, while "sql" stays as it is.
TEST(ExpandDBTypeAbbreviation, ShortFormsExpandOthersPassThrough) {
    const TTextCase cases[] = {
        {"My", "Mysql"},   {"Ora", "Oracle"},  {"PG", "Postgres"},   {"Sql", "MsSql"},
        {"Mdb", "Access"}, {"MsSql", "MsSql"}, {"Sqlite", "Sqlite"}, {"sql", "sql"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandDBTypeAbbreviation(c.input), c.expected) << c.input;
}

// The type text is normalized first and then put into U<type><role>.T<type><role>. A type with no
// mapping, such as "DB2", is used as written.
TEST(GetDBClassName, ComposesUnitQualifiedNamesFromAnyTypeText) {
    EXPECT_EQ(GetDBClassName("SQL Server", "DBHelper"), "UMsSqlDBHelper.TMsSqlDBHelper");
    EXPECT_EQ(GetDBClassName("Sqlite", "DBLogonOption"), "USqliteDBLogonOption.TSqliteDBLogonOption");
    EXPECT_EQ(GetDBClassName("DB2", "Reader"), "UDB2Reader.TDB2Reader");
}

TEST(GetProviderClassName, NamesTheProviderComponentOfEachKind) {
    const TTextCase cases[] = {
        {"MsSql", "SQLServerUniProvider.TSQLServerUniProvider"},
        {"SQL Server", "SQLServerUniProvider.TSQLServerUniProvider"},
        {"SQLite", "SQLiteUniProvider.TSQLiteUniProvider"},
        {"PostgreSQL", "PostgreSQLUniProvider.TPostgreSQLUniProvider"},
        {"Oracle", "OracleUniProvider.TOracleUniProvider"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetProviderClassName(c.input), c.expected) << c.input;
}

// The pattern is user@server:port:database. An empty user drops the "@", and a zero port or empty
// database drops its piece. A database set on its own gives just the path.
TEST(MakeConnectionDescription, ShowsOnlyTheSetPieces) {
    EXPECT_EQ(MakeConnectionDescription("sa", "db1\\SQLEXPRESS", 1433, "Sales"),
              "sa@db1\\SQLEXPRESS:1433:Sales");
    EXPECT_EQ(MakeConnectionDescription("", "host", 1433, "Sales"), "host:1433:Sales");
    EXPECT_EQ(MakeConnectionDescription("sa", "host", 0, ""), "sa@host");
    EXPECT_EQ(MakeConnectionDescription("", "", 0, "/tmp/a.db"), "/tmp/a.db");
    EXPECT_EQ(MakeConnectionDescription("", "", 0, ""), "");
}

// The name always gets "p_" in front and "_0" behind. For "Unit Price ($)", the blank, "(", "$"
// and ")" give "Unit_Price____", which with "_0" gives five underscores before the 0. CR and LF
// are removed rather than replaced, text from "/" onward is cut, and letters outside ASCII are
// kept.
TEST(MakeParamName, ReplacesPunctuationCutsAtSlashAndLimitsLength) {
    const TTextCase cases[] = {
        {"Unit Price ($)", "p_Unit_Price_____0"},
        {"OrderID", "p_OrderID_0"},
        {"line\r\nbreak", "p_linebreak_0"},
        {"first/second", "p_first_0"},
        // Characters that would end a ":name" token early are replaced as well.
        {"Qty+Tax,Net;x=y{z}", "p_Qty_Tax_Net_x_y_z__0"},
        {"Größe", "p_Größe_0"},
        {"", "p__0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeParamName(c.input), c.expected) << c.input;
}

TEST(MakeParamName, EveryPunctuationCharacterBecomesAnUnderscore) {
    // Each character in this set, the tab included, must turn into exactly one underscore between
    // a and b.
    for (char c : std::string_view(" .-:\"\\?|`~!@#$%^&*()[]<>'\t")) {
        std::string name = std::string("a") + c + "b";
        EXPECT_EQ(MakeParamName(name), "p_a_b_0") << name;
    }
}

TEST(MakeParamName, LongNamesGiveThirtyCharactersWithoutSplittingCharacters) {
    // The 28 characters of "p_" plus 26 x's leave room for "_0" within 30.
    std::string longName(40, 'x');
    EXPECT_EQ(MakeParamName(longName), "p_" + std::string(26, 'x') + "_0");
    // The limit counts characters, not bytes. "ä" is two bytes, and a 28-byte limit would drop it,
    // yet here "ä" is kept whole and only "ö" and "ü" are left out.
    std::string name = MakeParamName(std::string(25, 'x') + "äöü");
    EXPECT_EQ(name, "p_" + std::string(25, 'x') + "ä_0"); // 28 characters, then "_0"
}

} // namespace
} // namespace zandolin
