#!/usr/bin/env bash
# Whether the program keeps answering while the database makes it wait, on a private Xvfb display:
# the longest pause of the event loop while the SQL window runs a statement of SECONDS (default 30)
# on the test SQL Server, the time from "Stop" to an idle window on SQL Server and SQLite, and the
# longest pause while the logon window connects to a host that never answers. Goals: pauses under
# 50 ms, Stop under 1 s. Prints a markdown table.
#
#   bench/responsive.sh [--build-dir DIR] [--no-build] [--seconds N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$root/build"
build=1
seconds=30
while [ $# -gt 0 ]; do
    case "$1" in
        --build-dir) build_dir=$(cd "$2" && pwd); shift 2 ;;
        --no-build) build=0; shift ;;
        --seconds) seconds="$2"; shift 2 ;;
        *) sed -n '2,8p' "$0" >&2; exit 2 ;;
    esac
done

if [ "$build" = 1 ]; then
    "$root/scripts/setup.sh"
    cd "$root"
    [ -f "$build_dir/build.ninja" ] || cmake --preset default >/dev/null
    cmake --build "$build_dir" --target zandolin-bench-responsive zandolin-test-sqlserver >&2
fi
program="$build_dir/bench/zandolin-bench-responsive"

# shellcheck source=bench/private-server.sh
source "$root/bench/private-server.sh" zandolin-bench-responsive sample.sql


: >"$work/target.sqlite" # an empty file is an empty database
echo "| what | longest event-loop pause (s) | Stop to idle (s) |"
echo "|---|--:|--:|"
xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb \
    "$program" "$port" "$user" "$password" "$database" "$work/target.sqlite" "$seconds" |
    while IFS='|' read -r what pause stop; do
        echo "| $what | $pause | $stop |"
    done
