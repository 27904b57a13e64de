#!/bin/sh
# Grows each fuzz target's corpus for a while, then merges it into the committed seeds: the
# smallest set of inputs (each at most MAX_LEN bytes) that keeps the coverage libFuzzer found,
# so that replaying the seeds in `make test` reaches what the fuzzer reached.
#   merge-corpora.sh BUILD SECONDS [MAX_LEN]
set -eu
build=$1
seconds=$2
max_len=${3:-512}
here=$(cd "$(dirname "$0")" && pwd)
for seeds in "$here"/corpus/*/; do
    target=$(basename "$seeds")
    grown=$build/fuzz-corpus/$target
    merged=$build/fuzz-merged/$target
    rm -rf "$merged"
    mkdir -p "$grown" "$merged" "$build/fuzz-findings"
    echo "== $target: growing for $seconds s"
    "$build/tests/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" \
        -artifact_prefix="$build/fuzz-findings/$target-" "$grown" "$seeds" > "$build/fuzz-$target.log" 2>&1 || {
        echo "!! $target: a finding, see $build/fuzz-findings and $build/fuzz-$target.log"
        exit 1
    }
    "$build/tests/fuzz/$target" -merge=1 -max_len="$max_len" "$merged" "$seeds" "$grown" \
        >> "$build/fuzz-$target.log" 2>&1
    # Named by content, so that a merge repeated later adds only what is new.
    rm -f "$seeds"/*
    for input in "$merged"/*; do
        cp "$input" "$seeds/$(sha1sum < "$input" | cut -c1-16)"
    done
    echo "   $(ls "$seeds" | wc -l) inputs, $(du -sk "$seeds" | cut -f1) KiB"
done
