#!/usr/bin/env bash
# Draws every window of the window run into docs/screenshots/ (or the folder given), on a private
# Xvfb display, with the test SQL Server as the source and a scratch SQLite file as the target.
#   scripts/screenshots.sh [--no-build] [--build-dir DIR] [folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=1
build_dir=$PWD/build
while [ $# -gt 0 ]; do
    case "$1" in
        --no-build) build=0; shift ;;
        --build-dir) build_dir=$(cd "$2" && pwd); shift 2 ;;
        *) break ;;
    esac
done
folder=${1:-$PWD/docs/screenshots}

if [ "$build" = 1 ]; then
    scripts/setup.sh
    cmake --preset default >/dev/null
    cmake --build --preset default --target zandolin-screenshots zandolin-test-sqlserver
fi

# A private settings folder: the pictures show a first start, not the developer's own logons.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$folder"
HOME=$home XDG_CONFIG_HOME=$home/.config QT_QPA_PLATFORM=xcb \
    xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" \
    "$build_dir/tests/screenshots/zandolin-screenshots" "$folder"
