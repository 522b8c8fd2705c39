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
