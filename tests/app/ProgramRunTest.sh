#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the built program as an operator would, on a virtual X server
# through scripts/screenshot.sh, and checks that it shows its window (or
# its refusal) and ends with exit code 0.
#
#   ProgramRunTest.sh <screenshot.sh> <drellik> <work dir> start|refusal
set -euo pipefail

screenshot=$1 program=$2 workdir=$3 case=$4
# A missing tool skips the test (77) in a developer's run, and fails it
# where the tools are required (DRELLIK_REQUIRE_TOOLS=1, as the CI sets).
for tool in Xvfb xwininfo xdotool import identify; do
    command -v "$tool" >/dev/null && continue
    if [ "${DRELLIK_REQUIRE_TOOLS:-}" = 1 ]; then
        echo "FAIL: $tool is missing, and DRELLIK_REQUIRE_TOOLS=1 requires it"
        exit 1
    fi
    echo "SKIP: $tool is missing"
    exit 77
done

mkdir -p "$workdir"
export TARNIX_VREL_SIM_STATE="$workdir/state.json"
rm -f "$TARNIX_VREL_SIM_STATE"
png="$workdir/$case.png"
rm -f "$png"

case $case in
start)
    unset TARNIX_VREL_SIM_CONFIG # the simulator's built-in workstation card
    expected_size=458x409
    ;;
refusal)
    # No active adapter: "No active displays detected!" and nothing else.
    printf '%s\n' '{"adapters": [{"name": "Tarnix Quen Workstation 8", "deviceName": "\\\\.\\DISPLAY1", "active": false}]}' \
        >"$workdir/no-active-display.json"
    export TARNIX_VREL_SIM_CONFIG="$workdir/no-active-display.json"
    expected_size=""
    ;;
*)
    echo "unknown case $case" >&2
    exit 2
    ;;
esac

status=0
"$screenshot" "$program" "$png" || status=$?
if [ "$status" -ne 0 ]; then
    echo "FAIL: exit code $status"
    exit 1
fi
size=$(identify -format '%wx%h' "$png")
if [ -n "$expected_size" ] && [ "$size" != "$expected_size" ]; then
    echo "FAIL: the window is $size, not $expected_size"
    exit 1
fi
if [ -z "$expected_size" ] && [ "$size" = "458x409" ]; then
    echo "FAIL: the main window showed despite the refusal"
    exit 1
fi
echo "PASS: $case, window $size, exit code 0"
