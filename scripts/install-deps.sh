#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing
# Drellik need. Safe to run again: apt-get skips what is there.
set -euo pipefail

packages=(
    # build
    build-essential cmake ninja-build pkg-config ccache
    # Qt 6 first, Qt 5.15 as the alternative
    qt6-base-dev qt6-base-dev-tools libgl-dev
    qtbase5-dev qtbase5-dev-tools
    # a sans face with the metrics the forms were drawn for
    fonts-liberation2
    # display platform and simulated driver
    libelf-dev nlohmann-json3-dev libxcvt-dev
    # drellikctl's command line (header-only, also for the Windows build)
    libcli11-dev
    # tests
    libgtest-dev libgmock-dev edid-decode
    # fuzzers, sanitizers and memcheck (scripts/test-reliability.sh)
    clang libclang-rt-14-dev valgrind
    # a virtual X server for running the window headless, and screenshots
    xvfb xauth x11-utils imagemagick xdotool
    # checking the installed desktop entry and metainfo
    desktop-file-utils appstream
    # redrawing the program's pictures (resources/make-artwork.py)
    python3-pil
    # the Windows cross build and its tests under Wine (scripts/test-windows.sh)
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64
    # benchmarks (scripts/bench.sh): timing, instruction counts, peak memory
    libbenchmark-dev valgrind time
)

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
