#pragma once
// The in-memory debug log: every message of the "Global" logger, the last 512 K characters of them,
// shown by the log viewer window.

#include <string>

namespace zandolin {

class TDebugHelper {
public:
    // At program start-up / end. Start twice keeps the first log.
    static void Start();
    static void Stop();
    static std::string GetLogText();
    static void Clear();
};

} // namespace zandolin
