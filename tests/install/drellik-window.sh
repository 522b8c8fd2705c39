#!/usr/bin/env bash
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

# -displayfd lets the server pick a free display, so runs can overlap.
start_x_server() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || fail "the virtual X server did not start"
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "the virtual X server gave no display"
    export DISPLAY=":$(head -n1 "$work/display")"
    for _ in $(seq 100); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "the virtual X server on $DISPLAY does not answer"
}

stop_x_server() {
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
}

# The simulated driver keeps its state under the user's state directory:
# give it a fresh one, and run the program on X, whatever the caller set.
start_program() {
    rm -rf "$work/home" "$work/runtime"
    mkdir -p "$work/home" "$work/runtime"
    chmod 700 "$work/runtime"
    HOME="$work/home" XDG_STATE_HOME="$work/home/state" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
        "$drellik" >"$work/app.log" 2>&1 &
    app_pid=$!
}
unset TARNIX_VREL_SIM_CONFIG TARNIX_VREL_SIM_STATE

windows() { xwininfo -root -tree 2>/dev/null || true; }
main_window_shown() { windows | grep -qF "\"$title\": ("; }
refusal_shown() { windows | grep -qF '"Drellik": ('; }

# Sets shown to window or refusal, or to lost when the program could not
# reach the X server (on a shared machine another job can take it away).
watch_program() {
    shown=""
    for _ in $(seq 300); do   # 60 s: a loaded machine can be slow to map a window
        if main_window_shown; then shown=window; return; fi
        if refusal_shown; then shown=refusal; return; fi
        if ! kill -0 "$app_pid" 2>/dev/null; then
            wait "$app_pid" && status=0 || status=$?
            app_pid=""
            if grep -q "could not connect to display" "$work/app.log"; then shown=lost; return; fi
            fail "drellik ended with status $status before any window showed"
        fi
        sleep 0.2
    done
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
# A refusal box and the main window never show together; checked after a
# moment, as a box could follow the window.
sleep 0.5
if [ "$expect" = window ] && refusal_shown; then fail "a message box showed over the main window"; fi
if [ "$expect" = refusal ] && main_window_shown; then fail "the main window showed after a refusal"; fi
echo "drellik showed the $shown"

if [ -n "$driver" ]; then
    loaded=$(grep -o '/[^ ]*/libtarnixvrel[^ /]*\.so' "/proc/$app_pid/maps" | sort -u || true)
    [ "$loaded" = "$(realpath "$driver")" ] || fail "expected the display library $driver, the program loaded: ${loaded:-none}"
    echo "drellik loaded $loaded"
fi

if [ "$shown" = window ]; then pattern="^${title//./\\.}\$"; else pattern='^Drellik$'; fi
window_id=$(xdotool search --name "$pattern" | head -n1)
[ -n "$window_id" ] || fail "cannot find the window to close"
timeout 10 xdotool windowfocus --sync "$window_id" key Escape || fail "could not send Escape to the window"

for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.2
done
kill -0 "$app_pid" 2>/dev/null && fail "drellik did not end within 20 s of closing its window"
wait "$app_pid" && status=0 || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "drellik ended with status $status"
echo "drellik ended with status 0"
