#!/bin/sh
# linebench in a memory cgroup of 400 MB: commands whose inputs look small but whose work
# once grew outside the memory check now either fit or fail in words, never at the hands of
# the kernel's OOM killer. Skipped (status 77) where no memory cgroup can be made.
# Usage: linebench_memory_limit.sh LINEBENCH
set -eu
linebench=$1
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
echo ok
