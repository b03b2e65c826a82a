#!/usr/bin/env bash
# How the window run feels, on a private Xvfb display: seconds from starting the program to its first
# painted main window (goal: under 1 s), and the longest pause of the event loop while the logon
# window connects to the test SQL Server and to a SQLite file. Prints a markdown table of the runs and
# their medians; peak memory of the process beside them.
#
#   bench/window.sh [--reps N] [--build-dir DIR] [--no-build]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
reps=5
build_dir="$root/build"
build=1
while [ $# -gt 0 ]; do
    case "$1" in
        --reps) reps=$2; shift 2 ;;
        --build-dir) build_dir=$(cd "$2" && pwd); shift 2 ;;
        --no-build) build=0; shift ;;
        *) sed -n '2,7p' "$0" >&2; exit 2 ;;
    esac
done

if [ "$build" = 1 ]; then
    "$root/scripts/setup.sh"
    cd "$root"
    [ -f "$build_dir/build.ninja" ] || cmake --preset default >/dev/null
    cmake --build "$build_dir" --target zandolin-bench-window zandolin-test-sqlserver >&2
fi
program="$build_dir/bench/zandolin-bench-window"

# shellcheck source=bench/private-server.sh
source "$root/bench/private-server.sh" zandolin-bench-window sample.sql

results="$work/results"
: >"$results"
for rep in $(seq 1 "$reps"); do
    target="$work/target-$rep.sqlite"
    : >"$target"
    # The clock is read just before the program starts: loading Qt and the libraries counts.
    if ! xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb \
        sh -c 'exec "$0" "$(date +%s%N)" "$@"' "$program" "$port" "$user" "$password" "$database" "$target" \
        >>"$results" 2>"$work/errors"; then
        cat "$work/errors" >&2
        exit 1
    fi
done

python3 - "$results" <<'PY'
import statistics, sys
rows = [list(map(float, line.split())) for line in open(sys.argv[1]) if line.strip()]
names = ["start to first painted main window (s)", "longest event-loop pause, logon to SQL Server (s)",
         "longest event-loop pause, logon to SQLite (s)", "peak memory (MB)"]
print("| measure | " + " | ".join(f"run {i + 1}" for i in range(len(rows))) + " | median |")
print("|---|" + "---|" * (len(rows) + 1))
for column, name in enumerate(names):
    values = [row[column] for row in rows]
    cells = " | ".join(f"{v:.3f}" if column < 3 else f"{v:.1f}" for v in values)
    median = statistics.median(values)
    print(f"| {name} | {cells} | " + (f"{median:.3f}" if column < 3 else f"{median:.1f}") + " |")
PY
