#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds Qt for Windows (x86_64, MinGW-w64) from Debian's own qt6-base
# source, the same version as the host's moc, uic and rcc, and prints the
# installed prefix on the last line of standard output. Progress goes to
# standard error.
#
# The prefix is kept in /var/cache/drellik (DRELLIK_CACHE_DIR) under a name
# keyed by the Qt version, the configure options, the toolchain file and
# the project's patches (scripts/windows/qt-patches), and is rebuilt only
# when missing or when the key changes (about 25 minutes with 2 cores).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/windows/build-support.sh"

version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
upstream=${version%%+*}
toolchain=$here/windows/mingw-for-qt.cmake

# Core, Gui, Widgets and Test with the windows and offscreen platform
# plugins and the windowsvista style; nothing else. The dfsg tarball has no
# wintab sources, hence no tablet events; the offscreen plugin needs freetype.
#
# This build is the longest step of a first CI run, so what no workstation
# receives is not built: the Direct2D platform plugin (a second copy of the
# windows one, never packaged), the GIF plugin, and the widgets, dialogs
# and document formats Drellik's windows do not use. The ICO plugin stays:
# the main dialog's icon is an .ico. The windowsvista style includes the
# dock widget, input dialog and command link headers, so those stay too.
options=(
    -release -shared -nomake tests -nomake examples
    -no-opengl -no-dbus -no-pkg-config -no-zstd
    -qt-zlib -qt-libpng -no-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre
    -no-feature-vulkan -no-feature-network -no-feature-sql -no-feature-xml
    -no-feature-printsupport -no-feature-concurrent -no-feature-tabletevent
    -no-feature-direct2d1_1 -no-feature-gif -no-feature-movie
    -no-feature-pdf -no-feature-textodfwriter
    -no-feature-textmarkdownreader -no-feature-textmarkdownwriter
    -no-feature-undocommand -no-feature-itemmodeltester
    -no-feature-graphicsview -no-feature-mdiarea -no-feature-calendarwidget
    -no-feature-columnview -no-feature-wizard -no-feature-filedialog
    -no-feature-filesystemmodel -no-feature-fontdialog -no-feature-colordialog
    -no-feature-progressdialog -no-feature-errormessage
    -no-feature-keysequenceedit -no-feature-dial -no-feature-lcdnumber
    -no-feature-fontcombobox -no-feature-toolbox -no-feature-splashscreen
)
shopt -s nullglob
patches=("$here"/windows/qt-patches/*.patch)
shopt -u nullglob

build_qt() {
    local prefix=$1 work=$2
    local log=$work/build.log src=$work/qt6-base
    step "Qt $upstream for Windows is not cached: building it once (about 25 minutes; log in $log)"
    step "fetching Debian's qt6-base $version source"
    fetch_debian_source qt6-base "$version" bookworm "$work" >>"$log" 2>&1 || fail "$log"
    local patch
    for patch in "${patches[@]}"; do
        step "applying $(basename "$patch")"
        patch -d "$src" -p1 --forward <"$patch" >>"$log" 2>&1 || fail "$log"
    done
    step "configuring"
    mkdir -p "$work/build"
    (cd "$work/build" &&
        "$src/configure" -prefix "$prefix" -platform linux-g++ -xplatform win32-g++ \
            -qt-host-path /usr "${options[@]}" -- -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
            -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake) >>"$log" 2>&1 || fail "$log"
    step "building"
    NINJA_STATUS="[%f/%t] " cmake --build "$work/build" --parallel "$(nproc)" 2>&1 |
        show_ninja_progress "$log" || fail "$log"
    step "installing"
    DESTDIR=$work/stage cmake --install "$work/build" >>"$log" 2>&1 || fail "$log"
    step "Qt for Windows built"
}

# The toolchain file's comments do not change the build, so not the key.
key=$( { echo "$version"; printf '%s\n' "${options[@]}"; sed '/^[[:space:]]*#/d' "$toolchain"
         [ ${#patches[@]} -eq 0 ] || cat "${patches[@]}"; } |
       sha256sum | cut -c1-12)
with_cached_prefix "qt-$upstream-mingw" "$key" build_qt
