#!/bin/sh
# Builds every fuzz target and runs it, then says how far each got.
#
#   fuzz/run-fuzzers.sh
#       The short runs CI makes: every target at once under ASan and UBSan, for
#       QUORVEL_FUZZ_SECONDS each (by default 180 s shared out among the targets).
#   fuzz/run-fuzzers.sh --minutes N [--jobs J] [--sanitize LIST] [--targets NAMES]
#       A long campaign: J fuzzing processes in all (default 8, at least one per
#       target), one for every target and the rest shared out by the weights below,
#       for N minutes. LIST is what -fsanitize= takes (default address,undefined;
#       "undefined" alone runs about twice as fast). NAMES, blank-separated, runs
#       only those targets, as after a finding is mended. At the end: executions per
#       target, then the coverage.
#   fuzz/run-fuzzers.sh --coverage
#       Only the coverage: every target's corpus replayed under clang's source
#       coverage, reported for src/search/, with the paths games must reach. The
#       corpus is the committed seeds, and the inputs kept in QUORVEL_FUZZ_CORPUS.
#
# Every mode fails on the first crash, sanitizer report, failed check, leak or hang;
# the input that caused it is kept in the build directory's fuzz-artifacts.
#
# The committed seeds in fuzz/corpus stay as they are. What a run finds goes into a
# scratch folder that is removed at the end, unless QUORVEL_FUZZ_CORPUS names a
# folder to keep it in (one subfolder per target), so that later runs start from it.
#
#   QUORVEL_FUZZ_BUILD        build directory (default build-fuzz)
#   QUORVEL_FUZZ_CORPUS       where found inputs are kept (default: nowhere)
#   QUORVEL_FUZZ_BUILD_JOBS   parallel compile jobs (default: the number of cores)
set -eu
cd "$(dirname "$0")/.."

BUILD=${QUORVEL_FUZZ_BUILD:-build-fuzz}
COVERAGE_BUILD="$BUILD-coverage"
BUILD_JOBS=${QUORVEL_FUZZ_BUILD_JOBS:-$(nproc)}
if [ -n "${QUORVEL_FUZZ_CORPUS:-}" ]; then
    FOUND=$QUORVEL_FUZZ_CORPUS
else
    FOUND=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-fuzz-corpus.XXXXXX")
    trap 'rm -rf "$FOUND"' EXIT
fi
# An input that takes this long is a hang.
INPUT_TIMEOUT=10
CI_SECONDS_IN_ALL=180

minutes=""
jobs=8
sanitize="address,undefined"
coverage_only=0
only=""
while [ $# -gt 0 ]; do
    case $1 in
        --minutes) minutes=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --sanitize) sanitize=$2; shift 2 ;;
        --targets) only=$2; shift 2 ;;
        --coverage) coverage_only=1; shift ;;
        *) echo "usage: $0 [--minutes N [--jobs J] [--sanitize LIST] [--targets NAMES]]" \
            "[--coverage]" >&2; exit 2 ;;
    esac
done

# The targets, slowest first: the long campaign hands out its extra processes in
# this order. A target missing from the list runs last.
SLOW_FIRST="input_loops program_runs console_lines engine_games xboard_lines uci_lines move_text"

# A target's share of a campaign's processes, so that every target reaches about
# the same number of executions. Executions per second of one process, UBSan build,
# sixteen processes on fifteen cores, corpora of a few thousand inputs: about 600
# for program_runs and uci_lines, 900 for console_lines, 1800 for xboard_lines,
# 2400 for engine_games and 12800 for move_text. Every target has one process; the
# rest go round the targets, each taking as many as its weight less the one it has.
target_weight() {
    case $1 in
        uci_lines) echo 5 ;;
        program_runs | input_loops) echo 4 ;;
        console_lines) echo 3 ;;
        xboard_lines) echo 2 ;;
        *) echo 1 ;;
    esac
}

# Extra options per target. Inputs of the game target are operations, and short
# ones reach every operation; a line target's inputs hold a game's worth of lines.
# The input loops' inputs are long enough for their runs of bytes to make a UCI
# line beyond its 64 KiB limit. The targets that read numbers get the dictionary
# of numbers at the edges.
target_options() {
    case $1 in
        engine_games) echo "-max_len=96" ;;
        program_runs) echo "-max_len=160 -dict=fuzz/numbers.dict" ;;
        move_text) echo "-max_len=192" ;;
        console_lines) echo "-max_len=256 -dict=fuzz/numbers.dict" ;;
        input_loops) echo "-max_len=768 -dict=fuzz/numbers.dict" ;;
        *) echo "-max_len=384 -dict=fuzz/numbers.dict" ;;
    esac
}

