#!/usr/bin/env bash
# Installs what is needed, builds and runs every test; then, when time allows, does the same
# under AddressSanitizer and UndefinedBehaviorSanitizer. Tests start the servers they need themselves.
#   ZANDOLIN_SANITIZE=auto  run it when the normal run left enough of CI's 90 minutes (the default)
#   ZANDOLIN_SANITIZE=0     skip the sanitizer build
#   ZANDOLIN_SANITIZE=1     always run it
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
jobs=$(nproc)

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

elapsed=$(( $(date +%s) - started ))
case "${ZANDOLIN_SANITIZE:-auto}" in
    0) echo "sanitizer build skipped (ZANDOLIN_SANITIZE=0)" ;;
    1) run_suite sanitize ;;
    *)
        # CI allows 90 minutes; the sanitizer build takes about three times the normal one.
        if [ "$elapsed" -lt 1500 ]; then
            run_suite sanitize
        else
            echo "sanitizer build skipped: the normal run took ${elapsed}s"
        fi
        ;;
esac
echo "all tests passed"
