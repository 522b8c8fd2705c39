#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds X.org's libxcvt for Windows (x86_64, MinGW-w64) from Debian's
# source package, as a static library, and prints the installed prefix on
# the last line of standard output. The simulated display library links it
# to compute CVT timings on Windows as it does on Linux.
#
# Cached like Qt (scripts/build-qt-windows.sh): /var/cache/drellik, keyed
# by the source version and this build's settings. Takes seconds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/windows/build-support.sh"

# The host's version first, so that both builds compute with the same code;
# a later one where the archive lacks the host's source files.
candidates=(
    "$(dpkg-query -W -f='${Version}' libxcvt-dev 2>/dev/null || true) bookworm"
    "0.1.3-1 trixie"
)

patches=("$here"/windows/libxcvt-patches/*.patch)

cross_file() {
    cat <<'CROSS'
[binaries]
c = 'x86_64-w64-mingw32-gcc-posix'
ar = 'x86_64-w64-mingw32-ar'
strip = 'x86_64-w64-mingw32-strip'
windres = 'x86_64-w64-mingw32-windres'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
CROSS
}

build_libxcvt() {
    local prefix=$1 work=$2
    local log=$work/build.log src=$work/libxcvt candidate version suite
    step "libxcvt for Windows is not cached: building it (log in $log)"
    for candidate in "${candidates[@]}"; do
        read -r version suite <<<"$candidate"
        [ -n "$suite" ] || continue
        step "fetching Debian's libxcvt $version source ($suite)"
        fetch_debian_source libxcvt "$version" "$suite" "$work" >>"$log" 2>&1 && break
        version=
    done
    [ -n "$version" ] || fail "$log"
    local patch
    for patch in "${patches[@]}"; do
        patch -d "$src" -p1 --forward <"$patch" >>"$log" 2>&1 || fail "$log"
    done
    cross_file >"$work/mingw.cross"
    meson setup "$work/build" "$src" --cross-file "$work/mingw.cross" --prefix "$prefix" \
        --default-library static --buildtype release >>"$log" 2>&1 || fail "$log"
    ninja -C "$work/build" >>"$log" 2>&1 || fail "$log"
    DESTDIR=$work/stage meson install -C "$work/build" >>"$log" 2>&1 || fail "$log"
    echo "$version" >"$work/stage$prefix/debian-source-version"
    step "libxcvt $version for Windows built"
}

key=$( { printf '%s\n' "${candidates[@]}"; cross_file; cat "${patches[@]}"; echo static release; } |
       sha256sum | cut -c1-12)
with_cached_prefix libxcvt-mingw "$key" build_libxcvt
