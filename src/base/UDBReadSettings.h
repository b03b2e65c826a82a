#pragma once
// "DBRead" settings of config.ini, read once at start-up; a changed file takes effect at the next start.

#include <cstdint>
#include <string>

namespace zandolin {

class TDBReadSettings {
public:
    static constexpr int32_t DefaultReadBuffer = 50;

    // Reads config.ini in the configuration folder; a missing file leaves the defaults.
    static void Load();
    static void LoadFromFile(const std::string& fileName);
    // Rows per fetch of the database reader: "DBRead"/"ReadBuffer", and when that gives exactly 50
    // (absent or set to 50), "Unload"/"ReadBuffer".
    static int32_t ReadBuffer();
};

} // namespace zandolin
