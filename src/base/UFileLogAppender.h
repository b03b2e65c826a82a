#pragma once
// Log lines appended to a text file, opened and closed for every line so other programs can read
// the file at any time.

#include "base/ULogAppender.h"

#include <string>
#include <string_view>

namespace zandolin {

// Appends "[yyyy-mm-dd hh:mm:ss:zzz] " + text + "\n" under the process-wide file-append lock, with
// every "\r\n" of the text written as "\n", creating the file when missing, readable by its owner
// only (a log holds the values of rejected rows); a file that exists keeps its mode. Raises
// EInOutError naming the file when it cannot be written.
void WriteLogLine(std::string_view fileName, std::string_view text);

class TFileLogAppender : public TLogAppender {
public:
    TFileLogAppender() = default;
    explicit TFileLogAppender(std::string fileName, uint8_t level = llDebug) : FileName(std::move(fileName)) {
        Level = level;
    }

    // Does nothing while FileName is empty.
    void Append(std::string_view text) override;

    std::string FileName;
};

} // namespace zandolin
