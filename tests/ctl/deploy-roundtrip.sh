#!/usr/bin/env bash
# Deploys a set of overrides the way an operator's script would: set up on
# one workstation, exported, imported on another, and checked there with
# `drellikctl list --json`. Each workstation is the simulated driver with
# a state file of its own.
#
#   deploy-roundtrip.sh DRELLIKCTL WORK_DIR
#
# DRELLIKCTL may be a command with a runner in front ("wine drellikctl.exe").
set -euo pipefail

ctl=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
unset TARNIX_VREL_SIM_CONFIG

on() { # on MACHINE drellikctl-arguments...
    local machine=$1
    shift
    TARNIX_VREL_SIM_STATE="$work/$machine.json" $ctl "$@"
}

# The reference workstation.
on reference add 1600x900@60 --standard cvt >/dev/null
on reference add 1024x768@75 --standard dmt >/dev/null
on reference add-detailed --pixel-clock 74250 --h-total 1650 --h-display 1280 --h-sync-start 1390 \
    --h-sync-width 40 --v-total 750 --v-display 720 --v-sync-start 725 --v-sync-width 5 >/dev/null
on reference export "$work/overrides.json"

# A fresh one gets them, and a second import finds nothing left to do.
on target import "$work/overrides.json" --dry-run | grep -q "would add"
on target import "$work/overrides.json"
on target import "$work/overrides.json" --dry-run | grep -vq "would add"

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
