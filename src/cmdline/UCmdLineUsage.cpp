#include "cmdline/UCmdLineUsage.h"

#include <fmt/format.h>

namespace zandolin {

std::string CmdLineHelpText(std::string_view program) {
    return fmt::format(
        R"(Usage: {0} session=FILE [logfile=FILE] [LOGON KEYS]
       {0} workspace=FILE [session=FILE] [logfile=FILE] [LOGON KEYS]
       {0} source_sql=FILE | dest_sql=FILE | sql=FILE [logfile=FILE] [LOGON KEYS]
       {0} --help | --version

Copies SQL Server data into SQLite files by running saved sessions without a window.
Parameters are name=value; names are not case-sensitive. Quote a value that holds blanks.

  logfile=FILE     the log of the run: each session's items, results and totals. Without it,
                   errors go to standard error
  session=FILE     the session file to run (.uld table, .ulq query, .uls similar tables into one,
                   .ula batch of tables). Without logon keys, both databases log on from its
                   [SourceDB] and [TargetDB] sections
  workspace=FILE   a text file with one session file per line, all run over one logon (taken from
                   the logon keys, or from the sections of the file that session= names)
  source_sql=FILE  a SQL script to run against the SQL Server database
  dest_sql=FILE    a SQL script to run against the SQLite database
  sql=FILE         a SQL script to run against the SQL Server database
Only one of them runs: workspace, else session, else the first of source_sql, dest_sql, sql.

Logon keys. Any key whose name contains "server" or "database" makes both databases log on
from the command line instead of the session file. The short key in brackets is read when the
long one is missing or empty (so database= and password= serve both databases):
  SQL Server  mssql_server (server)      host name or address
              mssql_port (port)          default 1433
              mssql_database (database)  the database to read
              mssql_auth (auth)          server: SQL Server authentication;
                                         windows (the default): integrated logon
              mssql_username (username)  with mssql_auth=server
              mssql_password (password)  with mssql_auth=server
  SQLite      sqlite_database (database) the SQLite file to write
              sqlite_password (password) the key of an encrypted file
              sqlite_unicode             True or False
A command-line logon never uses an SSH tunnel; a session file's sections may.

Exit status: 0 when every item converted, 1 when an item failed or was only partly converted,
2 when the logon, a file or the parameters failed.

Examples:
  {0} session=$HOME/Documents/Zandolin/shop.ula logfile=/tmp/shop.log
  {0} mssql_server=db1 mssql_database=Shop mssql_auth=server mssql_username=reader \
      mssql_password=secret sqlite_database=/data/shop.sqlite session=shop.ula logfile=shop.log
)",
        program);
}

std::string CmdLineVersionText(std::string_view program) {
    return fmt::format("{} {}\n", program, ZANDOLIN_VERSION);
}

std::string CmdLineShortUsage(std::string_view program) {
    return fmt::format("Usage: {0} session=FILE [logfile=FILE] [LOGON KEYS]\nTry '{0} --help' for more.\n",
                       program);
}

} // namespace zandolin
