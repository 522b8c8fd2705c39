# Sourced by the Windows dependency builds: fetches a Debian source package
# without touching the machine's own apt set-up.
#
#   fetch_debian_source PACKAGE VERSION DIR
#
# apt gets a private sources list, lists and cache under DIR; the source is
# checked against the archive's signed index (the Debian archive keyring),
# then unpacked with Debian's patches applied into DIR/PACKAGE.

fetch_debian_source() {
    local package=$1 version=$2 dir=$3
    local suite=${DRELLIK_DEBIAN_SOURCE_SUITE:-bookworm}
    local mirror=${DRELLIK_DEBIAN_MIRROR:-http://deb.debian.org/debian}
    mkdir -p "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial" "$dir/download"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main" \
        >"$dir/apt/sources.list"
    local apt_options=(
        -o "Dir::Etc::SourceList=$dir/apt/sources.list" -o Dir::Etc::SourceParts=-
        -o "Dir::State::Lists=$dir/apt/lists" -o "Dir::Cache=$dir/apt/cache"
        -o APT::Sandbox::User=root -qq
    )
    apt-get "${apt_options[@]}" update
    (cd "$dir/download" && apt-get "${apt_options[@]}" source --download-only "$package=$version")
    rm -rf "${dir:?}/$package"
    dpkg-source -x "$dir/download/${package}_${version#*:}.dsc" "$dir/$package" >/dev/null
}
