#!/bin/sh
# linebench with only `reset` writes the loaded lines back, each ended by CR LF.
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
echo ok
