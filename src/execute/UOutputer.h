#pragma once
// Where the report lines of a run go: each line is appended, time-stamped, to FileName (nothing
// while it is empty) and to the session's own log file; a window outputer also shows it on its page.

#include "base/UObject.h"

#include <string>
#include <string_view>

namespace zandolin {

class TOutputer : public TObject {
    ZANDOLIN_CLASS(TOutputer)
public:
    // Connects the outputer to what it reports on.
    virtual void Attach() = 0;
    virtual void Reset() {}
    virtual void Output(std::string_view text);

    std::string FileName;
    // The session's "LogFile", which receives the lines too (once when it is FileName).
    std::string SessionLogFile;
};

} // namespace zandolin
