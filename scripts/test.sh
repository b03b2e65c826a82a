#!/usr/bin/env bash
# Checks every include against the layer table, installs what is needed, builds and runs every test,
# runs the fuzz targets briefly, then, when time allows, runs the tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer, and the engine and end-to-end tests under ThreadSanitizer (the
# source is read on a worker thread). Tests start the servers they need themselves.
#   ZANDOLIN_SANITIZE=auto  run it when the normal run left enough of CI's 90 minutes (the default)
#   ZANDOLIN_SANITIZE=0     skip the sanitizer build
#   ZANDOLIN_SANITIZE=1     always run it
#   ZANDOLIN_TSAN=0|auto|1  the ThreadSanitizer run of the engine and end-to-end tests (default auto)
#   ZANDOLIN_FUZZ=0         skip the short fuzz runs (ZANDOLIN_FUZZ_SECONDS per target, default 5)
#   ZANDOLIN_PACKAGE_TEST=1 also build the Debian packages and install them into a throwaway Debian root
#                           (scripts/package-test.sh: root, the network, 1 to 3 minutes); off by default
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
jobs=$(nproc)

# Read from the sources alone, so a wrong include fails before the build.
scripts/check-layers.sh
scripts/setup.sh

run_suite() {
    local preset=$1
    echo "== $preset build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    echo "== $preset tests"
    ctest --preset "$preset" -j "$jobs" --timeout 900
}

run_suite default
normal_took=$(( $(date +%s) - started ))

# Every fuzz target replays its past crashes, then runs on new inputs for a few seconds, so the
# targets keep building and the fixed crashes stay fixed (the long runs are done by hand).
if [ "${ZANDOLIN_FUZZ:-1}" = 0 ]; then
    echo "fuzz targets skipped (ZANDOLIN_FUZZ=0)"
else
    echo "== fuzz targets"
    scripts/fuzz.sh --seconds "${ZANDOLIN_FUZZ_SECONDS:-5}" --jobs "$jobs"
fi

elapsed=$(( $(date +%s) - started ))
case "${ZANDOLIN_SANITIZE:-auto}" in
    0) echo "sanitizer build skipped (ZANDOLIN_SANITIZE=0)" ;;
    1) run_suite sanitize ;;
    *)
        # CI allows 90 minutes; the sanitizer build takes about three times the normal one.
        if [ "$normal_took" -lt 1500 ] && [ "$elapsed" -lt 2400 ]; then
            run_suite sanitize
        else
            echo "sanitizer build skipped: the normal run took ${normal_took}s, ${elapsed}s so far"
        fi
        ;;
esac

elapsed=$(( $(date +%s) - started ))
case "${ZANDOLIN_TSAN:-auto}" in
    0) echo "ThreadSanitizer run skipped (ZANDOLIN_TSAN=0)" ;;
    1) run_suite tsan ;;
    *)
        # Without Qt, only the engine and end-to-end tests and the benchmark's smoke run: about 15 to
        # 25 minutes on 2 cores without a compiler cache, so it starts only with that much left.
        if [ "$elapsed" -lt 3000 ]; then
            run_suite tsan
        else
            echo "ThreadSanitizer run skipped: ${elapsed}s so far"
        fi
        ;;
esac
if [ "${ZANDOLIN_PACKAGE_TEST:-0}" = 1 ]; then
    echo "== Debian packages"
    scripts/package.sh
    scripts/package-test.sh
else
    echo "package test skipped (ZANDOLIN_PACKAGE_TEST=1 runs it)"
fi
echo "all tests passed"
