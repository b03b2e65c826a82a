/*
 * Tests TRegistry, a key and value store kept in one ini file in the config folder, with each key
 * path as a section name. Keys open by absolute path with a leading backslash or relative to the
 * open key, compare without case, and can be created when opened. Every test deletes the store
 * file before and after.
 */
#include "base/URegistry.h"
#include "base/UTextFile.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

class RegistryTest : public testing::Test {
protected:
    void SetUp() override { fs::remove(TRegistry::DefaultFileName()); }
    void TearDown() override { fs::remove(TRegistry::DefaultFileName()); }
};

TEST_F(RegistryTest, StoreLivesInTheConfigHomeWithMode0600) {
    // The store is registry.ini in the config folder, and the first write creates it with mode
    // 0600.
    const std::string expected = std::string(std::getenv("XDG_CONFIG_HOME")) + "/zandolin/registry.ini";
    EXPECT_EQ(TRegistry::DefaultFileName(), expected);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\Pellucor\\Zandolin", true));
    registry.WriteString("NotShowLaunch", "-1");
    EXPECT_EQ(fs::status(expected).permissions(), fs::perms(0600));
    // The key path is the section name as written, and lines end in CRLF.
    EXPECT_EQ(ReadFileBytes(expected), "[Software\\Pellucor\\Zandolin]\r\nNotShowLaunch=-1\r\n");
}

TEST_F(RegistryTest, RoundTripWithSubKeyListing) {
    {
        TRegistry registry;
        // Opening a missing key without create fails and returns false.
        EXPECT_FALSE(registry.OpenKey("Software\\Pellucor\\SqlServerList", false));
        ASSERT_TRUE(registry.OpenKey("\\Software\\Pellucor\\SqlServerList\\sa@db1:1433:Sales", true));
        registry.WriteString("Server", "db1");
        registry.WriteInteger("Port", 1433);
        registry.WriteBool("Encrypt", true);
        ASSERT_TRUE(registry.OpenKey("\\Software\\Pellucor\\SqlServerList\\sa@db2:1433:HR", true));
        ASSERT_TRUE(registry.OpenKey("Options", true)); // relative to the open key
        registry.WriteString("Timeout", "30");
        ASSERT_TRUE(registry.OpenKey("\\Software\\Pellucor\\SqliteList\\main.db", true));
    }
    TRegistry registry;
    // Lookup ignores case, while sub-key names are listed in the case they were written with.
    ASSERT_TRUE(registry.OpenKey("software\\pellucor\\sqlserverlist", false));
    std::vector<std::string> names;
    registry.GetKeyNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"sa@db1:1433:Sales", "sa@db2:1433:HR"}));

    ASSERT_TRUE(registry.OpenKey("sa@db1:1433:Sales", false));
    EXPECT_EQ(registry.ReadString("SERVER"), "db1");
    EXPECT_EQ(registry.ReadInteger("Port"), 1433);
    EXPECT_TRUE(registry.ReadBool("Encrypt"));
    EXPECT_EQ(registry.ReadString("Missing"), "");
    // A missing value reads as an empty string, but ReadInteger raises on a missing or non-numeric
    // value.
    EXPECT_THROW(registry.ReadInteger("Missing"), ERegistryException);
    EXPECT_THROW(registry.ReadInteger("Server"), ERegistryException);
    registry.GetValueNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Server", "Port", "Encrypt"}));
    EXPECT_TRUE(registry.DeleteValue("Encrypt"));
    EXPECT_FALSE(registry.ValueExists("Encrypt"));

    registry.CloseKey();
    ASSERT_TRUE(registry.OpenKey("\\Software\\Pellucor", false));
    registry.GetKeyNames(names);
    // Only direct children are listed, not their own sub-keys.
    EXPECT_EQ(names, (std::vector<std::string>{"SqlServerList", "SqliteList"}));

    // DeleteKey removes the key with all its sub-keys and returns false once the key is gone.
    EXPECT_TRUE(registry.DeleteKey("\\Software\\Pellucor\\SqlServerList"));
    EXPECT_FALSE(registry.KeyExists("\\Software\\Pellucor\\SqlServerList\\sa@db2:1433:HR\\Options"));
    EXPECT_TRUE(registry.KeyExists("\\Software\\Pellucor\\SqliteList\\main.db"));
    EXPECT_FALSE(registry.DeleteKey("\\Software\\Pellucor\\SqlServerList"));
}

TEST_F(RegistryTest, ValuesComeBackExactly) {
    // Blanks, quotes, line breaks, backslashes, an = and an empty string must all read back
    // unchanged through a second TRegistry.
    const std::string values[] = {"  padded  ", "\"quoted\"", "'single'", "two\r\nlines", "C:\\path\\",
                                  "\"",         "a=b",        "",         "ends with \\"};
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\Pellucor\\Zandolin\\Recent", true));
    for (size_t i = 0; i < std::size(values); ++i)
        registry.WriteString("v" + std::to_string(i), values[i]);
    TRegistry reader;
    ASSERT_TRUE(reader.OpenKey("Software\\Pellucor\\Zandolin\\Recent", false));
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(reader.ReadString("v" + std::to_string(i)), values[i]);
}

} // namespace
} // namespace zandolin
