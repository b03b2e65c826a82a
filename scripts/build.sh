#!/usr/bin/env bash
# Installs what is needed, then configures and builds into build/ (release with debug info).
# The program is then build/zandolin.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
