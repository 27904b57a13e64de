#!/bin/sh
# linebench's pattern commands on a tiny file: exactly the expected bytes, and a pattern, a
# replacement or an argument that cannot be used named on standard error with status 2,
# OUTPUT untouched.
set -eu
linebench=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'abc123 def45\nApple pie\n12,cherry\ncaf\303\251 \303\211t\303\251\napple\n' > "$dir/in"

# check EXPECTED COMMAND...: runs the commands on the input and compares the output bytes.
check() {
    printf '%b' "$1" > "$dir/expected"
    shift
    "$linebench" "$dir/in" "$dir/out" "$@" 2> "$dir/err" || { cat "$dir/err"; exit 1; }
    if ! cmp "$dir/out" "$dir/expected"; then
        od -c "$dir/out"
        exit 1
    fi
}

check '123abc 45def\nApple pie\n12,cherry\ncaf\303\251 \303\211t\303\251\napple\n' \
    replace-regex '([a-z]+)([0-9]+)' '$2$1' ignore-case
check 'abc123 def45\n<APPLE> pie\n12,cherry\ncaf\303\251 <\303\211T\303\211>\napple\n' \
    replace-regex '\b\p{Lu}\p{L}*' '<\U$0>' match-case
check '12,cherry\n' keep-lines regex '^[0-9]+,' match-case
check 'Apple pie\napple\n' keep-lines text APPLE ignore-case
check 'abc123 def45\nApple pie\n12,cherry\ncaf\303\251 \303\211t\303\251\n' \
    remove-lines text apple match-case
check 'abc123 def45\npear pie\n12,cherry\ncaf\303\251 \303\211t\303\251\npear\n' \
    replace-case apple pear ignore-case
check 'abc123 def45\nApple pie\n12,cherry\ncaf\303\251 \303\211t\303\251\npear\n' \
    replace-case apple pear match-case
# Undo brings the removed rows back.
check 'abc123 def45\nApple pie\n12,cherry\ncaf\303\251 \303\211t\303\251\napple\n' \
    keep-lines regex '\d' ignore-case undo

# refused REASON COMMAND...: the run ends with status 2 and REASON, the output untouched.
refused() {
    reason=$1
    shift
    printf 'before' > "$dir/out"
    status=0
    "$linebench" "$dir/in" "$dir/out" "$@" 2> "$dir/err" || status=$?
    [ "$status" -eq 2 ] || { echo "status $status: $*"; cat "$dir/err"; exit 1; }
    grep -qF "$reason" "$dir/err" || { cat "$dir/err"; exit 1; }
    [ "$(cat "$dir/out")" = before ] || { echo "output touched: $*"; exit 1; }
}

refused 'replace-regex: missing closing parenthesis at 5' upper replace-regex '(abcd' x match-case
refused 'replace-regex: unknown substring in the replacement at 2' replace-regex '(a)' '$7' ignore-case
refused 'keep-lines: KIND is text or regex' keep-lines words a ignore-case
refused 'remove-lines: CASE is ignore-case or match-case' remove-lines text a any-case
refused 'replace-case: CASE is ignore-case or match-case' replace-case a b Match
python3 -c "import sys; sys.stdout.write(('a' * 30 + 'b\n') * 1000)" > "$dir/in"
refused 'keep-lines: row 1: the pattern needs more than the engine allows' \
    keep-lines regex '(a+)+$' match-case
echo ok
