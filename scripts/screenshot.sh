#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs Drellik (or another program of the project, or a script that starts
# one, as under Wine) on a virtual X server, saves a screenshot of its
# window as a PNG, says where, and ends it.
#
#   scripts/screenshot.sh [--input-dialog] [--report FILE] <program> <png>
#
# --input-dialog opens the mode input dialog first (the "Video Mode" tab,
# then Add) and saves that window instead of the main dialog. When the
# program refuses to start, its message box is saved instead. --report
# copies the report's text into FILE through the clipboard, as an operator
# would (select all, copy).
#
# The program is then ended as an operator would end it (Quit, or OK on
# the message box), and the script exits with the program's exit code.
#
# Every wait is for an event (the server's display number, a window, a
# settled picture, the program's end) and is bounded by timeout, so the
# script never hangs. The program is driven by the keyboard only.
#
# Needs Xvfb, xdotool, import and identify (imagemagick), and xclip for
# --report; scripts/install-deps.sh installs them.
set -euo pipefail

usage() { echo "usage: $0 [--input-dialog] [--report FILE] <program> <png>" >&2; exit 2; }

input_dialog=false
report=""
while [ $# -gt 2 ]; do
    case $1 in
        --input-dialog) input_dialog=true; shift ;;
        --report) report=$2; shift 2 ;;
        *) usage ;;
    esac
done
[ $# -eq 2 ] || usage
program=$1
png=$2
[ -x "$program" ] || { echo "$0: $program is not an executable" >&2; exit 1; }
for tool in Xvfb xdotool import identify; do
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

. "$(dirname "${BASH_SOURCE[0]}")/xvfb-start.sh"
xvfb_start "$workdir"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# The program, whatever it is (a wrapper script too), has this long for
# the whole run; no window is looked for by its process id.
timeout --kill-after=5 90 "$program" >"$workdir/program.log" 2>&1 &
program_pid=$!

# Waits for the first visible window whose title matches the pattern $1
# and sets found to its id; fails as soon as the program ends instead.
# Not for a subshell: it waits on the program, a child of this shell.
wait_for_window() {
    local search_pid ended="" status=0
    timeout 60 xdotool search --sync --onlyvisible --limit 1 --name "$1" >"$workdir/window" 2>/dev/null &
    search_pid=$!
    wait -n -p ended "$search_pid" "$program_pid" || status=$?
    if [ "$ended" = "$program_pid" ]; then
        stop "$search_pid"
        program_pid=""
        echo "$0: $program ended with exit code $status before a window titled \"$1\" showed" >&2
        return 1
    fi
    if [ "$status" -ne 0 ] || [ ! -s "$workdir/window" ]; then
        echo "$0: no window titled \"$1\" showed" >&2
        return 1
    fi
    found=$(head -n 1 "$workdir/window")
}

# Sends keys to a window as the operator types them.
type_keys() {
    local window=$1
    shift
    timeout 20 xdotool windowfocus --sync "$window" key "$@"
}

# Saves window $1 as the PNG $2 once it shows what the program painted:
# a window not painted yet is one colour, and painting is over when two
# captures in a row are the same. Bounded by a count of captures.
save_painted_window() {
    local window=$1 png=$2 previous="$workdir/previous.png" capture="$workdir/capture.png"
    for _ in $(seq 300); do
        import -window "$window" -define png:exclude-chunks=date,time "$capture"
        if [ "$(identify -format '%k' "$capture")" -gt 1 ] && cmp -s "$capture" "$previous"; then
            mkdir -p "$(dirname "$png")"
            mv "$capture" "$png"
            return 0
        fi
        mv "$capture" "$previous"
    done
    echo "$0: the window never showed a settled picture" >&2
    return 1
}

wait_for_window "^Drellik" || { cat "$workdir/program.log" >&2; exit 1; }
window=$found main=""
[ "$(xdotool getwindowname "$window")" = Drellik ] || main=$window

# The main window opens with the focus on its tab bar, and Ctrl+Tab turns
# it to "Video Mode". That panel joined the form after Quit, so from the
# tab bar Tab runs to Quit, then to Add.
if $input_dialog && [ -n "$main" ]; then
    type_keys "$main" ctrl+Tab Tab Tab space
    wait_for_window "^Video Mode Input" || exit 1
    window=$found
fi

save_painted_window "$window" "$png"
echo "Screenshot saved to $png"

# --report: Tab takes the focus from the tab bar to the report, which is
# copied whole; a refusal box copies its own text. The copy reaches the
# clipboard once the program has handled the keys, so the clipboard is
# read until it holds something, a bounded number of times.
if [ -n "$report" ]; then
    if [ -n "$main" ]; then
        type_keys "$main" Tab ctrl+a ctrl+c shift+Tab
    else
        type_keys "$window" ctrl+c
    fi
    for _ in $(seq 200); do
        timeout 10 xclip -o -selection clipboard >"$report" 2>/dev/null && [ -s "$report" ] && break
    done
    [ -s "$report" ] || { echo "$0: nothing reached the clipboard" >&2; exit 1; }
fi

# The panel's widgets close the focus chain and Quit comes right before
# them, so Shift+Tab reaches Quit from the tab bar (the panel hidden) and
# from Add alike.
if [ -n "$main" ]; then
    type_keys "$main" shift+Tab space
else
    type_keys "$window" Return # a start-up refusal: its box has the focus on OK
fi
status=0
wait "$program_pid" || status=$?
program_pid=""
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "$0: $program did not end" >&2
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "$0: $program ended with exit code $status; its output:" >&2
    cat "$workdir/program.log" >&2
fi
exit "$status"
