#include "app/UFileUtil.h"
#include "app/URttiUtil.h"
#include "engine/UBadFileCreator.h"
#include "engine/UUniDBReader.h"
#include "platform/UFolders.h"
#include "platform/UTextFile.h"
#include "platform/uni/UniTestSupport.h"
#include "plugins/sqlite/USqliteDBHelper.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

// A real reader whose rejected-row file is wherever the test says.
class TPlacedReader : public TUniDBReader {
public:
    std::string GetBadFileName() override { return Placed.empty() ? TUniDBReader::GetBadFileName() : Placed; }
    std::string Placed;
};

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
        Reader.TableName = "Orders";
        Reader.Sql = "select * from Orders order by id";
        BadFile = IncludeTrailingPathDelimiter(GetDocumentsFolder()) + "Zandolin/orders_bad.csv";
    }
    void TearDown() override {
        fs::remove(BadFile);
        fs::remove(BadFile + ".bak");
    }

    // One conversion: the rows whose ids are given are rejected.
    void Convert(std::initializer_list<int> rejected) {
        Reader.Open();
        Creator.SetReader(&Reader);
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
    TPlacedReader Reader;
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

TEST_F(BadFileCreatorTest, FileOfTheLastConversionOnly) {
    Convert({2});
    const std::string first = ReadFileBytes(BadFile);

    // Rows rejected again: the previous file becomes the ".bak" copy.
    Convert({1});
    EXPECT_EQ(ReadFileBytes(BadFile + ".bak"), first);
    EXPECT_NE(ReadFileBytes(BadFile), first);

    // No row rejected: no rejected-row file is left, and the copy stays the one it was.
    Convert({});
    EXPECT_FALSE(fs::exists(BadFile));
    EXPECT_EQ(ReadFileBytes(BadFile + ".bak"), first);
}

TEST_F(BadFileCreatorTest, UnwritablePlaceFallsBackToTheDocumentsFolder) {
    Reader.Placed = "/proc/no-such-folder/orders_bad.csv";
    Convert({2});
    EXPECT_EQ(Creator.GetFileName(), BadFile);
    EXPECT_EQ(ReadFileBytes(BadFile), "\xEF\xBB\xBF\"2\",\"ok\",\"ok\",\r\n");
}

} // namespace
} // namespace zandolin
