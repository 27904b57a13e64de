#!/bin/sh
# Runs the named test programs of a ThreadSanitizer build; any race report fails the run.
set -eu
build="$1"
shift
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
for test in "$@"; do
    echo "tsan: $test"
    # gcc 12's runtime cannot map its shadow memory when the kernel randomises addresses
    # with more than 28 bits; setarch -R runs the program without that randomisation.
    setarch "$(uname -m)" -R "$build/tests/$test" --gtest_brief=1
done
