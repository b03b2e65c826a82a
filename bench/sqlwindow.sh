#!/usr/bin/env bash
# The SQL window with a large result, on a private Xvfb display: "select * from" the generated tables
# of bench.sql (100 k and 1 M rows) on the test SQL Server, and the same rows in a SQLite file. Prints
# a markdown table: seconds from Run to the first painted rows (goal: under 1 s), seconds to scroll
# to the last row, and the peak memory of the process (goal: about the same for 100 k and 1 M rows).
#
#   bench/sqlwindow.sh [--build-dir DIR] [--no-build]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$root/build"
build=1
while [ $# -gt 0 ]; do
    case "$1" in
        --build-dir) build_dir=$(cd "$2" && pwd); shift 2 ;;
        --no-build) build=0; shift ;;
        *) sed -n '2,7p' "$0" >&2; exit 2 ;;
    esac
done

if [ "$build" = 1 ]; then
    "$root/scripts/setup.sh"
    cd "$root"
    [ -f "$build_dir/build.ninja" ] || cmake --preset default >/dev/null
    cmake --build "$build_dir" --target zandolin-bench-sqlwindow zandolin-test-sqlserver >&2
fi
program="$build_dir/bench/zandolin-bench-sqlwindow"

# shellcheck source=bench/private-server.sh
source "$root/bench/private-server.sh" zandolin-bench-sqlwindow bench.sql

target="$work/target.sqlite"
"$program" fill "$target" Rows100k 100000
"$program" fill "$target" Rows1M 1000000

echo "| database | rows | first rows (s) | last row (s) | peak memory (MB) |"
echo "|---|---|---|---|---|"
for side in source target; do
    for table in Rows100k Rows1M; do
        read -r first last peak rows < <(xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" \
            env QT_QPA_PLATFORM=xcb "$program" "$side" "$table" "$port" "$user" "$password" "$database" "$target")
        name=$([ "$side" = source ] && echo "SQL Server" || echo "SQLite")
        echo "| $name | $rows | $first | $last | $peak |"
    done
done
