#pragma once
// Makers of the script that runs a saved session. The creator opens its dialog; the dialog belongs
// to the window layer, which installs how it is created, so a command-line run never needs one.

#include "base/UObject.h"

#include <memory>
#include <string>
#include <string_view>

namespace zandolin {

// The dialog as the creator sees it.
class TBatchFileDialog : public TObject {
    ZANDOLIN_CLASS(TBatchFileDialog)
public:
    // Fills the three file names from the session file's path.
    virtual void PresetFromSessionFile(std::string_view sessionFile) = 0;
    // True when the user wrote a script.
    virtual bool ShowModal() = 0;
};

// The file names a dialog proposes for a session file.
struct TBatchFileNames {
    std::string SessionFile;
    std::string LogFile;
    std::string BatchFile;
};

class TBatchFileCreator : public TObject {
    ZANDOLIN_CLASS(TBatchFileCreator)
public:
    virtual std::unique_ptr<TBatchFileDialog> CreateDialog() = 0;

    bool ShowDialog();
    bool ShowDialogForSession(std::string_view sessionFile);

    // The session's path, with its extension replaced by ".log" and by ".sh".
    static TBatchFileNames ProposeFileNames(std::string_view sessionFile);
};

} // namespace zandolin
