#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building, running and testing Drellik
# need, by the names of this machine's release (Debian 12 or 13). Safe to
# run again: apt-get skips what is there.
#
#   scripts/install-deps.sh                      install everything
#   scripts/install-deps.sh --list SET RELEASE   print the names instead
#
# SET is "qt6" (the Qt 6 build and its whole CTest suite, what the Debian 13
# leg puts in its root), "windows" (the Windows build, its packages and its
# tests under Wine, what scripts/windows/install-packages.sh installs),
# "reliability" (the fuzzers, sanitizers and memcheck of
# scripts/test-reliability.sh) or "all"; RELEASE is a Debian version number.
set -euo pipefail

# The clang runtime (sanitizers, libFuzzer) must match the release's clang.
clang_runtime() {
    case $1 in
        12) echo libclang-rt-14-dev ;;
        13) echo libclang-rt-19-dev ;;
        *) echo "Drellik's scripts know Debian 12 and 13, not release '$1'" >&2; return 1 ;;
    esac
}

# The EDID library: Debian 13's own; Debian 12 has none, so
# scripts/build-libdisplay-info.sh builds it from Debian 13's source.
display_info_packages() {
    case $1 in
        12) printf '%s\n' meson ninja-build python3 hwdata dpkg-dev patch bzip2 ;;
        13) echo libdisplay-info-dev ;;
        *) echo "Drellik's scripts know Debian 12 and 13, not release '$1'" >&2; return 1 ;;
    esac
}

# The Qt 6 build and every test of its CTest suite.
qt6_packages() {
    local packages=(
        # build
        build-essential cmake ninja-build pkg-config ccache
        qt6-base-dev qt6-base-dev-tools libgl-dev
        # Wine's Tahoma, the face the forms were laid out in
        fonts-wine
        # display platform and simulated driver
        libelf-dev nlohmann-json3-dev
        # drellikctl's command line (header-only, also for the Windows build)
        libcli11-dev
        # tests
        libgtest-dev libgmock-dev edid-decode
        # a virtual X server for running the window headless, and screenshots
        xvfb xauth x11-utils imagemagick xdotool
        # checking the installed desktop entry and metainfo
        desktop-file-utils appstream
    )
    printf '%s\n' "${packages[@]}"
    display_info_packages "$1"
}

# The Windows build, cross-compiled with Debian's Qt host tools, its
# installer, ZIP and MSI, and its tests under Wine.
windows_packages() {
    local packages=(
        cmake ninja-build ccache meson dpkg-dev patch xz-utils
        # libdisplay-info, cross-built from Debian's source
        python3 hwdata bzip2
        g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
        # Debian's moc, uic and rcc serve the Windows build
        qt6-base-dev-tools
        # GoogleTest's sources, built for Windows; header-only libraries
        googletest nlohmann-json3-dev libcli11-dev
        # the tests under Wine, the program's window on a virtual X server
        wine wine64 fonts-wine xvfb xauth x11-utils xdotool xclip imagemagick edid-decode
        # the installer, the ZIP and the MSI
        nsis unzip wixl
    )
    printf '%s\n' "${packages[@]}"
}

# Fuzzers, sanitizers and memcheck (scripts/test-reliability.sh).
reliability_packages() {
    local runtime
    runtime=$(clang_runtime "$1") || return 1
    printf '%s\n' clang "$runtime" valgrind
}

# Everything else: the Qt 5.15 build, the Windows and package legs,
# benchmarks and artwork.
other_packages() {
    local packages=(
        # Qt 5.15 as the alternative
        qtbase5-dev qtbase5-dev-tools
        # redrawing the program's pictures (resources/make-artwork.py)
        python3-pil
        # the Debian 13 leg's root (scripts/test-debian13.sh)
        mmdebstrap
        # benchmarks (scripts/bench.sh): timing, instruction counts, peak memory
        libbenchmark-dev time
    )
    printf '%s\n' "${packages[@]}"
}

# Each name once, in the order first given.
list_packages() {
    local set=$1 release=$2
    case $set in
        qt6) qt6_packages "$release" ;;
        windows) windows_packages ;;
        reliability) reliability_packages "$release" ;;
        all) qt6_packages "$release" && windows_packages && reliability_packages "$release" && other_packages ;;
        *) echo "unknown package set '$set' (qt6, windows, reliability or all)" >&2; return 1 ;;
    esac | awk '!seen[$0]++'
}

if [ "${1:-}" = --list ]; then
    [ $# -eq 3 ] || { echo "usage: $0 --list qt6|windows|reliability|all RELEASE" >&2; exit 2; }
    names=$(list_packages "$2" "$3")
    echo "$names"
    exit 0
fi

release=$(. /etc/os-release && echo "${VERSION_ID:-}")
names=$(list_packages all "$release")
mapfile -t packages <<<"$names"

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
