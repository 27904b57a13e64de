#!/bin/sh
# linebench after a save in place was killed part way: at its start it puts the old text
# back, says so on standard error, and later starts say nothing more. A copy whose file is
# gone is named at every start and kept. A save killed once its new file has a temporary
# name, before the rename, leaves the file old and, after the next start, nothing else.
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
# Killed between naming the new file and renaming it over a file of one name.
printf 'single\n' > "$dir/single"
for start in 1 2; do
    if "$kill_mid_save" "$dir/single" 1000 linked 2> "$dir/err"; then fail "the save was not killed"; fi
    [ "$(cat "$dir/single")" = single ] || fail "the file is not its old self"
    ls -A "$dir" | grep -q '^\.stravo-save-' || fail "the kill came before the temporary name"
    printf 'mine\n' > "$dir/.stravo-save-mine"  # the user's own, never removed
    "$linebench" "$dir/in" - > /dev/null 2> "$dir/err" || fail "linebench failed after the kill"
    [ "$(ls -A "$dir" | grep '^\.stravo-save-')" = .stravo-save-mine ] ||
        fail "the next start left a temporary name or took the user's file"
    if ls -A "$dir/cache/stravo" | grep -q '^links-'; then fail "the record of the names stayed"; fi
done
echo ok
