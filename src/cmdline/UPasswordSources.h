#pragma once
// Passwords of a command-line run that need not stand on the command line, where every local user
// reads them (ps, /proc/PID/cmdline). For a password key NAME, in this order:
//   NAME=VALUE            on the command line ("-" asks on the terminal, without echo)
//   NAME_file=PATH        the first line of the file, refused when its group or others may read it
//   ZANDOLIN_NAME         the environment variable (upper case), removed once read
//   the short key         (password=), which serves both databases; "-" asks too
// They are resolved once, before anything logs on, into the run's parameters in memory.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TStringList;

struct TPasswordKey {
    std::string Name;      // "mssql_password"
    std::string ShortName; // "password"; may be empty
    std::string Caption;   // what the terminal asks for: "SQL Server password"
};

// "mssql_password" -> "mssql_password_file".
std::string PasswordFileKey(std::string_view name);
// "mssql_password" -> "ZANDOLIN_MSSQL_PASSWORD".
std::string PasswordEnvName(std::string_view name);

// The first line of a password file (without its line end). Raises when the file cannot be read,
// or when its group or others may read it, naming the file and the fix.
std::string ReadPasswordFile(const std::string& fileName, std::string_view key);

// Shows the prompt and returns the line typed; raises when there is no terminal to ask on.
using TPasswordPrompt = std::function<std::string(const std::string& prompt, std::string_view key)>;

// The prompt of a run: on the terminal of standard input, without echo.
std::string AskPasswordOnTerminal(const std::string& prompt, std::string_view key);

// Gives each key in params the value its sources make, in the order above; every key's environment
// variable leaves the environment, used or not, so that nothing the run starts inherits it.
void ResolvePasswords(TStringList& params, const std::vector<TPasswordKey>& keys,
                      const TPasswordPrompt& prompt = AskPasswordOnTerminal);

// A warning naming the file and the fix when a session file holds a password in a logon section and
// its group or others may read it; empty otherwise. Such a file still runs: it may be shared on
// purpose, but the protected form hides a password from a glance only, not from a reader.
std::string ReadableSessionPasswordWarning(const std::string& fileName);

} // namespace zandolin
