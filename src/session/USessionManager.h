#pragma once
// Saving a session through the save dialog, and asking whether a changed session should be saved.
// The dialogs belong to the window layer, which supplies them through TSessionSaveDialog and a
// yes/no question; the rules for the entered file name live here.

#include <functional>
#include <string>
#include <string_view>

namespace zandolin {

class TTaskSession;

// What the save dialog starts with and what it hands back.
struct TSessionSaveRequest {
    std::string FileName;       // in: the session's file; out: the checked name chosen
    std::string FileFilter;     // in
    std::string FileExt;        // in: default extension, without the dot
    std::string Label;          // in: "Save Session (" + the session's name + ")"
    bool MakeBatchFile = false; // out: "Save && Make Batch File" was chosen
};

class TSessionSaveDialog {
public:
    virtual ~TSessionSaveDialog() = default;
    // Shows the dialog modally; it checks every entered name with CheckSessionFileName and stays
    // open while the check fails. False when it was cancelled.
    virtual bool Execute(TSessionSaveRequest& request) = 0;
};

// The outcome of checking an entered session file name.
struct TSessionFileNameCheck {
    bool Ok = false;
    std::string FileName; // the name to save to
    std::string Message;  // why the name cannot be used
};

class TSessionManager {
public:
    // Asks a yes/no question; true for Yes.
    using TConfirm = std::function<bool(std::string_view question)>;
    // Makes the batch file of a saved session file (the logon batch file creator's dialog).
    using TBatchFileMaker = std::function<void(const std::string& sessionFile)>;

    explicit TSessionManager(TBatchFileMaker batchFileMaker = {});

    // True only for a session that is not blank, differs from its file, and the user wants saved.
    bool AskSaveChanged(const TTaskSession& session, const TConfirm& confirm) const;
    // Saves through the dialog; true when the session's file exists afterwards. "Save && Make Batch
    // File" then makes its batch file.
    bool SaveSession(TTaskSession& session, TSessionSaveDialog& dialog) const;

    // The rules for an entered name: not empty; a bare name (blanks made "_") goes to the
    // documents folder's "Zandolin" folder; a missing extension becomes the kind's; a file that does
    // not exist yet is created so that the name is known to be writable.
    static TSessionFileNameCheck CheckSessionFileName(std::string_view entered, std::string_view fileExt);
    // The label of the save dialog.
    static std::string SaveLabel(const TTaskSession& session);

private:
    TBatchFileMaker BatchFileMaker;
};

} // namespace zandolin
