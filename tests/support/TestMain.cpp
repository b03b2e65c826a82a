// Test entry: every test program runs with a private HOME and XDG folders, so no test reads or
// writes the developer's own settings, registry store or documents.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

void UsePrivateHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zandolin-test-home-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return;
    setenv("HOME", pattern.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
}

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
    UsePrivateHome();
    testing::InitGoogleTest(&argc, argv);
    // Appended after the result printer, as gtest asks of listeners that raise failures.
    testing::UnitTest::GetInstance()->listeners().Append(new TSuiteSetUpFailureListener);
    return RUN_ALL_TESTS();
}
