// The test SQL Server as the product sees it: through unixODBC and the FreeTDS driver, started by
// TestSqlServer. Texts fetched as SQL_C_CHAR must be exactly what the driver gives for a real server.
#include "support/TestSqlServer.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <stdexcept>
#include <string>
#include <vector>

using zandolin::test::TestSqlServer;

namespace {

// A minimal ODBC connection for the tests: one statement at a time.
class Odbc {
public:
    explicit Odbc(const std::string& connectionString) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &Env);
        // ODBC wants the version set on the environment before a connection handle is allocated
        // from it.
        SQLSetEnvAttr(Env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, Env, &Dbc);
        // NOPROMPT means no dialog is shown, so the connection string must be complete. A failure
        // throws with the first diagnostic record.
        SQLRETURN rc = SQLDriverConnect(Dbc, nullptr, (SQLCHAR*)connectionString.c_str(), SQL_NTS, nullptr, 0,
                                        nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc))
            throw std::runtime_error("connect: " + Diagnostic(SQL_HANDLE_DBC, Dbc));
        SQLAllocHandle(SQL_HANDLE_STMT, Dbc, &Stmt);
    }
    // Handles are released in reverse order of allocation, with the connection closed before its
    // handle is freed.
    ~Odbc() {
        SQLFreeHandle(SQL_HANDLE_STMT, Stmt);
        SQLDisconnect(Dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, Dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, Env);
    }

    // Runs a statement; returns the error text ("" on success).
    std::string Execute(const std::string& sql) {
        // Closing any cursor left from the previous statement lets the one statement handle run
        // again even when earlier rows were not all fetched.
        SQLFreeStmt(Stmt, SQL_CLOSE);
        SQLRETURN rc = SQLExecDirect(Stmt, (SQLCHAR*)sql.c_str(), SQL_NTS);
        // SQL_NO_DATA, which a statement that touches no rows can give, counts as success here.
        return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA ? "" : Diagnostic(SQL_HANDLE_STMT, Stmt);
    }
    // False both at the end of the rows and on an error; LastError tells them apart, as the
    // drop-after-rows test does.
    bool Fetch() { return SQL_SUCCEEDED(SQLFetch(Stmt)); }
    SQLHSTMT Handle() const { return Stmt; }
    std::string LastError() { return Diagnostic(SQL_HANDLE_STMT, Stmt); }

    // Column text as SQL_C_CHAR, read in pieces of `piece` bytes; "NULL" for NULL.
    std::string Text(int column, size_t piece = 65536) {
        std::string out;
        std::vector<char> buffer(piece + 1);
        for (;;) {
            SQLLEN length = 0;
            SQLRETURN rc = SQLGetData(Stmt, SQLUSMALLINT(column), SQL_C_CHAR, buffer.data(),
                                      SQLLEN(buffer.size()), &length);
            // Comes only when the column was already read to its end by an earlier call.
            if (rc == SQL_NO_DATA)
                return out;
            if (!SQL_SUCCEEDED(rc))
                throw std::runtime_error("SQLGetData: " + LastError());
            // NULL shows in the length indicator of the first call, before any text is appended.
            if (length == SQL_NULL_DATA)
                return "NULL";
            out += buffer.data();
            if (rc == SQL_SUCCESS)
                return out;
        }
    }

    struct Description {
        SQLSMALLINT Type;
        SQLULEN Size;
        SQLSMALLINT Digits;
    };
    // The column name is read into a local buffer and dropped; only type, size and decimal digits
    // are returned.
    Description Describe(int column) {
        SQLCHAR name[256];
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(Stmt, SQLUSMALLINT(column), name, sizeof name, &nameLength, &type, &size, &digits,
                       &nullable);
        return {type, size, digits};
    }

private:
    // Only the first diagnostic record is used. Its native error number comes first, then the
    // message, which lets tests check the number with a prefix match.
    static std::string Diagnostic(SQLSMALLINT kind, SQLHANDLE handle) {
        SQLCHAR state[6], text[1024];
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(kind, handle, 1, state, &native, text, sizeof text, &length)))
            return "unknown error";
        return std::to_string(native) + " " + reinterpret_cast<char*>(text);
    }

    SQLHENV Env = SQL_NULL_HENV;
    SQLHDBC Dbc = SQL_NULL_HDBC;
    SQLHSTMT Stmt = SQL_NULL_HSTMT;
};

