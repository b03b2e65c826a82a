// Test entry: every test program runs with a private HOME and XDG folders, so no test reads or
// writes the developer's own settings, registry store or documents. A test's write into the real
// home's registry store all the same fails the test after which it was seen, and the program.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pwd.h>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

// The registry store of the home the tests were started in.
std::string RealRegistryStore() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/Pellucor/registry.ini";
    const char* home = std::getenv("HOME");
    if (!home || !home[0])
        if (const passwd* user = getpwuid(getuid()))
            home = user->pw_dir;
    return std::string(home ? home : "") + "/.config/Pellucor/registry.ini";
}

// The lines of the store that name a test's temporary files ("/tmp/zandolin-..."): what a test that
// wrote into it would leave, while the developer's own use of the program, say during a test run,
// leaves none.
std::set<std::string> TestLinesOf(const std::string& store) {
    const std::string mark = (std::filesystem::temp_directory_path() / "zandolin-").string();
    std::set<std::string> lines;
    std::ifstream file(store);
    for (std::string line; std::getline(file, line);)
        if (line.find(mark) != std::string::npos)
            lines.insert(line);
    return lines;
}

void UsePrivateHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zandolin-test-home-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("zandolin tests: cannot make a private HOME");
        std::exit(1);
    }
    setenv("HOME", pattern.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    // Nor the developer's keyring: no session bus, unless a test starts a private one.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
    for (const char* password :
         {"ZANDOLIN_MSSQL_PASSWORD", "ZANDOLIN_SQLITE_PASSWORD", "ZANDOLIN_SSH_PASSWORD"})
        unsetenv(password);
}

// Fails the test after which the real home's registry store holds a new line naming a test's
// temporary files (its end event comes before the result printer's, so the printer reports the
// failure), and the program for one that came after the last test.
class TRealHomeGuard : public testing::EmptyTestEventListener {
public:
    explicit TRealHomeGuard(std::string store) : Store(std::move(store)), Known(TestLinesOf(Store)) {}
    void OnTestEnd(const testing::TestInfo&) override {
        if (const std::string line = NewTestLine(); !line.empty())
            ADD_FAILURE() << "the test wrote into the real home's registry store " << Store << ": " << line;
    }
    // A line naming a test's files that the store did not hold at the last look; empty when none.
    std::string NewTestLine() {
        std::string found;
        for (const std::string& line : TestLinesOf(Store))
            if (Known.insert(line).second && found.empty())
                found = line;
        return found;
    }

private:
    std::string Store;
    std::set<std::string> Known;
};

// When a suite's set-up fails, gtest skips its tests and prints "[  SKIPPED ]", which ctest takes for
// a skipped test even though the program fails. Each such test fails instead, so that ctest sees it.
class TSuiteSetUpFailureListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        const testing::TestSuite* suite = testing::UnitTest::GetInstance()->current_test_suite();
        if (suite && suite->ad_hoc_test_result().Failed())
            ADD_FAILURE() << "the test suite's set-up failed (see above)";
    }
};

} // namespace

int main(int argc, char** argv) {
    const std::string store = RealRegistryStore();
    auto* guard = new TRealHomeGuard(store);
    UsePrivateHome();
    testing::InitGoogleTest(&argc, argv);
    // Appended after the result printer, as gtest asks of listeners that raise failures.
    testing::UnitTest::GetInstance()->listeners().Append(new TSuiteSetUpFailureListener);
    testing::UnitTest::GetInstance()->listeners().Append(guard);
    const int result = RUN_ALL_TESTS();
    if (const std::string line = guard->NewTestLine(); !line.empty()) {
        std::fprintf(stderr, "The real home's registry store %s gained a test's line: %s\n", store.c_str(),
                     line.c_str());
        return 1;
    }
    return result;
}
