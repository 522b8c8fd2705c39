#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmarks and runs them all (not part of the test run):
#   1. start-up to the first report, drellik against a bare program with
#      the same widget tree, in alternating pairs, offscreen and under Xvfb;
#   2. peak memory of the same two;
#   3. the report rebuild: time, instructions (callgrind) and display
#      library calls per display, on the lean library and end to end on the
#      simulated driver;
#   4. the simulated driver's own cost.
# Usage: scripts/bench.sh [--startup] [BUILD_DIR]   (default build-bench)
# --startup builds and runs only 1 and 2, with the instructions of each
# start-up phase: a few minutes, for a quiet machine.
# Everything printed is also kept in BUILD_DIR/bench-results/.
set -euo pipefail
cd "$(dirname "$0")/.."

startup_only=false
if [ "${1:-}" = --startup ]; then
    startup_only=true
    shift
fi

scripts/install-deps.sh

build=${1:-build-bench}
pairs=20
# Callgrind runs of each start-up program: the loader's and fontconfig's
# lookups vary a little with the environment's layout, so the median.
callgrind_runs=3
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
# The display library directory is the build's own, so that an installed
# driver can never stand in for the simulated one being measured.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DDRELLIK_BUILD_BENCHMARKS=ON -DDRELLIK_BUILD_TESTS=ON \
    -DDRELLIK_DISPLAY_LIBRARY_DIR="$(realpath -m "$build/app")" >/dev/null
# Only what the benchmarks run; the tests are on for their fake library.
targets=(drellik drellik-first-report drellik-bare-tree drellik-startup-pairs)
$startup_only || targets+=(drellik-bench-rebuild drellik-bench-rebuild-calls drellik-bench-rebuild-sim \
    drellik-bench-driver)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

results=$build/bench-results
mkdir -p "$results"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
# The simulated driver on its built-in card, with a state of its own.
unset TARNIX_VREL_SIM_CONFIG
export TARNIX_VREL_SIM_STATE=$work/state/state.json

first=$build/app/drellik-first-report
bare=$build/bench/drellik-bare-tree
gbench=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_min_time=0.2)

section() { printf '\n## %s\n\n' "$1"; }

{
    section "Machine"
    echo "- date: $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "- processors: $(nproc), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
    echo "- memory: $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
    echo "- system: $(uname -sr), Qt $(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo unknown)"
    echo "- load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

    section "1, 2. Start-up to first report and peak memory, offscreen (A drellik, B bare widget tree)"
    QT_QPA_PLATFORM=offscreen "$build/bench/drellik-startup-pairs" --pairs "$pairs" "$first" "$bare"

    section "1, 2. Start-up to first report and peak memory, under Xvfb (A drellik, B bare widget tree)"
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$build/bench/drellik-startup-pairs" --pairs "$pairs" "$first" "$bare"

    section "1. Start-up instructions, process start to exit (callgrind, offscreen, median of $callgrind_runs)"
    for program in "$first" "$bare"; do
        name=$(basename "$program")
        for run in $(seq "$callgrind_runs"); do
            QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.$name.$run" \
                "$program" >/dev/null 2>&1
        done
        # The run with the median count stands for the program below.
        median=$(awk '/^totals:/ {print $2, FILENAME}' "$work/callgrind.$name".* | sort -n |
            awk -v runs="$callgrind_runs" 'NR == int((runs + 1) / 2) {print $2}')
        cp "$median" "$work/callgrind.$name"
        echo "- $name: $(awk '/^totals:/ {print $2}' "$median") instructions" \
            "(runs: $(awk '/^totals:/ {printf "%s ", $2}' "$work/callgrind.$name".* | sed 's/ $//'))"
    done
    awk '/^totals:/ {ir[FILENAME] = $2} END {
        printf "- ratio drellik / bare: %.3f\n", ir[ARGV[1]] / ir[ARGV[2]] }' \
        "$work/callgrind.$(basename "$first")" "$work/callgrind.$(basename "$bare")"

    section "1. Where drellik's extra instructions go, phase by phase (A drellik, B bare widget tree)"
    bench/startup/startup-phases.sh "$work/callgrind.$(basename "$first")" "$work/callgrind.$(basename "$bare")"

    section "2. Peak memory by /usr/bin/time -v, offscreen, one run each"
    for program in "$first" "$bare"; do
        rss=$(QT_QPA_PLATFORM=offscreen /usr/bin/time -v "$program" 2>&1 >/dev/null |
            awk -F: '/Maximum resident set size/ {print $2}')
        echo "- $(basename "$program"): maximum resident set $rss KiB"
    done
} 2>&1 | tee "$results/results.md"

if $startup_only; then
    exit 0
fi

{
    section "3. Report rebuild: display library calls and settings queries per display"
    echo "Counted by the lean display library:"
    echo
    QT_QPA_PLATFORM=offscreen "$build/bench/drellik-bench-rebuild" --calls
    echo
    echo "Counted in the call log of the tests' fake display library:"
    echo
    QT_QPA_PLATFORM=offscreen "$build/bench/drellik-bench-rebuild-calls"

    section "3. Report rebuild: instructions per rebuild (callgrind, 10 rebuilds collected)"
    echo "| displays | overrides | timing | instructions / rebuild | / display | vs displays x one display |"
    echo "|---:|---:|---:|---:|---:|---:|"
    for overrides in 0 10; do
        for timing in 0 1; do
            one=
            for displays in 1 4 16 64; do
                out=$work/callgrind.$displays.$overrides.$timing
                QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --toggle-collect=drellikBenchRebuilds \
                    --callgrind-out-file="$out" "$build/bench/drellik-bench-rebuild" --rebuilds 10 \
                    --displays "$displays" --overrides "$overrides" --timing "$timing" >/dev/null 2>&1
                ir=$(awk '/^totals:/ {print int($2 / 10)}' "$out")
                one=${one:-$ir}
                awk -v d="$displays" -v o="$overrides" -v t="$timing" -v ir="$ir" -v one="$one" 'BEGIN {
                    printf "| %d | %d | %s | %d | %d | %.3f |\n", d, o, t ? "shown" : "not", ir, ir / d, ir / (d * one) }'
            done
        done
    done

    section "3. Report rebuild: time per rebuild, lean display library (median of 5)"
    QT_QPA_PLATFORM=offscreen "$build/bench/drellik-bench-rebuild" "${gbench[@]}" 2>&1 | grep -v '_mean\|_stddev\|_cv'

    section "3. Report rebuild: time per rebuild, end to end on the simulated driver (median of 5)"
    QT_QPA_PLATFORM=offscreen "$build/app/drellik-bench-rebuild-sim" "${gbench[@]}" 2>&1 |
        grep -v '_mean\|_stddev\|_cv'

    section "4. Simulated driver: enumeration, override write, mode switch (median of 5)"
    "$build/bench/drellik-bench-driver" "${gbench[@]}" 2>&1 | grep -v '_mean\|_stddev\|_cv'
} 2>&1 | tee -a "$results/results.md"
