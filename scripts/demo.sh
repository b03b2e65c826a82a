#!/usr/bin/env bash
# The first thing to try: installs what is needed, builds the program, starts the test SQL Server
# with its sample shop database on 127.0.0.1, converts the whole database into a new SQLite file
# through saved sessions run from the command line, shows what arrived, and stops the server.
#   scripts/demo.sh
# Output goes to build/demo/: sample.sqlite, the session files and the log of the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
demo="$root/build/demo"
target="$demo/sample.sqlite"
log="$demo/sample.log"

step() { printf '\n== %s\n' "$*"; }

step "Installing packages and building (first run: several minutes)"
scripts/setup.sh
[ -f build/build.ninja ] || cmake --preset default >/dev/null
cmake --build --preset default --target zandolin zandolin-test-sqlserver

step "Starting the test SQL Server with the sample shop"
server_started=
stop_server() { [ -z "$server_started" ] || scripts/test-sqlserver.sh stop; }
trap stop_server EXIT
read -r port user password database < <(scripts/test-sqlserver.sh start sample.sql)
server_started=1
echo "listening on 127.0.0.1:$port, database $database, login $user"

# A saved session names its tables and, in [SourceDB] and [TargetDB], how both databases log on,
# so that a script or cron can run it without asking anybody. The first session copies every table
# of the schema dbo into a new table of the same name; the second the one table of schema Lager.
write_session() { # file schema tables...
    local file=$1 schema=$2 maps=
    shift 2
    for table in "$@"; do maps+="${maps:+|}-1;$table;To Be Created"; done
    (umask 077 && cat >"$file" <<EOF
[Load]
ConvertType=TableSetToTableSet
SourceType=TableSet
DestType=TableSet
SourceSchema=$schema
LoadType=Replace
TableMaps=$maps
ErrorsToAllow=50
[SourceDB]
DBType=SQL Server
Server=127.0.0.1
Port=$port
Authentication=SQL Server Authentication
Username=$user
Password=$password
PasswordEncrypted=0
Database=$database
[TargetDB]
DBType=Sqlite
Database=$target
EOF
    )
}

step "Writing the sessions"
rm -rf "$demo"
mkdir -p "$demo"
write_session "$demo/sample.ula" dbo Customers Products Orders "Order Lines" TypeNumbers TypeTimes TypeTexts Events
write_session "$demo/lager.ula" Lager "Bestände Übersicht"
: >"$target" # a new, empty SQLite database
echo "$demo/sample.ula, $demo/lager.ula"

step "Converting"
status=0
for session in "$demo/sample.ula" "$demo/lager.ula"; do
    echo "build/zandolin session=${session#"$root"/} logfile=${log#"$root"/}"
    build/zandolin session="$session" logfile="$log" || status=$?
done

step "Rows per table in ${target#"$root"/}"
sqlite3 "$target" "select name from sqlite_master where type = 'table' and name not like 'sqlite_%' order by name" |
    while IFS= read -r table; do
        printf '  %8s  %s\n' "$(sqlite3 "$target" "select count(*) from \"${table//\"/\"\"}\"")" "$table"
    done

step "The log of the run (${log#"$root"/}), without its time stamps"
sed -E 's/^\[[0-9: -]+\] //; s/\r$//' "$log"

step "Open the file"
echo "  sqlite3 ${target#"$root"/} .tables"
echo "  sqlite3 ${target#"$root"/} 'select * from Customers'"
if [ "$status" -ne 0 ]; then
    echo "zandolin ended with exit code $status (1: some rows or tables failed, see the log)" >&2
fi
exit "$status"
