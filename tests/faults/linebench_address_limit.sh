#!/bin/sh
# linebench and the window under a limit on the address space (ulimit -v) of V: a file of V/6
# loads, commands in a row rewrite it, and the result is saved whole.
# Usage: linebench_address_limit.sh LINEBENCH [WINDOW_BENCH]
set -eu
linebench=$1
window_bench=${2:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() {
    echo "$*"
    cat "$dir/err" 2>/dev/null || true
    exit 1
}

limit_kib=1000000
# A sixth of the limit, in lines of 38 bytes.
bytes=$((limit_kib * 1024 / 6 / 38 * 38))
yes 'some line of text 0123456789 and more' | head -c "$bytes" > "$dir/in"
(
    ulimit -v "$limit_kib"
    "$linebench" "$dir/in" "$dir/out" upper add x prefix 1 lower 2> "$dir/err"
) || fail "a file of a sixth of the address space did not load and rewrite"
sed 's/^/x/' "$dir/in" | cmp -s - "$dir/out" || fail "the rewrites wrote other bytes"

if [ -n "$window_bench" ]; then
    (
        ulimit -v "$limit_kib"
        QT_QPA_PLATFORM=offscreen "$window_bench" load "$dir/in" 2> "$dir/err"
    ) || fail "the window did not load a file of a sixth of the address space"
    grep -q "^rows $((bytes / 38))\$" "$dir/err" || fail "the window loaded other rows"
fi
echo ok
