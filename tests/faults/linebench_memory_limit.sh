#!/bin/sh
# linebench in a memory cgroup of 400 MB: commands whose inputs look small but whose work
# once grew outside the memory check now either fit or fail in words, never at the hands of
# the kernel's OOM killer. Skipped (status 77) where no memory cgroup can be made.
# Usage: linebench_memory_limit.sh LINEBENCH [WINDOW_BENCH]
set -eu
linebench=$1
window_bench=${2:-}
dir=$(mktemp -d)
group=""
cleanup() {
    [ -n "$group" ] && rmdir "$group" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT
fail() {
    echo "$*"
    cat "$dir/err" 2>/dev/null || true
    exit 1
}

# A cgroup of 400 MB, v2 where the memory controller is there, else v1.
name=stravo-test-$$
if grep -qw memory /sys/fs/cgroup/cgroup.controllers 2>/dev/null &&
        mkdir "/sys/fs/cgroup/$name" 2>/dev/null; then
    group=/sys/fs/cgroup/$name
    echo 400M > "$group/memory.max" || { echo "skipped: memory.max cannot be set"; exit 77; }
    echo 0 > "$group/memory.swap.max" 2>/dev/null || true
elif [ -d /sys/fs/cgroup/memory ] && mkdir "/sys/fs/cgroup/memory/$name" 2>/dev/null; then
    group=/sys/fs/cgroup/memory/$name
    echo 400M > "$group/memory.limit_in_bytes" || { echo "skipped: no limit can be set"; exit 77; }
else
    echo "skipped: no memory cgroup can be made here"
    exit 77
fi
# limited COMMAND...: runs the command inside the cgroup; its status is the command's.
limited() {
    sh -c 'echo $$ > "$0/cgroup.procs" && exec "$@"' "$group" "$@"
}

# Merging a file of 30 million empty lines into three rows keeps only three of its lines.
printf 'a\nb\nc\n' > "$dir/rows"
head -c 30000000 /dev/zero | tr '\0' '\n' > "$dir/empty-lines"
limited "$linebench" "$dir/rows" "$dir/out" merge "$dir/empty-lines" 2> "$dir/err" ||
    fail "the merge of a file of empty lines failed"
printf 'a\nb\nc\n' | cmp -s "$dir/out" - || fail "the merge wrote other bytes"

# In UTF-8, a set of 26 «é» each doubled by the next pass makes one line of 128 MiB.
printf 'x\303\251\n' > "$dir/one"
set=$(printf '\303\251%.0s' $(seq 26))
limited "$linebench" "$dir/one" - replace-set "$set" "$(printf '\303\251\303\251')" 2> "$dir/err" ||
    fail "the set replacement failed"

# A result beyond the limit (a million rows grown by 500 bytes each) fails in words.
yes a | head -n 1000000 > "$dir/many"
status=0
limited "$linebench" "$dir/many" - add "$(head -c 500 /dev/zero | tr '\0' b)" prefix 1 \
    2> "$dir/err" || status=$?
[ "$status" = 1 ] || fail "a result beyond the limit ended with status $status"
grep -q 'not enough memory' "$dir/err" || fail "no 'not enough memory'"

# Merging 160 MB of Windows-1252 text into three UTF-8 rows converts only the lines it keeps.
western=$(printf 'a line of Windows-1252 text: caf\351 na\357ve \253\273 end')
as_utf8=$(printf 'a line of Windows-1252 text: caf\303\251 na\303\257ve \302\253\302\273 end')
yes "$western" | head -n 3500000 > "$dir/western-large"
printf 'caf\303\251\nb\nc\n' > "$dir/three"
limited "$linebench" "$dir/three" "$dir/out" merge "$dir/western-large" 2> "$dir/err" ||
    fail "the merge of a large file of the other encoding failed"
printf 'caf\303\251%s\nb%s\nc%s\n' "$as_utf8" "$as_utf8" "$as_utf8" | cmp -s "$dir/out" - ||
    fail "the merge of a file of the other encoding wrote other bytes"

# The window appends 100 MB of Windows-1252 text to UTF-8 rows (one drop of both files): the
# conversion stays in the checked store, without copies of the file beside it.
if [ -n "$window_bench" ]; then
    printf 'caf\303\251\n' > "$dir/utf8"
    head -n 2000000 "$dir/western-large" > "$dir/western"
    limited env QT_QPA_PLATFORM=offscreen "$window_bench" load "$dir/utf8" "$dir/western" \
        2> "$dir/err" || fail "the window did not append a file of the other encoding"
    grep -q '^rows 2000001$' "$dir/err" || fail "the window appended other rows"
fi
echo ok
