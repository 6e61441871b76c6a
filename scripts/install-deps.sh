#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: a machine that already has them only pays for one dpkg query.
set -euo pipefail

packages=(
  # build
  qt6-base-dev qt6-base-dev-tools libboost-regex-dev libsqlite3-dev
  libssh2-1-dev libcurl4-openssl-dev libgit2-dev libgtest-dev libgmock-dev libbenchmark-dev
  ninja-build cmake g++ pkg-config
  # optional: the one-pass prefilter of the analysis (Debian ships it for amd64 only)
  $( [ "$(dpkg --print-architecture)" = amd64 ] && echo libhyperscan-dev )
  # test peers and tools
  openssh-server python3-aiosmtpd openssl busybox-static iproute2 util-linux
  xvfb xauth xdotool xclip imagemagick fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
