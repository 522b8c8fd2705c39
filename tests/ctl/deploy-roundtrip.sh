#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Deploys a set of overrides the way an operator's script would: set up on
# one workstation, exported, imported on another, and checked there with
# `drellikctl list --json`. Each workstation is the simulated driver with
# a state file of its own.
#
#   deploy-roundtrip.sh WORK_DIR [RUNNER...] DRELLIKCTL
#
# RUNNER is what starts DRELLIKCTL, such as the cross build's
# `cmake/wine-run.sh PREFIX` for drellikctl.exe.
set -euo pipefail

work=$1
shift
ctl=("$@")
rm -rf "$work"
mkdir -p "$work"
unset TARNIX_VREL_SIM_CONFIG

# The files drellikctl is given, as it names them: a Windows program under
# Wine sees the build machine's file system as drive Z:.
root=""
case "${ctl[-1]}" in
*.exe) root="Z:" ;;
esac

on() { # on MACHINE drellikctl-arguments...
    local machine=$1
    shift
    TARNIX_VREL_SIM_STATE="$root$work/$machine.json" "${ctl[@]}" "$@"
}

# The reference workstation.
on reference add 1600x900@60 --standard cvt >/dev/null
on reference add 1024x768@75 --standard dmt >/dev/null
on reference add-detailed --pixel-clock 74250 --h-total 1650 --h-display 1280 --h-sync-start 1390 \
    --h-sync-width 40 --v-total 750 --v-display 720 --v-sync-start 725 --v-sync-width 5 >/dev/null
on reference export "$root$work/overrides.json"

# A fresh one gets them, and a second import finds nothing left to do.
lacking() { # lacking MACHINE: what an import would still add there
    on "$1" import "$root$work/overrides.json" --dry-run | grep "would add" || true
}
if [ -z "$(lacking target)" ]; then
    echo "deploy-roundtrip: the fresh target lacks nothing before the import" >&2
    exit 1
fi
on target import "$root$work/overrides.json"
if [ -n "$(lacking target)" ]; then
    echo "deploy-roundtrip: after the import the target still lacks:" >&2
    lacking target >&2
    exit 1
fi

overrides() { # the overrides per display, from list --json
    on "$1" list --json | python3 -c '
import json, sys
for display in json.load(sys.stdin)["displays"]:
    print(display["name"], json.dumps(display["overrides"], sort_keys=True))'
}
overrides reference >"$work/reference.txt"
overrides target >"$work/target.txt"
if ! diff -u "$work/reference.txt" "$work/target.txt"; then
    echo "deploy-roundtrip: the target's overrides differ from the reference's" >&2
    exit 1
fi
test "$(grep -c '"standard"' "$work/target.txt")" -ge 2
echo "deploy-roundtrip: $(wc -l <"$work/target.txt") displays agree"
