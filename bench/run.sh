#!/usr/bin/env bash
# Conversion speed and memory of the program beside the tools a user would pick instead, on the
# generated tables of the test SQL Server. Prints one markdown table on stdout (medians of the
# repetitions); progress, the machine and its load go to standard error.
#
#   bench/run.sh [--rows 100k|1M|10M]... [--reps N] [--smoke] [--build-dir DIR] [--no-build]
#
#   --rows SIZE     a table to copy; repeat for several (default: 100k and 1M)
#   --reps N        repetitions of every pipeline, run alternating (default 3)
#   --smoke         100k rows, one repetition: only checks that every pipeline still runs
#   --build-dir DIR the programs of this build folder (default: build/, the default preset)
#   --no-build      take DIR as it is: no package check, no build
#
# Pipelines, each into a new SQLite file:
#   1. zandolin running a saved "TableToTable" session (the source read on its fetch thread)
#   1b. the same without the fetch thread (ZANDOLIN_FETCH_THREAD=0): the conversion before it
#   2. freebcp ... out to a text file, then sqlite3 .import (no types, no checks)
#   3. a hand-written /usr/bin/python3 script with pyodbc and sqlite3 (bench/peer_pyodbc.py)
#   4. our reader alone (every value read and dropped) and our writer alone (rows from memory)
#   4c. sqlite3 .import alone: the import half of 2 (the text file exported beforehand, not timed),
#      the writer a user would compare ours with
# A pipeline that fails is shown as failed and makes the script end with status 1, except the
# program itself while it cannot convert yet: that row says "not available yet".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
here="$root/bench"

sizes=()
reps=3
build_dir="$root/build"
build=1
while [ $# -gt 0 ]; do
    case "$1" in
        --rows) sizes+=("$2"); shift 2 ;;
        --reps) reps=$2; shift 2 ;;
        --smoke) sizes=(100k); reps=1; shift ;;
        --build-dir) build_dir=$(cd "$2" && pwd); shift 2 ;;
        --no-build) build=0; shift ;;
        *) sed -n '2,13p' "$0" >&2; exit 2 ;;
    esac
done
[ ${#sizes[@]} -gt 0 ] || sizes=(100k 1M)
for size in "${sizes[@]}"; do
    case "$size" in 100k | 1M | 10M) ;; *) echo "unknown size: $size (100k, 1M or 10M)" >&2; exit 2 ;; esac
done

say() { echo "bench: $*" >&2; }

if [ "$build" = 1 ]; then
    "$root/scripts/setup.sh"
    cd "$root"
    if [ "$build_dir" = "$root/build" ]; then
        [ -f build/build.ninja ] || cmake --preset default >/dev/null
        cmake --build --preset default --target zandolin zandolin-bench-reader zandolin-bench-writer >&2
    else
        cmake --build "$build_dir" --target zandolin zandolin-bench-reader zandolin-bench-writer >&2
    fi
fi
zandolin="$build_dir/zandolin"
reader="$build_dir/bench/zandolin-bench-reader"
writer="$build_dir/bench/zandolin-bench-writer"

# shellcheck source=bench/private-server.sh
. "$root/bench/private-server.sh" zandolin-bench
server_pid=$(cat "$server_state/zandolin-test-sqlserver/pid")
mssql_keys=(mssql_server=127.0.0.1 "mssql_port=$port" "mssql_database=$database"
    "mssql_username=$user" "mssql_password=$password" mssql_auth=server)
printf '[bench]\n\thost = 127.0.0.1\n\tport = %s\n\ttds version = 7.4\n\tclient charset = UTF-8\n' \
    "$port" >"$work/freetds.conf"
ticks_per_second=$(getconf CLK_TCK)

say "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
say "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

# --- measuring -----------------------------------------------------------------------------------

# Server CPU seconds (all its threads) so far.
server_cpu() {
    sed 's/^.*) //' "/proc/$server_pid/stat" | awk -v hz="$ticks_per_second" '{ printf "%.2f", ($12 + $13) / hz }'
}

# measure CMD...: runs CMD under GNU time and adds its wall and CPU seconds to wall/cpu, the
# server's CPU seconds meanwhile to server, and its peak RSS to rss (the largest of a pipeline's
# commands). CMD's output goes to $work/out.txt and $work/err.txt.
measure() {
    local rc=0 line before
    before=$(server_cpu)
    /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >"$work/out.txt" 2>"$work/err.txt" || rc=$?
    line=$(tail -n 1 "$work/time.txt")
    read -r wall cpu rss server < <(awk -v w="$wall" -v c="$cpu" -v r="$rss" -v s="$server" \
        -v before="$before" -v after="$(server_cpu)" -v line="$line" 'BEGIN {
        split(line, f, " ")
        printf "%.2f %.2f %d %.2f\n", w + f[1], c + f[2] + f[3], (f[4] > r ? f[4] : r), s + after - before }')
    return $rc
}

sqlite_rows() { sqlite3 "$1" "select count(*) from \"$2\"" 2>/dev/null || echo 0; }

