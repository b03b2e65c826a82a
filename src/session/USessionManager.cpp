/*
 * Saves a session through the save dialog that the window layer supplies, and asks whether a
 * changed session should be saved first. The dialog checks each entered name with
 * CheckSessionFileName, and SaveSession then saves to the name it hands back. The file's existence
 * decides success, and only then may the optional batch file maker run. AskSaveChanged asks its
 * question only after the blank and changed checks pass.
 */
#include "session/USessionManager.h"

#include "base/UFileUtil.h"
#include "base/UFolders.h"
#include "base/UStrUtil.h"
#include "session/UTaskSession.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zandolin {

namespace {

std::string DefaultSessionFolder() {
    return GetDocumentsAppFolder();
}

} // namespace

TSessionManager::TSessionManager(TBatchFileMaker batchFileMaker)
    : BatchFileMaker(std::move(batchFileMaker)) {}

bool TSessionManager::AskSaveChanged(const TTaskSession& session, const TConfirm& confirm) const {
    return !session.IsBlank() && session.IsChanged() &&
           confirm("Save changed session now?\r\n" + session.GetName());
}

bool TSessionManager::SaveSession(TTaskSession& session, TSessionSaveDialog& dialog) const {
    TSessionSaveRequest request{session.FileName, session.FileFilter, session.FileExt, SaveLabel(session),
                                false};
    if (dialog.Execute(request))
        session.Save(request.FileName);
    // Success is judged by the file on disk, not by the dialog. A cancelled dialog for a session
    // saved before still returns true, but without a batch file, since MakeBatchFile starts false.
    const bool saved = !session.FileName.empty() && FileExists(session.FileName);
    if (saved && request.MakeBatchFile && BatchFileMaker)
        BatchFileMaker(session.FileName);
    return saved;
}

TSessionFileNameCheck TSessionManager::CheckSessionFileName(std::string_view entered,
                                                            std::string_view fileExt) {
    std::string name = Trim(entered);
    if (name.empty())
        return {false, "", "Please choose/enter Sessoin file."};
    // A bare name goes to the default folder, with its blanks made underscores: "my session"
    // becomes "my_session" there, and then gets "." plus fileExt.
    if (ExtractFilePath(name).empty()) {
        std::replace(name.begin(), name.end(), ' ', '_');
        name = DefaultSessionFolder() + name;
    }
    if (ExtractFileExt(name).empty())
        name += "." + std::string(fileExt);
    // Only a new name is probed, by creating an empty file, which shows the place is writable; an
    // existing file is accepted as it is.
    if (!FileExists(name)) {
        const std::string failure = TrySaveTextToFile("", name);
        if (!failure.empty())
            return {false, name,
                    "Can not create Session file \"" + name + "\": " + failure +
                        ", please select another file."};
        std::error_code ignored; // the probe goes again: a backup of it would be an empty .bak
        std::filesystem::remove(name, ignored);
    }
    return {true, name, ""};
}

std::string TSessionManager::SaveLabel(const TTaskSession& session) {
    // Line breaks in the name become two blanks, so the label stays on one line.
    return "Save Session (" + ReplaceAll(session.GetName(), "\r\n", "  ") + ")";
}

} // namespace zandolin