configure() {
    build=$1
    shift
    CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUORVEL_FUZZ=ON -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF "$@" >/dev/null
    cmake --build "$build" -j"$BUILD_JOBS" --target quorvel_fuzzers >/dev/null
}

# The built targets, slowest first; only those --targets names, when it names any.
list_targets() {
    built=$(cd "$1/fuzz" && ls fuzz_* | sed 's/^fuzz_//')
    if [ -n "$only" ]; then
        for name in $only; do
            echo "$built" | grep -qx "$name" || { echo "no fuzz target $name" >&2; exit 2; }
        done
        built=$(echo "$built" | grep -xF "$(echo "$only" | tr ' ' '\n')")
    fi
    for name in $SLOW_FIRST; do
        echo "$built" | grep -qx "$name" && echo "$name"
    done
    for name in $built; do
        echo " $SLOW_FIRST " | grep -q " $name " || echo "$name"
    done
}

# One fuzzing process: target, worker number, seconds. libFuzzer writes what it
# finds into the first folder it is given: the found inputs, shared by the
# target's workers, never the committed seeds.
run_worker() {
    name=$1
    worker=$2
    seconds=$3
    work="$FOUND/$name"
    artifacts="$BUILD/fuzz-artifacts/$name/"
    mkdir -p "$work" "$artifacts"
    # shellcheck disable=SC2046
    "$BUILD/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout="$INPUT_TIMEOUT" \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts" \
        $(target_options "$name") "$work" "fuzz/corpus/$name" \
        >"$BUILD/fuzz-logs/$name.$worker.log" 2>&1
}

executions() {
    cat "$BUILD/fuzz-logs/$1".*.log | sed -n 's/^stat::number_of_executed_units: *//p' |
        awk '{ sum += $1 } END { print sum + 0 }'
}

