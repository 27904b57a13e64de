#!/bin/sh
# Runs linebench's add, serial, date, copy and move commands on a tiny file and checks the
# bytes it writes. Usage: linebench_add_move_copy.sh LINEBENCH
set -u
bench=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'abcdefgh\r\nxy\r\n\r\n' >"$dir/in.txt"
failed=0

# check NAME EXPECTED-PRINTF-FORMAT COMMAND ARG...
check() {
    name=$1
    expected=$2
    shift 2
    printf '%b' "$expected" >"$dir/expected.txt"
    if ! "$bench" "$dir/in.txt" "$dir/out.txt" "$@" 2>"$dir/err.txt"; then
        echo "FAIL $name: linebench failed"; cat "$dir/err.txt"; failed=1; return
    fi
    if ! cmp -s "$dir/out.txt" "$dir/expected.txt"; then
        echo "FAIL $name"; od -c "$dir/out.txt"; failed=1
    fi
}

check add-prefix '-abcdefgh\r\n-xy\r\n-\r\n' add - prefix x
check add-pos '1a2bcdefgh\r\n1x2y\r\n12\r\n' add 2 pos 1 add 1 prefix ""
check serial '0001abcdefgh\r\n0002xy\r\n0003\r\n' serial 1 0000 prefix ""
check serial-big 'abcdefgh2147483647\r\nxy2147483648\r\n2147483649\r\n' \
    serial 2147483647 0000 suffix x
check copy 'abcdefghcd\r\nxy\r\n\r\n' copy 3 4 suffix ""
check move 'acdbefgh\r\nxy\r\n\r\n' move 3 4 pos 1
check move-to-end 'bcdefgha\r\nyx\r\n\r\n' move 1 1 suffix ""
# A field that does not parse changes no row; the run goes on with the next command.
check suffix-no-pos 'abcdefghcd\r\nxy\r\n\r\n' copy 3 4 suffix ""

# The date comes from the real clock: check its shape only.
"$bench" "$dir/in.txt" "$dir/out.txt" date YYYYMMDDHHMMSSZZZ pos 2 2>"$dir/err.txt"
if ! tr -d '\r' <"$dir/out.txt" | tr '\n' '|' |
        grep -Eq '^ab[0-9]{17}cdefgh\|xy[0-9]{17}\|[0-9]{17}\|$'; then
    echo "FAIL date"; od -c "$dir/out.txt"; failed=1
fi

# An unknown MODE or a position that is no number is reported and ends the run with
# nothing written.
refused() {  # refused NAME REASON COMMAND ARG...
    name=$1 reason=$2
    shift 2
    rm -f "$dir/out.txt"
    if "$bench" "$dir/in.txt" "$dir/out.txt" "$@" 2>"$dir/err.txt" ||
            ! grep -q "$reason" "$dir/err.txt" || [ -e "$dir/out.txt" ]; then
        echo "FAIL $name"; cat "$dir/err.txt"; failed=1
    fi
}
refused bad-mode 'MODE must be prefix, suffix or pos' add - middle 1
refused bad-pos "'' is not a valid integer value" copy 3 4 pos ""

exit $failed
