/*
 * Checks how logon options are kept: in the registry under a list key per database kind with an
 * item key per logon name, and in session files as an ini section. The fixture deletes the
 * registry's default file before and after each test so that saved logons start empty. Passwords
 * are stored as EncryptPassword's text and marked PasswordEncrypted=1. Registry entries keep them
 * only with SavePassword set, while session files always keep them and are written with mode 0600.
 */
#include "base/UMyIniFile.h"
#include "base/URegistry.h"
#include "base/UStringList.h"
#include "db/UCryptUtil.h"
#include "db/UDBLogonOption.h"
#include "plugins/mssql/UMsSqlDBLogonOption.h"
#include "plugins/sqlite/USqliteDBLogonOption.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

class TDBLogonOptionTest : public testing::Test {
protected:
    void SetUp() override {
        fs::remove(TRegistry::DefaultFileName());
        std::string pattern = (fs::temp_directory_path() / "zandolin-logon-XXXXXX").string();
        Folder = mkdtemp(pattern.data());
    }
    void TearDown() override {
        fs::remove(TRegistry::DefaultFileName());
        fs::remove_all(Folder);
    }

    // Opens the key without creating it and fails the test when it is absent.
    static std::string StoredValue(const std::string& key, const std::string& name) {
        TRegistry registry;
        EXPECT_TRUE(registry.OpenKey(key, false)) << key;
        return registry.ReadString(name);
    }

    fs::path Folder;
};

TEST_F(TDBLogonOptionTest, ListKeysFollowTheDatabaseKind) {
    EXPECT_EQ(TMsSqlDBLogonOption().GetRegistryKey(), "Software\\Pellucor\\SqlServerList");
    EXPECT_EQ(TSqliteDBLogonOption().GetRegistryKey(), "Software\\Pellucor\\SqliteList");
    // Each backslash of the logon name becomes "//", so "db1\SQL2019" stays inside one item key
    // instead of opening a subkey.
    EXPECT_EQ(TMsSqlDBLogonOption().GetItemKey("sa@db1\\SQL2019:1433:Sales"),
              "Software\\Pellucor\\SqlServerList\\sa@db1//SQL2019:1433:Sales");
}

TEST_F(TDBLogonOptionTest, SavedNamesAreUnescapedAndLastTimeIsNoLogon) {
    TMsSqlDBLogonOption option;
    option.SaveToRegistry("sa@db1\\SQL2019:1433:Sales");
    {
        // Older data wrote "\" as "_$slash$_"; "LastTime" holds no logon.
        TRegistry registry;
        registry.OpenKey(option.GetRegistryKey() + "\\sa@old_$slash$_INST:1433:HR", true);
        registry.WriteString("Server", "old\\INST");
        // The leading backslash starts this path from the root instead of from the key opened just
        // before.
        registry.OpenKey("\\" + option.GetRegistryKey() + "\\LastTime", true);
        registry.WriteString("Value", "x");
    }
    TStringList names;
    option.GetSavedNames(names);
    // Both names read back with a real backslash, and "LastTime" is left out.
    EXPECT_EQ(names, (TStringList{"sa@db1\\SQL2019:1433:Sales", "sa@old\\INST:1433:HR"}));
}

TEST_F(TDBLogonOptionTest, RegistryKeepsThePasswordProtectedAndOnlyWhenSaved) {
    TSqliteDBLogonOption option;
    option.Database = "/data/a.db";
    option.Password = "s3cret'x";
    option.SavePassword = true;
    option.UseUnicode = "True";
    option.SaveToRegistry("/data/a.db");
    std::string key = option.GetItemKey("/data/a.db");
    // The stored text equals a fresh EncryptPassword of the same password, so the same password
    // always encrypts to the same text.
    EXPECT_EQ(StoredValue(key, "Password"), EncryptPassword("s3cret'x"));
    EXPECT_EQ(StoredValue(key, "PasswordEncrypted"), "1");

    TSqliteDBLogonOption loaded;
    loaded.LoadFromRegistry("/data/a.db");
    EXPECT_EQ(loaded.Password, "s3cret'x");
    EXPECT_TRUE(loaded.SavePassword);
    EXPECT_EQ(loaded.UseUnicode, "True");
    EXPECT_EQ(loaded.Database, "/data/a.db");

    option.SavePassword = false;
    option.SaveToRegistry("/data/a.db");
    // Saving again with SavePassword off empties the stored password of that entry.
    EXPECT_EQ(StoredValue(key, "Password"), "");
}

