#pragma once
// Small catchers for tests: the message an action raises, and the lines a logger writes.

#include "base/ULogAppender.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin::test {

// The message of the exception the action raises, or "no exception".
inline std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no exception";
}

// Keeps what it receives, so a test sees exactly the formatted messages.
class TCaptureAppender : public TLogAppender {
public:
    explicit TCaptureAppender(uint8_t level) { Level = level; }
    void Append(std::string_view text) override { Messages.emplace_back(text); }
    // The messages of a level whose text starts with one of the prefixes, without the level tag.
    std::vector<std::string> Lines(std::string_view tag,
                                   std::initializer_list<std::string_view> prefixes) const {
        std::vector<std::string> lines;
        for (const std::string& message : Messages) {
            if (!message.starts_with(tag))
                continue;
            std::string text = message.substr(tag.size());
            for (std::string_view prefix : prefixes)
                if (text.starts_with(prefix)) {
                    lines.push_back(text);
                    break;
                }
        }
        return lines;
    }
    std::vector<std::string> Messages;
};

} // namespace zandolin::test
