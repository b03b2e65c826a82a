#!/usr/bin/env bash
# Builds the Debian packages and checks them with lintian (any error fails):
#   build-package/zandolin_<version>_<arch>.deb          the program with its windows (Qt)
#   build-package-cli/zandolin-cli_<version>_<arch>.deb  the same command line without Qt, for servers
# Install one with: sudo apt-get install ./build-package/zandolin_*.deb
#   scripts/package.sh [--no-cli]
set -euo pipefail
cd "$(dirname "$0")/.."

presets=(package package-cli)
[ "${1:-}" = --no-cli ] && presets=(package)

scripts/setup.sh

for preset in "${presets[@]}"; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    folder="build-$preset"
    rm -f "$folder"/*.deb
    cpack --config "$folder/CPackConfig.cmake" -B "$folder"
    for deb in "$folder"/*.deb; do
        echo "== lintian $deb"
        lintian --fail-on error --no-tag-display-limit "$deb"
    done
done
ls -l build-package*/*.deb
