#!/usr/bin/env bash
# Checks every quoted #include of src/ against the layer table of docs/architecture.md: a unit may
# include its own folder, the folders its row's "may use" column names in backticks ("the above" is
# every row above it, "everything" anything), and the units that column names by path (`schema/U*.h`,
# shell patterns). Prints each offending file with its include and the row's rule, and fails.
#   scripts/check-layers.sh [source folder [architecture page]]   (default: this checkout's)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
src=${1:-"$root/src"}
src=${src%/}
page=${2:-"$root/docs/architecture.md"}

# The table's rows, bottom up: "folder<TAB>may use" with the folder as a path under src/.
table_rows() {
    awk -F'|' '
        /^## The layers, bottom up/ { inside = 1; next }
        inside && /^## / { exit }
        inside && /^\| `src\// {
            folders = $2; rule = $4
            while (match(folders, /`src\/[^`]+`/)) {
                folder = substr(folders, RSTART + 5, RLENGTH - 6)
                folders = substr(folders, RSTART + RLENGTH)
                if (folder ~ /\{/) {          # plugins/{mssql,sqlite}
                    split(folder, parts, /[{}]/); n = split(parts[2], names, ",")
                    for (i = 1; i <= n; i++) print parts[1] names[i] "\t" rule
                } else print folder "\t" rule
            }
        }' "$page"
}

declare -a layer_names=()
declare -A layer_rule=()
while IFS=$'\t' read -r folder rule; do
    layer_names+=("$folder")
    layer_rule[$folder]=$rule
done < <(table_rows)
if [ ${#layer_names[@]} -eq 0 ]; then
    echo "check-layers: no layer table found in $page" >&2
    exit 1
fi

# The layer (table folder) of a path under src/: the longest folder of the table that holds it.
# The windows of a plug-in (plugins/*/ui) are windows.
layer_of() {
    local path=$1 best=""
    [[ $path == plugins/*/ui/* ]] && { echo "ui"; return; }
    for folder in "${layer_names[@]}"; do
        if [[ $path == "$folder"/* && ${#folder} -gt ${#best} ]]; then best=$folder; fi
    done
    echo "$best"
}

# Folders and unit patterns that a layer may include: one per line, "folder:x" or "unit:pattern";
# "any" for everything.
allowed_of() {
    local layer=$1 rule=${layer_rule[$1]} folder
    case $rule in *everything*) echo any; return ;; esac
    echo "folder:$layer"
    if [[ $rule == *"the above"* ]]; then
        for folder in "${layer_names[@]}"; do
            [ "$folder" = "$layer" ] && break
            echo "folder:$folder"
        done
    fi
    { grep -o '`[^`]*`' <<<"$rule" || true; } | tr -d '`' | while read -r token; do
        if [[ $token == */* ]]; then echo "unit:$token"; else echo "folder:$token"; fi
    done
}

declare -A allowed=()
for layer in "${layer_names[@]}" ui; do
    [ -n "${layer_rule[$layer]+x}" ] || continue
    allowed[$layer]=$(allowed_of "$layer")
done

may_include() {
    local layer=$1 included=$2 target entry
    target=$(layer_of "$included")
    while read -r entry; do
        case $entry in
        any) return 0 ;;
        folder:*) [ -n "$target" ] && [ "${entry#folder:}" = "$target" ] && return 0 ;;
        # shellcheck disable=SC2053
        unit:*) [[ $included == ${entry#unit:} ]] && return 0 ;;
        esac
    done <<<"${allowed[$layer]}"
    return 1
}

failed=0
while IFS=$'\t' read -r file included; do
    path=${file#"$src"/}
    layer=$(layer_of "$path")
    [ -n "$layer" ] || continue # main.cpp composes everything
    if ! may_include "$layer" "$included"; then
        echo "$file: includes \"$included\" (src/$layer may use: ${layer_rule[$layer]})" >&2
        failed=1
    fi
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
    xargs -0 -r grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
    sed -E 's/^([^:]+):[^"]*"([^"]+)".*/\1\t\2/')

if [ "$failed" = 0 ]; then
    echo "layers: every include follows the table of docs/architecture.md"
fi
exit "$failed"
