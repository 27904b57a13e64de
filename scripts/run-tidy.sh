#!/bin/sh
# clang-tidy with the repository's checks over every source of the project in the build's
# compile database; any finding fails the run (the configuration makes warnings errors).
set -eu
build="$1"
jobs="${2:-2}"
cd "$(dirname "$0")/.."
run-clang-tidy -quiet -p "$build" -j "$jobs" \
    "$(pwd)/(document|operations|app|bench|batch|tests)/.*\.cpp$"
