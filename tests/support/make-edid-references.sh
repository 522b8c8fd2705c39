#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs edid-decode on the host for the Windows build's timing tests (the
# timing library's, whose timings the simulated driver answers with), which
# under Wine cannot read a host program's output:
#
#   make-edid-references.sh EDID_DECODE DIRECTORY ARGUMENTS...
#
# Each ARGUMENTS string (such as "--cvt w=1920,h=1200,fps=60"), then
# --list-dmts and --dmt for every id that lists, --list-vics and --vic
# (and -N --vic) for every VIC that lists, and the same for HDMI VICs, has edid-decode's output
# written to DIRECTORY under the string with every character but a letter
# or a digit made '_', plus .txt: the name the test looks for. DIRECTORY
# is made afresh, so a reference left from an earlier run never stands in.
set -eu
edid_decode=$1
directory=$2
shift 2
# The arguments are split into words, never expanded as file names.
set -f

file_of() {
    printf '%s/%s.txt' "$directory.new" "$(printf '%s' "$1" | LC_ALL=C tr -c 'A-Za-z0-9' '_')"
}

reference() {
    # shellcheck disable=SC2086
    "$edid_decode" $1 >"$(file_of "$1")" 2>/dev/null
}

rm -rf "$directory" "$directory.new"
mkdir -p "$directory.new"
for arguments in "$@" --list-dmts --list-vics --list-hdmi-vics; do
    reference "$arguments"
done
for id in $(sed -n 's/^DMT \(0x[0-9a-fA-F]*\):.*/\1/p' "$(file_of --list-dmts)"); do
    reference "--dmt $id"
done
for vic in $(sed -n 's/^VIC *\([0-9]*\):.*/\1/p' "$(file_of --list-vics)"); do
    reference "--vic $vic"
    reference "-N --vic $vic"
done
for vic in $(sed -n 's/^HDMI VIC *\([0-9]*\):.*/\1/p' "$(file_of --list-hdmi-vics)"); do
    reference "--hdmi-vic $vic"
    reference "-N --hdmi-vic $vic"
done
mv "$directory.new" "$directory"
