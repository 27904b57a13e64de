#!/bin/sh
# stravo-batch --in-place killed by SIGKILL at points through a batch: every file is then
# entirely old or entirely new, and the next start puts back the old text of a file that was
# being written in place (a hard-linked one). Kills at a few shares of a whole run's time must
# catch at least one batch part way. After the next start nothing else is left beside the
# files: no temporary name of a new file a kill stopped short of its rename.
# Usage: batch_kill.sh STRAVO_BATCH LINEBENCH MAKE_BENCH_DATA
set -eu
batch=$(realpath "$1")
linebench=$(realpath "$2")
make_data=$(realpath "$3")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() {
    echo "$*"
    [ -f "$dir/err" ] && cat "$dir/err"
    exit 1
}
export XDG_CACHE_HOME="$dir/cache"
cd "$dir"
printf 'stravo-recipe 1\nadd - prefix 1\nupper\n' > shout.recipe
files=200
"$make_data" $((files * 2000)) 7 all.txt
mkdir old new
split -n "l/$files" -d -a 3 all.txt old/f
for f in old/*; do
    "$linebench" "$f" "new/${f#old/}" add - prefix 1 upper 2> /dev/null
done
fresh() {
    rm -rf work linked
    cp -a old work
    ln work/f100 linked  # a second name: this one is written in place
}
fresh
start=$(date +%s%N)
"$batch" shout.recipe --in-place --jobs 2 work/* 2> err || fail "the whole run failed"
whole=$(( $(date +%s%N) - start ))
for f in old/*; do cmp -s "work/${f#old/}" "new/${f#old/}" || fail "${f#old/} is not the result"; done

partway=0
for share in 10 25 40 55 70 85; do
    fresh
    "$batch" shout.recipe --in-place --jobs 2 work/* 2> err &
    pid=$!
    sleep "$(awk -v w="$whole" -v s="$share" 'BEGIN { printf "%.3f", w * s / 100 / 1e9 }')"
    kill -9 "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    # The next start settles a write in place the kill broke off.
    "$batch" shout.recipe --dry-run old/f000 > /dev/null 2> err || fail "the next start failed"
    done_files=0
    for f in old/*; do
        name=${f#old/}
        if cmp -s "work/$name" "new/$name"; then
            done_files=$((done_files + 1))
        elif ! cmp -s "work/$name" "$f"; then
            fail "$name is neither old nor new after a kill at $share%"
        fi
    done
    left=$(ls -A work | grep -v '^f[0-9]*$' || true)
    [ -z "$left" ] || fail "left beside the files after a kill at $share%: $left"
    [ -z "$(ls -A cache/stravo)" ] || fail "left in the aside folder: $(ls -A cache/stravo)"
    [ "$done_files" -gt 0 ] && [ "$done_files" -lt "$files" ] && partway=$((partway + 1))
done
[ "$partway" -gt 0 ] || fail "no kill came part way through a batch"
echo ok
