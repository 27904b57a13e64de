#!/bin/sh
# Starts the real program on a virtual X display, waits for its window "Stravo 1.0" and
# closes it with the close keystroke: the program must end by itself with status 0.
set -eu
stravo=$1
dir=$(mktemp -d)
xvfb=""
app=""
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT

# Waits up to $1 tenths of a second for the command after it to succeed.
poll() {
    tries=$1
    shift
    while ! "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
poll 100 test -s "$dir/display" || { echo "Xvfb did not start"; cat "$dir/xvfb.log"; exit 1; }
DISPLAY=:$(cat "$dir/display")
export DISPLAY
export QT_QPA_PLATFORM=xcb

# The exit status goes to a file, so that waiting needs no job control.
(
    status=0
    "$stravo" >"$dir/out.log" 2>&1 || status=$?
    echo "$status" >"$dir/status"
) &
app=$!
find_window() { xdotool search --name '^Stravo 1\.0$' >"$dir/window" 2>/dev/null; }
if ! poll 300 find_window; then
    echo "no window titled 'Stravo 1.0'"
    cat "$dir/out.log"
    exit 1
fi
window=$(head -n 1 "$dir/window")
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+w
if ! poll 200 test -s "$dir/status"; then
    echo "the program did not end after the close keystroke"
    exit 1
fi
app=""
status=$(cat "$dir/status")
if [ "$status" -ne 0 ]; then
    echo "the program ended with status $status"
    cat "$dir/out.log"
    exit 1
fi
echo ok
