#pragma once
// The parameters of the command-line run as data, and the checks made on them before anything runs.
// The names the run knows are these parameters and the logon keys of both databases (the logon
// options' own tables): --help lists them, and a name that is none of them is refused.

#include "cmdline/UPasswordSources.h"
#include "db/ULogonKey.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TDBObjectFactory;
class TStringList;

struct TCmdLineParam {
    std::string_view Name;
    std::string_view Help;           // for --help; "\n" starts a further line
    std::string_view Value = "FILE"; // what the value is, for --help
};

inline constexpr TCmdLineParam LogFileParam{"logfile",
                                            "the log of the run: each session's items, results and totals.\n"
                                            "Without it, errors go to standard error"};
inline constexpr TCmdLineParam SessionParam{
    "session", "the session file to run (.uld table, .ulq query, .uls similar\n"
               "tables into one, .ula batch of tables). Without logon keys, both\n"
               "databases log on from its [SourceDB] and [TargetDB] sections"};
inline constexpr TCmdLineParam WorkspaceParam{
    "workspace", "a text file with one session file per line, each run over\n"
                 "its own [SourceDB] and [TargetDB] sections, else over the logon\n"
                 "keys or the sections of the file that session= names"};
inline constexpr TCmdLineParam SourceSqlParam{"source_sql",
                                              "a SQL script to run against the SQL Server database"};
inline constexpr TCmdLineParam DestSqlParam{"dest_sql", "a SQL script to run against the SQLite database"};
inline constexpr TCmdLineParam SqlParam{"sql", "a SQL script to run against the SQL Server database"};
inline constexpr TCmdLineParam WriteScriptParam{
    "write_script", "instead of running session=, logs on, stores both logons in it\n"
                    "(passwords protected) and writes this shell script, which runs\n"
                    "it with logfile= (default: the session's path with .log) from\n"
                    "cron or any shell"};

inline constexpr TCmdLineParam TablesParam{
    "tables",
    "copies these tables of the SQL Server database, each into a\n"
    "table of its name (created when missing): * (every table of the\n"
    "default schema), dbo.*, names and patterns with * and ?, joined\n"
    "by commas (\"Order Lines\" quoted); one schema. Needs the logon keys",
    "LIST"};
inline constexpr TCmdLineParam LoadTypeParam{"load_type",
                                             "with tables=: Replace (default: each table's rows replaced),\n"
                                             "Append, Struct Only (the tables created, no rows), or Refresh\n"
                                             "(only what changed since the last run)",
                                             "TYPE"};
inline constexpr TCmdLineParam SaveSessionParam{
    "save_session", "with tables=: keeps the batch as this .ula session file with\n"
                    "both logons (passwords protected), which session= runs again"};

inline constexpr TCmdLineParam CopyViewsParam{"copy_views",
                                              "with tables=: 0 leaves the schema's views out; 1 (default)\n"
                                              "creates each view that translates to SQLite after its tables",
                                              "N"};

inline constexpr TCmdLineParam SourceConnectionsParam{
    "source_connections",
    "tables a batch (tables=, .ula, .uls) reads at once, each on a\n"
    "connection of its own, while it writes them one after another in\n"
    "its order (default: the session's SourceConnections, else 4);\n"
    "a large table is read in key ranges on as many; 1 reads each\n"
    "table at its turn",
    "N"};

inline constexpr TCmdLineParam SshPasswordParam{"ssh_password",
                                                "the password of the SSH tunnel that a session file's logon\n"
                                                "sections use, in place of the one they hold",
                                                "PASSWORD"};

// In the order --help lists them.
inline constexpr std::array<TCmdLineParam, 13> CmdLineParams{
    LogFileParam,   SessionParam,           WorkspaceParam,  SourceSqlParam, DestSqlParam,
    SqlParam,       WriteScriptParam,       TablesParam,     LoadTypeParam,  SaveSessionParam,
    CopyViewsParam, SourceConnectionsParam, SshPasswordParam};

// The command-line logon keys of one database.
struct TLogonKeySet {
    std::string Caption; // the database's provider name ("SQL Server", "SQLite")
    TLogonKeys Keys;
};

// The key sets of the source and the target database (one set when the two are one factory).
std::vector<TLogonKeySet> LogonKeySets(const TDBObjectFactory* source, const TDBObjectFactory* dest);

// The passwords of the run that may come from a file, the environment or the terminal: the logons'
// password keys and ssh_password.
std::vector<TPasswordKey> PasswordKeys(const std::vector<TLogonKeySet>& logons);

// Whether a parameter name, lower-cased, contains "database" or "server": such a name makes both
// databases log on from the command line.
bool IsLogonSwitchName(std::string_view name);

// One message for each parameter whose name is neither a parameter nor a logon key, naming the
// closest known name.
std::vector<std::string> UnknownParamErrors(const TStringList& params,
                                            const std::vector<TLogonKeySet>& logons);

// When no name switches to the command-line logon, the logon keys given are not read: a message
// naming them and the rule; empty when every given logon key is read.
std::string UnusedLogonKeysError(const TStringList& params, const std::vector<TLogonKeySet>& logons);

// Of the known names, the one with the least edit distance to name (the first of equals).
std::string_view ClosestName(std::string_view name, const std::vector<std::string_view>& known);

// The number of single-character insertions, deletions and substitutions that turn a into b, in any
// letter case.
size_t EditDistance(std::string_view a, std::string_view b);

} // namespace zandolin
