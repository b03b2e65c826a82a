// The SQLite provider against real database files.
#include "UniTestSupport.h"
#include "platform/uni/USqliteApi.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniQuery.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace zandolin {
namespace {

using test::ScalarText;
using test::SqliteConnection;
using test::TTempDir;

// Each test gets test.db in its own temporary directory, a connection already connected to it and
// a query bound to that connection.
class SqliteProvider : public testing::Test {
protected:
    void SetUp() override {
        Connection = SqliteConnection(Dir.File("test.db"));
        Connection->Connect();
        Query.SetConnection(Connection.get());
    }

    TTempDir Dir;
    std::unique_ptr<TUniConnection> Connection;
    TUniQuery Query;
};

TEST_F(SqliteProvider, DeclaredTypesGiveFieldKindsAndValuesKeepTheirForm) {
    // One column per declared type, plus x with no declared type at all.
    Connection->ExecSQL(
        "create table t (i integer, b bigint, s varchar(20), n nvarchar(10), m text, r real, "
        "d numeric(18,2), dt datetime, ts timestamp, bo boolean, bl blob, vb bit varying, x)");
    // Column i gets the largest 64-bit value although it is declared integer.
    Connection->ExecSQL("insert into t values (9223372036854775807, -5, 'abc', 'ü', 'memo', 0.1, 12.5, "
                        "'2024-02-29 13:14:15.123', '2019-03-04 05:06:07.0', 1, x'00AB', x'FF', 3.25)");
    Query.SetSQL("select * from t");
    Query.Open();
    struct TExpected {
        const char* Name;
        TFieldType Kind;
        const char* Text;
    };
    // Field kind follows the declared type. i stays ftInteger even though it holds INT64_MAX, and
    // x, which has no declared type, takes ftFloat from its value 3.25.
    const TExpected expected[] = {
        {"i", ftInteger, "9223372036854775807"},
        {"b", ftLargeint, "-5"},
        {"s", ftString, "abc"},
        {"n", ftWideString, "ü"},
        {"m", ftMemo, "memo"},
        {"r", ftFloat, "0.1"},
        {"d", ftBCD, "12.5"},
        {"dt", ftDateTime, "2024-02-29 13:14:15.123"},
        {"ts", ftTimeStamp, "2019-03-04 05:06:07.0"},
        {"bo", ftBoolean, "True"},
        {"bl", ftBlob, ""},
        {"vb", ftVarBytes, "\xFF"},
        {"x", ftFloat, "3.25"},
    };
    ASSERT_EQ(Query.FieldCount(), 13);
    for (const TExpected& e : expected) {
        TUniField& field = Query.FieldByName(e.Name);
        EXPECT_EQ(field.DataType(), e.Kind) << e.Name;
        // The blob's bytes start with a zero, so they are checked with AsBytes below rather than
        // as text.
        if (field.DataType() != ftBlob) {
            EXPECT_EQ(field.AsStringView(), e.Text) << e.Name;
        }
    }
    EXPECT_EQ(Query.FieldByName("bl").AsBytes(), std::string_view("\x00\xAB", 2));
    // Size 20 comes from varchar(20), and precision 18 and scale 2 come from numeric(18,2).
    EXPECT_EQ(Query.FieldByName("s").Size(), 20);
    EXPECT_EQ(Query.FieldByName("d").Precision(), 18);
    EXPECT_EQ(Query.FieldByName("d").Scale(), 2);
    EXPECT_EQ(Query.FieldByName("i").AsLargeInt(), INT64_MAX);
    EXPECT_EQ(Query.FieldByName("r").AsFloat(), 0.1);
    TUniTimeStamp stamp = Query.FieldByName("dt").AsTimeStamp();
    EXPECT_EQ(stamp.Year, 2024);
    EXPECT_EQ(stamp.Second, 15);
    // The three fraction digits .123 give 123000000 nanoseconds.
    EXPECT_EQ(stamp.Nanoseconds, 123000000u);
    EXPECT_EQ(stamp.FractionDigits, 3);
}

TEST_F(SqliteProvider, NullAndEmptyStayApartThroughParametersAndFields) {
    Connection->ExecSQL("create table t (k integer, s text, b blob)");
    Query.SetSQL("insert into t values (:k, :s, :b)");
    Query.Prepare();
    // Inserts one row. A null pointer binds a typed NULL and any other pointer binds its text or
    // bytes, so "" gives an empty value and nullptr a NULL.
    auto insert = [&](int key, const char* text, const char* bytes) {
        Query.ParamByName("k").SetInteger(key);
        text ? Query.ParamByName("s").SetText(text, ftMemo) : Query.ParamByName("s").SetNull(ftMemo);
        bytes ? Query.ParamByName("b").SetBytes(bytes) : Query.ParamByName("b").SetNull(ftBlob);
        EXPECT_EQ(Query.Execute(), 1);
    };
    insert(1, "", "");
    insert(2, nullptr, nullptr);
    // typeof shows what SQLite stored: row 1 holds an empty text and an empty blob, row 2 holds
    // two NULLs.
    EXPECT_EQ(
        ScalarText(*Connection, "select group_concat(k || ':' || typeof(s) || ':' || typeof(b), ' ') from t"),
        "1:text:blob 2:null:null");

    TUniQuery read;
    read.SetConnection(Connection.get());
    read.SetSQL("select s, b from t order by k");
    read.Open();
    // The empty values of row 1 must not read as NULL.
    EXPECT_FALSE(read.Fields()[0].IsNull());
    EXPECT_FALSE(read.Fields()[1].IsNull());
    EXPECT_EQ(read.Fields()[0].AsStringView(), "");
    read.Next();
    EXPECT_TRUE(read.Fields()[0].IsNull());
    EXPECT_TRUE(read.Fields()[1].IsNull());
    read.Next();
    EXPECT_TRUE(read.Eof());
    // After reading to the end, the count covers both rows.
    EXPECT_EQ(read.RecordCount(), 2);
}

TEST_F(SqliteProvider, TypedParametersBindTheirOwnStorageClass) {
    // typeof reports the storage class of each bound value, while :i, :f and :bo read back as
    // values.
    Query.SetSQL("select typeof(:i), typeof(:f), typeof(:t), typeof(:b), :i, :f, :bo");
    Query.ParamByName("i").SetLargeInt(INT64_MIN);
    Query.ParamByName("f").SetFloat(1.7976931348623157e308);
    // "42" is bound as text, so typeof gives text rather than integer.
    Query.ParamByName("t").SetText("42");
    Query.ParamByName("b").SetBytes("\x01");
    Query.ParamByName("bo").SetBoolean(true);
    Query.Open();
    std::vector<std::string> values;
    for (auto& field : Query.Fields())
        values.push_back(field->AsString());
    // The boolean true reads back as "1", and the largest double keeps all its digits.
    EXPECT_EQ(values, (std::vector<std::string>{"integer", "real", "text", "blob", "-9223372036854775808",
                                                "1.7976931348623157e+308", "1"}));
}

TEST_F(SqliteProvider, PreparedStatementRunsOnceCompiledForEveryRow) {
    Connection->ExecSQL("create table t (a integer, b text)");
    Query.SetSQL("insert into t (a, b) values (:a, :b)");
    Query.Prepare();
    std::string buffer;
    Connection->StartTransaction();
    for (int i = 0; i < 1000; ++i) {
        // The buffer is reassigned before each bind, so each row's text is in place when Execute
        // runs.
        buffer = "row " + std::to_string(i);
        Query.ParamByName("a").SetInteger(i);
        Query.ParamByName("b").SetTextRef(buffer); // bound in place, the buffer lives until Execute returns
        // All 1000 executions run inside one transaction on the statement that was prepared once.
        Query.Execute();
    }
    Connection->Commit();
    EXPECT_TRUE(Query.Prepared());
    // Traced: 0 + 1 + ... + 999 = 999 * 1000 / 2 = 499500. "row 999" is the largest text: it beats
    // "row 99" by length and every other label by its digits.
    EXPECT_EQ(ScalarText(*Connection, "select count(*) || ' ' || sum(a) || ' ' || max(b) from t"),
              "1000 499500 row 999");
}

TEST_F(SqliteProvider, APreparedStatementGoesOnAfterARejectedRow) {
    Connection->ExecSQL("create table t (a integer primary key)");
    Query.SetSQL("insert into t values (:a)");
    Query.Prepare();
    // The second 1 breaks the primary key and the catch checks that error. The loop then inserts 2
    // with the same prepared statement.
    for (int value : {1, 1, 2}) {
        Query.ParamByName("a").SetInteger(value);
        try {
            Query.Execute();
        } catch (const EUniError& e) {
            EXPECT_EQ(e.Message(), "UNIQUE constraint failed: t.a");
            EXPECT_EQ(e.ErrorCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
        }
    }
    EXPECT_EQ(ScalarText(*Connection, "select group_concat(a) from t"), "1,2");
}

TEST_F(SqliteProvider, ParameterValuesSurviveANewTextWithTheSameNames) {
    Query.SetSQL("select :a");
    // The value is set under the first text. After SetSQL it must still belong to :a, which
    // appears twice in the new text.
    Query.ParamByName("a").SetText("x");
    Query.SetSQL("select :a || :a");
    Query.Open();
    EXPECT_EQ(Query.Fields()[0].AsString(), "xx");
}

TEST_F(SqliteProvider, TransactionsCommitAndRollBack) {
    Connection->ExecSQL("create table t (a integer)");
    Connection->StartTransaction();
    EXPECT_TRUE(Connection->InTransaction());
    Connection->ExecSQL("insert into t values (1)");
    Connection->Commit();
    EXPECT_FALSE(Connection->InTransaction());
    Connection->StartTransaction();
    // The multi-row insert reports 2, and the rollback then removes both rows, leaving only 1.
    EXPECT_EQ(Connection->ExecSQL("insert into t values (2), (3)"), 2);
    Connection->Rollback();
    EXPECT_EQ(ScalarText(*Connection, "select group_concat(a) from t"), "1");

    // A connection that closes with an open transaction rolls it back.
    Connection->StartTransaction();
    Connection->ExecSQL("insert into t values (4)");
    // Row 4 was inserted inside the open transaction; after reconnecting only row 1 remains.
    Connection->Disconnect();
    Connection->Connect();
    EXPECT_EQ(ScalarText(*Connection, "select count(*) from t"), "1");
}

TEST_F(SqliteProvider, RowCountsAreReportedOnlyForChanges) {
    Connection->ExecSQL("create table t (a integer)");
    EXPECT_EQ(Connection->ExecSQL("insert into t values (1), (2), (3)"), 3);
    // Of 1, 2 and 3 only 2 and 3 are above 1, so two rows change.
    EXPECT_EQ(Connection->ExecSQL("update t set a = a + 1 where a > 1"), 2);
    // A statement that changes no rows, such as creating an index, reports 0.
    EXPECT_EQ(Connection->ExecSQL("create index ix on t (a)"), 0);
    Query.SetSQL("select a from t");
    // A select run through Execute reports 0 changed rows but leaves its result open.
    EXPECT_EQ(Query.Execute(), 0);
    EXPECT_TRUE(Query.Active());
}

TEST_F(SqliteProvider, RecordCountFromACountStatement) {
    Connection->ExecSQL("create table t (a integer)");
    Connection->ExecSQL("insert into t values (1), (2), (3)");
    Query.SetQueryRecCount(true);
    Query.SetSQL("select a from t where a > :min order by a");
    // The count depends on the bound parameter: of 1, 2 and 3 only 2 and 3 exceed 1, so
    // RecordCount is 2.
    Query.ParamByName("min").SetInteger(1);
    Query.Open();
    EXPECT_EQ(Query.RecordCount(), 2);
    Query.Close();
    Query.SetSQL("pragma table_info(t)");
    Query.Open();
    EXPECT_THROW(Query.RecordCount(), EUniError);
}

TEST_F(SqliteProvider, ExpressionColumnsTakeTheKindOfTheirValue) {
    // count(*) over an empty subquery still returns one row holding 0. None of these columns has a
    // declared type, so each kind comes from the value, and NULL reads as ftString.
    Query.SetSQL("select 1, 1.5, 'a', x'00', null, count(*) from (select 1 where 0)");
    Query.Open();
    std::vector<TFieldType> kinds;
    for (auto& field : Query.Fields())
        kinds.push_back(field->DataType());
    EXPECT_EQ(kinds, (std::vector<TFieldType>{ftLargeint, ftFloat, ftString, ftBlob, ftString, ftLargeint}));
}

TEST_F(SqliteProvider, ErrorsCarryTheDatabaseMessage) {
    Query.SetSQL("select * from missing_table");
    try {
        Query.Open();
        FAIL() << "no error";
    } catch (const EUniError& e) {
        EXPECT_EQ(e.Message(), "no such table: missing_table");
        EXPECT_EQ(e.ErrorCode(), SQLITE_ERROR);
    }
    // A failed Open leaves the query inactive.
    EXPECT_FALSE(Query.Active());
    Query.SetSQL("create table a (x); create table b (y)");
    // Execute refuses a text that holds two statements.
    EXPECT_THROW(Query.Execute(), EUniError);
    Query.SetSQL("create table a (x)");
    EXPECT_THROW(Query.Open(), EUniError); // not a query: it runs, then says it returned no rows
    // Table a exists exactly once after the Open above.
    EXPECT_EQ(ScalarText(*Connection, "select count(*) from sqlite_master where name = 'a'"), "1");
}

TEST(SqliteFiles, MissingFileIsAnErrorUnlessCreationIsAsked) {
    TTempDir dir;
    std::string path = dir.File("new.db");
    // With creation off, Connect on a missing file throws and leaves no file behind.
    auto connection = SqliteConnection(path, false);
    EXPECT_THROW(connection->Connect(), EUniError);
    EXPECT_FALSE(std::filesystem::exists(path));
    // The ForceCreateDatabase option lets the same connection create the file on its next Connect.
    connection->SpecificOptions().SetValue("ForceCreateDatabase", "True");
    connection->Connect();
    connection->Disconnect();
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

TEST(SqliteFiles, ANewFileNameClosesTheOpenConnection) {
    TTempDir dir;
    auto connection = SqliteConnection(dir.File("a.db"));
    connection->ExecSQL("create table only_in_a (x)");
    // Setting the same file name again keeps the connection open; only a different name closes it.
    connection->SetDatabase(dir.File("a.db"));
    EXPECT_TRUE(connection->Connected());
    connection->SetDatabase(dir.File("b.db"));
    EXPECT_FALSE(connection->Connected());
    // The count comes from b.db, which has no tables, and not from a.db with only_in_a.
    EXPECT_EQ(ScalarText(*connection, "select count(*) from sqlite_master"), "0");
}

// A bulk write runs the file in WAL mode and must give it back in a rollback-journal mode (WAL is the
// only mode a file keeps; the others belong to the connection), with every committed row and no -wal
// or -shm file, however the run ends.
class SqliteBulkWrite : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // Sets the parameter's journal mode, then begins a bulk write with one uncommitted insert,
        // the state every test below starts from.
        Connection->ExecSQL(std::string("pragma journal_mode = ") + GetParam());
        Connection->ExecSQL("create table t (x)");
        Connection->BeginBulkWrite();
        Connection->StartTransaction();
        Connection->ExecSQL("insert into t values (1)");
    }
    // Closes the connection, reopens the file on a new connection, then checks its mode, rows and
    // integrity and that no WAL side files remain.
    void ExpectFileAsBefore(const std::string& rows) {
        Connection->Disconnect();
        auto reopened = SqliteConnection(Path);
        // With "truncate" as the parameter, the reopened file still reports delete, since only a
        // wal mode would have stayed with it.
        EXPECT_EQ(ScalarText(*reopened, "pragma journal_mode"), "delete");
        EXPECT_EQ(ScalarText(*reopened, "select count(*) from t"), rows);
        EXPECT_EQ(ScalarText(*reopened, "pragma integrity_check"), "ok");
        reopened->Disconnect();
        EXPECT_FALSE(std::filesystem::exists(Path + "-wal"));
        EXPECT_FALSE(std::filesystem::exists(Path + "-shm"));
    }

    TTempDir Dir;
    // Members are built in order: Dir, then Path inside it, then a connection to Path, so SetUp
    // can use Connection at once.
    std::string Path = Dir.File("bulk.db");
    std::unique_ptr<TUniConnection> Connection = SqliteConnection(Path);
};

TEST_P(SqliteBulkWrite, WritesAheadDuringTheRunAndEndsInTheFilesOwnMode) {
    EXPECT_EQ(ScalarText(*Connection, "pragma journal_mode"), "wal");
    // During the bulk write the journal mode is wal and synchronous is 1.
    EXPECT_EQ(ScalarText(*Connection, "pragma synchronous"), "1"); // NORMAL
    Connection->Commit();
    Connection->EndBulkWrite();
    // After EndBulkWrite the connection is back in the parameter's mode with synchronous 2.
    EXPECT_EQ(ScalarText(*Connection, "pragma journal_mode"), GetParam());
    EXPECT_EQ(ScalarText(*Connection, "pragma synchronous"), "2"); // FULL, SQLite's default
    ExpectFileAsBefore("1");
}

TEST_P(SqliteBulkWrite, AnEndDuringTheTransactionWaitsForItsRollback) {
    // EndBulkWrite while the insert's transaction is still open keeps wal until that transaction
    // ends.
    Connection->EndBulkWrite();
    EXPECT_EQ(ScalarText(*Connection, "pragma journal_mode"), "wal");
    Connection->Rollback();
    // Only after the Rollback does the mode return, and the rolled-back insert leaves 0 rows.
    EXPECT_EQ(ScalarText(*Connection, "pragma journal_mode"), GetParam());
    ExpectFileAsBefore("0");
}

TEST_P(SqliteBulkWrite, ClosingInTheMiddleOfTheRunKeepsTheCommittedRows) {
    Connection->Commit();
    Connection->StartTransaction();
    Connection->ExecSQL("insert into t values (2)");
    // Row 1 is committed and row 2 is still in an open transaction when ExpectFileAsBefore
    // disconnects, so only 1 row stays.
    ExpectFileAsBefore("1");
}

// Each bulk write test runs once with delete and once with truncate as the file's starting mode.
INSTANTIATE_TEST_SUITE_P(JournalModes, SqliteBulkWrite, testing::Values("delete", "truncate"));

TEST(SqliteFiles, BulkWriteLeavesAFileInWalModeInWalMode) {
    TTempDir dir;
    auto connection = SqliteConnection(dir.File("wal.db"));
    connection->ExecSQL("pragma journal_mode = wal");
    connection->BeginBulkWrite();
    connection->EndBulkWrite();
    // A file that started in wal mode stays in wal after the bulk write, while synchronous still
    // returns to 2.
    EXPECT_EQ(ScalarText(*connection, "pragma journal_mode"), "wal");
    EXPECT_EQ(ScalarText(*connection, "pragma synchronous"), "2");
}

TEST(SqliteFiles, DisconnectClosesTheQueriesOnTheConnection) {
    TTempDir dir;
    auto connection = SqliteConnection(dir.File("a.db"));
    TUniQuery query;
    query.SetConnection(connection.get());
    query.SetSQL("select 1 union all select 2");
    query.Prepare();
    query.Open();
    connection->Disconnect();
    // Disconnect closes the query's result and drops its prepared statement.
    EXPECT_FALSE(query.Active());
    EXPECT_FALSE(query.Prepared());
    // Open reconnects through the connection the query still points to.
    query.Open(); // connects again
    EXPECT_EQ(query.Fields()[0].AsInteger(), 1);
    connection.reset();
    // Destroying the connection detaches the query from it.
    EXPECT_EQ(query.Connection(), nullptr);
}

} // namespace
} // namespace zandolin

