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

} // namespace

int main(int argc, char** argv) {
    UsePrivateHome();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
