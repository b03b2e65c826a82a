// Test entry: every test program runs with a private HOME and XDG folders, so no test reads or
// writes the developer's own settings, registry store or documents. A write into the real home's
// registry store all the same fails the test after which it was seen, and the program.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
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

// What a write changes: existence, size and modification time.
std::string FileState(const std::string& fileName) {
    struct stat info {};
    if (stat(fileName.c_str(), &info) != 0)
        return "missing";
    return std::to_string(info.st_size) + "@" + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec);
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
}

// Fails the test after which the real home's registry store changed (its end event comes before
// the result printer's, so the printer reports the failure), and the program for a change after the
// last test.
class TRealHomeGuard : public testing::EmptyTestEventListener {
public:
    explicit TRealHomeGuard(std::string store) : Store(std::move(store)), State(FileState(Store)) {}
    void OnTestEnd(const testing::TestInfo&) override {
        if (Changed())
            ADD_FAILURE() << "the test wrote into the real home's registry store " << Store;
    }
    // Whether the store changed since the last look.
    bool Changed() {
        const std::string state = FileState(Store);
        return std::exchange(State, state) != state;
    }

private:
    std::string Store;
    std::string State;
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
    auto* guard = new TRealHomeGuard(RealRegistryStore());
    UsePrivateHome();
    testing::InitGoogleTest(&argc, argv);
    // Appended after the result printer, as gtest asks of listeners that raise failures.
    testing::UnitTest::GetInstance()->listeners().Append(new TSuiteSetUpFailureListener);
    testing::UnitTest::GetInstance()->listeners().Append(guard);
    const int result = RUN_ALL_TESTS();
    if (guard->Changed()) {
        std::fprintf(stderr, "The real home's registry store changed after the last test.\n");
        return 1;
    }
    return result;
}
