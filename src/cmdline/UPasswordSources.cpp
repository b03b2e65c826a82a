/*
 * Turns each password key of a run into one value, taken from the command line, a protected file,
 * the environment or a terminal prompt. It also warns about session files that hold a password and
 * can be read by others. ResolvePasswords walks the keys, and OwnValue consults each key's own
 * sources. THiddenTerminal asks without echo whenever a value is "-", and each short key is asked
 * at most once.
 */
#include "cmdline/UPasswordSources.h"

#include "base/UException.h"
#include "base/UMyIniFile.h"
#include "base/UStrUtil.h"
#include "base/UStringList.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace zandolin {

namespace {

constexpr std::string_view AskValue = "-";

std::string TakeEnvironmentValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // Removed even when empty or unused, so no process the run starts inherits it.
    std::string text = value ? value : "";
    ::unsetenv(name.c_str());
    return text;
}

// The terminal, with echo off while it is open; the echo comes back however the reading ends.
class THiddenTerminal {
public:
    explicit THiddenTerminal(std::string_view key) {
        // Standard input must be a terminal. The prompt and answer go through /dev/tty, opened on
        // its own descriptor, which the destructor closes.
        if (::isatty(STDIN_FILENO) != 1 || (Fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC)) < 0)
            throw Exception(fmt::format("{}=- asks for the password on a terminal, and this run has none: "
                                        "give {}= or the environment variable {} instead.",
                                        key, PasswordFileKey(key), PasswordEnvName(key)));
        // When the settings cannot be read, the line is read with echo as it stands and nothing is
        // restored afterwards.
        Echoing = ::tcgetattr(Fd, &Saved) == 0;
        if (Echoing) {
            termios hidden = Saved;
            hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // ECHONL still echoes the newline, so the cursor leaves the prompt line after Enter.
            // TCSAFLUSH drops anything typed before the prompt.
            hidden.c_lflag |= ECHONL;
            ::tcsetattr(Fd, TCSAFLUSH, &hidden);
        }
    }
    ~THiddenTerminal() {
        if (Echoing)
            ::tcsetattr(Fd, TCSAFLUSH, &Saved);
        ::close(Fd);
    }
    THiddenTerminal(const THiddenTerminal&) = delete;
    THiddenTerminal& operator=(const THiddenTerminal&) = delete;

    void Write(std::string_view text) const {
        if (::write(Fd, text.data(), text.size()) < 0)
            return; // the question is only a courtesy; the answer is what counts
    }
    std::string ReadLine() const {
        std::string line;
        char c = 0;
        for (;;) {
            const ssize_t n = ::read(Fd, &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            // End of input or a read error gives what was typed so far. The newline itself is
            // never part of the value.
            if (n <= 0 || c == '\n')
                return line;
            line += c;
        }
    }

private:
    int Fd = -1;
    termios Saved{};
    bool Echoing = false;
};

// The value that the key's own sources give, or nothing: the key, its file, its variable.
std::string OwnValue(const TStringList& params, const TPasswordKey& key, const TPasswordPrompt& prompt) {
    // Taken before anything else, so the variable is removed even when the key or its file
    // supplies the value.
    const std::string fromEnvironment = TakeEnvironmentValue(PasswordEnvName(key.Name));
    const std::string given = Trim(params.Values(key.Name));
    if (given == AskValue)
        return prompt(key.Caption + ": ", key.Name);
    if (!given.empty())
        return given;
    if (const std::string file = Trim(params.Values(PasswordFileKey(key.Name))); !file.empty())
        return ReadPasswordFile(file, PasswordFileKey(key.Name));
    return fromEnvironment;
}

bool HoldsPassword(const std::string& fileName) {
    TMyIniFile ini(fileName);
    for (std::string_view section : {"SourceDB", "TargetDB"})
        for (std::string_view key : {"Password", "SSHPassword"})
            if (!Trim(ini.ReadString(section, key, "")).empty())
                return true;
    return false;
}

} // namespace

std::string PasswordFileKey(std::string_view name) {
    return std::string(name) + "_file";
}

std::string PasswordEnvName(std::string_view name) {
    return "ZANDOLIN_" + UpperCase(name);
}

std::string ReadPasswordFile(const std::string& fileName, std::string_view key) {
    struct stat info {};
    std::ifstream file(fileName, std::ios::binary);
    if (!file || ::stat(fileName.c_str(), &info) != 0)
        throw Exception(
            fmt::format("Cannot read the password file {} of {}=: {}", fileName, key, std::strerror(errno)));
    // Example: mode 0644 has the group-read bit and is refused, while 0600 passes. Only the first
    // line is used, so an empty file gives an empty password.
    if ((info.st_mode & (S_IRGRP | S_IROTH)) != 0)
        throw Exception(fmt::format("The password file {} of {}= may be read by other users (mode {:04o}): "
                                    "make it yours alone with chmod 600 {}",
                                    fileName, key, info.st_mode & 07777, fileName));
    std::string line;
    std::getline(file, line);
    // Drops the carriage return left by a file with CRLF line ends.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::string AskPasswordOnTerminal(const std::string& prompt, std::string_view key) {
    const THiddenTerminal terminal(key);
    terminal.Write(prompt);
    return terminal.ReadLine();
}

std::string ReadableSessionPasswordWarning(const std::string& fileName) {
    struct stat info {};
    // The cheap mode check comes before the file is parsed, and a file that cannot be stat'ed
    // gives no warning.
    if (::stat(fileName.c_str(), &info) != 0 || (info.st_mode & (S_IRGRP | S_IROTH)) == 0 ||
        !HoldsPassword(fileName))
        return {};
    return fmt::format("The session file {} holds a password and other users may read it (mode {:04o}): "
                       "make it yours alone with chmod 600 {}",
                       fileName, info.st_mode & 07777, fileName);
}

void ResolvePasswords(TStringList& params, const std::vector<TPasswordKey>& keys,
                      const TPasswordPrompt& prompt) {
    std::set<std::string> askedShortNames;
    for (const TPasswordKey& key : keys) {
        // A key with its own value never touches the short key. askedShortNames keeps a short key
        // shared by several keys, such as password=, from being asked more than once.
        if (const std::string value = OwnValue(params, key, prompt); !value.empty())
            params.SetValue(key.Name, value);
        else if (!key.ShortName.empty() && Trim(params.Values(key.ShortName)) == AskValue &&
                 askedShortNames.insert(key.ShortName).second)
            params.SetValue(key.ShortName, prompt("Password: ", key.ShortName));
    }
}

} // namespace zandolin
