// Saved logons' passwords in a real keyring: gnome-keyring-daemon on a private session bus
// (dbus-run-session), unlocked with a test password. Where none can start, the tests say why and skip.
#include "base/UFolders.h"
#include "base/URegistry.h"
#include "base/UTextFile.h"
#include "db/UCryptUtil.h"
#include "db/USSHConnectionOption.h"
#include "db/USavedPassword.h"
#include "platform/USecretServiceStore.h"
#include "platform/uni/UniTestSupport.h"
#include "plugins/mssql/UMsSqlDBLogonOption.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

// Keeps the bus and the keyring running until it is destroyed; the bus's address, or why there is none.
constexpr std::string_view KeyringSession = R"(
printf test-keyring-password | gnome-keyring-daemon --foreground --unlock --components=secrets \
    >/dev/null 2>&1 &
keyring=$!
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; do
  kill -0 $keyring 2>/dev/null || { echo failed > "$1/address"; exit 1; }
  sleep 0.1
done
printf %s "$DBUS_SESSION_BUS_ADDRESS" > "$1/address.new" && mv "$1/address.new" "$1/address"
wait $keyring
)";

// Starts dbus-run-session running KeyringSession in a child process group and waits for the script
// to write the bus address. It then points DBUS_SESSION_BUS_ADDRESS at that bus. Reason stays
// empty on success and otherwise says why the tests skip.
class TPrivateKeyring {
public:
    TPrivateKeyring() {
        // A missing tool is caught before forking, so the reason names the exact program.
        for (const char* program :
             {"/usr/bin/dbus-run-session", "/usr/bin/gnome-keyring-daemon", "/usr/bin/dbus-send"})
            if (access(program, X_OK) != 0) {
                Reason = std::string(program) + " is missing (scripts/setup.sh installs it)";
                return;
            }
        Pid = fork();
        if (Pid == 0) {
            // The child gets its own process group, so the destructor's kill(-Pid) reaches
            // dbus-run-session, the shell, the daemon and the bus together.
            setpgid(0, 0);
            const std::string script(KeyringSession);
            // After the script, "sh" becomes $0 and the temporary folder becomes $1, where the
            // script writes its address file.
            execl("/usr/bin/dbus-run-session", "dbus-run-session", "--", "/bin/sh", "-c", script.c_str(),
                  "sh", Dir.File("").c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails; _exit skips the destructors and exit handlers copied
            // from the test process.
            _exit(127);
        }
        const std::string address = ReadAddress();
        // The script writes "failed" when the daemon ends before it owns the secrets name on the
        // bus.
        if (address.empty() || address == "failed") {
            Reason = "no keyring could start on a private session bus";
            return;
        }
        // Stores made from here on connect to the private bus.
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    ~TPrivateKeyring() {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (Pid > 0) {
            // SIGTERM goes to the whole group, then the child is reaped so no zombie stays.
            kill(-Pid, SIGTERM);
            waitpid(Pid, nullptr, 0);
        }
    }
    TPrivateKeyring(const TPrivateKeyring&) = delete;
    TPrivateKeyring& operator=(const TPrivateKeyring&) = delete;

    const std::string& NotStartedReason() const { return Reason; }

private:
    // Waits for the script to write the address, or to end without one.
    std::string ReadAddress() {
        // The script writes address.new and then renames it, so this read never sees half an
        // address.
        const std::string file = Dir.File("address");
        for (;;) {
            std::string text;
            if (ReadTextFileIfExists(file, text))
                return text;
            // WNOHANG checks whether the child has already ended without an address. Pid becomes
            // -1 so the destructor neither signals nor waits for a reaped process.
            if (waitpid(Pid, nullptr, WNOHANG) == Pid) {
                Pid = -1;
                return {};
            }
            // Polls every 50 ms, with no time limit other than the child ending.
            usleep(50 * 1000);
        }
    }

    test::TTempDir Dir;
    pid_t Pid = -1;
    std::string Reason;
};

// A SQL Server logon with SavePassword set, so SaveToRegistry stores its password.
std::unique_ptr<TMsSqlDBLogonOption> SavedLogon(const std::string& password) {
    auto logon = std::make_unique<TMsSqlDBLogonOption>();
    logon->Server = "db1";
    logon->Database = "Shop";
    logon->Authentication = "SQL Server Authentication";
    logon->UserName = "reader";
    logon->Password = password;
    logon->SavePassword = true;
    return logon;
}

std::string StoreText() {
    // The raw store text is searched for any protected form of a password.
    return ReadFileBytes(GetConfigFolder() + "registry.ini");
}

// No session bus: the store does not answer, and the window says where the password is kept. (First:
// a process keeps the bus connection it made.)
TEST(SecretServiceStoreWithoutBusTest, PasswordsStayProtectedInTheStore) {
    // With no bus address, Answering gives null and SavedPasswordPlace names the fallback, yet the
    // password still makes the round trip through the protected form.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    TSecretStore::SetCurrent(std::make_unique<TSecretServiceStore>());
    EXPECT_EQ(TSecretStore::Answering(), nullptr);
    EXPECT_EQ(SavedPasswordPlace(), "Password kept protected in your settings, readable by you only");
    SavedLogon("Plain-Store-4")->SaveToRegistry("no keyring");
    TMsSqlDBLogonOption loaded;
    loaded.LoadFromRegistry("no keyring");
    EXPECT_EQ(loaded.Password, "Plain-Store-4");
    // Clearing the store means later tests begin with none set.
    TSecretStore::SetCurrent(nullptr);
}

// One keyring for the suite: a process keeps the bus connection it made first.
class SecretServiceStoreTest : public testing::Test {
protected:
    // The keyring starts once before the first test of the suite and stops after the last.
    static void SetUpTestSuite() { Keyring = std::make_unique<TPrivateKeyring>(); }
    static void TearDownTestSuite() { Keyring.reset(); }
    void SetUp() override {
        // Each test skips with the keyring's reason when it did not start.
        if (!Keyring->NotStartedReason().empty())
            GTEST_SKIP() << Keyring->NotStartedReason();
    }
    // Each test sets its own store; clearing it here lets
    // ProtectedPasswordOfAnEarlierStoreMovesIntoTheKeyring save with no keyring at first.
    void TearDown() override { TSecretStore::SetCurrent(nullptr); }

    static inline std::unique_ptr<TPrivateKeyring> Keyring;
};

TEST_F(SecretServiceStoreTest, SavedPasswordsGoToTheKeyringAndComeBack) {
    TSecretStore::SetCurrent(std::make_unique<TSecretServiceStore>());
    ASSERT_NE(TSecretStore::Answering(), nullptr);
    EXPECT_EQ(SavedPasswordPlace(), "Password kept in the keyring");

    auto saved = SavedLogon("Keyring-Secret-1");
    saved->UseSSH = true;
    saved->SSHOption().Host = "gate";
    saved->SSHOption().Password = "Tunnel-Secret-2";
    saved->SSHOption().SavePassword = true;
    saved->SaveToRegistry("kept");
    // Neither secret may appear in the store in its protected form, so both are held only by the
    // keyring.
    for (const std::string secret : {"Keyring-Secret-1", "Tunnel-Secret-2"})
        EXPECT_EQ(StoreText().find(EncryptPassword(secret)), std::string::npos) << "no protected form of it";

    TMsSqlDBLogonOption loaded;
    loaded.LoadFromRegistry("kept");
    EXPECT_EQ(loaded.Password, "Keyring-Secret-1");
    EXPECT_EQ(loaded.SSHOption().Password, "Tunnel-Secret-2");

    // Not saved any more: it leaves the keyring too.
    saved->SavePassword = false;
    // Saving with SavePassword off also deletes the keyring entry, so Lookup by the item key finds
    // nothing.
    saved->SaveToRegistry("kept");
    TMsSqlDBLogonOption forgotten;
    forgotten.LoadFromRegistry("kept");
    EXPECT_EQ(forgotten.Password, "");
    EXPECT_EQ(TSecretStore::Current()->Lookup(loaded.GetItemKey("kept")), std::nullopt);
}

TEST_F(SecretServiceStoreTest, ProtectedPasswordOfAnEarlierStoreMovesIntoTheKeyring) {
    // With no store set, the password is saved in protected form and the flag PasswordInKeyring is
    // 0.
    SavedLogon("Moved-Secret-3")->SaveToRegistry("earlier"); // no keyring set: the protected form
    const std::string before = StoreText();
    EXPECT_NE(before.find("PasswordInKeyring=0"), std::string::npos) << before;

    TSecretStore::SetCurrent(std::make_unique<TSecretServiceStore>());
    TMsSqlDBLogonOption loaded;
    // Loading with a keyring present moves the password into it and sets the flag to 1.
    loaded.LoadFromRegistry("earlier");
    EXPECT_EQ(loaded.Password, "Moved-Secret-3");
    EXPECT_NE(StoreText().find("PasswordInKeyring=1"), std::string::npos);
    EXPECT_EQ(TSecretStore::Current()->Lookup(loaded.GetItemKey("earlier")), "Moved-Secret-3");

    TMsSqlDBLogonOption again;
    // The second load reads the password from the keyring.
    again.LoadFromRegistry("earlier");
    EXPECT_EQ(again.Password, "Moved-Secret-3");
}

} // namespace
} // namespace zandolin
