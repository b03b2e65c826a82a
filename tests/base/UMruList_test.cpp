/*
 * Tests TMruList, which stores up to ten recent paths under one registry key in the shell's MRU
 * layout: each path sits in a value named by a letter, and an MRUList string gives the letters
 * newest first. Every test deletes the registry file before and after, so all stored values come
 * from the test itself.
 */
#include "base/UMruList.h"
#include "base/URegistry.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view Key = "Software\\Pellucor\\Zandolin\\TableSessions";

class MruListTest : public testing::Test {
protected:
    void SetUp() override { fs::remove(TRegistry::DefaultFileName()); }
    void TearDown() override { fs::remove(TRegistry::DefaultFileName()); }

    // Reads a raw value through a new TRegistry, bypassing the list, to check the stored layout.
    static std::string Stored(std::string_view name) {
        TRegistry registry;
        registry.OpenKey(Key, false);
        return registry.ReadString(name);
    }
};

using Items = std::vector<std::string>;

TEST_F(MruListTest, KeepsTheShellLayoutMostRecentFirst) {
    TMruList list{std::string(Key)};
    list.Add("/s/one.uld");
    list.Add("/s/two.uld");
    list.Add("/s/three.uld");
    EXPECT_EQ(list.Items(), (Items{"/s/three.uld", "/s/two.uld", "/s/one.uld"}));
    // Slots a, b and c were given out in insertion order; MRUList lists them newest first.
    EXPECT_EQ(Stored("MRUList"), "cba");
    EXPECT_EQ(Stored("a"), "/s/one.uld");

    list.Add("/s/one.uld"); // moves to the front, keeps its slot
    EXPECT_EQ(TMruList::ReadItems(Key), (Items{"/s/one.uld", "/s/three.uld", "/s/two.uld"}));
    EXPECT_EQ(Stored("MRUList"), "acb");
}

TEST_F(MruListTest, AFullListDropsItsLeastRecentEntry) {
    TMruList list{std::string(Key)};
    for (int i = 1; i <= 11; ++i)
        list.Add("/s/" + std::to_string(i) + ".ula");
    const Items items = list.Items();
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items.front(), "/s/11.ula");
    EXPECT_EQ(items.back(), "/s/2.ula");
}

TEST_F(MruListTest, ListsWithoutKeyOrWithDamagedOrderStayUsable) {
    // A list without a key neither remembers items nor creates the registry file.
    TMruList unbound;
    unbound.Add("/s/x.uld");
    EXPECT_TRUE(unbound.Items().empty());
    EXPECT_FALSE(fs::exists(TRegistry::DefaultFileName()));

    TRegistry registry;
    registry.OpenKey(Key, true);
    registry.WriteString("a", "/s/a.uld");
    registry.WriteString("MRUList", "a?az"); // unknown, repeated and empty slots are skipped
    EXPECT_EQ(TMruList::ReadItems(Key), (Items{"/s/a.uld"}));
    TMruList list{std::string(Key)};
    list.Add("/s/b.uld");
    // Adding to a list loaded from a damaged order still puts the new path first and keeps the old
    // one.
    EXPECT_EQ(list.Items(), (Items{"/s/b.uld", "/s/a.uld"}));
    EXPECT_TRUE(list.Remove("/s/a.uld"));
    EXPECT_EQ(list.Items(), (Items{"/s/b.uld"}));
}

} // namespace
} // namespace zandolin
