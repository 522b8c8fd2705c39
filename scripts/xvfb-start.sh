# SPDX-License-Identifier: MIT
# Sourced by the scripts that draw on a virtual X server of their own.
#
#   xvfb_start WORK_DIR
#
# starts Xvfb, exports DISPLAY once it accepts clients and sets xvfb_pid
# for the caller to stop it. Xvfb picks a free display number itself and
# writes it to fd 3 when ready: through a pipe the read waits for exactly
# that, and ends at once if the server dies first.
xvfb_start() {
    local workdir=$1 display=""
    mkfifo "$workdir/displayfd"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$workdir/displayfd" 2>"$workdir/xvfb.log" &
    xvfb_pid=$!
    read -r -t 30 display <"$workdir/displayfd" || true
    if [ -z "$display" ]; then
        echo "$0: Xvfb did not start:" >&2
        cat "$workdir/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=":$display"
}
