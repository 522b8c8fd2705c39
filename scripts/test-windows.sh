#!/usr/bin/env bash
# Cross-builds the Windows side of Drellik with MinGW-w64 (the manager, the
# Windows platform layer, the simulated driver as tarnixvrelxx.dll and the
# tests) and runs the tests under Wine, headless. The Qt user interface is
# not part of it: Debian has no Qt for MinGW.
set -euo pipefail
cd "$(dirname "$0")/.."

# Also listed in scripts/install-deps.sh; repeated so this leg runs alone.
packages=(
    cmake ninja-build ccache
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    # GoogleTest's sources, built for Windows; the JSON and command-line libraries' headers
    googletest nlohmann-json3-dev libcli11-dev
    wine wine64
)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

dir=$(realpath -m "${DRELLIK_WINDOWS_BUILD_DIR:-build-windows}")
jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

# Whatever happens, no Wine process of this build outlives the script.
stop_wine() {
    WINEPREFIX="$dir/wine-prefix" wineserver -k </dev/null >/dev/null 2>&1 || true
}
trap stop_wine EXIT

cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DDRELLIK_BUILD_GUI=OFF -DCMAKE_BUILD_TYPE=Debug -DDRELLIK_WARNINGS_AS_ERRORS=ON \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$dir" -j "$jobs"
ctest --test-dir "$dir" -j "$jobs" --timeout 300
