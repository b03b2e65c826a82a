/*
 * Checks how the read buffer size is chosen from config.ini. A [DBRead] ReadBuffer other than 50
 * wins. When it is 50 or absent, the [Unload] value is used if there is one. Here, non-numeric,
 * zero and negative values all give 50.
 */
#include "base/UDBReadSettings.h"
#include "base/UFolders.h"
#include "base/UTextFile.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

class ReadSettingsTest : public testing::Test {
protected:
    void SetUp() override { ConfigFile = GetConfigFolder() + "config.ini"; }
    void TearDown() override {
        fs::remove(ConfigFile);
        TDBReadSettings::Load();
    }
    void WriteConfig(std::string_view text) { WriteFileAtomic(ConfigFile, text); }
    std::string ConfigFile;
};

TEST_F(ReadSettingsTest, ReadBufferFallsBackToUnloadOnlyAtFifty) {
    struct Case {
        std::string_view config;
        int32_t readBuffer;
    };
    // For example, DBRead 50 with Unload 200 gives 200, because 50 counts as unset, while DBRead
    // 100 keeps 100 despite Unload 200.
    const Case cases[] = {
        {"", 50},
        {"[DBRead]\r\nReadBuffer=50\r\n[Unload]\r\nReadBuffer=200\r\n", 200},
        {"[Unload]\r\nReadBuffer=200\r\n", 200},
        {"[DBRead]\r\nReadBuffer=100\r\n[Unload]\r\nReadBuffer=200\r\n", 100},
        {"[DBRead]\r\nReadBuffer=lots\r\n", 50},
        {"[DBRead]\r\nReadBuffer=0\r\n", 50},
        {"[DBRead]\r\nReadBuffer=-5\r\n", 50},
    };
    for (const Case& c : cases) {
        WriteConfig(c.config);
        TDBReadSettings::Load();
        EXPECT_EQ(TDBReadSettings::ReadBuffer(), c.readBuffer) << c.config;
    }
    fs::remove(ConfigFile);
    TDBReadSettings::Load();
    EXPECT_EQ(TDBReadSettings::ReadBuffer(), 50);
}

} // namespace
} // namespace zandolin
