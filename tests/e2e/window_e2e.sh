#!/bin/sh
# Starts the real program on a virtual X display with a file argument, the way a file
# manager's "Open with" does, and drives it with the keyboard: the window has its icon, its
# rows are shown, Enter in "Add Characters:" prefixes them (every row shaded), Ctrl+G and F2
# edit one row in the grid, Ctrl+S saves them through the real save dialog, a save into a missing folder says so in a message box, F1
# opens the user guide, and the close keystroke ends the program with status 0 while the guide
# is still open.
set -eu
stravo=$(realpath "$1")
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
fail() {
    echo "$1"
    cat "$dir/out.log" 2>/dev/null || true
    exit 1
}

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
poll 100 test -s "$dir/display" || { echo "Xvfb did not start"; cat "$dir/xvfb.log"; exit 1; }
DISPLAY=:$(cat "$dir/display")
export DISPLAY
export QT_QPA_PLATFORM=xcb

mkdir "$dir/files"
printf 'alpha\r\nbeta\ngamma' >"$dir/files/rows.txt"

# The exit status goes to a file, so that waiting needs no job control.
(
    status=0
    cd "$dir/files"
    "$stravo" rows.txt >"$dir/out.log" 2>&1 || status=$?
    echo "$status" >"$dir/status"
) &
app=$!
find_window() { xdotool search --name "^$1\$" >"$dir/window" 2>/dev/null; }
poll 600 find_window 'Stravo 1\.0' || fail "no window titled 'Stravo 1.0'"
window=$(head -n 1 "$dir/window")
xdotool windowfocus --sync "$window"
# The icon compiled into the program, drawn by Qt's SVG icon engine.
has_icon() { xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -q 'Icon ('; }
poll 100 has_icon || fail "the window has no icon"

# Pixels of the window in the shading of changed rows: in the Fusion style's light palette,
# its white base a fifth of the way to its highlight.
shade='#D1E6F2'
shaded_pixels() {
    import -window "$window" png:- 2>/dev/null |
        convert png:- -fill black +opaque "$shade" -fill white -opaque "$shade" \
            -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}
[ "$(shaded_pixels)" -eq 0 ] || fail "rows are shaded before any command"

# The focus starts on the tabs: "Prefix", the position, then "Add Characters:".
xdotool key --clearmodifiers Tab Tab Tab
xdotool type --clearmodifiers -- '-'
xdotool key --clearmodifiers Return
# Three rows, both cells of each, are shaded once the command has run.
rows_shaded() { [ "$(shaded_pixels)" -gt 3000 ]; }
poll 100 rows_shaded || fail "the rows of the file argument are not shown shaded after Enter"

# Ctrl+G asks for a row and puts the grid's focus on it; F2 edits its New Line in place and
# Enter keeps the edit.
xdotool key --clearmodifiers ctrl+g
find_question() { xdotool search --onlyvisible --name '^Stravo$' >"$dir/question" 2>/dev/null; }
poll 100 find_question || fail "Ctrl+G asked for no row"
question=$(head -n 1 "$dir/question")
question_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$question" ]; }
poll 100 question_focused || xdotool windowfocus --sync "$question"
xdotool key --clearmodifiers ctrl+a
xdotool type --clearmodifiers -- '2'
xdotool key --clearmodifiers Return
question_gone() { ! xdotool search --onlyvisible --name '^Stravo$' >/dev/null 2>&1; }
poll 100 question_gone || fail "the row question stayed open"
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers F2
xdotool key --clearmodifiers ctrl+a
xdotool type --clearmodifiers -- 'BETA!'
xdotool key --clearmodifiers Return

xdotool key --clearmodifiers ctrl+s
find_dialog() { xdotool search --onlyvisible --name '^Save As$' >"$dir/dialog" 2>/dev/null; }
poll 100 find_dialog || fail "Ctrl+S opened no save dialog"
# Keys go to the focused window: on a busy machine the dialog shows before it has the focus.
dialog=$(head -n 1 "$dir/dialog")
dialog_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$dialog" ]; }
poll 100 dialog_focused || xdotool windowfocus --sync "$dialog"
xdotool type --clearmodifiers -- "$dir/files/saved"
xdotool key --clearmodifiers Return
poll 100 test -s "$dir/files/saved.txt" || fail "nothing was saved as saved.txt"
find_message() { xdotool search --onlyvisible --name '^Stravo$' >"$dir/message" 2>/dev/null; }
poll 100 find_message || fail "no message box after the save"
xdotool key --clearmodifiers Return
expected=$(printf -- '-alpha\r\nBETA!\r\n-gamma\r\n' | od -c)
[ "$(od -c <"$dir/files/saved.txt")" = "$expected" ] || fail "saved bytes differ: $(od -c <"$dir/files/saved.txt")"

message_gone() { ! xdotool search --onlyvisible --name '^Stravo$' >/dev/null 2>&1; }
poll 100 message_gone || fail "the message box stayed open"

# A save into a folder that does not exist says so in a message box and writes nothing.
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+s
poll 100 find_dialog || fail "Ctrl+S opened no save dialog the second time"
dialog=$(head -n 1 "$dir/dialog")
poll 100 dialog_focused || xdotool windowfocus --sync "$dialog"
xdotool type --clearmodifiers -- "$dir/files/missing/out"
xdotool key --clearmodifiers Return
poll 100 find_message || fail "no message box after a failing save"
xdotool key --clearmodifiers Return
poll 100 message_gone || fail "the failure's message box stayed open"
[ ! -e "$dir/files/missing" ] || fail "a failing save left something behind"
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers F1
find_help() { xdotool search --onlyvisible --name '^Stravo Help$' >/dev/null 2>&1; }
poll 100 find_help || fail "F1 opened no help window"
# The guide stays open; closing the main window still ends the program.
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+w
poll 200 test -s "$dir/status" || fail "the program did not end after the close keystroke"
app=""
status=$(cat "$dir/status")
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo ok
