#pragma once
// The user's crontab, read and replaced through the crontab program ("crontab -l", "crontab -"), so
// that cron's own checks (allow and deny lists, syntax) apply and the daemon sees each change.

#include <string>
#include <vector>

namespace zandolin {

class TCrontab {
public:
    // command: the program and its first arguments, e.g. {"crontab"} or {"crontab", "-u", "anna"}.
    explicit TCrontab(std::vector<std::string> command) : FCommand(std::move(command)) {}

    // The crontab's text, empty when the user has none. Raises Exception with crontab's message.
    std::string Read() const;
    // Installs the text as the crontab. Raises Exception with crontab's message.
    void Write(const std::string& text) const;

private:
    std::vector<std::string> FCommand;
};

} // namespace zandolin
