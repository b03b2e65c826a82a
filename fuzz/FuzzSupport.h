#pragma once
// Shared by the fuzz targets: a private scratch folder for the whole run (HOME and XDG_CONFIG_HOME
// point into it, so nothing a target does reaches the user's files), and a cheap way to stop on a
// broken invariant that libFuzzer reports as a crash with the input that caused it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin::fuzz {

// The folder, created on first use and removed when the process ends.
const std::string& ScratchDir();
// A path inside the scratch folder.
std::string ScratchFile(std::string_view name);
// Writes the bytes to the file, replacing it.
void WriteBytes(const std::string& path, std::string_view bytes);

// Prints the message and aborts, so libFuzzer keeps the input.
[[noreturn]] void Fail(std::string_view what, std::string_view detail = {});
inline void Check(bool condition, std::string_view what, std::string_view detail = {}) {
    if (!condition)
        Fail(what, detail);
}

// The input as text.
inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}
// The pieces of the input between NUL bytes (a command line as the kernel hands it over).
std::vector<std::string> SplitAtNul(std::string_view text);

} // namespace zandolin::fuzz
