#include "cmdline/UBatchFileCreator.h"

#include "base/UFileUtil.h"

namespace zandolin {

bool TBatchFileCreator::ShowDialog() {
    return CreateDialog()->ShowModal();
}

bool TBatchFileCreator::ShowDialogForSession(std::string_view sessionFile) {
    std::unique_ptr<TBatchFileDialog> dialog = CreateDialog();
    dialog->PresetFromSessionFile(sessionFile);
    return dialog->ShowModal();
}

TBatchFileNames TBatchFileCreator::ProposeFileNames(std::string_view sessionFile) {
    // The extension at the end is replaced, not the first text equal to it: a folder named
    // "x.uld" must stay as it is.
    return {std::string(sessionFile), ChangeFileExt(sessionFile, ".log"), ChangeFileExt(sessionFile, ".sh")};
}

} // namespace zandolin