# Runs the workers given as "name:worker" words for `seconds` each; fails when one did.
run_campaign() {
    seconds=$1
    shift
    rm -rf "$BUILD/fuzz-logs"
    mkdir -p "$BUILD/fuzz-logs"
    pids=""
    for entry in "$@"; do
        run_worker "${entry%%:*}" "${entry#*:}" "$seconds" &
        pids="$pids $!:$entry"
    done
    failed=0
    for entry in $pids; do
        pid=${entry%%:*}
        worker=${entry#*:}
        if ! wait "$pid"; then
            echo "fuzz_${worker%%:*} (worker ${worker#*:}): FAILED; its log:" >&2
            tail -n 60 "$BUILD/fuzz-logs/${worker%%:*}.${worker#*:}.log" >&2
            failed=1
        fi
    done
    for name in $(list_targets "$BUILD"); do
        count=$(ls "$BUILD/fuzz-logs/$name".*.log 2>/dev/null | wc -l)
        [ "$count" -gt 0 ] || continue
        echo "fuzz_$name: $(executions "$name") executions in ${seconds} s by $count process(es)," \
            "found $(ls "$FOUND/$name" | wc -l) inputs"
    done
    return "$failed"
}

# Paths in src/search/ that only games reach, found by a line's text: the label,
# the file, "line" for the line's own count or "taken" for the times its condition
# held, and the text.
REACHED_PATHS="
node_calls_node|tree_walk.cpp|line|candidate.value += node<
non_root_finish_node|tree_walk.cpp|line|m_searcher.m_pvMoves[i] = best.lineMoves[i];
frozen_piece_move_refused|tree_walk.cpp|taken|if (board.historyBlocks(
frozen_piece_never_cached|tree_walk_leaves.cpp|line|slot.clear(EVERY_SQUARE);
frozen_piece_moves_counted|tree_walk_leaves.cpp|line|m_movesConsidered += sink.count;
"

# A count as llvm-cov prints it (12, 3.4k, 1.2M) as a number.
to_number() {
    awk '{ n = $1; m = 1; if (n ~ /k$/) m = 1e3; if (n ~ /M$/) m = 1e6; if (n ~ /G$/) m = 1e9;
           sub(/[kMG]$/, "", n); printf "%d\n", n * m }'
}

# The count of one reached path in one target's profile.
path_count() {
    binary=$1
    profile=$2
    file=$3
    kind=$4
    pattern=$5
    shown=$(llvm-cov show "$binary" -instr-profile="$profile" -show-branches=count \
        "src/search/$file" 2>/dev/null)
    if [ "$kind" = line ]; then
        echo "$shown" | grep -F "$pattern" | head -n 1 | awk -F'|' '{ gsub(/ /, "", $2); print $2 }' |
            to_number
    else
        echo "$shown" | grep -F -A2 "$pattern" | sed -n 's/.*\[True: \([^,]*\),.*/\1/p' |
            to_number | awk '{ sum += $1 } END { print sum + 0 }'
    fi
}

# Replays every target's corpus under source coverage and reports src/search/.
report_coverage() {
    configure "$COVERAGE_BUILD" -DQUORVEL_FUZZ_SANITIZE=undefined -DQUORVEL_FUZZ_COVERAGE=ON
    profiles="$COVERAGE_BUILD/profiles"
    rm -rf "$profiles"
    mkdir -p "$profiles"
    for name in $(list_targets "$COVERAGE_BUILD"); do
        binary="$COVERAGE_BUILD/fuzz/fuzz_$name"
        mkdir -p "$FOUND/$name"
        LLVM_PROFILE_FILE="$profiles/$name.%p.profraw" "$binary" -runs=0 \
            $(target_options "$name") "$FOUND/$name" "fuzz/corpus/$name" \
            >"$profiles/$name.log" 2>&1
        llvm-profdata merge -sparse "$profiles/$name".*.profraw -o "$profiles/$name.profdata"
        inputs=$(find "$FOUND/$name" "fuzz/corpus/$name" -type f | wc -l)
        echo "== fuzz_$name: coverage of src/search/ from $inputs corpus inputs"
        llvm-cov report "$binary" -instr-profile="$profiles/$name.profdata" src/search/ |
            awk '$1 ~ /(\.cpp|\.h)$/ || $1 == "TOTAL" {
                printf "  %-26s regions %7s  functions %7s  lines %7s  branches %7s\n",
                    $1, $4, $7, $10, $13 }'
        echo "$REACHED_PATHS" | while IFS='|' read -r label file kind pattern; do
            [ -n "$label" ] || continue
            printf "  %-30s %s\n" "$label" \
                "$(path_count "$binary" "$profiles/$name.profdata" "$file" "$kind" "$pattern")"
        done
    done
}

if [ "$coverage_only" -eq 1 ]; then
    report_coverage
    exit 0
fi

configure "$BUILD" -DQUORVEL_FUZZ_SANITIZE="$sanitize" -DQUORVEL_FUZZ_COVERAGE=OFF
targets=$(list_targets "$BUILD")
target_count=$(echo "$targets" | wc -w)

if [ -z "$minutes" ]; then
    seconds=${QUORVEL_FUZZ_SECONDS:-$((CI_SECONDS_IN_ALL / target_count))}
    workers=""
    for name in $targets; do
        workers="$workers $name:1"
    done
    # shellcheck disable=SC2086
    run_campaign "$seconds" $workers
    exit $?
fi

# Every target gets one process; the other jobs go to the targets by their weights,
# slow targets first, and round again once every weight is met.
if [ "$jobs" -lt "$target_count" ]; then
    echo "--jobs $jobs: every one of the $target_count targets needs a process" >&2
    exit 2
fi
workers=""
for name in $targets; do
    workers="$workers $name:1"
done
given=$target_count
round=1
while [ "$given" -lt "$jobs" ]; do
    for name in $targets; do
        have=$(echo "$workers" | tr ' ' '\n' | grep -c "^$name:")
        while [ "$have" -lt "$((round * $(target_weight "$name")))" ] && [ "$given" -lt "$jobs" ]; do
            have=$((have + 1))
            workers="$workers $name:$have"
            given=$((given + 1))
        done
    done
    round=$((round + 1))
done
status=0
# shellcheck disable=SC2086
run_campaign "$((minutes * 60))" $workers || status=$?
report_coverage
exit "$status"
