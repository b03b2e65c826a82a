#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zandolin::fuzz {

namespace {

struct TScratch {
    TScratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zandolin-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a scratch folder");
        Path = pattern;
        const std::string home = Path + "/home";
        std::filesystem::create_directories(home + "/.config");
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    }
    ~TScratch() {
        std::error_code error;
        std::filesystem::remove_all(Path, error);
    }
    std::string Path;
};

} // namespace

const std::string& ScratchDir() {
    static const TScratch scratch;
    return scratch.Path;
}

std::string ScratchFile(std::string_view name) {
    return ScratchDir() + "/" + std::string(name);
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        Fail("cannot write the scratch file", path);
}

void Fail(std::string_view what, std::string_view detail) {
    std::fprintf(stderr, "fuzz invariant broken: %.*s\n  %.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

std::vector<std::string> SplitAtNul(std::string_view text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\0', start);
        if (end == std::string_view::npos)
            end = text.size();
        pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

} // namespace zandolin::fuzz

// Files written during fuzzing are scratch files that need no durability; syncing each one to disk
// would cost tens of milliseconds per input. Defined here, it replaces the C library's for the
// program's own code in the fuzz targets only.
extern "C" int fsync(int) {
    return 0;
}
