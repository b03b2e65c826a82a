#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang 14 with ASan and UBSan) and runs each: first the
# inputs that once crashed it (fuzz/regressions/<target>/), then new inputs from its seeds
# (fuzz/corpus/<target>/). Exits non-zero on any crash, leak, timeout or memory blow-up.
#   scripts/fuzz.sh                      every target for 10 seconds
#   scripts/fuzz.sh --seconds 5          every target for 5 seconds (CI)
#   scripts/fuzz.sh --runs 10000000 date run the date target for 10 M inputs
#   --runs N --seconds S                 whichever comes first
# Options: --seconds N, --runs N, --no-build, --corpus-dir DIR (keep the grown corpus there,
# one folder per target), --jobs N (build jobs); options after "--" go to libFuzzer as they are
# (e.g. -- -entropic=0). Findings are written to build-fuzz/fuzz-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=""
runs=""
build=1
corpus_dir=""
jobs=2
targets=()
extra=()
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --no-build) build=0; shift ;;
        --corpus-dir) corpus_dir=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
        --) shift; extra=("$@"); break ;;
        -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
        *) targets+=("$1"); shift ;;
    esac
done

all_targets=(crypt number date cmdline ini session)
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

# Longest input worth trying per target: a field value, a command line, a session file.
max_len() {
    case "$1" in
        crypt|number|date) echo 256 ;;
        cmdline|ini) echo 1024 ;;
        *) echo 2048 ;;
    esac
}

if [ "$build" = 1 ]; then
    cmake --preset fuzz >/dev/null
    cmake --build build-fuzz -j "$jobs" --target $(printf 'fuzz_%s ' "${targets[@]}")
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
artifacts=build-fuzz/fuzz-artifacts
# In memory where there is a tmpfs: the targets write a file per input.
scratch_parent=/dev/shm
[ -d "$scratch_parent" ] && [ -w "$scratch_parent" ] || scratch_parent=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$scratch_parent/zandolin-fuzz-run-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# The targets' own scratch folders go in here too, so a run that ends early leaves nothing behind.
export TMPDIR=$scratch
failed=()

for target in "${targets[@]}"; do
    binary=build-fuzz/fuzz/fuzz_$target
    [ -x "$binary" ] || { echo "fuzz.sh: $binary is missing" >&2; exit 2; }
    common=(-max_len="$(max_len "$target")" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048)
    [ -f "fuzz/dict/$target.dict" ] && common+=(-dict="fuzz/dict/$target.dict")
    mkdir -p "$artifacts/$target"
    log=$scratch/$target.log

    regressions=(fuzz/regressions/"$target"/*)
    if [ -e "${regressions[0]}" ]; then
        echo "== $target: replaying ${#regressions[@]} past crash(es)"
        if ! "$binary" "${common[@]}" "${regressions[@]}" >"$log" 2>&1; then
            tail -n 40 "$log"
            failed+=("$target (regression)")
            continue
        fi
    fi

    work=$scratch/corpus-$target
    [ -n "$corpus_dir" ] && work=$corpus_dir/$target
    mkdir -p "$work"
    limit=()
    what=""
    if [ -n "$runs" ]; then limit+=(-runs="$runs"); what="$runs inputs"; fi
    if [ -n "$seconds" ] || [ -z "$runs" ]; then
        limit+=(-max_total_time="${seconds:-10}")
        what="${what:+$what or }${seconds:-10}s"
    fi
    echo "== $target: fuzzing for $what"
    if "$binary" "${common[@]}" "${limit[@]}" "${extra[@]}" -print_final_stats=1 -artifact_prefix="$artifacts/$target/" \
        "$work" "fuzz/corpus/$target" >"$log" 2>&1; then
        executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
        echo "   ok: ${executed:-?} executions, ${rate:-?} exec/s"
    else
        tail -n 60 "$log"
        echo "   FAILED: the input is in $artifacts/$target/"
        failed+=("$target")
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found problems in: ${failed[*]}" >&2
    exit 1
fi
echo "all fuzz targets clean"
