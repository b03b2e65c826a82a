#pragma once
// Runs one session file from the command line: loads the session, runs it with an executor and
// reports to the log file through the factory's outputer (with a status line on a terminal).

#include "base/UObject.h"

#include <string_view>

namespace zandolin {

class TConvertSessionObjectFactory;

class TConvertSessionCmdHandler : public TObject {
    ZANDOLIN_CLASS(TConvertSessionCmdHandler)
public:
    explicit TConvertSessionCmdHandler(TConvertSessionObjectFactory& factory);

    // Returns the exit code of the run (TCmdLineExitCode). A session that cannot be loaded raises.
    int Run(std::string_view sessionFile, std::string_view logFile);

    // Whether to show the status line; on by default when standard error is a terminal.
    void SetShowProgress(bool value) { ShowProgress = value; }
    // Tables a batch reads at once, in place of the session's own setting; 0 keeps the session's.
    void SetSourceConnections(int value) { SourceConnections = value; }
    // Whether the session file goes on the window's recent list (not a temporary one); on by default.
    void SetListAsRecent(bool value) { ListAsRecent = value; }

private:
    TConvertSessionObjectFactory& Factory; // not owned
    bool ShowProgress;
    int SourceConnections = 0;
    bool ListAsRecent = true;
};

} // namespace zandolin
