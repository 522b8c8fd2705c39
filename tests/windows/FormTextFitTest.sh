#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The text-fit test program under Wine, drawn by Qt's windows platform
# plugin on a virtual X server: every text of the forms measured by the
# text rendering the Windows program uses, in Tahoma from the Fonts folder
# as on Windows.
#
#   FormTextFitTest.sh WORK_DIR PREFIX -- RUNNER... PROGRAM
#
# RUNNER is the cross-compiling emulator (cmake/wine-run.sh) for PREFIX, a
# Wine prefix of runs with a display only.
set -euo pipefail

workdir=$1 prefix=$2
shift 2
[ "$1" = "--" ] && shift
here=$(cd "$(dirname "$0")" && pwd)
command -v Xvfb >/dev/null || { echo "$0: Xvfb is missing; run scripts/install-deps.sh" >&2; exit 1; }

xvfb_pid=""
cleanup() {
    "$here/wine-prefix.sh" stop "$prefix"
    if [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; then
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

rm -rf "$workdir"
mkdir -p "$workdir"
"$here/wine-prefix.sh" setup "$prefix"
"$here/wine-prefix.sh" stop "$prefix"

. "$here/../../scripts/xvfb-start.sh"
xvfb_start "$workdir"
QT_QPA_PLATFORM=windows DRELLIK_WINE_DISPLAY=$DISPLAY "$@"