// All tests in this suite share one server, started once from types.sql and deleted after the last
// test. Each test opens its own connection.
class TypesServer : public testing::Test {
protected:
    static void SetUpTestSuite() { Server = new TestSqlServer("types.sql"); }
    static void TearDownTestSuite() {
        delete Server;
        Server = nullptr;
    }
    static TestSqlServer* Server;
};
TestSqlServer* TypesServer::Server = nullptr;

} // namespace

// Each case selects one row by its Label and compares the column's whole SQL_C_CHAR text. The
// "null" case expects "NULL" because Text returns that for SQL NULL, while "empty" expects an
// empty string.
TEST_F(TypesServer, EveryTypeReadsAsTheDriversExactText) {
    struct Case {
        const char* Table;
        const char* Label;
        const char* Text;
    } cases[] = {
        {"TypeDate", "leap day", "2024-02-29"},
        {"TypeTime", "typical", "13:14:15.1234567"},
        {"TypeDatetime", "typical", "2024-02-29 13:14:15.997"},
        {"TypeDatetime", "five ms", "2019-03-04 05:06:07.003"},
        {"TypeSmalldatetime", "typical", "2024-02-29 13:14:00"},
        {"TypeDatetime2", "typical", "2024-02-29 13:14:15.1234567"},
        {"TypeDatetime2", "max", "9999-12-31 23:59:59.9999999"},
        {"TypeDatetimeoffset", "negative offset", "2024-02-29 13:14:15.1234567 -05:30"},
        {"TypeDatetimeoffset", "max offset", "9999-12-31 23:59:59.9999999 +14:00"},
        {"TypeDecimal", "max", "9999999999999999999999999999.9999999999"},
        {"TypeDecimal", "smallest", "-0.0000000001"},
        {"TypeMoney", "min", "-922337203685477.5808"},
        {"TypeMoney", "smallest", "-0.0001"},
        {"TypeSmallmoney", "max", "214748.3647"},
        {"TypeFloat", "max", "1.7976931348623157e+308"},
        {"TypeReal", "max", "3.40282347e+38"},
        {"TypeBigint", "min", "-9223372036854775808"},
        {"TypeBigint", "beyond double", "9007199254740993"},
        {"TypeUniqueidentifier", "lower case", "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11"},
        {"TypeChar", "padded", "abc       "},
        {"TypeVarchar", "latin1", "Grüße, señor"},
        {"TypeNvarchar", "unicode", "Grüße 日本語 😀"},
        {"TypeNvarchar", "empty", ""},
        {"TypeNvarchar", "null", "NULL"},
        {"TypeBinary", "padded", "00ab0000"},
        {"TypeVarbinary", "zero byte", "00"},
        {"TypeXml", "typical", "<order id=\"1\"><item>Crème</item></order>"},
        {"TypeBit", "true", "1"},
        {"TypeNtext", "unicode", "Ωmega"},
    };
    Odbc db(Server->OdbcConnectionString());
    for (const auto& c : cases) {
        std::string sql =
            std::string("select Value from dbo.") + c.Table + " where Label = '" + c.Label + "'";
        // ASSERT stops at the first failing query, since reading text without a fetched row would
        // be meaningless.
        ASSERT_EQ(db.Execute(sql), "") << sql;
        ASSERT_TRUE(db.Fetch()) << sql;
        EXPECT_EQ(db.Text(1), c.Text) << sql;
    }
}

