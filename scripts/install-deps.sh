#!/bin/sh
# Installs, on Debian 12, whatever the build, the tests and the benchmarks need and is missing.
set -eu
packages="build-essential cmake ninja-build lld pkg-config qt6-base-dev qt6-qpa-plugins libqt6svg6 libgl-dev
googletest libgtest-dev xvfb xauth x11-utils xdotool fonts-dejavu-core clang libclang-rt-14-dev
hyperfine time gawk ccache clang-format clang-tidy libicu-dev libutf8proc-dev libxxhash-dev libpcre2-dev libdtl-dev python3 imagemagick fonts-freefont-ttf
dpkg-dev lintian at-spi2-core python3-pyatspi dbus-daemon"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages:$missing (run as root to install them)" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends $missing
