/*
 * Tests that SSH tunnel options are saved to and loaded from both an ini session file and a
 * registry key. The session file always holds the password in its protected form, marked as
 * encrypted, and is readable by its owner only. The registry holds the password only when
 * SavePassword is set. Values left out of the file or the key load as defaults, such as port 22. A
 * password without the encrypted mark is taken as written. TearDown deletes the session file and
 * the registry's default file, so each test starts without stored values.
 */
#include "base/UMyIniFile.h"
#include "base/URegistry.h"
#include "db/UCryptUtil.h"
#include "db/USSHConnectionOption.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

void FillSample(TSSHConnectionOption& option, bool savePassword) {
    option.Host = "gate.example.org";
    option.Port = 2222;
    option.UserName = "tunnel";
    option.SavePassword = savePassword;
    option.Password = "s3cret pass";
}

void ExpectSample(const TSSHConnectionOption& actual, bool savePassword, const std::string& password) {
    EXPECT_EQ(actual.Host, "gate.example.org");
    EXPECT_EQ(actual.Port, 2222);
    EXPECT_EQ(actual.UserName, "tunnel");
    EXPECT_EQ(actual.SavePassword, savePassword);
    EXPECT_EQ(actual.Password, password);
}

class SSHConnectionOptionTest : public testing::Test {
protected:
    void TearDown() override {
        fs::remove(SessionFile);
        fs::remove(TRegistry::DefaultFileName());
    }

    const std::string SessionFile = std::string(std::getenv("HOME")) + "/tunnel.uld";
    const std::string LogonKey = "Software\\Pellucor\\SqlServerList\\sa@db1:1433:Sales";
};

TEST_F(SSHConnectionOptionTest, SessionFileKeepsTheProtectedPasswordWhateverSavePasswordSays) {
    // Both SavePassword settings are tried, and the password reaches the file either way.
    for (bool savePassword : {false, true}) {
        TSSHConnectionOption written;
        FillSample(written, savePassword);
        written.SaveToIni(SessionFile, "SourceDB");

        TMyIniFile ini(SessionFile);
        EXPECT_EQ(ini.ReadString("SourceDB", "SSHHost", ""), "gate.example.org");
        EXPECT_EQ(ini.ReadString("SourceDB", "SSHPort", ""), "2222");
        EXPECT_EQ(ini.ReadString("SourceDB", "SSHSavePassword", ""), savePassword ? "1" : "0");
        EXPECT_EQ(ini.ReadString("SourceDB", "SSHPasswordEncrypted", ""), "1");
        // Comparing with a new EncryptPassword call relies on the same text always encrypting to
        // the same string.
        EXPECT_EQ(ini.ReadString("SourceDB", "SSHPassword", ""), EncryptPassword("s3cret pass"));
        // Masking with perms::all keeps only the permission bits, which must be just owner read
        // and write.
        EXPECT_EQ(fs::status(SessionFile).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);

        TSSHConnectionOption loaded;
        loaded.LoadFromIni(SessionFile, "SourceDB");
        ExpectSample(loaded, savePassword, "s3cret pass");
        EXPECT_TRUE(loaded.PasswordEncrypted);
    }
}

TEST_F(SSHConnectionOptionTest, SessionFileReadDefaultsAndPlainPasswords) {
    // The file holds only a host and a plain password, with CRLF line ends. The port, user and
    // flags are left out so that their defaults show.
    std::ofstream(SessionFile) << "[TargetDB]\r\nUseSSH=1\r\nSSHHost=gate\r\nSSHPassword=plain\r\n";
    TSSHConnectionOption option;
    option.LoadFromIni(SessionFile, "TargetDB");
    EXPECT_EQ(option.Host, "gate");
    EXPECT_EQ(option.Port, 22);
    EXPECT_EQ(option.UserName, "");
    EXPECT_FALSE(option.SavePassword);
    EXPECT_FALSE(option.PasswordEncrypted);
    EXPECT_EQ(option.Password, "plain"); // not marked as protected, so taken as it is
}

TEST_F(SSHConnectionOptionTest, RegistryStoresThePasswordOnlyWhenAskedTo) {
    for (bool savePassword : {false, true}) {
        TSSHConnectionOption written;
        FillSample(written, savePassword);
        written.SaveToRegistry(LogonKey);

        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(LogonKey, false));
        // With SavePassword off, the registry holds an empty password, yet it is still marked as
        // encrypted.
        EXPECT_EQ(registry.ReadString("SSHPassword"), savePassword ? EncryptPassword("s3cret pass") : "");
        EXPECT_TRUE(registry.ReadBool("SSHPasswordEncrypted"));

        TSSHConnectionOption loaded;
        loaded.LoadFromRegistry(LogonKey);
        ExpectSample(loaded, savePassword, savePassword ? "s3cret pass" : "");
    }
}

TEST_F(SSHConnectionOptionTest, RegistryReadsMissingValuesAsDefaults) {
    TRegistry registry;
    // Passing true creates the key. This gives a key without SSHPort or SSHPasswordEncrypted, so
    // their defaults apply on load.
    registry.OpenKey(LogonKey, true);
    registry.WriteString("SSHHost", "gate");
    registry.WriteString("SSHPassword", "plain");

    TSSHConnectionOption option;
    option.LoadFromRegistry(LogonKey);
    EXPECT_EQ(option.Host, "gate");
    EXPECT_EQ(option.Port, 22);
    EXPECT_FALSE(option.SavePassword);
    EXPECT_FALSE(option.PasswordEncrypted);
    EXPECT_EQ(option.Password, "plain");
}

} // namespace
} // namespace zandolin
