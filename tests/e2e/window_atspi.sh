#!/bin/sh
# A screen reader's view of the program: on a virtual X display with a session bus and the
# accessibility bus, stravo starts on a file, and the first row's two cells are read through
# AT-SPI before and after a command changes the row, and the focus is heard moving down the
# rows
# (by Debian's Python with its pyatspi). Skipped (status 77) where the buses or the reader's library cannot be had.
set -eu
stravo=$(realpath "$1")
reader=$(realpath "$2")
dir=$(mktemp -d)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT
skip() { echo "skipped: $*"; exit 77; }
command -v dbus-run-session > /dev/null || skip "no dbus-run-session (dbus-daemon)"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "no AT-SPI bus (at-spi2-core)"
/usr/bin/python3 -c "import pyatspi" 2> /dev/null || skip "no pyatspi (python3-pyatspi)"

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
export DISPLAY QT_QPA_PLATFORM=xcb
# Qt talks to the accessibility bus whether or not a desktop has switched it on.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
printf 'caf\303\251 first\nsecond\n' > "$dir/rows.txt"

cat > "$dir/session.sh" <<SESSION
#!/bin/sh
/usr/libexec/at-spi-bus-launcher --launch-immediately > "$dir/bus.log" 2>&1 &
bus=\$!
"$stravo" "$dir/rows.txt" > "$dir/app.log" 2>&1 &
app=\$!
/usr/bin/python3 "$reader" 30 > "$dir/read.txt" 2>&1
status=\$?
if [ \$status -eq 0 ]; then
    # "Add Characters:" is three Tab stops from the tabs, where the focus starts.
    window=\$(xdotool search --name '^Stravo 1\.0\$' | head -n 1)
    xdotool windowfocus --sync "\$window"
    xdotool key --clearmodifiers Tab Tab Tab
    xdotool type --clearmodifiers -- '-'
    xdotool key --clearmodifiers Return
    # Read again until the command's change is heard, for up to ten seconds.
    tries=20
    while :; do
        /usr/bin/python3 "$reader" 10 > "$dir/changed.txt" 2>&1 || status=\$?
        grep -q 'changed' "$dir/changed.txt" || [ \$status -ne 0 ] && break
        tries=\$((tries - 1))
        [ \$tries -gt 0 ] || break
        sleep 0.5
    done
fi
if [ \$status -eq 0 ]; then
    /usr/bin/python3 "$reader" 10 focus > "$dir/focus.txt" 2>&1 || status=\$?
fi
kill \$app \$bus 2> /dev/null
exit \$status
SESSION
chmod +x "$dir/session.sh"
status=0
dbus-run-session -- "$dir/session.sh" || status=$?
cat "$dir/read.txt" "$dir/changed.txt" "$dir/focus.txt" 2> /dev/null || true
if [ "$status" -ne 0 ]; then
    grep -q 'no table of rows' "$dir/read.txt" && [ ! -s "$dir/app.log" ] &&
        grep -qi 'error\|fail' "$dir/bus.log" && skip "the accessibility bus did not start"
    echo "reading the grid failed"; cat "$dir/app.log" "$dir/bus.log"; exit 1
fi
expect() {
    grep -qxF "$2" "$dir/$1" || { echo "missing: $2"; exit 1; }
}
expect read.txt "table Rows 2x2"
expect read.txt "headers Old Line | New Line"
expect read.txt "cell 0 0 table cell: café first []"
expect read.txt "cell 0 1 table cell: café first []"
expect changed.txt "cell 0 0 table cell: café first [changed]"
expect changed.txt "cell 0 1 table cell: -café first [changed]"
# A click on the first row and Down: the reader hears each row's New Line take the focus.
expect focus.txt "focused table cell: -café first"
expect focus.txt "focused table cell: -second"
