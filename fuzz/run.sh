#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the libFuzzer targets of the fuzz preset, each for a while, on its committed seed corpus.
#
#   fuzz/run.sh [-s SECONDS] [-b BUILD_DIR] [TARGET...] [-- LIBFUZZER_OPTIONS...]
#
# Targets: fen interpreter personality epd uci-position network (all when none is named); SECONDS per
# target, 12 by default (72 s for all six). Build first: cmake --preset fuzz && cmake --build --preset fuzz.
# What a run finds grows a working corpus in BUILD_DIR/corpus/TARGET (the committed seeds in
# fuzz/corpus/TARGET are only read); an input that fails is written to BUILD_DIR/artifacts/. Replay one with
#   VYR_FUZZ_STDOUT=1 BUILD_DIR/vyr-fuzz-TARGET FILE
# The exit status is 1 when any target failed.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=12
build="$root/build/fuzz/fuzz"
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
        -s) seconds="$2"; shift 2 ;;
        -b) build="$(cd "$2" && pwd)"; shift 2 ;;
        --) shift; break ;;
        -*) echo "usage: $0 [-s SECONDS] [-b BUILD_DIR] [TARGET...] [-- LIBFUZZER_OPTIONS...]" >&2; exit 2 ;;
        *) targets+=("$1"); shift ;;
    esac
done
[ ${#targets[@]} -gt 0 ] || targets=(fen interpreter personality epd uci-position network)

failed=()
for target in "${targets[@]}"; do
    binary="$build/vyr-fuzz-$target"
    seeds="$root/fuzz/corpus/$target"
    if [ ! -x "$binary" ] || [ ! -d "$seeds" ]; then
        echo "no target $target (looked for $binary and $seeds)" >&2
        failed+=("$target")
        continue
    fi
    mkdir -p "$build/corpus/$target" "$build/artifacts"
    options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1
             -artifact_prefix="$build/artifacts/$target-")
    [ -f "$root/fuzz/$target.dict" ] && options+=(-dict="$root/fuzz/$target.dict")
    log="$build/$target.log"
    echo "== $target: $seconds s"
    "$binary" "${options[@]}" "$@" "$build/corpus/$target" "$seeds" >"$log" 2>&1
    status=$?
    # The last status line (executions, coverage, corpus) and the final statistics.
    grep -E '^#[0-9]+' "$log" | tail -n 1
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log"
    if [ $status -ne 0 ]; then
        echo "$target FAILED (status $status); its log: $log" >&2
        grep -E -A 30 'ERROR|unsound|runtime error|abort|Test unit written' "$log" | head -n 60 >&2
        failed+=("$target")
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "failed: ${failed[*]}" >&2
    exit 1
fi
echo "all ${#targets[@]} targets ran clean"
