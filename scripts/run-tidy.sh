#!/bin/sh
# clang-tidy with the repository's checks over every source of the project in the build's
# compile database; any finding fails the run (the configuration makes warnings errors).
# The files are read without the precompiled headers, as each includes what it uses.
# run-tidy.sh BUILD [JOBS [REGEX]]: REGEX picks the files (all of the project's by default).
set -eu
build="$1"
jobs="${2:-2}"
files="${3:-(document|operations|app|bench|batch|tests)/.*\.cpp$}"
cd "$(dirname "$0")/.."
database=$(mktemp -d)
trap 'rm -rf "$database"' EXIT INT TERM
python3 - "$build/compile_commands.json" "$database/compile_commands.json" <<'PY'
import json, re, sys
entries = json.load(open(sys.argv[1]))
for entry in entries:
    command = re.sub(r" -include \S*cmake_pch\.hxx", "", entry["command"])
    entry["command"] = command.replace(" -Winvalid-pch", "")
json.dump(entries, open(sys.argv[2], "w"), indent=1)
PY
run-clang-tidy -quiet -p "$database" -j "$jobs" "$(pwd)/$files"