TEST_F(TDBLogonOptionTest, AbsentRegistryValuesReadAsDefaults) {
    {
        TRegistry registry;
        registry.OpenKey("Software\\Pellucor\\SqliteList\\plain.db", true);
        registry.WriteString("Database", "plain.db");
        registry.WriteString("Password", "plain");
    }
    TSqliteDBLogonOption option;
    option.LoadFromRegistry("plain.db");
    // Values never written read as UseUnicode "0", SavePassword false and UseSSH false.
    EXPECT_EQ(option.UseUnicode, "0");
    EXPECT_FALSE(option.SavePassword);
    EXPECT_FALSE(option.UseSSH);
    EXPECT_EQ(option.Password, "plain"); // not marked as protected: taken as it is
}

TEST_F(TDBLogonOptionTest, LastUsedLogonPerSide) {
    TMsSqlDBLogonOption option;
    option.SetLastName("sa@db1:1433:Sales", "");
    option.SetLastName("sa@db2:1433:HR", "Source");
    EXPECT_EQ(option.GetLastName(""), "sa@db1:1433:Sales");
    EXPECT_EQ(option.GetLastName("Source"), "sa@db2:1433:HR");
    EXPECT_EQ(option.GetLastName("Dest"), "");
    // The side "" is kept under LastServer and "Source" under LastSourceServer; a side never set,
    // such as "Dest", reads as empty.
    EXPECT_EQ(StoredValue(option.GetRegistryKey(), "LastSourceServer"), "sa@db2:1433:HR");
    EXPECT_EQ(StoredValue(option.GetRegistryKey(), "LastServer"), "sa@db1:1433:Sales");
}

TEST_F(TDBLogonOptionTest, SessionFileKeepsTheProtectedPasswordInAPrivateFile) {
    std::string file = (Folder / "job.uld").string();
    TSqliteDBLogonOption option;
    option.Database = "/data/a.db";
    option.Password = "pw";
    option.SavePassword = false; // a session file keeps it anyway: it must log on unattended
    option.SaveToIni(file, "TargetDB");

    TMyIniFile ini(file);
    EXPECT_EQ(ini.ReadString("TargetDB", "Password", ""), EncryptPassword("pw"));
    EXPECT_EQ(ini.ReadString("TargetDB", "SavePassword", ""), "0");
    EXPECT_EQ(ini.ReadString("TargetDB", "PasswordEncrypted", ""), "1");
    EXPECT_EQ(ini.ReadString("TargetDB", "DBType", ""), "Sqlite");
    // The file is private to its owner, since it holds the encrypted password.
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600));

    TSqliteDBLogonOption loaded;
    loaded.LoadFromIni(file, "TargetDB");
    EXPECT_EQ(loaded.Password, "pw");
    EXPECT_EQ(loaded.Database, "/data/a.db");
    // In a session file the unwritten UseUnicode reads back as "False", while the registry default
    // is "0".
    EXPECT_EQ(loaded.UseUnicode, "False");
}

TEST_F(TDBLogonOptionTest, DescriptionNamesKindTunnelAndUnicode) {
    TMsSqlDBLogonOption option;
    option.UseSSH = true;
    option.UseUnicode = "True";
    // UseSSH true is written as -1.
    EXPECT_EQ(option.GetDescription(), "DBType: SQL Server, UseSSH: -1, UseUnicode: True");
    EXPECT_EQ(option.GetTitle(), "SQL Server");
}

} // namespace
} // namespace zandolin
