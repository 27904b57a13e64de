#!/bin/sh
# Starts the program from a build folder.
set -eu
build=${1:-build}
if [ ! -x "$build/app/stravo" ]; then
    echo "Built the document and operation libraries; there is no window yet."
    exit 0
fi
exec "$build/app/stravo"
