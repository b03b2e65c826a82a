#!/usr/bin/env bash
# Runs the test SQL Server (tests/tdsserver) in the background for the demo, benchmarks and manual tests.
#   scripts/test-sqlserver.sh start [FIXTURE] [-- SERVER OPTIONS...]
#       builds the server when needed, starts it on a free port of 127.0.0.1 with FIXTURE (a file
#       name in tests/tdsserver/fixtures or a path; default: the sample shop) and prints one line
#       "PORT USER PASSWORD DATABASE". Server options are e.g. --drop-after-rows N, --packet-delay-ms M.
#   scripts/test-sqlserver.sh stop
#       stops the server that start started.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
state="${XDG_RUNTIME_DIR:-$root/build}/zandolin-test-sqlserver"
binary="$root/build/tests/tdsserver/zandolin-test-sqlserver"

running() { [ -f "$state/pid" ] && kill -0 "$(cat "$state/pid")" 2>/dev/null; }

build() {
    cd "$root"
    if [ ! -f build/build.ninja ]; then
        cmake --preset default >/dev/null
    fi
    cmake --build --preset default --target zandolin-test-sqlserver >/dev/null
}

start() {
    local fixture="${1:-sample.sql}"
    [ $# -gt 0 ] && shift
    [ "${1:-}" = "--" ] && shift
    if [ ! -f "$fixture" ]; then
        fixture="$root/tests/tdsserver/fixtures/$fixture"
    fi
    if [ ! -f "$fixture" ]; then
        echo "no such fixture: $fixture" >&2
        exit 2
    fi
    if running; then
        echo "a test SQL Server is already running (pid $(cat "$state/pid")); stop it first" >&2
        exit 1
    fi
    build
    mkdir -p "$state"
    rm -f "$state/info"
    nohup "$binary" --info-file "$state/info" "$@" "$fixture" >"$state/server.log" 2>&1 </dev/null &
    echo $! >"$state/pid"
    for _ in $(seq 1 600); do
        if [ -s "$state/info" ]; then
            cat "$state/info"
            return 0
        fi
        if ! running; then
            cat "$state/server.log" >&2
            rm -f "$state/pid"
            exit 1
        fi
        sleep 0.1
    done
    echo "the test SQL Server did not start in time" >&2
    exit 1
}

stop() {
    if ! [ -f "$state/pid" ]; then
        echo "no test SQL Server was started" >&2
        return 0
    fi
    local pid
    pid=$(cat "$state/pid")
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        for _ in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    fi
    rm -f "$state/pid" "$state/info"
}

case "${1:-}" in
    start) shift; start "$@" ;;
    stop) stop ;;
    *) echo "usage: $0 start [FIXTURE] [-- SERVER OPTIONS...] | stop" >&2; exit 2 ;;
esac
