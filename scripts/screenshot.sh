#!/usr/bin/env bash
# Runs Drellik (or another program of the project) on a virtual X server,
# saves a screenshot of its window as a PNG, says where, and ends it.
#
#   scripts/screenshot.sh [--input-dialog] <program> <png>
#
# --input-dialog opens the mode input dialog first (the "Video Mode" tab,
# then Add) and saves that window instead of the main dialog. When the
# program refuses to start, its message box is saved instead.
#
# The program is then ended as an operator would end it (Quit, or OK on
# the message box), and the script exits with the program's exit code.
#
# Needs Xvfb, xwininfo (x11-utils), xdotool and import (imagemagick);
# scripts/install-deps.sh installs them.
set -euo pipefail

usage() { echo "usage: $0 [--input-dialog] <program> <png>" >&2; exit 2; }

input_dialog=false
if [ "${1:-}" = "--input-dialog" ]; then
    input_dialog=true
    shift
fi
[ $# -eq 2 ] || usage
program=$1
png=$2
[ -x "$program" ] || { echo "$0: $program is not an executable" >&2; exit 1; }
for tool in Xvfb xwininfo xdotool import; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done

workdir=$(mktemp -d)
xvfb_pid=""
program_pid=""
stop() {
    if [ -n "$1" ] && kill "$1" 2>/dev/null; then
        wait "$1" 2>/dev/null || true
    fi
}
cleanup() {
    local status=$?
    stop "$program_pid"
    stop "$xvfb_pid"
    rm -rf "$workdir"
    exit "$status"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$workdir/display" 2>"$workdir/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$workdir/display" ] && break
    sleep 0.1
done
[ -s "$workdir/display" ] || { echo "$0: Xvfb did not start:" >&2; cat "$workdir/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$workdir/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# The window id of the first visible window whose title starts with $1.
wait_for_window() {
    local title=$1 id
    for _ in $(seq 150); do
        id=$(xdotool search --onlyvisible --name "^$title" 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        if ! kill -0 "$program_pid" 2>/dev/null; then
            echo "$0: $program ended before its window showed" >&2
            return 1
        fi
        sleep 0.1
    done
    echo "$0: no window titled \"$title\" appeared" >&2
    return 1
}

"$program" >"$workdir/program.log" 2>&1 &
program_pid=$!
window=$(wait_for_window "Drellik") || { cat "$workdir/program.log" >&2; exit 1; }

if $input_dialog; then
    # Click the "Video Mode" tab, right of "Information", then its Add button.
    sleep 0.5
    xdotool mousemove --window "$window" 150 102 click 1
    sleep 0.3
    xdotool mousemove --window "$window" 77 335 click 1
    window=$(wait_for_window "Video Mode Input") || exit 1
fi

sleep 0.5 # let the window paint
mkdir -p "$(dirname "$png")"
import -window "$window" "$png"
echo "Screenshot saved to $png"

main=$(xdotool search --onlyvisible --name "^Drellik v " 2>/dev/null | head -n 1 || true)
if [ -n "$main" ]; then
    # Without a window manager every window opens at the top left, so the
    # input dialog covers Quit: move it aside first.
    if [ "$window" != "$main" ]; then
        xdotool windowmove --sync "$window" 520 0
    fi
    xdotool mousemove --window "$main" 394 390 click 1 # Quit
else
    # A start-up refusal: its box has the focus on OK.
    xdotool windowfocus --sync "$window" key Return
fi
for _ in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then
    echo "$0: $program did not end" >&2
    exit 1
fi
status=0
wait "$program_pid" || status=$?
program_pid=""
if [ "$status" -ne 0 ]; then
    echo "$0: $program ended with exit code $status; its output:" >&2
    cat "$workdir/program.log" >&2
fi
exit "$status"
