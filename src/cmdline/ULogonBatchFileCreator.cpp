/*
 * Backs the script maker's dialog. The window layer installs a factory that builds the dialog, the
 * dialog works on fresh options holding both sides' logon options and the session key, and the
 * panel texts show each logon with its password masked.
 */
#include "cmdline/ULogonBatchFileCreator.h"

#include "base/UException.h"
#include "base/UStrUtil.h"
#include "cmdline/ULogonBatchOptions.h"
#include "db/UDBLogonOption.h"

#include <utility>

namespace zandolin {

namespace {

// Shared by every creator in the process and empty until SetDialogCreator runs, so a run without
// the window layer has no dialog to build.
TLogonBatchFileCreator::TDialogCreator DialogCreator;

} // namespace

void TLogonBatchFileCreator::SetDialogCreator(TDialogCreator creator) {
    DialogCreator = std::move(creator);
}

std::unique_ptr<TBatchFileDialog> TLogonBatchFileCreator::CreateDialog() {
    if (!DialogCreator)
        throw Exception("The script dialog needs the window run.");
    return DialogCreator(*this);
}

std::unique_ptr<TLogonBatchOptions> TLogonBatchFileCreator::NewBatchOptions() const {
    auto options = std::make_unique<TLogonBatchOptions>();
    options->SourceLogonOption = SourceLogonOption;
    options->TargetLogonOption = TargetLogonOption;
    // Only a task key is written here; any other SessionKey leaves the options' own session key as
    // it is.
    if (IsTaskKey())
        options->SessionKey = "task";
    return options;
}

bool TLogonBatchFileCreator::IsTaskKey() const {
    return LowerCase(SessionKey) == "task";
}

TLogonPanelTexts TLogonBatchFileCreator::GetPanelTexts(const TDBLogonOption* option, std::string_view side) {
    TLogonPanelTexts texts;
    if (!option)
        return texts;
    const std::string title = option->GetTitle();
    if (!title.empty())
        texts.DBType = title + " (" + std::string(side) + " DB)";
    texts.OptionString = MaskCmdLinePassword(option->GetCmdLineText());
    return texts;
}

std::string MaskCmdLinePassword(std::string_view text) {
    constexpr std::string_view Marker = "password=\"";
    const size_t start = text.find(Marker);
    if (start == std::string_view::npos)
        return std::string(text);
    const size_t valueStart = start + Marker.size();
    const size_t close = text.find('"', valueStart);
    // Example: password="secret" db=x becomes password="******" db=x, while password="" db=x comes
    // back unchanged.
    if (close == valueStart) // no password: stars would say there is one
        return std::string(text);
    const std::string_view rest =
        close == std::string_view::npos ? std::string_view() : text.substr(close + 1);
    return std::string(text.substr(0, valueStart)) + "******\"" + std::string(rest);
}

} // namespace zandolin
