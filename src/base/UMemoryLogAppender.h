#pragma once
// A bounded log kept in memory (the debug log viewer, the error statistics). The bound is checked
// only on every 1001st append, so joining the text is paid rarely; between checks the text may grow
// past MaxLength by up to 1000 lines.

#include "base/ULogAppender.h"
#include "base/UStringList.h"

#include <cstdint>
#include <string>

namespace zandolin {

class TMemoryLogAppender : public TLogAppender {
public:
    TMemoryLogAppender() = default;
    TMemoryLogAppender(uint8_t level, int32_t maxLength) : MaxLength(maxLength) { Level = level; }

    void Append(std::string_view text) override;
    // All kept lines, each followed by "\r\n".
    std::string GetText() const { return Lines.Text(); }
    void Clear() { Lines.Clear(); }

    int32_t AppendCount = 0; // appends since the last length check, 0 to 1000
    TStringList Lines;
    int32_t MaxLength = 0; // in characters; 0 means unbounded
};

} // namespace zandolin
