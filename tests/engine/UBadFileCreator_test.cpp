#include "base/UFileUtil.h"
#include "base/UFolders.h"
#include "base/URttiUtil.h"
#include "base/UTextFile.h"
#include "engine/UBadFileCreator.h"
#include "engine/UUniDBReader.h"
#include "platform/uni/UniTestSupport.h"
#include "plugins/sqlite/USqliteDBHelper.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

class BadFileCreatorTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TRttiUtil::RegisterClass<TSqliteDBHelper>("USqliteDBHelper"); }

    void SetUp() override {
        Connection = test::SqliteConnection(Dir.File("source.db"));
        Connection->Connect();
        Connection->ExecSQL("create table Orders (id integer, name text, note text, data blob)");
        Connection->ExecSQL("insert into Orders values "
                            "(1, 'plain', 'a, \"quoted\" value', x'00FF'),"
                            "(2, 'ok', 'ok', null),"
                            "(3, '', null, x''),"
                            "(4, 'zwei\r\nZeilen', 'Grüße\n', null)");
        Reader.SetConnection(Connection.get());
        Reader.SourceKind = "Table";
        Reader.TableName = "Source Orders";
        Reader.Sql = "select * from Orders order by id";
        BadFile = IncludeTrailingPathDelimiter(GetDocumentsFolder()) + "Zandolin/orders_bad.csv";
    }
    void TearDown() override {
        fs::remove(BadFile);
        fs::remove(BadFile + ".bak");
    }

    // One conversion into the table Orders: the rows whose ids are given are rejected.
    void Convert(std::initializer_list<int> rejected) {
        Reader.Open();
        Creator.SetReader(&Reader, "Orders");
        Creator.StartCreate();
        for (; Reader.HasNext(); Reader.Next()) {
            std::string id;
            Reader.GetValue(0, id);
            for (int row : rejected)
                if (std::to_string(row) == id)
                    Creator.WriteCurrentRow();
        }
        Creator.Close();
        Reader.Close();
    }

    test::TTempDir Dir;
    std::unique_ptr<TUniConnection> Connection;
    TUniDBReader Reader;
    TBadFileCreator Creator;
    std::string BadFile;
};

// Every value stays one field, whatever it holds; NULL is an empty field, an empty text a quoted one.
TEST_F(BadFileCreatorTest, RejectedRowsReadBackAsTheSameFields) {
    Convert({1, 3, 4});
    EXPECT_EQ(Creator.GetFileName(), BadFile);
    EXPECT_EQ(ReadFileBytes(BadFile), "\xEF\xBB\xBF"
                                      "\"1\",\"plain\",\"a, \"\"quoted\"\" value\",\"00FF\"\r\n"
                                      "\"3\",\"\",,\"\"\r\n"
                                      "\"4\",\"zwei\r\nZeilen\",\"Grüße\n\",\r\n");
}

// The file holds source rows: only its owner reads it.
TEST_F(BadFileCreatorTest, NamedAfterTheDestinationAndReadableByItsOwnerOnly) {
    Convert({2});
    EXPECT_EQ(Creator.GetFileName(), BadFile);
    struct stat st {};
    ASSERT_EQ(::stat(BadFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(BadFileCreatorTest, EarlierFileKeptUntilANewOneIsWritten) {
    Convert({2});
    const std::string first = ReadFileBytes(BadFile);

    // No row rejected (or a run that failed before its rows): the earlier file stays as it is.
    Convert({});
    EXPECT_EQ(ReadFileBytes(BadFile), first);
    EXPECT_FALSE(fs::exists(BadFile + ".bak"));

    // Rows rejected again: the earlier file becomes the ".bak" copy.
    Convert({1});
    EXPECT_EQ(ReadFileBytes(BadFile + ".bak"), first);
    EXPECT_NE(ReadFileBytes(BadFile), first);
}

// Sources loaded into one table share its file, from the first to the last; the next run replaces it.
TEST_F(BadFileCreatorTest, SourcesOfOneTableShareItsFile) {
    const auto set = [&](std::initializer_list<int> first, std::initializer_list<int> second) {
        Creator.SetSharedFile(false, true);
        Convert(first);
        Creator.SetSharedFile(true, false);
        Convert(second);
    };
    set({2}, {4});
    const std::string both = ReadFileBytes(BadFile);
    EXPECT_EQ(both, "\xEF\xBB\xBF\"2\",\"ok\",\"ok\",\r\n\"4\",\"zwei\r\nZeilen\",\"Grüße\n\",\r\n");
    set({}, {1});
    EXPECT_EQ(ReadFileBytes(BadFile + ".bak"), both);
}

} // namespace
} // namespace zandolin
