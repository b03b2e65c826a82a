// A table read in key ranges on several connections of the test SQL Server: the ranges' bounds cover
// every key once, the rows come in range order, a range that fails raises its error after the rows
// before it, and Stop ends ranges whose statements the server holds.
#include "engine/ConverterTestSupport.h"
#include "engine/UKeySplit.h"
#include "engine/URangeReader.h"
#include "engine/UUniDBReader.h"
#include "platform/uni/UniTestSupport.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace zandolin {
namespace {

const char* const Fixture = "CREATE TABLE dbo.Numbers (Id int NOT NULL PRIMARY KEY, Name varchar(20) NULL)\n"
                            "GENERATE 3000 ROWS INTO dbo.Numbers (Id = ROW, Name = 'n{row}')\n";

TEST(KeySplitTest, BoundariesCutTheSpanIntoDistinctAscendingRanges) {
    constexpr int64_t Min = std::numeric_limits<int64_t>::min();
    constexpr int64_t Max = std::numeric_limits<int64_t>::max();
    const struct {
        int64_t Min, Max, Ranges;
        std::vector<int64_t> Expected;
    } cases[] = {
        {1, 100, 4, {26, 51, 76}},
        {1, 3, 10, {2, 3}}, // never more ranges than keys
        {7, 7, 4, {}},
        {-10, 10, 1, {}},
        {Min, Max, 2, {0}}, // the whole span without overflow
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyBoundaries(c.Min, c.Max, c.Ranges), c.Expected)
            << c.Min << ".." << c.Max << " in " << c.Ranges;
}

TEST(KeySplitTest, StatementsTakeKeylessRowsFirstThenEveryKeyOnce) {
    EXPECT_EQ(RangeStatements("select * from t", "[k]", {10, 20}),
              (std::vector<std::string>{"select * from t where [k] is null", "select * from t where [k] < 10",
                                        "select * from t where [k] >= 10 and [k] < 20",
                                        "select * from t where [k] >= 20"}));
    EXPECT_EQ(RangeStatements("select * from t", "[k]", {}), (std::vector<std::string>{"select * from t"}));
}

class RangeReaderTest : public testing::Test {
protected:
    static void SetUpTestSuite() { test::RegisterConversionClasses(); }

    // A reader of Numbers whose result is read again in the ranges.
    void StartRanges(TUniDBReader& reader, std::vector<std::string> ranges) {
        Source->Connect();
        reader.SetConnection(Source.get());
        reader.SourceKind = "Table";
        reader.Sql = Select;
        reader.Open();
        TKeySplit split;
        split.Statements = std::move(ranges);
        split.Connections = 2;
        reader.StartRangeFetchers(std::move(split));
    }
    static std::vector<std::string> Ranges(const std::string& marker = "") {
        return {Select + " where [Id] < 1000", Select + " where [Id] >= 1000 and [Id] < 2000" + marker,
                Select + " where [Id] >= 2000"};
    }

    static inline const std::string Select = "select [Id], [Name] from [dbo].[Numbers]";
    std::unique_ptr<test::TestSqlServer> Server;
    std::unique_ptr<TUniConnection> Source;

    void StartServer(std::vector<std::string> arguments = {}) {
        Server = std::make_unique<test::TestSqlServer>(test::FixtureText{Fixture}, std::move(arguments));
        Source = test::SqlServerConnection(*Server);
    }
};

TEST_F(RangeReaderTest, RowsComeInRangeOrderAndAFailingRangeRaisesAfterTheRowsBeforeIt) {
    StartServer({"--fail-statement", "1", "--fail-match", "'refused'"});
    TUniDBReader whole;
    StartRanges(whole, Ranges());
    int64_t expected = 1;
    for (; whole.HasNext(); whole.Next()) {
        std::string text;
        whole.GetValue(0, text);
        ASSERT_EQ(text, std::to_string(expected++));
    }
    EXPECT_EQ(expected, 3001);

    TUniDBReader failing;
    StartRanges(failing, Ranges(" and [Name] <> 'refused'"));
    int64_t rows = 0;
    try {
        for (; failing.HasNext(); failing.Next())
            ++rows;
        ADD_FAILURE() << "the second range did not fail";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("fail"), std::string::npos) << error.what();
    }
    EXPECT_EQ(rows, 999) << "every row of the first range, then the failure at the second";
}

// The server holds every range's statement until it is cancelled: Stop must cancel them all rather
// than wait for the server.
TEST_F(RangeReaderTest, StopCancelsRangesTheServerHolds) {
    StartServer({"--stall-match", "'held'"});
    const std::vector<std::string> held = {Select + " where [Id] < 1000 and [Name] <> 'held'",
                                           Select + " where [Id] >= 1000 and [Name] <> 'held'"};
    TRangeReader ranges(*Source, held, 2, 2);
    ASSERT_NE(ranges.Start(), nullptr);
    ranges.Stop();
    EXPECT_EQ(ranges.Next(), nullptr);
}

} // namespace
} // namespace zandolin
