#!/bin/sh
# linebench when its input or output is not what it seems, when a result cannot fit in
# memory, and (with the window) under a small address space.
# Usage: linebench_faults.sh LINEBENCH [WINDOW_BENCH] [sanitized]
set -eu
linebench=$1
window_bench=${2:-}
sanitized=${3:-}
dir=$(mktemp -d)
swapper=""
cleanup() {
    if [ -n "$swapper" ]; then
        kill "$swapper" 2>/dev/null || true
        wait "$swapper" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
fail() {
    echo "$*"
    [ -f "$dir/err" ] && cat "$dir/err"
    exit 1
}
printf 'one\r\ntwo\n' > "$dir/in"
printf 'one\r\ntwo\r\n' > "$dir/expected"
printf 'old output' > "$dir/out"
mkfifo "$dir/fifo"

# expect_failure REASON INPUT OUTPUT: status 1, REASON in the error text, the output as it was.
expect_failure() {
    reason=$1
    shift
    if "$linebench" "$@" 2> "$dir/err"; then fail "succeeded: $*"; fi
    grep -q "$reason" "$dir/err" || fail "no '$reason' for: $*"
    [ "$(cat "$dir/out")" = "old output" ] || fail "the output changed: $*"
}
expect_failure 'not a regular file' "$dir/fifo" "$dir/out"
expect_failure 'not a regular file' /dev/null "$dir/out"
expect_failure 'no such file' "$dir/missing" "$dir/out"
expect_failure 'not a regular file' "$dir/in" "$dir/fifo"
expect_failure 'no file name' "$dir/in" ""
# A command that fails ends the run: a script sees status 1 and the output as it was.
expect_failure 'not a valid integer' "$dir/in" "$dir/out" add x pos abc
expect_failure 'not a valid integer' "$dir/in" "$dir/out" remove-first 99999999999
expect_failure 'not a valid integer' "$dir/in" "$dir/out" serial 4294967295 0 prefix 1
expect_failure 'cannot open' "$dir/in" "$dir/out" upper merge "$dir/missing"

# The input swapped for a FIFO, for nothing and back while linebench runs: each run either
# saves the whole file or fails and writes nothing.
cp "$dir/in" "$dir/swapped"
(
    while :; do
        rm -f "$dir/swapped"
        mkfifo "$dir/swapped"
        rm -f "$dir/swapped"
        # Renamed into place whole: a copy made there would be an empty file for a moment.
        cp "$dir/in" "$dir/swapped.new"
        mv "$dir/swapped.new" "$dir/swapped"
    done
) &
swapper=$!
run=0
while [ "$run" -lt 40 ]; do
    run=$((run + 1))
    if "$linebench" "$dir/swapped" "$dir/swap-out" 2> "$dir/err"; then
        cmp -s "$dir/swap-out" "$dir/expected" || fail "run $run saved other bytes"
    else
        [ ! -e "$dir/swap-out" ] || fail "run $run failed but wrote its output"
    fi
    rm -f "$dir/swap-out"
done
kill "$swapper"
wait "$swapper" 2>/dev/null || true
swapper=""

# /dev/stdout leads through /proc/self/fd, whose link claims 64 bytes: a long name behind it
# is the file replaced, not a file named by its first 65 bytes.
long="$dir/$(printf '%0120d' 0).txt"
cut=$(printf %s "$long" | cut -c1-65)
printf 'bystander' > "$cut"
"$linebench" "$dir/in" /dev/stdout > "$long" 2> "$dir/err" || fail "saving to /dev/stdout failed"
cmp -s "$long" "$dir/expected" || fail "/dev/stdout did not get the lines"
[ "$(cat "$cut")" = bystander ] || fail "the file named by the cut name was replaced"
(
    status=0
    "$linebench" "$dir/in" /dev/stdout 2> "$dir/err" || status=$?
    echo "$status" > "$dir/status"
) | cat > /dev/null
[ "$(cat "$dir/status")" = 1 ] || fail "saving to a pipe through /dev/stdout did not fail"

# A result that no memory can hold: every row of a million grows by 64 KiB.
yes a | head -n 1000000 > "$dir/many"
big=$(head -c 65536 /dev/zero | tr '\0' b)
if "$linebench" "$dir/many" - replace a "$big" 2> "$dir/err"; then fail "a result too big succeeded"; fi
grep -q 'replace: not enough memory' "$dir/err" || fail "no 'not enough memory'"

# A small address space still runs small files. Under AddressSanitizer, whose shadow memory
# alone takes terabytes of address space, no program starts under such a limit: skipped.
if [ "$sanitized" != sanitized ]; then
    (
        ulimit -v 2000000
        "$linebench" "$dir/in" "$dir/small" upper 2> "$dir/err"
    ) || fail "linebench failed under ulimit -v 2000000"
    printf 'ONE\r\nTWO\r\n' | cmp -s - "$dir/small" || fail "wrong output under ulimit -v"
    if [ -n "$window_bench" ]; then
        (
            ulimit -v 2000000
            QT_QPA_PLATFORM=offscreen "$window_bench" load "$dir/in" 2> "$dir/err"
        ) || fail "the window failed under ulimit -v 2000000"
        grep -q '^rows 2$' "$dir/err" || fail "the window did not load the file"
    fi
fi
echo ok
