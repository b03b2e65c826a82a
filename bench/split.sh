#!/usr/bin/env bash
# One large table read in key ranges on several connections: the generated dbo.Rows1M (or another
# size) copied by a saved TableToTable session with source_connections=1, 2 and 4, alternating in the
# same run, from the test SQL Server with a delay before every packet it sends (a distant or busy
# server) or, with --delay 0, as it is (it shares this machine's cores). Prints one markdown table on
# stdout (medians of the repetitions, peak memory); progress, the machine and its load go to standard
# error. Every run's file is checked: its row count and the sum of its keys; the largest size its
# write-ahead log reached is sampled twice a second, and --integrity runs "pragma integrity_check"
# on it afterwards (not timed).
#
#   bench/split.sh [--rows 1M|10M|100M] [--delay MS] [--connections "1 2 4"] [--reps N]
#                  [--integrity] [--build-dir DIR] [--no-build]
#
# The run of 100 million rows (about 16 GB of file; kept out of CI):
#   bench/split.sh --rows 100M --delay 0 --connections 4 --reps 1 --integrity
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

size=1M
delay=1
connections="1 2 4"
reps=3
integrity=0
build_dir="$root/build"
build=1
while [ $# -gt 0 ]; do
    case "$1" in
        --rows) size=$2; shift 2 ;;
        --delay) delay=$2; shift 2 ;;
        --connections) connections=$2; shift 2 ;;
        --reps) reps=$2; shift 2 ;;
        --integrity) integrity=1; shift ;;
        --build-dir) build_dir=$(cd "$2" && pwd); shift 2 ;;
        --no-build) build=0; shift ;;
        *) sed -n '2,16p' "$0" >&2; exit 2 ;;
    esac
done
case "$size" in 1M) rows=1000000 ;; 10M) rows=10000000 ;; 100M) rows=100000000 ;;
    *) echo "unknown size: $size (1M, 10M or 100M)" >&2; exit 2 ;; esac

say() { echo "bench: $*" >&2; }

if [ "$build" = 1 ]; then
    "$root/scripts/setup.sh"
    cd "$root"
    [ -f "$build_dir/build.ninja" ] || cmake --preset default >/dev/null
    cmake --build "$build_dir" --target zandolin zandolin-bench-writer zandolin-test-sqlserver >&2
fi
zandolin="$build_dir/zandolin"
writer="$build_dir/bench/zandolin-bench-writer"

server_options=()
[ "$delay" = 0 ] || server_options=(--packet-delay-ms "$delay")
# shellcheck source=bench/private-server.sh
. "$root/bench/private-server.sh" zandolin-split bench.sql "${server_options[@]}"
keys=(mssql_server=127.0.0.1 "mssql_port=$port" "mssql_database=$database" "mssql_username=$user"
    "mssql_password=$password" mssql_auth=server)
table="Rows$size"
say "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
say "$table, ${delay} ms before every packet of the server"
say "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

# check FILE: every row, each key once.
check() {
    local found
    found=$(sqlite3 "$1" "SELECT count(*) || ' ' || count(DISTINCT Id) || ' ' || sum(Id) FROM $table")
    [ "$found" = "$rows $rows $((rows * (rows + 1) / 2))" ] || { say "$1 holds $found"; exit 1; }
}

# sample_wal FILE: the file's size twice a second, one line each, until killed.
sample_wal() {
    while :; do
        stat -c %s "$1" 2>/dev/null || echo 0
        sleep 0.5
    done
}

results="$work/results.tsv"
for rep in $(seq 1 "$reps"); do
    for n in $connections; do
        target="$work/split-$n.sqlite"
        session="$work/split-$n.uld"
        rm -f "$target" "$session"
        # The destination table and the saved session, made as the program makes them (not measured).
        "$writer" "table=$table" "session=$session" "${keys[@]}" "sqlite_database=$target" >&2
        sample_wal "$target-wal" >"$work/wal.txt" &
        sampler=$!
        /usr/bin/time -f "%e %M" -o "$work/time.txt" "$zandolin" "session=$session" "source_connections=$n" \
            "logfile=$work/run.log" >/dev/null 2>"$work/err.txt" || {
            say "the run on $n connection(s) failed"
            tail -n 5 "$work/err.txt" "$work/run.log" >&2
            exit 1
        }
        kill "$sampler"
        wait "$sampler" 2>/dev/null || true
        wal=$(sort -n "$work/wal.txt" | tail -n 1)
        check "$target"
        file_mb=$(( $(stat -c %s "$target") / 1048576 ))
        checked=-
        [ "$integrity" = 0 ] || checked=$(sqlite3 "$target" "pragma integrity_check")
        rm -f "$target"
        read -r wall rss <"$work/time.txt"
        say "repetition $rep, $n connection(s): ${wall}s, ${rss} kB, WAL at most ${wal:-0} bytes," \
            "file ${file_mb} MB, integrity $checked, load $(cut -d' ' -f1 /proc/loadavg)"
        printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$n" "$wall" "$rss" "${wal:-0}" "$file_mb" "$checked" >>"$results"
    done
done
say "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"

/usr/bin/python3 - "$results" "$rows" "$delay" <<'PY'
import sys, statistics
lines = [line.rstrip("\n").split("\t") for line in open(sys.argv[1])]
rows, delay = int(sys.argv[2]), sys.argv[3]
order = list(dict.fromkeys(r[0] for r in lines))
def summary(n):
    runs = [r for r in lines if r[0] == n]
    return (statistics.median(float(r[1]) for r in runs), max(int(r[2]) for r in runs),
            max(int(r[3]) for r in runs), runs[-1][4], runs[-1][5])
medians = {n: summary(n) for n in order}
one = medians[order[0]][0]
print("| rows | server delay ms | connections | wall s | rows/s | peak RSS MB | WAL at most MB | file MB "
      "| integrity_check | faster than " + order[0] + " |")
print("|--:|--:|---|--:|--:|--:|--:|--:|---|--:|")
for n, (wall, rss, wal, file_mb, checked) in medians.items():
    print(f"| {rows:,} | {delay} | {n} | {wall:.2f} | {rows / wall:,.0f} | {rss / 1024:.1f} | {wal / 1048576:.1f} "
          f"| {file_mb} | {checked} | {one / wall:.2f}x |")
PY
