/*
 * Builds the --help, --version and short usage texts. The help is one raw-string template: {0} is
 * the program name, {1} the table of fixed parameters from CmdLineParams, and {2} the logon keys
 * of each database. Entry lays each name and its help into two columns, and indents the help's
 * continuation lines to the same column, so each "\n" in a help string becomes an aligned line.
 */
#include "cmdline/UCmdLineUsage.h"

#include "base/UStrUtil.h"

#include <fmt/format.h>

namespace zandolin {

namespace {

// prefix + name, then the help at the column prefix + nameWidth (on a line of its own when the name
// reaches it), its further lines at the same column.
std::string Entry(const std::string& prefix, std::string_view name, size_t nameWidth, std::string_view help) {
    // With prefix "  " and width 19, the help starts at column 21.
    const std::string indent(prefix.size() + nameWidth, ' ');
    std::string text = prefix + std::string(name);
    // "logfile=FILE" with its prefix is 14 characters, so 7 blanks pad it to 21.
    // "source_connections=N" with its prefix is 22 characters, so its help moves to the next line.
    // The strict "<" also moves a name that exactly reaches the column.
    text += text.size() < indent.size() ? std::string(indent.size() - text.size(), ' ') : "\n" + indent;
    // Each newline in the help gets the indent after it, and the trailing newline ends the entry.
    return text + ReplaceAll(help, "\n", "\n" + indent) + "\n";
}

std::string ParamEntries() {
    std::string text;
    for (const TCmdLineParam& param : CmdLineParams)
        text += Entry("  ", std::string(param.Name) + "=" + std::string(param.Value), 19, param.Help);
    return text;
}

std::string KeyName(const TLogonKey& key) {
    // A key with a short name is shown as "name (short)"; the help text says the short key is read
    // when the long one is missing or empty.
    return key.ShortName.empty() ? std::string(key.Name) : fmt::format("{} ({})", key.Name, key.ShortName);
}

std::string LogonKeyEntries(const std::vector<TLogonKeySet>& logons) {
    std::string text;
    for (const TLogonKeySet& logon : logons)
        for (size_t i = 0; i < logon.Keys.size(); ++i)
            text += Entry(fmt::format("  {:<12}", i == 0 ? logon.Caption : ""), KeyName(logon.Keys[i]), 27,
                          logon.Keys[i].Help);
    return text;
}

} // namespace

// Any literal brace added to the template must be written as {{ or }}, or fmt rejects it. {1} and
// {2} end with a newline, which puts the text after each of them at the start of a line.
std::string CmdLineHelpText(std::string_view program, const std::vector<TLogonKeySet>& logons) {
    return fmt::format(
        R"(Usage: {0} session=FILE [logfile=FILE] [LOGON KEYS]
       {0} tables=LIST [load_type=TYPE] [copy_views=0|1] [save_session=FILE] [logfile=FILE] LOGON KEYS
       {0} workspace=FILE [session=FILE] [logfile=FILE] [LOGON KEYS]
       {0} source_sql=FILE | dest_sql=FILE | sql=FILE [logfile=FILE] [LOGON KEYS]
       {0} session=FILE write_script=FILE [logfile=FILE] [LOGON KEYS]
       {0} --help | --version

Copies SQL Server data into SQLite files by running saved sessions without a window.
Parameters are name=value; names are not case-sensitive. Quote a value that holds blanks.
A name that is neither a parameter nor a logon key is refused.

{1}
One thing runs: write_script (with session), workspace (session= beside it gives the
logon), session, tables, or one of source_sql, dest_sql, sql; anything else given to run
is refused. A workspace's session file that holds [SourceDB] and [TargetDB] sections runs
over them, unless logon keys are given; one without them runs over the logon of the keys
or of session=.

Logon keys. Any key whose name contains "server" or "database" makes both databases log on
from the command line instead of the session file; without one, logon keys are refused. The
short key in brackets is read when the long one is missing or empty (so database= and
password= serve both databases):
{2}A command-line logon never uses an SSH tunnel; a session file's sections may.

Passwords. Every local user can read a command line (ps, /proc/PID/cmdline) for as long as
the run lasts: give passwords another way. For mssql_password, sqlite_password and
ssh_password, the first of these that is given counts:
  NAME=VALUE             on the command line; NAME=- asks on the terminal, without echo
  NAME_file=PATH         the first line of the file, which must be readable by its owner
                         only (chmod 600 PATH): a file others may read is refused
  ZANDOLIN_NAME          the environment variable (ZANDOLIN_MSSQL_PASSWORD,
                         ZANDOLIN_SQLITE_PASSWORD, ZANDOLIN_SSH_PASSWORD), which only the
                         user and root can read; it is removed from the run's environment
  password=VALUE         the short key, for both databases (password=- asks once)
Passwords of session files are kept there in a protected form that hides them from a
glance, not from a reader: a session file that holds one and that others may read runs
with a warning (chmod 600 FILE).

Exit status: 0 when every item converted, 1 when an item failed or was only partly converted,
2 when the logon, a file or the parameters failed.

Examples:
  (the SQL Server password in a file of mode 600, in the environment or asked for: none
  of them shows in the process list)
  {0} mssql_server=db1 mssql_database=Shop mssql_auth=server mssql_username=reader \
      mssql_password_file=$HOME/.shop-password sqlite_database=/data/shop.sqlite \
      tables='dbo.*' save_session=/data/shop.ula logfile=/data/shop.log
      # then: {0} session=/data/shop.ula
  {0} session=$HOME/Documents/Zandolin/shop.ula logfile=/tmp/shop.log
  read -rs ZANDOLIN_MSSQL_PASSWORD && export ZANDOLIN_MSSQL_PASSWORD
  {0} mssql_server=db1 mssql_database=Shop mssql_auth=server mssql_username=reader \
      sqlite_database=/data/shop.sqlite session=shop.ula logfile=shop.log
  {0} mssql_server=db1 mssql_database=Shop mssql_auth=server mssql_username=reader \
      mssql_password=- sqlite_database=/data/shop.sqlite session=/data/shop.ula \
      write_script=/data/shop.sh        # then: crontab line  0 2 * * * /data/shop.sh
)",
        program, ParamEntries(), LogonKeyEntries(logons));
}

std::string CmdLineVersionText(std::string_view program, const std::vector<TComponentVersion>& components) {
    std::string text = fmt::format("{} {}\n", program, ZANDOLIN_VERSION);
    for (const TComponentVersion& component : components)
        text += fmt::format("  {:<10} {}\n", component.Name, component.Version);
    // The licence note follows the component lines and ends the text with a newline.
    return text + ZandolinLicenceNote + "\n";
}

std::string CmdLineShortUsage(std::string_view program) {
    // The short form shows only the session usage and refers to --help for the rest.
    return fmt::format("Usage: {0} session=FILE [logfile=FILE] [LOGON KEYS]\nTry '{0} --help' for more.\n",
                       program);
}

} // namespace zandolin
