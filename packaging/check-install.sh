#!/bin/sh
# check-install.sh PACKAGE: makes a clean Debian 12 with debootstrap, installs PACKAGE there
# with apt-get as a user would, and starts stravo on a file given on its command line.
# Skips, saying why, where no clean root can be made or reached: not root, no debootstrap, no
# mirror, no mount of /proc (a container that forbids it), no packages to fetch. A package
# that installs but whose dependencies cannot be met, or a program that does not start, fails.
set -eu
deb=$(realpath "$1")
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
skip() { echo "check-install: skipped: $*"; exit 0; }
[ "$(id -u)" -eq 0 ] || skip "making a root with debootstrap needs root"
command -v debootstrap > /dev/null ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap \
        > /dev/null 2>&1 || skip "debootstrap cannot be installed"

root=$(mktemp -d /tmp/stravo-root.XXXXXX)
# debootstrap may leave its own mounts behind when it fails; none of them is ever removed
# through, whether or not it could be unmounted.
cleanup() {
    for mount in proc sys dev/pts dev; do
        ! mountpoint -q "$root/$mount" 2> /dev/null || umount -l "$root/$mount" || true
    done
    rm -rf --one-file-system "$root"
}
trap cleanup EXIT INT TERM
echo "check-install: a clean Debian 12 in $root"
# A mirror too slow to give a clean root in a few minutes counts as none.
timeout 300 debootstrap --variant=minbase bookworm "$root" "$mirror" > "$root.log" 2>&1 ||
    { tail -n 5 "$root.log"; rm -f "$root.log"; skip "debootstrap could not reach $mirror"; }
rm -f "$root.log"
mount -t proc proc "$root/proc" 2> /dev/null || skip "this machine does not allow mounting /proc"
cp "$deb" "$root/tmp/"
printf 'one\ntwo\nthree\n' > "$root/tmp/sample.txt"
mkdir "$root/tmp/folder"
in_root() { chroot "$root" env DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"; }
in_root timeout 300 apt-get update -qq > "$root/tmp/apt.log" 2>&1 ||
    { tail -n 5 "$root/tmp/apt.log"; skip "apt-get could not reach the mirror"; }
if ! in_root apt-get install -y -qq "/tmp/$(basename "$deb")" > "$root/tmp/apt.log" 2>&1; then
    tail -n 20 "$root/tmp/apt.log"
    grep -q -e 'Failed to fetch' -e 'Temporary failure resolving' "$root/tmp/apt.log" &&
        skip "apt-get could not fetch the packages the program needs"
    echo "check-install: the package did not install"
    exit 1
fi
echo "check-install: installed $(in_root dpkg-query -W -f='${Package} ${Version}' stravo)"
for page in stravo linebench; do
    [ -f "$root/usr/share/man/man1/$page.1.gz" ] || { echo "no manual page for $page"; exit 1; }
done
in_root linebench /tmp/sample.txt /tmp/out.txt upper 2> /dev/null
[ "$(cat "$root/tmp/out.txt")" = "$(printf 'ONE\nTWO\nTHREE')" ] ||
    { echo "linebench did not run: $(cat "$root/tmp/out.txt")"; exit 1; }
# The window on Qt's offscreen platform: it must start, load the file and keep running until
# stopped; the folder given after the file is named on standard error as not loaded, which
# shows that the file before it was taken. Nothing else may be said there but Qt's notes on
# the run-time folder and on the offscreen platform.
status=0
in_root timeout 5 stravo -platform offscreen /tmp/sample.txt /tmp/folder 2> "$root/tmp/err" ||
    status=$?
[ "$status" -eq 124 ] || { echo "stravo ended with status $status:"; cat "$root/tmp/err"; exit 1; }
grep -q 'stravo: /tmp/folder: it is a folder' "$root/tmp/err" ||
    { echo "stravo did not take its command line:"; cat "$root/tmp/err"; exit 1; }
if grep -v -e 'it is a folder' -e 'XDG_RUNTIME_DIR' -e 'propagateSizeHints' "$root/tmp/err" | grep -q .; then
    echo "stravo complained:"; cat "$root/tmp/err"; exit 1
fi
echo "check-install: stravo started and opened /tmp/sample.txt"
