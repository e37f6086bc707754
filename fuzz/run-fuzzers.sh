#!/bin/sh
# Builds every fuzz target under ASan and UBSan and runs each for a bounded time.
# Fails on the first crash, sanitizer report, failed check, leak or hang; the input
# that caused it is kept in the build directory's artifacts.
#
#   QUORVEL_FUZZ_SECONDS  run time per target (default 60)
#   QUORVEL_FUZZ_BUILD    build directory (default build-fuzz)
set -eu
cd "$(dirname "$0")/.."

SECONDS_PER_TARGET=${QUORVEL_FUZZ_SECONDS:-60}
BUILD=${QUORVEL_FUZZ_BUILD:-build-fuzz}
# An input that takes this long is a hang.
INPUT_TIMEOUT=10

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVEL_FUZZ=ON -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF
cmake --build "$BUILD" -j"$(nproc)" --target quorvel_fuzzers

# The committed seeds stay as they are: what a run finds goes into a working copy.
run_target() {
    name=$1
    work="$BUILD/fuzz-corpus/$name"
    artifacts="$BUILD/fuzz-artifacts/$name/"
    mkdir -p "$work" "$artifacts"
    "$BUILD/fuzz/fuzz_$name" -max_total_time="$SECONDS_PER_TARGET" -timeout="$INPUT_TIMEOUT" \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts" \
        "$work" "fuzz/corpus/$name" >"$BUILD/fuzz-logs/$name.log" 2>&1
}

mkdir -p "$BUILD/fuzz-logs"
targets=$(cd "$BUILD/fuzz" && ls fuzz_* | sed 's/^fuzz_//')
pids=""
for name in $targets; do
    run_target "$name" &
    pids="$pids $!:$name"
done

failed=0
for entry in $pids; do
    pid=${entry%%:*}
    name=${entry#*:}
    if wait "$pid"; then
        echo "fuzz_$name: passed: $(grep -E '^stat::number_of_executed_units' \
            "$BUILD/fuzz-logs/$name.log" | sed 's/.*: *//') runs in ${SECONDS_PER_TARGET} s"
    else
        echo "fuzz_$name: FAILED; its log:" >&2
        tail -n 60 "$BUILD/fuzz-logs/$name.log" >&2
        failed=1
    fi
done
exit "$failed"