// Describe runs right after Execute, before any fetch, so the driver must report types from the
// result's metadata alone. The negative types are compared as the numbers the driver gives.
TEST_F(TypesServer, ColumnsCarryTheirSqlServerTypes) {
    struct Case {
        const char* Table;
        SQLSMALLINT Type;
        SQLULEN Size;
        SQLSMALLINT Digits;
    } cases[] = {
        {"TypeTime", -154, 16, 7},
        {"TypeDatetimeoffset", -155, 34, 7},
        {"TypeDatetime2", SQL_TYPE_TIMESTAMP, 27, 7},
        {"TypeDatetime", SQL_TYPE_TIMESTAMP, 23, 3},
        {"TypeDate", SQL_TYPE_DATE, 10, 0},
        {"TypeDecimal", SQL_NUMERIC, 38, 10}, // the driver says numeric
        {"TypeMoney", SQL_DECIMAL, 19, 4},
        {"TypeUniqueidentifier", SQL_GUID, 36, 0},
        {"TypeXml", -152, 0, 0},
        {"TypeNvarcharMax", SQL_WVARCHAR, 0, 0},
        {"TypeVarbinaryMax", SQL_VARBINARY, 0, 0},
        {"TypeBigint", SQL_BIGINT, 19, 0},
        {"TypeNchar", SQL_WCHAR, 10, 0},
        {"TypeTinyint", SQL_TINYINT, 3, 0},
        {"TypeBit", SQL_BIT, 1, 0},
        {"TypeImage", SQL_LONGVARBINARY, 2147483647, 0},
        {"TypeNtext", SQL_WLONGVARCHAR, 1073741823, 0},
    };
    Odbc db(Server->OdbcConnectionString());
    for (const auto& c : cases) {
        ASSERT_EQ(db.Execute(std::string("select Value from dbo.") + c.Table), "") << c.Table;
        auto d = db.Describe(1);
        EXPECT_EQ(d.Type, c.Type) << c.Table;
        EXPECT_EQ(d.Size, c.Size) << c.Table;
        EXPECT_EQ(d.Digits, c.Digits) << c.Table;
    }
}

