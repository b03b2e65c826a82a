#!/usr/bin/env bash
# A table conversion run from the "Table To Table" wizard beside the command line running the
# session the wizard saved, on the generated tables of the test SQL Server, each into a new SQLite
# file: rows per second of both (goal: the wizard at least 90 % of the command line), the longest
# pause of the wizard's event loop during the run (goal: at most 50 ms) and the peak memory of each.
# The wizard runs on a private Xvfb display. Prints one markdown table of the medians on stdout.
#
#   bench/wizard.sh [--rows 100k|1M]... [--reps N] [--build-dir DIR] [--no-build]
#
# The wizard's time runs from the click that starts the conversion to the end of the run; the
# command line's is the whole process (start and logons included, some tens of ms). Both write a log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sizes=()
reps=3
build_dir="$root/build"
build=1
while [ $# -gt 0 ]; do
    case "$1" in
        --rows) sizes+=("$2"); shift 2 ;;
        --reps) reps=$2; shift 2 ;;
        --build-dir) build_dir=$(cd "$2" && pwd); shift 2 ;;
        --no-build) build=0; shift ;;
        *) sed -n '2,11p' "$0" >&2; exit 2 ;;
    esac
done
[ ${#sizes[@]} -gt 0 ] || sizes=(100k 1M)
for size in "${sizes[@]}"; do
    case "$size" in 100k | 1M) ;; *) echo "unknown size: $size (100k or 1M)" >&2; exit 2 ;; esac
done

if [ "$build" = 1 ]; then
    "$root/scripts/setup.sh"
    cd "$root"
    [ -f "$build_dir/build.ninja" ] || cmake --preset default >/dev/null
    cmake --build "$build_dir" --target zandolin-bench-wizard zandolin zandolin-test-sqlserver >&2
fi
wizard="$build_dir/bench/zandolin-bench-wizard"
zandolin="$build_dir/zandolin"

# shellcheck source=bench/private-server.sh
source "$root/bench/private-server.sh" zandolin-bench-wizard bench.sql
mssql_keys=(mssql_server=127.0.0.1 "mssql_port=$port" "mssql_database=$database"
    "mssql_username=$user" "mssql_password=$password" mssql_auth=server)
echo "bench: load average at start: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

rows_of() { sqlite3 "$1" "select count(*) from \"$2\""; }

# One repetition of both runs on TABLE; appends "rows wizard-rows/s pause-ms wizard-MB
# cmdline-rows/s cmdline-MB" to $results.
run_once() {
    local table=$1 db="$work/wizard.db" fresh="$work/cmdline.db" session="$work/run.uld" line
    rm -f "$db" "$fresh" "$session" "$work/wizard.log" "$work/cmdline.log"
    if ! line=$(xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb \
        "$wizard" "$port" "$user" "$password" "$database" "$table" "$db" "$session" "$work/wizard.log" 2>"$work/errors"); then
        cat "$work/errors" >&2
        exit 1
    fi
    read -r wizard_rows _ wizard_speed pause wizard_mb <<<"$line"

    # The same table, empty, in a new file; the wizard's session leaves the logons to the command.
    sqlite3 "$db" ".schema \"$table\"" | sqlite3 "$fresh"
    rm -f "$db"
    if ! /usr/bin/time -f "%e %M" -o "$work/time.txt" "$zandolin" "session=$session" \
        "logfile=$work/cmdline.log" "${mssql_keys[@]}" "sqlite_database=$fresh" >/dev/null 2>"$work/errors"; then
        cat "$work/errors" "$work/cmdline.log" >&2
        exit 1
    fi
    read -r seconds kb <"$work/time.txt"
    local cmdline_rows
    cmdline_rows=$(rows_of "$fresh" "$table")
    if [ "$cmdline_rows" != "$wizard_rows" ]; then
        echo "bench: $table: the wizard converted $wizard_rows rows, the command line $cmdline_rows" >&2
        exit 1
    fi
    awk -v r="$wizard_rows" -v ws="$wizard_speed" -v p="$pause" -v wm="$wizard_mb" -v s="$seconds" -v kb="$kb" \
        'BEGIN { printf "%d %.0f %.1f %.1f %.0f %.1f\n", r, ws, p, wm, r / s, kb / 1024 }' >>"$results"
}

results="$work/results"
: >"$results"
for size in "${sizes[@]}"; do
    for rep in $(seq 1 "$reps"); do
        echo "bench: Rows$size, repetition $rep of $reps" >&2
        run_once "Rows$size"
    done
done
echo "bench: load average at end: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

python3 - "$results" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    rows, *values = line.split()
    runs.setdefault(int(rows), []).append(list(map(float, values)))
print("| rows | wizard rows/s | command line rows/s | wizard ÷ command line | longest pause (ms) "
      "| peak RSS wizard (MB) | peak RSS command line (MB) |")
print("|---:|---:|---:|---:|---:|---:|---:|")
for rows, reps in runs.items():
    wizard, pause, wizard_mb, cmdline, cmdline_mb = (statistics.median(c) for c in zip(*reps))
    print(f"| {rows:,} | {wizard:,.0f} | {cmdline:,.0f} | {100 * wizard / cmdline:.0f} % | {pause:.1f} "
          f"| {wizard_mb:.1f} | {cmdline_mb:.1f} |")
PY
