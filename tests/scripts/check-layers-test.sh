#!/usr/bin/env bash
# scripts/check-layers.sh passes on the tree as it is and fails, naming the file and the include, on an
# include that its row of the layer table does not allow: a folder above it, a unit above it that the
# row does not name, the application objects from the core, anything from the ground.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
check="$root/scripts/check-layers.sh"
"$check" "$root/src" "$root/docs/architecture.md" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
for case in "engine/UDataReader.h session/UConvertSession.h" \
            "db/UDBHelper.h schema/UTableDesign.h" \
            "session/UTaskSession.h app/UZandolin.h" \
            "base/UApp.h db/UDBHelper.h" \
            "platform/UPortProbe.h formats/UValueTexts.h"; do
    read -r file include <<<"$case"
    rm -rf "$work/src" && cp -r "$root/src" "$work/src"
    echo "#include \"$include\"" >>"$work/src/$file"
    if output=$("$check" "$work/src" "$root/docs/architecture.md" 2>&1); then
        echo "not refused: $file including $include"
        failures=1
    elif ! grep -q "src/$file: includes \"$include\"" <<<"$output"; then
        echo "refused without naming $file and $include: $output"
        failures=1
    fi
done
# A unit that a row names by path is allowed.
rm -rf "$work/src" && cp -r "$root/src" "$work/src"
echo '#include "session/UConvertMiscOptions.h"' >>"$work/src/engine/UDataReader.h"
"$check" "$work/src" "$root/docs/architecture.md" >/dev/null || { echo "a named unit was refused"; failures=1; }
exit "$failures"
