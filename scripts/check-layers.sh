#!/usr/bin/env bash
# Keeps the two ends of the layers apart (docs/architecture.md):
#   - the ground (src/base) includes nothing of ours but itself;
#   - the application objects (src/app) are included only from above the core: main.cpp and the
#     windows (ui, wizard, plugins/*/ui).
# Reads the #include lines; prints each offending file with its include and fails.
#   scripts/check-layers.sh [source folder]   (default: src of this checkout)
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}
src=${src%/}
failed=0

offend() {
    echo "$1: $2 $3" >&2
    failed=1
}

# Quoted includes of each file under the given folders: "file<TAB>included path".
quoted_includes() {
    find "$@" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
        xargs -0 -r grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
        sed -E 's/^([^:]+):[^"]*"([^"]+)".*/\1\t\2/'
}

while IFS=$'\t' read -r file included; do
    [[ $included == base/* ]] || offend "$file" "includes \"$included\"" "(the ground includes only base/)"
done < <(quoted_includes "$src/base")

core=()
for folder in "$src"/*/; do
    case $(basename "$folder") in app | ui | wizard) ;; *) core+=("$folder") ;; esac
done
while IFS=$'\t' read -r file included; do
    [[ $file == */plugins/*/ui/* ]] && continue
    [[ $included == app/* ]] && offend "$file" "includes \"$included\"" "(only main.cpp and the windows include app/)"
done < <(quoted_includes "${core[@]}")

if [ "$failed" = 0 ]; then
    echo "layers: the ground includes only itself; only main.cpp and the windows include app/"
fi
exit "$failed"
