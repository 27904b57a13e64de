#!/bin/sh
# Starts the program from a build folder: ./scripts/run-app.sh [BUILD]
set -eu
build=${1:-build}
program="$build/app/stravo"
if [ ! -x "$program" ]; then
    echo "No program at $program: build it first (make build)." >&2
    exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
    echo "Run it from a desktop session, or on a virtual display:" >&2
    echo "  Xvfb :55 -screen 0 1280x800x24 & DISPLAY=:55 make run" >&2
    exit 1
fi
exec "$program"
