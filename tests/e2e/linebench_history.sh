#!/bin/sh
# Ten commands through linebench, then ten undos, then ten redos: the undos write the loaded
# lines back, and the redos write byte for byte what the ten commands alone write.
# Usage: linebench_history.sh LINEBENCH
set -u
bench=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# Lines already ended by CR LF, so that the loaded lines written back are the file itself.
printf 'abc Def 12\r\nxy\r\n\r\n  \r\nabc Def 12\r\nlast-line (9)\r\n' >"$dir/in.txt"
printf '1\r\n22\r\n' >"$dir/other.txt"
undos="undo undo undo undo undo undo undo undo undo undo"
redos="redo redo redo redo redo redo redo redo redo redo"
failed=0

run() {  # run OUTPUT COMMAND ARG...
    out=$1
    shift
    if ! "$bench" "$dir/in.txt" "$dir/$out" "$@" 2>"$dir/err.txt"; then
        echo "FAIL $name: linebench failed"; cat "$dir/err.txt"; failed=1
    fi
}

# check NAME COMMAND ARG...: ten commands, each of which changes the rows
check() {
    name=$1
    shift
    run alone.txt "$@"
    # shellcheck disable=SC2086
    run back.txt "$@" $undos
    # shellcheck disable=SC2086
    run again.txt "$@" $undos $redos
    if cmp -s "$dir/alone.txt" "$dir/in.txt"; then
        echo "FAIL $name: the commands changed nothing"; failed=1
    fi
    if ! cmp -s "$dir/back.txt" "$dir/in.txt"; then
        echo "FAIL $name: ten undos"; od -c "$dir/back.txt"; failed=1
    fi
    if ! cmp -s "$dir/again.txt" "$dir/alone.txt"; then
        echo "FAIL $name: ten redos"; od -c "$dir/again.txt"; failed=1
    fi
}

check rewrites upper add - prefix x remove-first 1 replace B Q serial 1 000 suffix x lower \
    title remove-numbers add ab pos 2 remove-last 2
check removals upper remove-blank add - suffix x dedupe remove-from X remove-empty title \
    merge "$dir/other.txt" remove-symbols lower

[ "$failed" -eq 0 ] && echo ok
exit "$failed"