TEST_F(TypesServer, TenMegabyteValuesArriveWhole) {
    Odbc db(Server->OdbcConnectionString());
    ASSERT_EQ(db.Execute("select BigText, BigBytes from dbo.LargeValues where Id = 2"), "");
    ASSERT_TRUE(db.Fetch());
    // Reading in 1 MiB pieces makes Text loop many times over one value.
    std::string text = db.Text(1, 1 << 20);
    // 10485760 characters of the pattern, whose check mark is three bytes in UTF-8.
    std::vector<std::string> pattern = {"Z", "a", "n", "d", "o", "l", "i", "n", " ", "✓", " ",
                                        "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    std::string expected;
    // 10485760 characters are 499321 full rounds of the 21-entry pattern plus 19 more. A round is
    // 23 bytes because of the three-byte check mark, and the last 19 entries include it once, so
    // expected holds 499321 * 23 + 21 = 11484404 bytes.
    for (size_t i = 0; i < 10485760; ++i)
        expected += pattern[i % pattern.size()];
    // EXPECT_TRUE on == keeps a failure from printing two strings of millions of characters; only
    // the lengths are shown.
    EXPECT_TRUE(text == expected) << "length " << text.size() << " instead of " << expected.size();
    std::string hex = db.Text(2, 1 << 20); // binary as SQL_C_CHAR is lower-case hex
    // Two hex digits per byte give 20971520 characters for 10485760 bytes.
    EXPECT_EQ(hex.size(), 2u * 10485760u);
    EXPECT_EQ(hex.substr(0, 16), "00ff7f8000ff7f80");
}

TEST(TestSqlServerFaults, DropAfterRowsBreaksTheConnectionMidResult) {
    // The server option breaks the connection after five rows; dbo.Events holds 1000 rows, as the
    // packet delay test shows.
    TestSqlServer server("sample.sql", {"--drop-after-rows", "5"});
    Odbc db(server.OdbcConnectionString());
    ASSERT_EQ(db.Execute("select * from dbo.Events"), "");
    int rows = 0;
    while (db.Fetch())
        ++rows;
    EXPECT_EQ(rows, 5);
    // The fetch loop also stops at the normal end of rows. A non-empty error shows it ended on the
    // broken connection instead.
    EXPECT_NE(db.LastError(), "");
}

TEST(TestSqlServerFaults, FailStatementGivesTheChosenError) {
    // Only the second query that matches "Customers" fails. Products does not match, and the
    // Customers query after the failure succeeds again, so the fault comes once.
    TestSqlServer server("sample.sql",
                         {"--fail-statement", "2", "--fail-match", "Customers", "--fail-error", "1205"});
    Odbc db(server.OdbcConnectionString());
    EXPECT_EQ(db.Execute("select * from dbo.Customers"), "");
    EXPECT_EQ(db.Execute("select * from dbo.Products"), "");
    std::string error = db.Execute("select count(1) from dbo.Customers");
    // rfind at position 0 is a prefix test: the native error 1205 must lead the message.
    EXPECT_EQ(error.rfind("1205 ", 0), 0u) << error;
    EXPECT_EQ(db.Execute("select * from dbo.Customers"), "");
}

TEST(TestSqlServerFaults, PacketDelayStillDeliversEveryRow) {
    TestSqlServer server("sample.sql", {"--packet-delay-ms", "20"});
    Odbc db(server.OdbcConnectionString());
    ASSERT_EQ(db.Execute("select count(1) from dbo.Events"), "");
    ASSERT_TRUE(db.Fetch());
    EXPECT_EQ(db.Text(1), "1000");
}

// Rowversions as under row versioning: a transaction left open holds MIN_ACTIVE_ROWVERSION() at
// the rowversion its change took while another connection commits above it (@@DBTS); the others
// read the row as it was until COMMIT, which gives it that rowversion. A rollback leaves the rows.
TEST(TestSqlServerTransactions, AnOpenTransactionHoldsTheMinimumActiveRowVersion) {
    // Before any change @@DBTS is 7d2 and MIN_ACTIVE_ROWVERSION() one above it, 7d3. The open
    // UPDATE takes 7d3 and holds it while the other connection's UPDATE takes 7d4. After COMMIT
    // the minimum moves to 7d5 and row 1 carries 7d3.
    TestSqlServer server(zandolin::test::FixtureText{
        "CREATE TABLE dbo.t (Id int NOT NULL PRIMARY KEY, Name nvarchar(20) NULL, rv rowversion)\nGO\n"
        "INSERT INTO dbo.t (Id, Name) VALUES (1, N'one'), (2, N'two')\n"});
    Odbc open(server.OdbcConnectionString());
    Odbc other(server.OdbcConnectionString());
    // Uses EXPECT, not ASSERT, because ASSERT may only be used in a function returning void and
    // this lambda returns the texts of every row's first column.
    const auto rows = [](Odbc& db, const std::string& sql) {
        EXPECT_EQ(db.Execute(sql), "") << sql;
        std::vector<std::string> texts;
        while (db.Fetch())
            texts.push_back(db.Text(1));
        return texts;
    };
    using Texts = std::vector<std::string>;
    // Both marks are read through the other connection, so the open transaction's connection runs
    // no extra statements.
    const auto marks = [&] {
        return Texts{rows(other, "select @@dbts").at(0), rows(other, "select min_active_rowversion()").at(0)};
    };
    EXPECT_EQ(marks(), (Texts{"00000000000007d2", "00000000000007d3"}));

    // BEGIN TRAN and the UPDATE go in one batch, and the transaction stays open after Execute
    // returns.
    EXPECT_EQ(open.Execute("BEGIN TRAN\nUPDATE dbo.t SET Name = N'uno' WHERE Id = 1"), "");
    EXPECT_EQ(other.Execute("UPDATE dbo.t SET Name = N'dos' WHERE Id = 2"), "");
    EXPECT_EQ(marks(), (Texts{"00000000000007d4", "00000000000007d3"}));
    EXPECT_EQ(rows(other, "select Name from dbo.t order by Id"), (Texts{"one", "dos"}));
    EXPECT_EQ(rows(other, "select rv from dbo.t order by Id"),
              (Texts{"00000000000007d1", "00000000000007d4"}));
    EXPECT_EQ(rows(open, "select @@trancount"), (Texts{"1"}));
    EXPECT_EQ(open.Execute("COMMIT"), "");
    EXPECT_EQ(marks(), (Texts{"00000000000007d4", "00000000000007d5"}));
    // Selecting by rowversion 7d3 shows the committed row took the value its change held while
    // open.
    EXPECT_EQ(rows(other, "select Name from dbo.t where rv = 0x00000000000007d3"), (Texts{"uno"}));

    // Deleting everything and rolling back must leave both rows and no open transaction.
    EXPECT_EQ(open.Execute("BEGIN TRAN\nDELETE FROM dbo.t"), "");
    EXPECT_EQ(open.Execute("ROLLBACK"), "");
    EXPECT_EQ(rows(other, "select count(*) from dbo.t"), (Texts{"2"}));
    EXPECT_EQ(rows(open, "select @@trancount"), (Texts{"0"}));
}

// Change Tracking as SQL Server keeps it: CHANGETABLE gives each key's last change since a version
// (a new key is the delete of the old and the insert of the new; an identity key is known once
// given); a transaction left open takes its version when it commits, above the current version read
// meanwhile; disabling and enabling a table's tracking moves its minimum valid version up.
TEST(TestSqlServerChangeTracking, ChangesAreKeptPerKeyAndAnOpenTransactionCommitsAboveTheCurrentVersion) {
    // The fixture's GO lines split it into batches. Versions go up once per statement: 1 for the
    // update of Id 1, 2 for inserting 4 and 5, 3 for deleting 2, 4 for changing key 3 to 30 (a
    // delete of 3 and an insert of 30), and 5 for the inserts into dbo.n. dbo.heap has no primary
    // key, so its tracking stays off.
    TestSqlServer server(zandolin::test::FixtureText{
        "CREATE TABLE dbo.t (Id int NOT NULL PRIMARY KEY, Name nvarchar(20) NULL)\n"
        "CREATE TABLE dbo.n (Id int IDENTITY(1,1) NOT NULL PRIMARY KEY, Name nvarchar(20) NULL, rv "
        "rowversion)\n"
        "CREATE TABLE dbo.heap (Id int NOT NULL)\nGO\n"
        "INSERT INTO dbo.t VALUES (1, N'one'), (2, N'two'), (3, N'three')\nGO\n"
        "ALTER DATABASE CURRENT SET CHANGE_TRACKING = ON (CHANGE_RETENTION = 2 DAYS, AUTO_CLEANUP = ON)\n"
        "GO\nALTER TABLE dbo.t ENABLE CHANGE_TRACKING WITH (TRACK_COLUMNS_UPDATED = OFF)\n"
        "ALTER TABLE dbo.n ENABLE CHANGE_TRACKING\n"});
    Odbc open(server.OdbcConnectionString());
    Odbc other(server.OdbcConnectionString());
    using Texts = std::vector<std::string>;
    // Joins a row's first columns with "|" into one text per row.
    const auto rows = [](Odbc& db, const std::string& sql, int columns = 1) {
        EXPECT_EQ(db.Execute(sql), "") << sql;
        Texts texts;
        while (db.Fetch()) {
            std::string row;
            for (int i = 1; i <= columns; ++i)
                row += (i > 1 ? "|" : "") + db.Text(i);
            texts.push_back(row);
        }
        return texts;
    };
    const auto changes = [&](int since) {
        return rows(other,
                    "select SYS_CHANGE_VERSION, SYS_CHANGE_OPERATION, Id from changetable(changes dbo.t, " +
                        std::to_string(since) + ") as ct order by Id",
                    3);
    };
    // Untracked dbo.heap reports NULL as its minimum valid version, while tracked dbo.t starts at
    // 0 with the database.
    EXPECT_EQ(rows(other,
                   "select change_tracking_current_version(), "
                   "change_tracking_min_valid_version(object_id(N'dbo.t')), "
                   "change_tracking_min_valid_version(object_id(N'dbo.heap'))",
                   3),
              (Texts{"0|0|NULL"}));
    EXPECT_EQ(other.Execute("UPDATE dbo.t SET Name = N'uno' WHERE Id = 1"), "");
    EXPECT_EQ(other.Execute("INSERT INTO dbo.t VALUES (4, N'four'), (5, N'five')"), "");
    EXPECT_EQ(other.Execute("DELETE FROM dbo.t WHERE Id = 2"), "");
    EXPECT_EQ(other.Execute("UPDATE dbo.t SET Id = 30 WHERE Id = 3"), "");
    EXPECT_EQ(changes(0), (Texts{"1|U|1", "3|D|2", "4|D|3", "2|I|4", "2|I|5", "4|I|30"}));
    // Since version 2 only changes at versions 3 and 4 are listed; keys 4 and 5, inserted at 2,
    // drop out.
    EXPECT_EQ(changes(2), (Texts{"3|D|2", "4|D|3", "4|I|30"}));
    EXPECT_EQ(other.Execute("INSERT INTO dbo.n (Name) VALUES (N'x'), (N'y')"), "");
    EXPECT_EQ(
        rows(other, "select SYS_CHANGE_OPERATION, Id from changetable(changes dbo.n, 4) as c order by Id", 2),
        (Texts{"I|1", "I|2"}));

    // The open update of Id 1 gets no version until it commits, so the other connection's update
    // takes 6 and the commit later takes 7.
    EXPECT_EQ(open.Execute("BEGIN TRAN\nUPDATE dbo.t SET Name = N'late' WHERE Id = 1"), "");
    EXPECT_EQ(other.Execute("UPDATE dbo.t SET Name = N'early' WHERE Id = 4"), "");
    EXPECT_EQ(rows(other, "select change_tracking_current_version()"), (Texts{"6"}));
    EXPECT_EQ(changes(5), (Texts{"6|U|4"}));
    EXPECT_EQ(open.Execute("COMMIT"), "");
    EXPECT_EQ(rows(other, "select change_tracking_current_version()"), (Texts{"7"}));
    EXPECT_EQ(changes(6), (Texts{"7|U|1"}));

    EXPECT_EQ(other.Execute("ALTER TABLE dbo.t DISABLE CHANGE_TRACKING"), "");
    EXPECT_EQ(other.Execute("ALTER TABLE dbo.t ENABLE CHANGE_TRACKING"), "");
    // Re-enabling tracking raises the minimum valid version to the current version 7, and the
    // earlier changes are gone.
    EXPECT_EQ(rows(other, "select change_tracking_min_valid_version(object_id(N'dbo.t'))"), (Texts{"7"}));
    EXPECT_EQ(changes(0), Texts{});
    // Each statement must fail with a message holding the given text. The database cannot turn
    // tracking off while dbo.t and dbo.n still track changes.
    for (const auto& [sql, error] : std::vector<std::pair<std::string, std::string>>{
             {"ALTER TABLE dbo.heap ENABLE CHANGE_TRACKING", "requires a primary key"},
             {"select * from changetable(changes dbo.heap, 0) as c",
              "Change tracking is not enabled on table"},
             {"ALTER DATABASE CURRENT SET CHANGE_TRACKING = OFF", "Disable change tracking on each table"}})
        EXPECT_NE(other.Execute(sql).find(error), std::string::npos) << sql;
}

TEST(TestSqlServerHelper, BadFixtureFailsWithTheServersMessage) {
    try {
        // A fixture that fails makes the constructor throw with the server's message; FAIL is
        // reached only when the server started.
        TestSqlServer server(zandolin::test::FixtureText{"CREATE TABLE t (a nosuchtype)\n"});
        FAIL() << "the server started";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot find data type nosuchtype"), std::string::npos)
            << e.what();
    }
}

TEST_F(TypesServer, PreparedStatementsDescribeBeforeAndRunRepeatedly) {
    Odbc db(Server->OdbcConnectionString());
    SQLHSTMT stmt = db.Handle();
    // Column count and types are asked for after SQLPrepare and before any SQLExecute.
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLPrepare(stmt, (SQLCHAR*)"select Id, Value from dbo.TypeInt where Id >= ? order by Id", SQL_NTS)));
    SQLSMALLINT columns = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLNumResultCols(stmt, &columns)));
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(db.Describe(2).Type, SQL_INTEGER);
    SQLINTEGER id = 0;
    SQLLEN idLength = 0;
    // The binding keeps the address of id, so setting id before each SQLExecute sends the new
    // value without binding again.
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &id, 0, &idLength)));
    // Running 4 before 2 shows the second execution gets fresh rows rather than those of the
    // first.
    for (int start : {4, 2}) {
        id = start;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(stmt))) << db.LastError();
        std::vector<std::string> values;
        while (db.Fetch())
            values.push_back(db.Text(2));
        // SQL_CLOSE ends the cursor but keeps the prepared statement and its parameter binding for
        // the next SQLExecute.
        SQLFreeStmt(stmt, SQL_CLOSE);
        std::vector<std::string> expected = {"2147483647", "0", "-1", "NULL"};
        if (start == 4)
            expected = {"-1", "NULL"};
        EXPECT_EQ(values, expected);
    }
}
