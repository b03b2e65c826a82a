#!/usr/bin/env bash
# A copy that stays current: the time and memory of a refresh of a table of a million rows (or
# --rows N) after 1 % of its rows changed (half of them updated, a quarter inserted, a quarter
# deleted), by Change Tracking and by rowversion, each also with nothing changed, beside a full
# Replace of the same table, in the same run. Prints one markdown table on stdout (medians of the
# repetitions); progress, the machine and its load go to standard error. After every round the
# refreshed files are compared with the full copy, row for row.
#
#   bench/refresh.sh [--reps N] [--rows N] [--build-dir DIR] [--no-build]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
here="$root/bench"

reps=3
rows=1000000
build_dir="$root/build"
build=1
while [ $# -gt 0 ]; do
    case "$1" in
        --reps) reps=$2; shift 2 ;;
        --rows) rows=$2; shift 2 ;;
        --build-dir) build_dir=$(cd "$2" && pwd); shift 2 ;;
        --no-build) build=0; shift ;;
        *) sed -n '2,9p' "$0" >&2; exit 2 ;;
    esac
done

say() { echo "bench: $*" >&2; }

if [ "$build" = 1 ]; then
    "$root/scripts/setup.sh"
    cd "$root"
    [ -f "$build_dir/build.ninja" ] || cmake --preset default >/dev/null
    cmake --build "$build_dir" --target zandolin zandolin-test-sqlserver >&2
fi
zandolin="$build_dir/zandolin"

fixture_dir=$(mktemp -d)
sed "s/GENERATE 1000000 ROWS/GENERATE $rows ROWS/" "$here/refresh.sql" >"$fixture_dir/refresh.sql"
# shellcheck source=bench/private-server.sh
. "$root/bench/private-server.sh" zandolin-refresh "$fixture_dir/refresh.sql"
rm -rf "$fixture_dir"
keys=(mssql_server=127.0.0.1 "mssql_port=$port" "mssql_database=$database" "mssql_username=$user"
    "mssql_password=$password" mssql_auth=server)
say "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
say "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

# measure NAME CMD...: runs CMD under GNU time and records its wall seconds and peak RSS.
results="$work/results.tsv"
measure() {
    local name=$1
    shift
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >"$work/out.txt" 2>"$work/err.txt" || {
        say "$name failed"
        tail -n 5 "$work/err.txt" >&2
        exit 1
    }
    read -r wall rss <"$work/time.txt"
    say "$name: ${wall}s, ${rss} kB"
    printf '%s\t%s\t%s\n' "$name" "$wall" "$rss" >>"$results"
}

# change REP: 1 % of the rows, other rows in every repetition.
change() {
    /usr/bin/python3 - "$port" "$user" "$password" "$database" "$1" <<'EOF'
import sys, pyodbc
port, user, password, database, rep = sys.argv[1:6]
rep = int(rep)
connection = pyodbc.connect(f"DRIVER=FreeTDS;SERVER=127.0.0.1;PORT={port};UID={user};PWD={password};"
                            f"DATABASE={database};TDS_Version=7.4", autocommit=True)
cursor = connection.cursor()
for table in ("Items", "Tracked"):
    cursor.execute(f"UPDATE dbo.{table} SET Name = Name + N'+' WHERE Id % 200 = {rep}")
    cursor.execute(f"DELETE FROM dbo.{table} WHERE Id % 400 = {100 + rep}")
    cursor.execute(f"INSERT INTO dbo.{table} (Id, Big, Amount, Name, Note, Stamp, Flag, Ratio, Guid, Bytes) "
                   f"SELECT Id + {1000000 * rep}, Big, Amount, Name, Note, Stamp, Flag, Ratio, Guid, Bytes "
                   f"FROM dbo.Made WHERE Id % 400 = {200 + rep}")
EOF
}

# same_rows FILE TABLE FULL_FILE: how many rows of TABLE in FILE and of Items in the full copy differ.
columns="Id, Big, Amount, Name, Note, Stamp, Flag, Ratio, Guid, Bytes"
same_rows() {
    sqlite3 "$1" "ATTACH '$3' AS other; SELECT
        (SELECT count(*) FROM (SELECT $columns FROM $2 EXCEPT SELECT $columns FROM other.Items))
        + (SELECT count(*) FROM (SELECT $columns FROM other.Items EXCEPT SELECT $columns FROM $2))"
}

full="$work/full.sqlite" current="$work/current.sqlite" quiet="$work/no-deletes.sqlite"
tracked="$work/tracked.sqlite"
"$zandolin" "${keys[@]}" "sqlite_database=$current" tables=Items load_type=Refresh \
    "save_session=$work/refresh.ula" "logfile=$work/first.log" >&2
"$zandolin" "${keys[@]}" "sqlite_database=$tracked" tables=Tracked load_type=Refresh \
    "save_session=$work/tracked.ula" "logfile=$work/first.log" >&2
sed "s/^LoadType=Refresh/RefreshDeletes=0\r\nLoadType=Refresh/" "$work/refresh.ula" >"$work/no-deletes.ula"
cp "$current" "$quiet"
sed -i "s|^Database=$current|Database=$quiet|" "$work/no-deletes.ula"
for rep in $(seq 1 "$reps"); do
    change "$rep"
    measure "refresh by Change Tracking" "$zandolin" "session=$work/tracked.ula" "logfile=$work/tracked.log"
    measure "refresh by Change Tracking, nothing changed" "$zandolin" "session=$work/tracked.ula" \
        "logfile=$work/tracked.log"
    measure "refresh by rowversion, deletes found by key" "$zandolin" "session=$work/refresh.ula" \
        "logfile=$work/refresh.log"
    measure "refresh by rowversion, nothing changed" "$zandolin" "session=$work/refresh.ula" \
        "logfile=$work/refresh.log"
    measure "refresh by rowversion, deletes not looked for (RefreshDeletes=0)" "$zandolin" \
        "session=$work/no-deletes.ula" "logfile=$work/refresh.log"
    rm -f "$full"
    measure "full Replace of the table" "$zandolin" "${keys[@]}" "sqlite_database=$full" tables=Items \
        load_type=Replace "logfile=$work/full.log"
    for refreshed in "$current Items" "$tracked Tracked"; do
        read -r file table <<<"$refreshed"
        differ=$(same_rows "$file" "$table" "$full")
        [ "$differ" = 0 ] || { say "$table refreshed differs from the full copy in $differ rows"; exit 1; }
    done
done
grep -q "Refresh of Tracked by Change Tracking" "$work/tracked.log" ||
    { say "Tracked was not refreshed by Change Tracking"; exit 1; }
say "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"

/usr/bin/python3 - "$results" "$rows" <<'EOF'
import sys, statistics
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1])]
names = list(dict.fromkeys(r[0] for r in rows))
medians = {n: (statistics.median(float(r[1]) for r in rows if r[0] == n),
               max(int(r[2]) for r in rows if r[0] == n)) for n in names}
table_rows = int(sys.argv[2])
full = medians["full Replace of the table"][0]
print(f"| {table_rows:,} rows, 1 % changed | wall s | table rows/s | peak RSS MB | time ÷ full Replace |")
print("|---|--:|--:|--:|--:|")
for name in names:
    wall, rss = medians[name]
    print(f"| {name} | {wall:.2f} | {table_rows / wall:,.0f} | {rss / 1024:.1f} | {wall / full:.3f} |")
EOF
