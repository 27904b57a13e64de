#!/bin/sh
# The layers stay in order: document/ includes nothing of operations/ or app/, operations/
# nothing of app/, and only the `_ui` files of operations/ use Qt (nor may the others include
# them); the command-line programs (bench/, batch/) take from document/ and operations/ only.
# Every quoted include names its folder, so that a reader sees the layer it crosses.
# Prints each include that breaks a rule and fails when there is one.
set -u
cd "${1:-$(dirname "$0")/..}"
[ -f document/line_list.h ] || { echo "no sources in $(pwd)"; exit 2; }
directive='[[:space:]]*#[[:space:]]*include[[:space:]]*'
include="^$directive"
sources() { find "$@" -name '*.cpp' -o -name '*.h'; }
found=$(
    sources document | xargs grep -HnE "$include[\"<](operations|app)/"
    sources operations | xargs grep -HnE "$include[\"<](app|bench|batch)/"
    sources document | xargs grep -HnE "$include[\"<](bench|batch)/"
    sources batch | xargs grep -HnE "$include[\"<](app|bench)/"
    sources batch | xargs grep -HnE "$include(<Q|[\"<]operations/[^\">]*_ui\.h)"
    sources document operations | grep -v '_ui\.\(cpp\|h\)$' |
        xargs grep -HnE "$include(<Q|[\"<]operations/[^\">]*_ui\.h)"
    sources document operations app bench batch tests | xargs grep -HnE "$include\"" |
        grep -vE "^[^:]*:[0-9]+:$directive\"(document|operations|app|bench|batch|tests)/"
)
if [ -n "$found" ]; then
    echo "includes that cross the layers the wrong way or name no folder:"
    echo "$found"
    exit 1
fi
echo ok
