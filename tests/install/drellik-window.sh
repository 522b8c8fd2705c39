#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# drellik-window.sh EXPECT TITLE DRELLIK [DRIVER]
#
# Starts DRELLIK, as a user would, on a private virtual X server and watches
# which window it opens:
#   EXPECT=window   the main window TITLE must show, and no message box;
#                   with DRIVER given, that file must be the display library
#                   the program has loaded.
#   EXPECT=refusal  the start-up refusal (a message box titled "Drellik")
#                   must show, and no main window.
# Then it closes what showed with Escape, as a user would, and the program
# must end by itself with exit status 0.
#
# Every wait is for an event (the server's display number, a window, the
# program's end), bounded by timeout, never a pause.
#
# The program reads no options and no environment, so the outcome is read
# from the X server's window tree; offscreen a refusal would look just like
# a running main window.
set -euo pipefail

if [ $# -lt 3 ] || [ $# -gt 4 ]; then
    echo "usage: $0 window|refusal TITLE DRELLIK [DRIVER]" >&2
    exit 2
fi
expect=$1 title=$2 drellik=$3 driver=${4:-}
case $expect in window|refusal) ;; *) echo "$0: EXPECT is window or refusal" >&2; exit 2 ;; esac

work=$(mktemp -d)
xvfb_pid="" app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$work/app.log" ]; then
        echo "--- program output:" >&2
        cat "$work/app.log" >&2
    fi
    if [ -s "$work/xvfb.log" ]; then
        echo "--- X server output:" >&2
        cat "$work/xvfb.log" >&2
    fi
    exit 1
}

# The virtual X server as every script of the project starts it.
# shellcheck source=../../scripts/xvfb-start.sh
. "$(dirname "$0")/../../scripts/xvfb-start.sh"
start_x_server() {
    xvfb_start "$work" 1280x1024x24 || fail "the virtual X server did not start"
}

stop_x_server() {
    xvfb_stop
}

# The simulated driver keeps its state under the user's state directory:
# give it a fresh one, and run the program on X, whatever the caller set.
# The whole run of the program is bounded, so waiting for its end cannot
# hang.
start_program() {
    rm -rf "$work/home" "$work/runtime"
    mkdir -p "$work/home" "$work/runtime"
    chmod 700 "$work/runtime"
    HOME="$work/home" XDG_STATE_HOME="$work/home/state" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
        timeout --kill-after=5 120 "$drellik" >"$work/app.log" 2>&1 &
    app_pid=$!
}
unset TARNIX_VREL_SIM_CONFIG TARNIX_VREL_SIM_STATE

windows() { xwininfo -root -tree 2>/dev/null || true; }
main_window_shown() { windows | grep -qF "\"$title\": ("; }
refusal_shown() { windows | grep -qF '"Drellik": ('; }
main_window_pattern="^${title//./\\.}\$"
refusal_pattern='^Drellik$'

# Sets shown to window or refusal, whichever shows first, or to lost when
# the program could not reach the X server (on a shared machine another
# job can take it away). Waits on the window and on the program's end.
watch_program() {
    shown=""
    local search_pid ended="" status=0
    timeout 60 xdotool search --sync --onlyvisible --limit 1 --name "$main_window_pattern|$refusal_pattern" \
        >"$work/window" 2>/dev/null &
    search_pid=$!
    wait -n -p ended "$search_pid" "$app_pid" || status=$?
    if [ "$ended" = "$search_pid" ] && [ "$status" -eq 0 ] && [ -s "$work/window" ]; then
        window_id=$(head -n1 "$work/window")
        if [ "$(xdotool getwindowname "$window_id")" = Drellik ]; then shown=refusal; else shown=window; fi
        return
    fi
    if [ "$ended" = "$search_pid" ]; then
        [ "$status" -ne 124 ] || return 0 # nothing showed in time
        # The search lost the X server, and so will the program.
        wait "$app_pid" && status=0 || status=$?
    else
        kill "$search_pid" 2>/dev/null || true
    fi
    app_pid=""
    if grep -q "could not connect to display" "$work/app.log"; then shown=lost; return; fi
    fail "drellik ended with status $status before any window showed"
}

for attempt in 1 2; do
    start_x_server
    start_program
    watch_program
    [ "$shown" = lost ] || break
    echo "drellik lost the X server $DISPLAY; trying once more on a new one" >&2
    stop_x_server
done
[ "$shown" != lost ] || fail "drellik could not reach the virtual X server twice"
[ -n "$shown" ] || fail "no window showed within 60 s"
[ "$shown" = "$expect" ] || fail "expected the $expect, but the $shown showed"
# A refusal and the main window never show together. main refuses before
# it shows the window, so a box cannot follow the window; and a window
# after a refusal would keep the program running past the Escape below.
if [ "$expect" = window ] && refusal_shown; then fail "a message box showed over the main window"; fi
if [ "$expect" = refusal ] && main_window_shown; then fail "the main window showed after a refusal"; fi
echo "drellik showed the $shown"

if [ -n "$driver" ]; then
    # The program is the child of timeout.
    program_pid=$(cat "/proc/$app_pid/task/$app_pid/children")
    loaded=$(grep -o '/[^ ]*/libtarnixvrel[^ /]*\.so' "/proc/${program_pid%% *}/maps" | sort -u || true)
    [ "$loaded" = "$(realpath "$driver")" ] || fail "expected the display library $driver, the program loaded: ${loaded:-none}"
    echo "drellik loaded $loaded"
fi

timeout 10 xdotool windowfocus --sync "$window_id" key Escape || fail "could not send Escape to the window"

wait "$app_pid" && status=0 || status=$?
app_pid=""
case $status in 124 | 137) fail "drellik did not end after its window was closed" ;; esac
[ "$status" -eq 0 ] || fail "drellik ended with status $status"
echo "drellik ended with status 0"
