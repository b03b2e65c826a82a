#include "execute/ULogConvertOutputer.h"

#include "execute/UConvertStatus.h"
#include "formats/UValueTexts.h"

#include <cmath>
#include <fmt/format.h>

namespace zandolin {

void TLogConvertOutputer::HandleError() {
    Output(CurrentStatus().ErrorText);
}

void TLogConvertOutputer::HandleMessage() {
    Output(CurrentStatus().MessageText);
}

void TLogConvertOutputer::HandleEnd() {
    const TConvertStatus& status = CurrentStatus();
    std::string text = fmt::format("{} records    Elapsed: {}", status.ConvertedRows,
                                   FormatElapsedTime(std::llround(status.ElapsedMs())));
    if (status.FailedRows > 0)
        text += fmt::format(".  {} rows can not convert.", status.FailedRows);
    if (!status.SourceDescription.empty() && !status.DestDescription.empty()) {
        Output(status.SourceDescription);
        Output(status.DestDescription);
    }
    Output(text);
}

} // namespace zandolin
