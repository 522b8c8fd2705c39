#!/usr/bin/env bash
# Cross-builds Qt for Windows (x86_64, MinGW-w64) from Debian's own qt6-base
# source, the same version as the host's moc, uic and rcc, and prints the
# installed prefix on its last line of standard output. Progress goes to
# standard error.
#
# The prefix is kept in /var/cache/drellik (DRELLIK_CACHE_DIR) under a name
# keyed by the Qt version, the configure options, this script and the
# project's patches, and rebuilt only when missing or when the key changes.
# It is built and installed aside and renamed into place at the end, so a
# build that stops half-way never passes for a whole one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/windows/debian-source.sh"
source "$here/windows/progress.sh"

cache=${DRELLIK_CACHE_DIR:-/var/cache/drellik}
version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
upstream=${version%%+*}

# Core, Gui, Widgets and Test with the windows and offscreen platform
# plugins and the windowsvista style; nothing else. The dfsg tarball has no
# wintab sources, hence no tablet events; the offscreen plugin needs freetype.
options=(
    -release -shared -nomake tests -nomake examples
    -no-opengl -no-dbus -no-pkg-config -no-zstd
    -qt-zlib -qt-libpng -no-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre
    -no-feature-vulkan -no-feature-network -no-feature-sql -no-feature-xml
    -no-feature-printsupport -no-feature-concurrent -no-feature-tabletevent
)

shopt -s nullglob
patches=("$here"/windows/qt-patches/*.patch)
key=$( { echo "$version"; printf '%s\n' "${options[@]}";
         cat "$0" "$here/windows/mingw-for-qt.cmake" "${patches[@]}"; } | sha256sum | cut -c1-12)
prefix=$cache/qt-$upstream-mingw-$key

mkdir -p "$cache"
exec 9>"$cache/qt-mingw.lock"
flock 9
if [ -d "$prefix" ]; then
    echo "$prefix"
    exit 0
fi

work=$cache/qt-mingw-work
rm -rf "$work"
mkdir -p "$work"
log=$work/build.log
step "Qt $upstream for Windows: not cached, building it once (about 40 minutes; log in $log)"
step "fetching Debian's qt6-base $version source"
fetch_debian_source qt6-base "$version" "$work" >>"$log" 2>&1 || fail "$log"
src=$work/qt6-base
for patch in "${patches[@]}"; do
    step "applying $(basename "$patch")"
    patch -d "$src" -p1 --forward <"$patch" >>"$log" 2>&1 || fail "$log"
done

step "configuring"
mkdir -p "$work/build"
(cd "$work/build" &&
    "$src/configure" -prefix "$prefix" -platform linux-g++ -xplatform win32-g++ \
        -qt-host-path /usr "${options[@]}" -- -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$here/windows/mingw-for-qt.cmake" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake) >>"$log" 2>&1 || fail "$log"

step "building"
NINJA_STATUS="[%f/%t] " cmake --build "$work/build" --parallel "$(nproc)" 2>&1 | show_ninja_progress "$log" || fail "$log"

step "installing"
DESTDIR=$work/stage cmake --install "$work/build" >>"$log" 2>&1 || fail "$log"
mv "$work/stage$prefix" "$prefix"
for old in "$cache"/qt-*-mingw-*; do
    [ "$old" = "$prefix" ] || rm -rf "$old"
done
rm -rf "$work"
step "Qt for Windows ready in $prefix"
echo "$prefix"
