#pragma once
// The application's script maker: its dialog writes scripts whose session file carries both
// databases' logons. The application object gives it the two sides' logon options.

#include "cmdline/UBatchFileCreator.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zandolin {

class TDBLogonOption;
class TLogonBatchOptions;
class TLogonBatchFileCreator;

// How one side's logon is shown in the dialog.
struct TLogonPanelTexts {
    std::string DBType;       // title + " (Source DB)" / " (Target DB)"; empty without a title
    std::string OptionString; // the command-line text with the password masked
};

class TLogonBatchFileCreator : public TBatchFileCreator {
    ZANDOLIN_CLASS(TLogonBatchFileCreator)
public:
    using TDialogCreator = std::function<std::unique_ptr<TBatchFileDialog>(TLogonBatchFileCreator& creator)>;

    // Installed once by the window layer.
    static void SetDialogCreator(TDialogCreator creator);

    // Raises when no window layer installed a dialog.
    std::unique_ptr<TBatchFileDialog> CreateDialog() override;

    // The options a dialog works on: the two logons and the session key ("task" when SessionKey
    // says so in any case, else "session").
    std::unique_ptr<TLogonBatchOptions> NewBatchOptions() const;
    // Whether the session field is a task file ("Task File" rather than "Session File").
    bool IsTaskKey() const;

    static TLogonPanelTexts GetPanelTexts(const TDBLogonOption* option, std::string_view side);

    std::string SessionKey;                      // empty means "session"
    TDBLogonOption* SourceLogonOption = nullptr; // not owned
    TDBLogonOption* TargetLogonOption = nullptr; // not owned
};

// The text with the value of its first password="..." replaced by six asterisks.
std::string MaskCmdLinePassword(std::string_view text);

} // namespace zandolin
