# Sourced by the long build scripts: progress lines on standard error.

step() {
    echo "== $(date +%H:%M:%S) $*" >&2
}

# fail LOG: shows the end of a failed step's log and stops.
fail() {
    echo "== failed; the end of $1:" >&2
    tail -n 40 "$1" >&2
    exit 1
}

# Reads the output of a Ninja build run with NINJA_STATUS="[%f/%t] ",
# keeps all of it in LOG and shows one line for every 5 % of the build.
show_ninja_progress() {
    awk -v logfile="$1" '
        { print >> logfile }
        match($0, /^\[[0-9]+\/[0-9]+\]/) {
            split(substr($0, 2, RLENGTH - 2), n, "/")
            pct = int(100 * n[1] / n[2])
            if (pct >= shown + 5) {
                shown = pct - pct % 5
                printf "   %3d %% (%d of %d)\n", pct, n[1], n[2] > "/dev/stderr"
            }
        }'
}
