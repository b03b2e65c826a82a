/*
 * Stamps each line with the local time and stores it, and from time to time cuts the stored text
 * down to its last MaxLength characters behind a cut mark.
 */
#include "base/UMemoryLogAppender.h"

#include "base/UStrUtil.h"

#include <algorithm>

namespace zandolin {

namespace {

constexpr int32_t AppendsBetweenChecks = 1000;
constexpr std::string_view CutMark = "......";

} // namespace

void TMemoryLogAppender::Append(std::string_view text) {
    std::string line = LogTimeStamp();
    line += '\t';
    line += text;
    Lines.Add(line);
    if (MaxLength == 0)
        return;
    if (AppendCount < AppendsBetweenChecks) {
        ++AppendCount;
        return;
    }
    AppendCount = 0;
    const std::string joined = GetText();
    if (Utf8Length(joined) <= static_cast<size_t>(std::max(MaxLength, 0)))
        return;
    // With MaxLength 100 and the six-character mark, the last 94 characters are kept, so the new
    // text is 100 characters long.
    const size_t kept = MaxLength > static_cast<int32_t>(CutMark.size()) ? MaxLength - CutMark.size() : 0;
    Lines.SetText(std::string(CutMark) + std::string(Utf8Right(joined, kept)));
}

} // namespace zandolin
