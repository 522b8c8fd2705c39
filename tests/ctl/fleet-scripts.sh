#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's detection and remediation scripts, taken from the README as
# they stand, on a simulated workstation that drifts from its baseline and
# is brought back. With a Windows drellikctl the PowerShell pair is used:
# PowerShell is not at hand here, so its drellikctl calls run as written
# (under the runner) and its exit-code handling is carried out by this
# script, line for line.
#
#   fleet-scripts.sh README WORK_DIR [RUNNER...] DRELLIKCTL
set -euo pipefail

readme=$1
work=$2
shift 2
ctl=("$@")
rm -rf "$work"
mkdir -p "$work/bin"
unset TARNIX_VREL_SIM_CONFIG
export TARNIX_VREL_SIM_STATE="$work/machine.json"

fail() {
    echo "fleet-scripts: $*" >&2
    exit 1
}

# The fenced block whose first comment line names the script.
block() { # block NAME
    awk -v name="$1" '
        /^```/ { if (inside) { if (found) exit; inside = 0; text = "" } else inside = 1; next }
        inside { text = text $0 "\n"; if ($0 ~ "^# " name) found = 1 }
        END { if (found) printf "%s", text }' "$readme"
}

windows=false
case "${ctl[-1]}" in
*.exe) windows=true ;;
esac
if $windows; then
    root="Z:"
    export TARNIX_VREL_SIM_STATE="Z:$work/machine.json"
    baseline="Z:$work/baseline.json"
    detect=$(block Detect-Drellik.ps1)
    remediate=$(block Remediate-Drellik.ps1)
else
    root=""
    baseline="$work/baseline.json"
    block drellik-detect.sh >"$work/bin/drellik-detect.sh"
    block drellik-remediate.sh >"$work/bin/drellik-remediate.sh"
    printf '#!/bin/sh\nexec %s "$@"\n' "${ctl[*]}" >"$work/bin/drellikctl"
    chmod +x "$work/bin/"*
    detect=$(cat "$work/bin/drellik-detect.sh")
    remediate=$(cat "$work/bin/drellik-remediate.sh")
fi
[ -n "$detect" ] && [ -n "$remediate" ] || fail "the README's scripts are not found"

# The arguments of a PowerShell script's drellikctl call, with the
# baseline's place as this test keeps it.
powershell_arguments() { # powershell_arguments SCRIPT
    grep '^& ".*drellikctl.exe"' <<<"$1" | sed -e 's/^& "[^"]*" //' \
        -e "s|\"\$env:ProgramData\\\\Drellik\\\\baseline.json\"|$baseline|"
}

run_detect() {
    if ! $windows; then
        status=0
        PATH="$work/bin:$PATH" BASELINE="$baseline" sh "$work/bin/drellik-detect.sh" >/dev/null || status=$?
        return 0
    fi
    local rc=0
    # shellcheck disable=SC2046
    "${ctl[@]}" $(powershell_arguments "$detect") >/dev/null || rc=$?
    grep -qx 'if ($LASTEXITCODE -eq 0) { Write-Output "Drellik baseline held"; exit 0 }' <<<"$detect" &&
        grep -qx 'exit 1' <<<"$detect" || fail "the detection script's exit-code handling changed"
    if [ "$rc" -eq 0 ]; then status=0; else status=1; fi
}

run_remediate() {
    if ! $windows; then
        status=0
        PATH="$work/bin:$PATH" BASELINE="$baseline" sh "$work/bin/drellik-remediate.sh" >/dev/null || status=$?
        return 0
    fi
    status=0
    # shellcheck disable=SC2046
    "${ctl[@]}" $(powershell_arguments "$remediate") >/dev/null || status=$?
    grep -qx 'exit $LASTEXITCODE' <<<"$remediate" || fail "the remediation script's exit-code handling changed"
}

expect() { # expect WHAT STATUS
    [ "$status" -eq "$2" ] || fail "$1 exited $status, not $2"
}

"${ctl[@]}" add 1600x900@60 --standard cvt >/dev/null
"${ctl[@]}" export "$root$work/baseline.json" >/dev/null
run_detect
expect "detection on the baseline machine" 0

# Drift: an override the baseline lacks, and one of its own gone.
"${ctl[@]}" add 1280x720@60 --standard cvt --display DISPLAY1 >/dev/null
"${ctl[@]}" remove 1600x900@60 --display DISPLAY1 >/dev/null
run_detect
expect "detection after the drift" 1
run_remediate
expect "remediation" 0
run_detect
expect "detection after the remediation" 0
echo "fleet-scripts: detection and remediation as the README has them"