namespace zandolin {
namespace {

// Reads the whole file as raw bytes, so encrypted contents can be searched and compared.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SqliteEncryption : public testing::Test {
protected:
    void SetUp() override {
        // Skips every encryption test when SQLCipher cannot be loaded in this build.
        if (!SqlCipherAvailable())
            GTEST_SKIP() << "this build cannot load SQLCipher beside the system SQLite";
    }
};

// Builds a connection to path with the encryption algorithm and key set as specific options.
std::unique_ptr<TUniConnection> EncryptedConnection(const std::string& path, const char* algorithm,
                                                    const char* key) {
    auto connection = test::SqliteConnection(path);
    connection->SpecificOptions().SetValue("EncryptionAlgorithm", algorithm);
    connection->SpecificOptions().SetValue("EncryptionKey", key);
    return connection;
}

TEST_F(SqliteEncryption, EncryptedFileOpensOnlyWithItsPassword) {
    test::TTempDir dir;
    std::string path = dir.File("secret.db");
    // The key holds a semicolon and a single quote, and the reader below must open the file with
    // that same text.
    auto writer = EncryptedConnection(path, "leAES256", "s3cret;'");
    writer->ExecSQL("create table t (a text)");
    writer->ExecSQL("insert into t values ('hidden value')");
    writer.reset();
    std::string stored = FileBytes(path);
    // The standard SQLite header text and the inserted value are both absent from the stored
    // bytes.
    EXPECT_EQ(stored.find("SQLite format 3"), std::string::npos);
    EXPECT_EQ(stored.find("hidden value"), std::string::npos);

    // Every algorithm name opens the same kind of file; the connection's password serves as key too.
    auto reader = test::SqliteConnection(path, false);
    reader->SpecificOptions().SetValue("EncryptionAlgorithm", "leRC4");
    // Here the key comes from SetPassword instead of EncryptionKey, and the algorithm named
    // differs from the writer's.
    reader->SetPassword("s3cret;'");
    EXPECT_EQ(test::ScalarText(*reader, "select a from t"), "hidden value");
    reader.reset();

    for (const char* key : {"wrong", ""}) {
        auto refused = EncryptedConnection(path, "leAES256", key);
        // Creation is turned off for these attempts, and the file's bytes are compared with the
        // stored copy afterwards.
        refused->SpecificOptions().SetValue("ForceCreateDatabase", "False");
        try {
            refused->Connect();
            FAIL() << "opened with key '" << key << "'";
        } catch (const EUniError& e) {
            EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
            // A wrong key and an empty key give different messages, and both messages name the
            // file's path.
            EXPECT_NE(e.Message().find(*key ? "password is wrong" : "needs its password"), std::string::npos)
                << e.Message();
        }
    }
    // The refused attempts left the file's bytes unchanged.
    EXPECT_EQ(FileBytes(path), stored);
}

TEST_F(SqliteEncryption, NewEncryptedFileIsBoundToItsKeyBeforeAnyTable) {
    test::TTempDir dir;
    std::string path = dir.File("empty.db");
    // Connecting with a key to a new file, before any table exists, already binds the file to that
    // key.
    EncryptedConnection(path, "leBlowfish", "first")->Connect();
    EXPECT_THROW(EncryptedConnection(path, "leBlowfish", "second")->Connect(), EUniError);
    EXPECT_NO_THROW(EncryptedConnection(path, "leBlowfish", "first")->Connect());
}

TEST_F(SqliteEncryption, FileOpensInOtherSqlCipherToolsWithPragmaKey) {
    test::TTempDir dir;
    std::string path = dir.File("shared.db");
    // The file is written through the provider with one algorithm name and read below through the
    // SQLCipher API alone.
    auto writer = EncryptedConnection(path, "leTripleDES", "pass phrase");
    writer->ExecSQL("create table t (a integer)");
    writer->ExecSQL("insert into t values (42)");
    writer.reset();

    // The way the sqlcipher shell and other tools open a file: PRAGMA key before the first read.
    const TSqliteApi& api = SqlCipherApi();
    sqlite3* db = nullptr;
    ASSERT_EQ(api.open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(api.exec(db, "PRAGMA key = 'pass phrase'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(api.prepare_v2(db, "select a from t", -1, &stmt, nullptr), SQLITE_OK) << api.errmsg(db);
    ASSERT_EQ(api.step(stmt), SQLITE_ROW);
    EXPECT_EQ(api.column_int64(stmt, 0), 42);
    api.finalize(stmt);
    api.close_v2(db);
}

// SQLCipher's older SQLite describes no columns for a pragma that finds nothing: it still reads as a
// result of no rows, as on the system SQLite, and a pragma that finds rows reads them.
TEST_F(SqliteEncryption, PragmasThatFindNothingReadAsNoRowsOnBothBuilds) {
    test::TTempDir dir;
    for (const char* key : {"", "k"}) {
        // The empty key gives a plain file and "k" an encrypted one; the trace shows which run
        // failed.
        SCOPED_TRACE(*key ? "encrypted" : "plain");
        // The file names differ by key: p.db and pk.db.
        auto connection = EncryptedConnection(dir.File(std::string("p") + key + ".db"), "leAES256", key);
        connection->ExecSQL("create table parent (id integer primary key)");
        connection->ExecSQL("create table child (id integer, parent integer references parent (id))");
        // parent has no foreign keys and no index, and table nowhere does not exist. The third
        // text also starts with blanks and a comment.
        for (const char* sql : {"PRAGMA foreign_key_list('parent')", "pragma index_list(parent)",
                                "  /* none */ PRAGMA table_info('nowhere')"}) {
            TUniQuery query;
            query.SetConnection(connection.get());
            query.SetSQL(sql);
            ASSERT_NO_THROW(query.Open()) << sql;
            EXPECT_TRUE(query.Eof()) << sql;
            query.Close();
        }
        TUniQuery found;
        found.SetConnection(connection.get());
        found.SetSQL("PRAGMA foreign_key_list('child')");
        found.Open();
        // child's single reference to parent gives one row.
        EXPECT_EQ(test::ReadAll(found).size(), 1u);
        // Confirms that table nowhere was never created.
        EXPECT_THROW(connection->ExecSQL("insert into nowhere values (1)"), EUniError);
    }
}

TEST_F(SqliteEncryption, UnknownAlgorithmNameIsRefused) {
    test::TTempDir dir;
    // An unknown algorithm name makes Connect throw.
    EXPECT_THROW(EncryptedConnection(dir.File("x.db"), "leRot13", "k")->Connect(), EUniError);
}

} // namespace
} // namespace zandolin
