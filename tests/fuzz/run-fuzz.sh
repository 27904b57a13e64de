#!/bin/sh
# Runs every fuzz target for a fixed time, starting from its seed corpus.
#   run-fuzz.sh BUILD SECONDS
set -eu
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
status=0
for seeds in "$here"/corpus/*/; do
    target=$(basename "$seeds")
    work=$build/fuzz-corpus/$target
    mkdir -p "$work" "$build/fuzz-findings"
    echo "== $target ($seconds s)"
    if ! "$build/tests/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
            -artifact_prefix="$build/fuzz-findings/$target-" "$work" "$seeds" 2>&1 |
            grep -E 'stat::number_of_executed_units|stat::peak_rss_mb|ERROR|SUMMARY|fuzz check'; then
        :
    fi
    if ls "$build/fuzz-findings/$target-"* > /dev/null 2>&1; then
        echo "!! $target: findings in $build/fuzz-findings"
        status=1
    fi
done
exit $status
