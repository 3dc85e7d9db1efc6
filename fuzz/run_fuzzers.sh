#!/usr/bin/env bash
# Runs every harness in build-fuzz/bin for the given seconds, several at once, each on a working
# corpus seeded from fuzz/corpus/<harness>. Prints one line per harness: executions, the final
# coverage, and whether it crashed. Exits 1 when any harness found a crash; the input that
# crashed it is kept in build-fuzz/crashes/<harness>/.
set -u
seconds=${1:-20}
cd "$(dirname "$0")/.."
build=build-fuzz
parallel=${FUZZ_JOBS:-$(( $(nproc) / 2 ))}
[ "$parallel" -ge 1 ] || parallel=1

run_one() {
    local harness=$1 seconds=$2 build=$3
    local name=${harness#fuzz_}
    local work=$build/corpus/$name crashes=$build/crashes/$name log=$build/logs/$name.log
    mkdir -p "$work" "$crashes" "$(dirname "$log")"
    local dict=()
    [ -f "fuzz/dict/$name.dict" ] && dict=(-dict="fuzz/dict/$name.dict")
    local seeds=()
    [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
    "$build/bin/$harness" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$crashes/" "${dict[@]}" "$work" "${seeds[@]}" \
        >"$log" 2>&1
    local status=$?
    local runs cov
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1)
    if [ "$status" -eq 0 ]; then
        printf '%-24s %10s runs  %s  ok\n' "$name" "${runs:-?}" "${cov:-cov: ?}"
    else
        printf '%-24s %10s runs  %s  CRASH (see %s)\n' "$name" "${runs:-?}" "${cov:-cov: ?}" "$log"
        return 1
    fi
}
export -f run_one
# Poppler's font lookup keeps fontconfig's configuration for the life of the process.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

ls "$build"/bin/fuzz_* >/dev/null 2>&1 || { echo "no harnesses in $build/bin: run make fuzz" >&2; exit 1; }
ls "$build"/bin | grep '^fuzz_' |
    xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build"
