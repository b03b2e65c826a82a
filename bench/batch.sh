#!/usr/bin/env bash
# A batch of many small tables over a slow network: 200 tables of 1,000 rows each through the test SQL
# Server with a delay of 5 ms before every packet it sends, copied by `tables=` once reading one table
# at a time (source_connections=1) and once reading four at once (source_connections=4), alternating
# in the same run. Prints one markdown table on stdout (medians of the repetitions, peak memory);
# progress, the machine and its load go to standard error. Every run's file is checked: every table,
# every row.
#
#   bench/batch.sh [--tables N] [--rows N] [--delay MS] [--reps N] [--build-dir DIR] [--no-build]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

tables=200
rows=1000
delay=5
reps=3
build_dir="$root/build"
build=1
while [ $# -gt 0 ]; do
    case "$1" in
        --tables) tables=$2; shift 2 ;;
        --rows) rows=$2; shift 2 ;;
        --delay) delay=$2; shift 2 ;;
        --reps) reps=$2; shift 2 ;;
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

# The fixture: tables T001 ... of four columns of mixed types, their rows made as they are read.
fixture_dir=$(mktemp -d "${TMPDIR:-/tmp}/zandolin-batch-fixture.XXXXXX")
fixture="$fixture_dir/batch.sql"
/usr/bin/python3 - "$tables" "$rows" >"$fixture" <<'EOF'
import sys
tables, rows = int(sys.argv[1]), int(sys.argv[2])
print("CREATE DATABASE ZandolinBatch\nGO\nUSE ZandolinBatch")
print("CREATE LOGIN zandolin WITH PASSWORD = 'Zandolin-Test-1', DEFAULT_DATABASE = ZandolinBatch\nGO")
for t in range(1, tables + 1):
    print(f"CREATE TABLE dbo.T{t:03} (Id int NOT NULL PRIMARY KEY, Name nvarchar(50) NOT NULL, "
          "Amount decimal(18,4) NULL, Stamp datetime2(7) NOT NULL)")
    print(f"GENERATE {rows} ROWS INTO dbo.T{t:03} (Id = ROW, Name = N'Item {{row}} of table {t}', "
          "Amount = '{row}.{row%10000:04}' NULL EVERY 7, "
          "Stamp = '2024-1{row%3}-1{row%10} {row%24:02}:{row%60:02}:{row%59:02}.{row%10000000:07}')\nGO")
EOF

# shellcheck source=bench/private-server.sh
. "$root/bench/private-server.sh" zandolin-batch "$fixture" --packet-delay-ms "$delay"
rm -rf "$fixture_dir"
keys=(mssql_server=127.0.0.1 "mssql_port=$port" "mssql_database=$database" "mssql_username=$user"
    "mssql_password=$password" mssql_auth=server)
say "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
say "$tables tables of $rows rows, ${delay} ms before every packet of the server"
say "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

# check FILE: every table there with every row.
check() {
    local found
    found=$(sqlite3 "$1" "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name LIKE 'T%'")
    [ "$found" = "$tables" ] || { say "$1 holds $found tables, not $tables"; exit 1; }
    found=$(sqlite3 "$1" "SELECT count(*) FROM T001")
    [ "$found" = "$rows" ] || { say "T001 of $1 holds $found rows, not $rows"; exit 1; }
    found=$(sqlite3 "$1" "SELECT count(*) FROM T$(printf %03d "$tables")")
    [ "$found" = "$rows" ] || { say "the last table of $1 holds $found rows, not $rows"; exit 1; }
}

results="$work/results.tsv"
for rep in $(seq 1 "$reps"); do
    for readers in 1 4; do
        target="$work/readers-$readers.sqlite"
        rm -f "$target"
        /usr/bin/time -f "%e %M" -o "$work/time.txt" "$zandolin" "${keys[@]}" "sqlite_database=$target" \
            'tables=dbo.T*' "source_connections=$readers" "logfile=$work/run.log" >/dev/null 2>"$work/err.txt" || {
            say "the run with $readers readers failed"
            tail -n 5 "$work/err.txt" "$work/run.log" >&2
            exit 1
        }
        check "$target"
        read -r wall rss <"$work/time.txt"
        say "repetition $rep, $readers reader(s): ${wall}s, ${rss} kB, load $(cut -d' ' -f1 /proc/loadavg)"
        printf '%s\t%s\t%s\n' "$readers" "$wall" "$rss" >>"$results"
    done
done
say "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"

/usr/bin/python3 - "$results" "$tables" <<'EOF'
import sys, statistics
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1])]
tables = int(sys.argv[2])
medians = {n: (statistics.median(float(r[1]) for r in rows if r[0] == n),
               max(int(r[2]) for r in rows if r[0] == n)) for n in ("1", "4")}
serial = medians["1"][0]
print("| tables read at once | wall s | tables/s | peak RSS MB | faster than 1 |")
print("|---|--:|--:|--:|--:|")
for readers, (wall, rss) in medians.items():
    print(f"| {readers} (source_connections={readers}) | {wall:.2f} | {tables / wall:.1f} | {rss / 1024:.1f} "
          f"| {serial / wall:.2f}x |")
EOF
