#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds freedesktop's libdisplay-info, the EDID library Drellik reads
# monitors with, from Debian's source package, as a static library, and
# prints the installed prefix on the last line of standard output:
#
#   scripts/build-libdisplay-info.sh            for this machine (Linux)
#   scripts/build-libdisplay-info.sh --windows  cross-built with MinGW-w64
#
# Debian 13 packages the library (libdisplay-info-dev); Debian 12 and
# Windows get it from here. cmake/Dependencies.cmake runs this script when
# neither DRELLIK_DISPLAY_INFO_PREFIX nor pkg-config names the library, so
# every build finds it with no step of its own. Only the library is built
# (no tools, tests or documentation): it takes seconds. Cached like Qt for
# Windows, in /var/cache/drellik (DRELLIK_CACHE_DIR), keyed by the source
# version and this build's settings and patches.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/windows/build-support.sh"

target=linux
case ${1:-} in
    '') ;;
    --windows) target=windows ;;
    *) echo "usage: $0 [--windows]" >&2; exit 2 ;;
esac

# The version Debian 13 packages, so that every build decodes alike.
version=0.2.0-2
suite=trixie

# Position-independent, so that the library also goes into shared objects
# (the simulated driver, the sanitizer builds' test libraries), and
# hardened as Debian builds its own package; the Debian package of Drellik
# links it in.
linux_options() {
    printf '%s\n' --default-library=static -Db_staticpic=true --buildtype=release \
        "-Dc_args=-fstack-protector-strong -fstack-clash-protection -fcf-protection -D_FORTIFY_SOURCE=2"
}

# MinGW-w64's own printf family, as for Drellik's code
# (cmake/mingw-w64-x86_64.cmake): the library's messages use C99 formats
# that the system's msvcrt printf does not know.
cross_file() {
    cat <<'CROSS'
[binaries]
c = 'x86_64-w64-mingw32-gcc-posix'
ar = 'x86_64-w64-mingw32-ar'
strip = 'x86_64-w64-mingw32-strip'
windres = 'x86_64-w64-mingw32-windres'

[built-in options]
c_args = ['-D__USE_MINGW_ANSI_STDIO=1']

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
CROSS
}

windows_options() {
    printf '%s\n' --default-library=static --buildtype=release --cross-file=mingw.cross
}

if [ "$target" = windows ]; then
    name=libdisplay-info-mingw
    patches=("$here"/windows/libdisplay-info-patches/*.patch)
else
    name=libdisplay-info-linux
    patches=()
fi

build_libdisplay_info() {
    local prefix=$1 work=$2
    local log=$work/build.log src=$work/libdisplay-info
    step "libdisplay-info ($target) is not cached: building it (log in $log)"
    step "fetching Debian's libdisplay-info $version source ($suite)"
    fetch_debian_source libdisplay-info "$version" "$suite" "$work" >>"$log" 2>&1 || fail "$log"
    local patch options
    for patch in "${patches[@]}"; do
        patch -d "$src" -p1 --forward <"$patch" >>"$log" 2>&1 || fail "$log"
    done
    if [ "$target" = windows ]; then
        cross_file >"$work/mingw.cross"
        options=$(windows_options)
    else
        options=$(linux_options)
    fi
    mapfile -t options <<<"$options"
    step "building libdisplay-info $version ($target)"
    (cd "$work" && meson setup build "$src" --prefix="$prefix" --libdir=lib "${options[@]}") \
        >>"$log" 2>&1 || fail "$log"
    # The library alone: its tools would need open_memstream on Windows.
    ninja -C "$work/build" libdisplay-info.a >>"$log" 2>&1 || fail "$log"
    DESTDIR=$work/stage meson install -C "$work/build" --no-rebuild --tags devel >>"$log" 2>&1 || fail "$log"
    echo "$version" >"$work/stage$prefix/debian-source-version"
    step "libdisplay-info $version ($target) built"
}

key=$( { echo "$version $suite $target"; declare -f build_libdisplay_info
         if [ "$target" = windows ]; then cross_file; windows_options; cat "${patches[@]}"; else linux_options; fi; } |
       sha256sum | cut -c1-12)
with_cached_prefix "$name" "$key" build_libdisplay_info
