/*
 * Checks that the default field type is read from the [DBImport] section of config.ini only when
 * Load runs; a file written later changes nothing until the next Load.
 */
#include "base/UDBImportSettings.h"
#include "base/UFolders.h"
#include "base/UTextFile.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

class ImportSettingsTest : public testing::Test {
protected:
    void SetUp() override { ConfigFile = GetConfigFolder() + "config.ini"; }
    // Removes the file and reloads, so the cached value does not carry into other tests.
    void TearDown() override {
        fs::remove(ConfigFile);
        TDBImportSettings::Load();
    }
    void WriteConfig(std::string_view text) { WriteFileAtomic(ConfigFile, text); }
    std::string ConfigFile;
};

TEST_F(ImportSettingsTest, DefaultFieldTypeIsReadOnce) {
    TDBImportSettings::Load();
    EXPECT_EQ(TDBImportSettings::DefaultFieldType(), "");
    WriteConfig("[DBImport]\r\nDefaultFieldType=varchar(255)\r\n");
    EXPECT_EQ(TDBImportSettings::DefaultFieldType(), ""); // until the next start
    TDBImportSettings::Load();
    EXPECT_EQ(TDBImportSettings::DefaultFieldType(), "varchar(255)");
}

} // namespace
} // namespace zandolin
