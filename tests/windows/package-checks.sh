# SPDX-License-Identifier: MIT
# Sourced by the Windows package tests: what every package must be, whatever
# its kind. A workstation gets no debug information (it lives in the
# symbols archive) and nothing only the tests use. (The sizes these give,
# scripts/build-windows.sh reports for the release build: the tests pack a
# debug build.)
#
# The caller defines fail MESSAGE.

# check_lean_tree DIR WHAT: no binary under DIR has debug sections, and the
# only platform plugin is the one a workstation uses (the offscreen and
# minimal ones serve tests).
check_lean_tree() {
    local dir=$1 what=$2 binary sections found=""
    while IFS= read -r -d '' binary; do
        sections=$(x86_64-w64-mingw32-objdump -h "$binary") || fail "objdump could not read $binary"
        [[ $sections != *" .debug_"* ]] || found="$found ${binary#"$dir"/}"
    done < <(find "$dir" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)
    [ -z "$found" ] || fail "$what carries debug sections in:$found"
    local plugins
    plugins=$(cd "$dir" && find . -path '*/platforms/*' -type f ! -name qwindows.dll)
    [ -z "$plugins" ] || fail "$what carries platform plugins only tests use: $plugins"
}
