#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI for the Debian package: builds a release of Drellik with Debian's
# hardening flags, makes drellik_<version>_<arch>.deb, checks it with
# lintian, installs it on this machine with apt-get, and starts the
# installed drellik under a virtual X server until its window shows, then
# closes the window and checks that the program ended cleanly.
# The package stays installed; running the script again reinstalls it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get install -y -qq --no-install-recommends \
    dpkg-dev lintian appstream desktop-file-utils xvfb x11-utils xdotool >/dev/null

# The package preset (CMakePresets.json), with this machine's Debian
# hardening flags.
build=build-package
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake --preset package \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build --preset package -j "$(nproc)"

rm -f "$build"/drellik_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/drellik_*.deb)
echo "built $package"

lintian --fail-on error --tag-display-limit 0 "$package"

# --reinstall: a second run has the same version with new contents.
$sudo apt-get install -y -qq --reinstall "./$package" >/dev/null
version=$(dpkg-query -W -f='${Version}' drellik)
driver=$(dpkg -L drellik | grep '/libtarnixvrelxx\.so$')
echo "installed drellik $version; its display driver is $driver"

desktop-file-validate "$(dpkg -L drellik | grep '/applications/.*\.desktop$')"
appstreamcli validate --no-net "$(dpkg -L drellik | grep '/metainfo/.*\.xml$')"

tests/install/drellik-window.sh window "Drellik v $version" "$(command -v drellik)" "$driver"
