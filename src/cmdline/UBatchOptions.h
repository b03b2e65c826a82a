#pragma once
// What a script that runs a saved session needs: the session file, the log file and where to
// write the script. The script is a POSIX shell script of two lines, "#!/bin/sh" and one "exec"
// of the program with the session and the log file, every value quoted so that sh takes it
// literally (blanks, quotes, "$", backquotes).

#include "base/UObject.h"

#include <string>
#include <string_view>

namespace zandolin {

class TBatchOptions : public TObject {
    ZANDOLIN_CLASS(TBatchOptions)
public:
    TBatchOptions();

    // False with ErrorMessage set when a file name is missing.
    virtual bool Validate();
    // Replaces BatchFile with the script (mode 0700); raises EInOutError when it cannot be written.
    virtual void WriteBatchFile();

    // "#!/bin/sh\n" + "exec " + program + "  " + key=session + " logfile=" + log + "\n".
    std::string GetBatchText() const;

    // The command-line name of the session file: "session" or "task".
    std::string SessionKey = "session";
    std::string SessionFile;
    std::string LogFile;
    std::string BatchFile;
    std::string ErrorMessage;
    // The program the script starts; the running executable by default.
    std::string ExecutablePath;
};

} // namespace zandolin
