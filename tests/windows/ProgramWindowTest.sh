#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# drellik.exe itself under Wine, drawn by Qt's windows platform plugin on a
# virtual X server, with the display library in system32 as a driver
# installs it:
#
#   start    the window "Drellik v 1.01" shows, its report names the
#            simulated display, and Quit ends the program with exit code 0;
#   refusal  without the library one critical box says "Could not open
#            Vrel." and OK ends the program with exit code 0.
#
# The program runs from a folder of its own beside a planted DECOY_DLL
# under the library's name, too old a version for the program: a program
# that looked for the library or its version anywhere but in system32
# would take it and refuse to start.
#
#   ProgramWindowTest.sh start|refusal WORK_DIR SCREENSHOT_SH PREFIX DRIVER_DLL DECOY_DLL TOPOLOGY -- RUNNER... PROGRAM
#
# RUNNER is the cross-compiling emulator (cmake/wine-run.sh) for PREFIX, a
# Wine prefix of these runs only: Wine must not mix runs with and without a
# display in one session.
set -euo pipefail

case=$1 workdir=$2 screenshot=$3 prefix=$4 driver=$5 decoy=$6 topology=$7
shift 7
[ "$1" = "--" ] && shift
program=${*: -1}
runner=("${@:1:$#-1}")
here=$(cd "$(dirname "$0")" && pwd)

stop_wine() { "$here/wine-prefix.sh" stop "$prefix"; }
trap stop_wine EXIT

rm -rf "$workdir"
mkdir -p "$workdir"
"$here/wine-prefix.sh" setup "$prefix" "$driver"
stop_wine
system32=$prefix/drive_c/windows/system32
[ "$case" = refusal ] && rm -f "$system32/tarnixvrelxx.dll" "$system32/tarnixvrelxy.dll"
mkdir "$workdir/bin"
cp "$program" "$workdir/bin/"
cp "$decoy" "$workdir/bin/tarnixvrelxx.dll"

# shellcheck source=wine-helpers.sh
. "$here/wine-helpers.sh"
export TARNIX_VREL_SIM_CONFIG TARNIX_VREL_SIM_STATE
TARNIX_VREL_SIM_CONFIG=$(windows_path "$topology")
TARNIX_VREL_SIM_STATE=$(windows_path "$workdir/state.json")

write_wine_launcher "$workdir/drellik-under-wine" "$workdir/bin/$(basename "$program")" "${runner[@]}"

status=0
"$screenshot" --report "$workdir/report.txt" "$workdir/drellik-under-wine" "$workdir/$case.png" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit code $status"; exit 1; }

expect_text() {
    grep -qF -- "$1" "$workdir/report.txt" && return 0
    echo "FAIL: \"$1\" is not in what the program showed:"
    cat "$workdir/report.txt"
    exit 1
}
case $case in
start)
    expect_text "DISPLAY1"
    expect_text "Tarnix Quen Workstation 8"
    expect_text "Arvel Panel 24"
    ;;
refusal)
    expect_text "Could not open Vrel."
    if grep -qF "DISPLAY1" "$workdir/report.txt"; then
        echo "FAIL: the report showed despite the refusal"
        exit 1
    fi
    ;;
esac
echo "PASS: $case, exit code 0"
cat "$workdir/report.txt"