# Each pipeline gets the table and its row count, runs under measure and sets status ("ok",
# "failed" or "n/a") and count (the rows it copied).

zandolin_available=1
pipeline_zandolin() { ZANDOLIN_FETCH_THREAD=1 run_zandolin "$@"; }
pipeline_zandolin_one_thread() { ZANDOLIN_FETCH_THREAD=0 run_zandolin "$@"; }

run_zandolin() {
    local db="$work/zandolin.db" session="$work/run.uld"
    rm -f "$db" "$session" "$work/zandolin.log"
    # The destination table and the saved session, made as the program makes them (not measured).
    if ! "$writer" "table=$1" "session=$session" "${mssql_keys[@]}" "sqlite_database=$db" >&2; then
        status=failed; return
    fi
    if measure "$zandolin" "session=$session" "logfile=$work/zandolin.log"; then
        count=$(sqlite_rows "$db" "$1")
        status=ok
    else
        say "zandolin cannot convert yet; its log ends with:"
        tail -n 5 "$work/zandolin.log" "$work/err.txt" 2>/dev/null | sed 's/^/bench:   /' >&2 || true
        zandolin_available=0
        status=n/a
    fi
    rm -f "$db"
}

pipeline_freebcp() {
    local db="$work/bcp.db" text="$work/bcp.txt"
    rm -f "$db" "$text"
    status=failed
    FREETDSCONF="$work/freetds.conf" measure freebcp "$database.dbo.$1" out "$text" -S bench \
        -U "$user" -P "$password" -c || return 0
    sqlite_import "$db" "$text" "$1" || return 0
    count=$(sqlite_rows "$db" "$1")
    status=ok
    rm -f "$db" "$text"
}

# Tab-separated fields and plain lines: ascii mode reads them without any quoting rules.
sqlite_import() {
    measure sqlite3 "$1" "CREATE TABLE \"$3\" (Id, Big, Amount, Name, Note, Stamp, Flag, Ratio, Guid, Bytes)" \
        ".mode ascii" ".separator \"\t\" \"\n\"" ".import $2 $3"
}

pipeline_import() {
    local db="$work/import.db" text="$work/import.txt"
    rm -f "$db" "$text"
    status=failed
    FREETDSCONF="$work/freetds.conf" freebcp "$database.dbo.$1" out "$text" -S bench -U "$user" \
        -P "$password" -c >"$work/out.txt" 2>"$work/err.txt" || return 0
    sqlite_import "$db" "$text" "$1" || return 0
    count=$(sqlite_rows "$db" "$1")
    status=ok
    rm -f "$db" "$text"
}

pipeline_python() {
    local db="$work/python.db"
    rm -f "$db"
    status=failed
    measure /usr/bin/python3 "$here/peer_pyodbc.py" --port "$port" --user "$user" --password "$password" \
        --database "$database" --table "$1" --out "$db" || return 0
    count=$(sqlite_rows "$db" "$1")
    status=ok
    rm -f "$db"
}

pipeline_reader() {
    status=failed
    measure "$reader" "table=$1" "${mssql_keys[@]}" || return 0
    count=$(awk '$1 == "rows" { print $2 }' "$work/out.txt")
    status=ok
}

pipeline_writer() {
    local db="$work/writer.db"
    rm -f "$db"
    status=failed
    measure "$writer" "table=$1" "rows=$2" "${mssql_keys[@]}" "sqlite_database=$db" || return 0
    count=$(sqlite_rows "$db" "$1")
    status=ok
    rm -f "$db"
}

# --- the runs -------------------------------------------------------------------------------------

pipelines=(zandolin zandolin_one_thread freebcp python reader writer import)
results="$work/results.tsv"
failures=0
for size in "${sizes[@]}"; do
    table="Rows$size"
    case "$size" in 100k) rows=100000 ;; 1M) rows=1000000 ;; 10M) rows=10000000 ;; esac
    zandolin_available=1
    for rep in $(seq 1 "$reps"); do
        for pipeline in "${pipelines[@]}"; do
            if [[ "$pipeline" = zandolin* ]] && [ "$zandolin_available" = 0 ]; then
                continue
            fi
            wall=0 cpu=0 rss=0 server=0 count=0 status=failed
            "pipeline_$pipeline" "$table" "$rows"
            if [ "$status" = ok ] && [ "$count" != "$rows" ]; then
                say "$pipeline copied $count of $rows rows"
                status=failed
            fi
            if [ "$status" = failed ]; then
                failures=$((failures + 1))
                sed 's/^/bench:   /' "$work/err.txt" | tail -n 5 >&2 || true
            fi
            say "$size rep $rep $pipeline: $status, ${wall}s wall, ${cpu}s CPU, ${rss} kB, server ${server}s"
            printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$size" "$rows" "$pipeline" "$status" "$wall" "$cpu" \
                "$rss" "$server" >>"$results"
        done
    done
done
say "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"

/usr/bin/python3 "$here/table.py" "$results"
[ "$failures" = 0 ]
