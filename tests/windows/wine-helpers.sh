# SPDX-License-Identifier: MIT
# Sourced by the Windows tests that start a program under Wine.
#
#   windows_path HOST_PATH
#       the path as a program under Wine names it: Wine shows the host's
#       / as drive Z:.
#   write_wine_launcher SCRIPT PROGRAM RUNNER...
#       a script that starts PROGRAM with RUNNER (cmake/wine-run.sh and
#       its prefix) on the X server scripts/screenshot.sh starts it on:
#       Wine takes that display only when told.
#   start_installed_drellik WORK_DIR SCREENSHOT_SH TOPOLOGY RUNNER...
#       starts the installed drellik.exe on the simulated driver's TOPOLOGY
#       (its state in WORK_DIR) through SCREENSHOT_SH; fails, through the
#       caller's fail, unless its window shows the simulated adapter and it
#       ends with 0.

windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

write_wine_launcher() {
    local script=$1 program=$2
    shift 2
    {
        echo '#!/bin/sh'
        printf 'DRELLIK_WINE_DISPLAY="$DISPLAY" exec'
        printf ' %q' "$@" "$program"
        echo
    } >"$script"
    chmod +x "$script"
}

start_installed_drellik() {
    local workdir=$1 screenshot=$2 topology=$3
    shift 3
    local -x TARNIX_VREL_SIM_CONFIG TARNIX_VREL_SIM_STATE
    TARNIX_VREL_SIM_CONFIG=$(windows_path "$topology")
    TARNIX_VREL_SIM_STATE=$(windows_path "$workdir/state.json")
    write_wine_launcher "$workdir/installed-drellik" 'C:\Program Files\Drellik\bin\drellik.exe' "$@"
    "$screenshot" --report "$workdir/report.txt" "$workdir/installed-drellik" "$workdir/installed.png" ||
        fail "the installed program did not show its window and end with 0"
    grep -qF "Tarnix Quen Workstation 8" "$workdir/report.txt" || fail "the report does not name the simulated adapter"
}
