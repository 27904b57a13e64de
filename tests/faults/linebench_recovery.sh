#!/bin/sh
# linebench after a save in place was killed part way: at its start it puts the old text
# back, says so on standard error, and later starts say nothing more. A copy whose file is
# gone is named at every start and kept.
# Usage: linebench_recovery.sh LINEBENCH KILL_MID_SAVE
set -eu
linebench=$1
kill_mid_save=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() {
    echo "$*"
    [ -f "$dir/err" ] && cat "$dir/err"
    exit 1
}
export XDG_CACHE_HOME="$dir/cache"
printf 'one\r\ntwo\n' > "$dir/in"
head -c 300000 /dev/zero | tr '\0' o > "$dir/old"
cp "$dir/old" "$dir/target"
ln "$dir/target" "$dir/second-name"

# Killed with 1000 bytes of new text written: the file is torn.
if "$kill_mid_save" "$dir/target" 1000 2> "$dir/err"; then fail "the save was not killed"; fi
cmp -s "$dir/target" "$dir/old" && fail "the kill came before the write"
"$linebench" "$dir/in" - 2> "$dir/err" || fail "linebench failed after the crash"
grep -q "A save of '$dir/target' did not finish: its old text was put back" "$dir/err" ||
    fail "linebench did not say it put the old text back"
cmp -s "$dir/second-name" "$dir/old" || fail "the old text was not put back"
[ -z "$(ls -A "$dir/cache/stravo")" ] || fail "the copy or its record stayed"
"$linebench" "$dir/in" - 2> "$dir/err" || fail "linebench failed"
if grep -q 'did not finish' "$dir/err"; then fail "a second start recovered again"; fi

# Killed again, and both names removed before the next start: the copy is kept and named.
if "$kill_mid_save" "$dir/target" 1000 2> "$dir/err"; then fail "the save was not killed"; fi
rm "$dir/target" "$dir/second-name"
for start in 1 2; do
    "$linebench" "$dir/in" - 2> "$dir/err" || fail "linebench failed, start $start"
    copy=$(sed -n "s|.*A copy of the old text of '$dir/target' is kept in '\([^']*\)'.*|\1|p" "$dir/err")
    [ -n "$copy" ] || fail "the kept copy was not named, start $start"
    cmp -s "$copy" "$dir/old" || fail "the kept copy lost the old text"
done
echo ok
