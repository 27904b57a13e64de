#!/bin/sh
# linebench with only `reset` writes the loaded lines back, each ended by the input's first
# line end, in the input's form.
set -eu
linebench=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'alpha\r\nbeta\ngamma\rdelta\n\rlast' > "$dir/in"
printf 'alpha\r\nbeta\r\ngamma\r\ndelta\r\n\r\nlast\r\n' > "$dir/expected"
"$linebench" "$dir/in" "$dir/out" reset 2> "$dir/err"
cmp "$dir/out" "$dir/expected"
grep -q '^step load ' "$dir/err"
grep -q '^step reset ' "$dir/err"
grep -q '^step save ' "$dir/err"
grep -q '^peak ' "$dir/err"
# undo and redo swap whole steps; the load of INPUT is the first of them.
"$linebench" "$dir/in" "$dir/out" upper lower undo undo redo 2> "$dir/err"
printf 'ALPHA\r\nBETA\r\nGAMMA\r\nDELTA\r\n\r\nLAST\r\n' > "$dir/expected"
cmp "$dir/out" "$dir/expected"
"$linebench" "$dir/in" "$dir/out" upper undo undo 2> "$dir/err"
test ! -s "$dir/out"
# A missing input or an unwritable output ends with status 1 and a reason.
if "$linebench" "$dir/missing" "$dir/out2" 2> "$dir/err"; then exit 1; fi
grep -q 'cannot load' "$dir/err"
if "$linebench" "$dir/in" "$dir/no/such/out" 2> "$dir/err"; then exit 1; fi
grep -q 'cannot save' "$dir/err"
# The file's own line end and form come back; --line-end chooses another.
printf 'a\nb\r\n' > "$dir/lf"
"$linebench" "$dir/lf" "$dir/out" 2> "$dir/err"
printf 'a\nb\n' | cmp "$dir/out" -
"$linebench" --line-end cr "$dir/lf" "$dir/out" 2> /dev/null
printf 'a\rb\r' | cmp "$dir/out" -
if "$linebench" --line-end nl "$dir/lf" "$dir/out" 2> /dev/null; then exit 1; fi
printf '\377\376a\000\303\000\n\000' > "$dir/utf16"
"$linebench" "$dir/utf16" "$dir/out" upper 2> "$dir/err"
grep -q '^encoding UTF-16 LE$' "$dir/err"
printf '\377\376A\000\303\000\n\000' | cmp "$dir/out" -
# convert: every row into the other encoding, or nothing when a row does not fit.
printf 'caf\351\n' > "$dir/western"
"$linebench" "$dir/western" "$dir/out" convert utf-8 2> /dev/null
printf 'caf\303\251\n' | cmp "$dir/out" -
printf '\346\227\245\n' > "$dir/wide"
if "$linebench" "$dir/wide" "$dir/refused" convert windows-1252 2> "$dir/err"; then exit 1; fi
grep -q 'convert: row 1 ' "$dir/err"
test ! -e "$dir/refused"
# --help lists every command with its arguments, on standard output.
"$linebench" --help > "$dir/help"
grep -q '^  add TEXT MODE POS  *TEXT put in each New Line' "$dir/help"
grep -q '^  sort-field N SEPARATOR ORDER DIRECTION ' "$dir/help"
grep -q '^  undo ' "$dir/help"
# Arguments are checked before INPUT is read: a missing INPUT is not even looked at.
status=0
"$linebench" "$dir/missing" "$dir/out3" upper remove-first x 2> "$dir/err" || status=$?
[ "$status" -eq 2 ] || { echo "status $status"; cat "$dir/err"; exit 1; }
grep -qF "linebench: remove-first: 'x' is not a valid integer value" "$dir/err"
if grep -q 'cannot load' "$dir/err"; then exit 1; fi
test ! -e "$dir/out3"
echo ok
