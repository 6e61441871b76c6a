#!/usr/bin/env bash
# Installs the Debian packages Tessaly needs: with "program", those that build
# and run the program only; with "tests" (the default), those too and the test
# peers, test tools and benchmark libraries.
#
# usage: install-deps.sh [program|tests]
#        install-deps.sh --list program|tests   (prints the list, installs nothing)
#
# Idempotent: a machine that already has them only pays for one dpkg query.
# Run as a normal user, it asks sudo for the install only when a package is
# missing. No package install leaves a system service enabled or running.
set -euo pipefail

self=$(basename "$0")
readonly self

program_packages() {
    # build
    echo qt6-base-dev qt6-base-dev-tools libboost-regex-dev libsqlite3-dev
    echo libssh2-1-dev libcurl4-openssl-dev libgit2-dev ninja-build cmake g++ pkg-config
    # Qt's CMake files look for the keyboard library of the X platform
    echo libxkbcommon-dev
    # run: the X platform of Qt and a font for the windows
    echo qt6-qpa-plugins fonts-dejavu-core
    # optional: the one-pass prefilter of the analysis (Debian ships it for amd64 only)
    [[ $(dpkg --print-architecture) != amd64 ]] || echo libhyperscan-dev
}

test_only_packages() {
    # test and benchmark libraries
    echo libgtest-dev libgmock-dev libbenchmark-dev
    # test peers: the tests start them in private namespaces
    echo openssh-server python3-aiosmtpd openssl busybox-static iproute2 util-linux
    # windows on a display of their own, screenshots, desktop entry and sudo checks
    echo xvfb xauth xdotool xclip imagemagick desktop-file-utils sudo
}

usage() {
    echo "usage: $self [program|tests] | --list program|tests" >&2
    exit 2
}

list() {
    case $1 in
    program) program_packages ;;
    tests) program_packages && test_only_packages ;;
    esac | tr ' ' '\n' | grep -v '^$'
}

if [[ ${1-} == --list ]]; then
    shift
    listing=true
else
    listing=false
fi
(($# <= 1)) || usage
set_name=${1:-tests}
[[ $set_name == program || $set_name == tests ]] || usage
if $listing; then
    list "$set_name"
    exit 0
fi
mapfile -t packages < <(list "$set_name")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

if ((EUID != 0)); then
    if ! command -v sudo >/dev/null; then
        echo "$self: these packages are missing: ${missing[*]}" >&2
        echo "$self: install them as root (apt-get install ${missing[*]}), or install sudo, then run again" >&2
        exit 1
    fi
    echo "Installing ${#missing[@]} Debian packages as root with sudo: ${missing[*]}"
    exec sudo -- bash "$0" "$set_name"
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
bash "$(dirname "$0")/without-new-services.sh" \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
