#!/usr/bin/env bash
# Instruction counts of one pipeline under callgrind: unlike wall or CPU time they do not swing with
# the load of a shared machine, so they show what a change to the hot path gained.
#
#   bench/profile.sh [--rows 100k|1M] [--what zandolin|reader|writer] [--build-dir DIR] [--out FILE]
#
# Prints the total instruction count ("Ir") and the functions with the most inclusive cost; the
# callgrind file stays at --out (default: callgrind.<what>.out in the current folder) for
# callgrind_annotate or kcachegrind. The programs must be built already (bench/run.sh builds them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

size=100k
what=zandolin
build_dir="$root/build"
out=""
while [ $# -gt 0 ]; do
    case "$1" in
        --rows) size=$2; shift 2 ;;
        --what) what=$2; shift 2 ;;
        --build-dir) build_dir=$(cd "$2" && pwd); shift 2 ;;
        --out) out=$2; shift 2 ;;
        *) sed -n '2,9p' "$0" >&2; exit 2 ;;
    esac
done
case "$size" in 100k) rows=100000 ;; 1M) rows=1000000 ;; *) echo "unknown size: $size" >&2; exit 2 ;; esac
[ -n "$out" ] || out="$PWD/callgrind.$what.out"

# shellcheck source=bench/private-server.sh
. "$root/bench/private-server.sh" zandolin-profile
keys=(mssql_server=127.0.0.1 "mssql_port=$port" "mssql_database=$database" "mssql_username=$user"
    "mssql_password=$password" mssql_auth=server "table=Rows$size")
writer="$build_dir/bench/zandolin-bench-writer"

case "$what" in
    zandolin)
        "$writer" "${keys[@]}" "session=$work/run.uld" "sqlite_database=$work/out.db" >&2
        command=("$build_dir/zandolin" "session=$work/run.uld" "logfile=$work/zandolin.log") ;;
    reader) command=("$build_dir/bench/zandolin-bench-reader" "${keys[@]}") ;;
    writer) command=("$writer" "${keys[@]}" "rows=$rows" "sqlite_database=$work/out.db") ;;
    *) echo "unknown pipeline: $what" >&2; exit 2 ;;
esac

valgrind --tool=callgrind --callgrind-out-file="$out" "${command[@]}" >/dev/null 2>"$work/valgrind.txt" || {
    tail -n 20 "$work/valgrind.txt" >&2
    exit 1
}
grep -m1 'Collected' "$work/valgrind.txt" >&2 || true
callgrind_annotate --inclusive=yes "$out" 2>/dev/null | sed -n '1,60p'
