#include "plugins/sqlite/USqliteCopyRoom.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

// Rows stored today tell a row's size better than the sample (indexes and pages included); the
// sample tells it for a table without rows; a source that cannot count is taken to be as big as
// the table.
TEST(SqliteCopyRoomTest, EstimateTakesTheBestSizeKnown) {
    const struct {
        TStoredTable Today;
        TSourceSize Source;
        int64_t Expected;
    } cases[] = {
        {{4096 * 100, 1000}, {2000, 50}, 2000 * 409},
        {{4096, 0}, {2000, 50}, 2000 * 50},
        {{4096 * 100, 1000}, {-1, 50}, 4096 * 100},
        {{0, 0}, {-1, 50}, 0},
        {{0, 0}, {0, 50}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EstimateCopyBytes(c.Today, c.Source), c.Expected)
            << c.Today.Bytes << " bytes, " << c.Today.Rows << " rows today; " << c.Source.Rows << " rows of "
            << c.Source.BytesPerRow;
}

} // namespace
} // namespace zandolin
