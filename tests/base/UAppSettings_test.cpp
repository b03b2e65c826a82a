/*
 * Tests the registry-backed settings. Reading a missing string value creates it empty. ShowLaunch
 * comes from the stored NotShowLaunch value, where only "-1" turns it off, and is written back as
 * "-1" or "0".
 */
#include "base/UAppSettings.h"
#include "base/URegistry.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

class AppSettingsTest : public testing::Test {
protected:
    // The settings file is removed before and after each test, so values from other tests cannot
    // leak in.
    void SetUp() override { fs::remove(TRegistry::DefaultFileName()); }
    void TearDown() override { fs::remove(TRegistry::DefaultFileName()); }
};

TEST_F(AppSettingsTest, RegReadStringCreatesMissingValues) {
    EXPECT_EQ(RegReadString("Software\\Pellucor\\Zandolin", "LastDir"), "");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\Pellucor\\Zandolin", false));
    EXPECT_TRUE(registry.ValueExists("LastDir"));
    RegWriteString("Software\\Pellucor\\Zandolin", "LastDir", "/home/u/sessions");
    EXPECT_EQ(RegReadString("Software\\Pellucor\\Zandolin", "LastDir"), "/home/u/sessions");
}

TEST_F(AppSettingsTest, ShowLaunchIsTheNegationOfNotShowLaunch) {
    struct Case {
        const char* stored;
        bool showLaunch;
    };
    const Case cases[] = {{nullptr, true}, {"-1", false}, {"0", true}, {"", true}, {"garbage", true}};
    for (const Case& c : cases) {
        // Removing the file in every case keeps the "absent" case from seeing the previous case's
        // value.
        fs::remove(TRegistry::DefaultFileName());
        if (c.stored)
            RegWriteString(AppRegistryKey, "NotShowLaunch", c.stored);
        // Reloading here makes ShowLaunch reflect the value just written.
        TAppSettings::Load();
        EXPECT_EQ(TAppSettings::ShowLaunch(), c.showLaunch) << (c.stored ? c.stored : "absent");
    }
    TAppSettings::SetShowLaunch(false);
    EXPECT_EQ(RegReadString(AppRegistryKey, "NotShowLaunch"), "-1");
    TAppSettings::SetShowLaunch(true);
    EXPECT_EQ(RegReadString(AppRegistryKey, "NotShowLaunch"), "0");
}

} // namespace
} // namespace zandolin
