#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Reliability checks beyond the ordinary test run:
#  1. every libFuzzer target for a bounded time (DRELLIK_FUZZ_SECONDS, 45 s
#     by default), starting from its committed corpus;
#  2. the whole test suite built with AddressSanitizer (leak checking on)
#     and UndefinedBehaviorSanitizer, run by ctest;
#  3. Valgrind's memcheck over the end-to-end test and the simulated
#     driver's tests: any error or definite leak fails.
# scripts/test.sh runs it after the ordinary tests; it also runs alone.
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds=${DRELLIK_FUZZ_SECONDS:-45}
# The machines have two cores; more jobs only thrash.
jobs=2
# Every target has its seed corpus in fuzz/corpus/<target>/, so the corpus
# folders name the targets: a new one runs here as soon as it has seeds.
fuzzers=()
for corpus in fuzz/corpus/*/; do
    fuzzers+=("$(basename "$corpus")")
done
suppressions=$PWD/tests/sanitizer/lsan.supp
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
export QT_QPA_PLATFORM=offscreen

# The packages by this release's names, as the install script chooses them.
release=$(. /etc/os-release && echo "${VERSION_ID:-}")
needed=$(scripts/install-deps.sh --list reliability "$release")
mapfile -t needed <<<"$needed"
if ! dpkg -s "${needed[@]}" >/dev/null 2>&1; then
    scripts/install-deps.sh
fi

# Each build is a preset (CMakePresets.json) in build-<preset>.
configure_and_build() {
    local preset=$1
    shift
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs" "$@"
}

section() { printf '\n=== %s ===\n' "$1"; }

# 1. Fuzzers. New inputs go to a scratch directory, so the committed corpus
# stays the small set of seeds and regression cases.
section "fuzzers, ${fuzz_seconds} s each"
configure_and_build fuzz --target "${fuzzers[@]}"
for fuzzer in "${fuzzers[@]}"; do
    work=build-fuzz/fuzz-runs/$fuzzer
    rm -rf "$work" && mkdir -p "$work/new"
    echo "--- $fuzzer"
    if ! LSAN_OPTIONS=suppressions=$suppressions build-fuzz/fuzz/"$fuzzer" \
        -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$work/" "$work/new" "fuzz/corpus/$fuzzer" >"$work/log" 2>&1; then
        tail -n 60 "$work/log"
        echo "$fuzzer failed; the input that did it is in $work/" >&2
        exit 1
    fi
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$work/log"
done

# 2. The test suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# with the sanitizers' options and the tests left out as the test preset
# says (CMakePresets.json).
section "test suite with AddressSanitizer and UndefinedBehaviorSanitizer"
configure_and_build sanitize
ctest --preset sanitize -j "$jobs"

# 3. Valgrind over the end-to-end tests, on the ordinary debug build of
# scripts/test.sh (configured as there, and built here if it is not yet).
section "valgrind memcheck"
# The kill -9 test is left out: it times its kills for native speed, and
# under Valgrind the writer never gets to write before it is killed.
valgrind_tests=("app/test_app_end_to_end"
                "tests/vrelsim/test_vrelsim_driver"
                "tests/vrelsim/test_vrelsim_library --gtest_filter=-*KillDuringWrites*"
                "tests/vrelsim/with-simulator/test_vrelsim_manager")
configure_and_build qt6 --target test_app_end_to_end test_vrelsim_driver test_vrelsim_library test_vrelsim_manager
# Qt's regular expressions would run as PCRE2 JIT code, which reads past
# a string's end in whole vectors and has no name to suppress it by.
export QT_ENABLE_REGEXP_JIT=0
for entry in "${valgrind_tests[@]}"; do
    read -r test arguments <<<"$entry"
    echo "--- $entry"
    log=build-qt6/valgrind-$(basename "$test").log
    # shellcheck disable=SC2086 # the arguments are words
    if ! valgrind --tool=memcheck --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
        --show-leak-kinds=definite --suppressions=tests/valgrind/qt.supp --log-file="$log" \
        "build-qt6/$test" $arguments >"$log.out" 2>&1; then
        cat "$log.out" "$log" | tail -n 80
        echo "valgrind found errors in $test: $log" >&2
        exit 1
    fi
    grep -E 'ERROR SUMMARY|definitely lost' "$log"
done

echo "reliability: 3 passed, 0 failed"
