# SPDX-License-Identifier: MIT
# Sourced by the scripts that draw on a virtual X server of their own.
#
#   xvfb_start WORK_DIR [SCREEN]
#   xvfb_stop
#
# xvfb_start starts Xvfb (SCREEN as WxHxDEPTH, 1024x768x24 unless given),
# exports DISPLAY once it accepts clients and sets xvfb_pid; xvfb_stop
# stops it and waits for its end. Xvfb picks a free display number itself and
# writes it to fd 3 when ready: through a pipe the read waits for exactly
# that, and ends at once if the server dies first.
xvfb_start() {
    local workdir=$1 screen=${2:-1024x768x24} display=""
    rm -f "$workdir/displayfd"
    mkfifo "$workdir/displayfd"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$workdir/displayfd" 2>"$workdir/xvfb.log" &
    xvfb_pid=$!
    read -r -t 30 display <"$workdir/displayfd" || true
    if [ -z "$display" ]; then
        echo "$0: Xvfb did not start:" >&2
        cat "$workdir/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=":$display"
}

xvfb_stop() {
    [ -n "${xvfb_pid:-}" ] || return 0
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
}
