#!/bin/sh
# stravo-batch as a user runs it: results byte for byte as linebench (the window's logic)
# gives them, in place, in a folder, beside the input and through a pipe; previews that
# write nothing; files that fail while the others are saved; command lines and recipes that
# cannot be used, which touch nothing.
# Usage: batch_e2e.sh STRAVO_BATCH LINEBENCH
set -eu
batch=$(realpath "$1")
linebench=$(realpath "$2")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() {
    echo "$*"
    [ -f "$dir/err" ] && cat "$dir/err"
    exit 1
}
export XDG_CACHE_HOME="$dir/cache"
cd "$dir"
printf 'stravo-recipe 1\n# a dash, then capitals\nadd - prefix 1\nupper\n' > shout.recipe
mkdir in
printf 'one\r\ntwo\r\nthree' > in/a.txt
printf 'caf\303\251\nna\303\257ve\n\nend\n' > in/b.txt
printf 'x\r' > in/c.txt
: > in/empty.txt
for f in a b c empty; do
    "$linebench" "in/$f.txt" "want-$f.txt" add - prefix 1 upper 2> /dev/null
done
fresh() {
    rm -rf work
    cp -a in work
}
same_as_wanted() {  # same_as_wanted FILE NAME
    cmp -s "$1" "want-$2.txt" || fail "$1 is not the window's result"
}

# In place, on two jobs.
fresh
"$batch" shout.recipe --in-place --jobs 2 work/a.txt work/b.txt work/c.txt work/empty.txt \
    2> err || fail "in place failed"
for f in a b c empty; do same_as_wanted "work/$f.txt" "$f"; done
grep -q '^stravo-batch: 4 files: 4 saved; ' err || fail "no summary"
[ "$(ls -A work | wc -l)" -eq 4 ] || fail "something was left beside the files: $(ls -A work)"

# Into a folder, and beside the input with a suffix.
fresh
mkdir out
"$batch" shout.recipe --output-folder out work/a.txt work/b.txt 2> err || fail "folder failed"
same_as_wanted out/a.txt a
same_as_wanted out/b.txt b
cmp -s work/a.txt in/a.txt || fail "--output-folder changed the input"
"$batch" shout.recipe --suffix .loud work/c.txt 2> err || fail "suffix failed"
same_as_wanted work/c.txt.loud c
cmp -s work/c.txt in/c.txt || fail "--suffix changed the input"

# Through a pipe, and from a redirected file that was read partly already.
printf 'one\r\ntwo\r\nthree' | "$batch" shout.recipe - 2> err | cat > piped.txt ||
    fail "the pipe failed"
same_as_wanted piped.txt a
{ head -c 0; "$batch" shout.recipe - 2> err; } < in/b.txt > redirected.txt
same_as_wanted redirected.txt b

# The command line takes the place of the recipe's encoding and line end.
printf 'stravo-recipe 1\nline-end crlf\nupper\n' > crlf.recipe
printf 'a\nb\n' | "$batch" crlf.recipe --line-end lf - 2> err > lf.txt
[ "$(od -An -c lf.txt | tr -d ' ')" = 'A\nB\n' ] || fail "--line-end did not win: $(od -c lf.txt)"
printf 'a\nb\n' | "$batch" crlf.recipe - 2> err > crlf.txt
[ "$(od -An -c crlf.txt | tr -d ' ')" = 'A\r\nB\r\n' ] || fail "the recipe's line end was lost"

# Mixed good and failing files: the good ones are saved, each bad one named, status 1.
fresh
mkfifo work/fifo
mkdir work/folder
status=0
"$batch" shout.recipe --in-place work/a.txt work/missing.txt work/fifo work/b.txt work/folder \
    2> err || status=$?
[ "$status" -eq 1 ] || fail "mixed files gave status $status"
same_as_wanted work/a.txt a
same_as_wanted work/b.txt b
grep -q "work/missing.txt: cannot open 'work/missing.txt': no such file" err || fail "missing not named"
grep -q "work/fifo: .*not a regular file" err || fail "the FIFO not named"
grep -q "work/folder: .*not a regular file" err || fail "the folder not named"
grep -q '^stravo-batch: 5 files: 2 saved, 3 failed; ' err || fail "the summary is wrong"
# Previews write nothing.
fresh
before=$(ls -l --time-style=full-iso work)
"$batch" shout.recipe --dry-run work/a.txt work/b.txt work/empty.txt > report 2> err ||
    fail "--dry-run failed"
printf 'work/a.txt: 3 rows in, 3 rows out, 3 rows changed\nwork/b.txt: 4 rows in, 4 rows out, 4 rows changed\nwork/empty.txt: 0 rows in, 0 rows out, 0 rows changed\n' > report-wanted
cmp -s report report-wanted || fail "the dry run reported: $(cat report)"
"$batch" shout.recipe --diff --in-place work/a.txt work/c.txt work/b.txt > diff 2> err ||
    fail "--diff failed"
[ "$before" = "$(ls -l --time-style=full-iso work)" ] || fail "a preview touched the files"
for f in a c b; do cmp -s "work/$f.txt" "in/$f.txt" || fail "a preview changed $f"; done
# The same hunks as diff -u of each file and its result, in the order named.
: > diff-wanted
for f in a c b; do
    diff -u "work/$f.txt" "want-$f.txt" | sed 1,2d >> diff-wanted || true
done
grep -v '^---\|^+++' diff > diff-hunks
cmp -s diff-hunks diff-wanted || { diff diff-hunks diff-wanted; fail "the diff is not diff -u's"; }
[ "$(grep -c '^--- work/' diff)" -eq 3 ] || fail "a file's diff has no header"

# Bad options and bad recipes: status 2, nothing read or written.
fresh
printf 'stravo-recipe 1\nfrobnicate\n' > unknown.recipe
printf 'stravo-recipe 1\nreplace-regex "(a" x match-case\n' > pattern.recipe
printf 'stravo-recipe 2\nupper\n' > later.recipe
snapshot() { ls -lA --time-style=full-iso work; md5sum work/*.txt; }
before=$(snapshot)
for args in "shout.recipe work/a.txt" \
    "shout.recipe --in-place --suffix .x work/a.txt" \
    "shout.recipe --in-place --jobs 0 work/a.txt" \
    "shout.recipe --in-place --encoding klingon work/a.txt" \
    "shout.recipe --in-place --frobnicate work/a.txt" \
    "shout.recipe --in-place work/a.txt work/a.txt" \
    "shout.recipe --output-folder work work/a.txt" \
    "shout.recipe --output-folder missing-folder work/a.txt" \
    "missing.recipe --in-place work/a.txt" \
    "unknown.recipe --in-place work/a.txt" \
    "pattern.recipe --in-place work/a.txt" \
    "later.recipe --in-place work/a.txt" \
    "shout.recipe"; do
    status=0
    # shellcheck disable=SC2086
    "$batch" $args > stdout 2> err || status=$?
    [ "$status" -eq 2 ] || fail "status $status for: $args"
    [ -s err ] || fail "no word of what is wrong with: $args"
    [ ! -s stdout ] || fail "something on standard output for: $args"
    [ "$before" = "$(snapshot)" ] || fail "files touched for: $args"
done

"$batch" --help > help || fail "--help failed"
grep -q '^usage: stravo-batch RECIPE' help || fail "--help has no usage"
grep -q '^  add TEXT' help || fail "--help lists no commands"
"$batch" --version | grep -q '^stravo-batch [0-9]' || fail "--version"
echo ok
