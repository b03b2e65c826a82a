/*
 * Checks that re-adding a path moves it to the front without a duplicate, that the items are
 * stored where TMruList::ReadItems finds them, and that a new TSqlMruList loads the same items.
 */
#include "base/UMruList.h"
#include "base/USqlMruList.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

TEST(TSqlMruListTest, KeepsTheFilesMostRecentFirstUnderItsRegistryKey) {
    TSqlMruList list;
    list.Add("/tmp/a.sql");
    list.Add("/tmp/b.sql");
    list.Add("/tmp/a.sql");
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"/tmp/a.sql", "/tmp/b.sql"}));
    EXPECT_EQ(TMruList::ReadItems("Software\\Pellucor\\Zandolin\\SqlFileList"), list.Items());
    EXPECT_EQ(TSqlMruList().Items(), list.Items()); // another window sees the same list
}

} // namespace
} // namespace zandolin
