#!/bin/sh
# linebench runs the commands of the pages "Delete", "Replace", "Case" and "Other" on a tiny
# file and writes exactly the expected bytes.
set -eu
linebench=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'abcdef\r\n  \r\nTel: +1 (555) 010-0199;\r\nabcdef\r\nHello World\r\nit'\''s (a) test!\r\n' > "$dir/in"
printf '1\n2\r\n3' > "$dir/merge"

# check EXPECTED COMMAND...: runs the commands on the input and compares the output bytes.
check() {
    printf '%b' "$1" > "$dir/expected"
    shift
    "$linebench" "$dir/in" "$dir/out" "$@" 2> "$dir/err"
    if ! cmp "$dir/out" "$dir/expected"; then
        od -c "$dir/out"
        exit 1
    fi
}

check 'bcde\r\nel: +1 (555) 010-0199\r\nello Worl\r\nt'\''s (a) test\r\n' \
    remove-first 1 remove-last 1 remove-empty dedupe
check 'Abcdef\r\nPhone;\r\nAbcdef\r\nHelloworld\r\nIt'\''satest\r\n' \
    remove-blank remove-non-chars title replace TEL Phone
check 'ab\r\n  2\r\n1 (555 010-0199;3\r\nab\r\nheo word\r\nits (a test\r\n' \
    replace-set ")\".+'!/" '' upper merge "$dir/merge" remove-to ': ' remove-chars L \
    lower remove-from cd
check 'adef\r\n\r\n;\r\nadef\r\noWor-d\r\ne\r\n' \
    remove-range 2 3 remove-numbers remove-symbols replace-set 'LT' '-' remove-to - \
    remove-from s
# refused REASON COMMAND...: the run ends with status 1 and REASON, writing nothing.
refused() {
    reason=$1
    shift
    rm -f "$dir/out"
    if "$linebench" "$dir/in" "$dir/out" "$@" 2> "$dir/err"; then
        echo "succeeded: $*"
        exit 1
    fi
    grep -q "$reason" "$dir/err" || { cat "$dir/err"; exit 1; }
    if [ -e "$dir/out" ]; then
        echo "wrote after a failed command: $*"
        exit 1
    fi
}

refused "remove-first: '' is not a valid integer value" upper remove-first ''
refused "remove-range: 'x' is not a valid integer value" upper remove-range 1 x
refused 'merge: cannot open' merge "$dir/missing"
echo ok
