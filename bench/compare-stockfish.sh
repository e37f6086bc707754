#!/usr/bin/env bash
# Runs the engine's search on all threads and on one thread, and Stockfish's
# "go perft" of the same depth from the same position, in turn, each as a whole
# process: one row of results per depth. Prints each side's median and spread, and
# the ratios engine / Stockfish: of the medians, and the spread of the ratios taken
# round by round (a loaded machine slows the runs of a round alike).
#
#   bench/compare-stockfish.sh [BENCH_BINARY] [RUNS] [POSITION] [DEPTHS]
#
# BENCH_BINARY defaults to build/bench/quorvel_search_bench, RUNS to 7, POSITION to
# start (see quorvel_search_bench's positions: spanish, italian, sicilian, gambit),
# DEPTHS to "6 7". "All threads" are the engine's default: the CPU affinity mask, or
# QUORVEL_THREADS when that is set; the transposition table has its default size
# unless QUORVEL_HASH is set. Stockfish is looked up on PATH and in /usr/games, or
# taken from $STOCKFISH when that is set (set it empty to leave Stockfish out);
# without it only the engine runs. With $BASELINE naming another build's benchmark
# program, that one runs in the same rounds too, and the ratios engine / baseline
# follow: an earlier version measured beside this one under the same load. With
# $EMULATOR (such as qemu-aarch64) BENCH_BINARY runs under it, so a cross build is
# measured against a native BASELINE.
#
# With $CASES the rounds run a list of searches instead, each named
# POSITION:DEPTH:THREADS (THREADS "one" or "all"), such as
# "start:7:one start:8:all sicilian:7:all", and Stockfish's run is the same in every
# round: "go perft" of $STOCKFISH_AT ("POSITION DEPTH", "start 7" unless set). Each
# case's ratio is to that one run. With DISTINCT=1 each case's distinct-node bound
# (quorvel_search_bench --distinct) follows, counted once after the rounds.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-$repo/build/bench/quorvel_search_bench}
runs=${2:-7}
position=${3:-start}
depths=${4:-6 7}
baseline=${BASELINE:-}
emulator=${EMULATOR:-}

# Runs a benchmark program, under the emulator when it is the one measured.
launch() {
    if [[ -n $emulator && $1 == "$bench" ]]; then
        "$emulator" "$@"
    else
        "$@"
    fi
}

for program in "$bench" ${baseline:+"$baseline"}; do
    if [[ ! -x $program ]]; then
        echo "no benchmark program at $program (build it first)" >&2
        exit 2
    fi
done
where=$(launch "$bench" --uci-position "$position") || {
    echo "no position $position" >&2
    exit 2
}

if [[ -v STOCKFISH ]]; then
    stockfish=$STOCKFISH
else
    stockfish=$(command -v stockfish || true)
    [[ -z $stockfish && -x /usr/games/stockfish ]] && stockfish=/usr/games/stockfish
fi

# Wall time of one command in seconds, from bash's microsecond clock.
wall() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null
    local stop=$EPOCHREALTIME
    awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.4f\n", b - a }'
}

run_all() { launch "$1" --position "$position" --depth "$depth" "${@:2}"; }
run_one() { QUORVEL_THREADS=1 launch "$1" --position "$position" --depth "$depth" "${@:2}"; }
run_stockfish() {
    printf 'position %s\ngo perft %d\nquit\n' "$where" "$depth" |
        "$stockfish"
}

# Median, minimum and maximum of the numbers on standard input.
summary() {
    sort -g | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.4f %.4f %.4f\n", m, v[1], v[NR] }'
}
ratio() { awk -v e="$1" -v s="$2" 'BEGIN { printf "%.4f\n", e / s }'; }

report() { # label, times...
    local label=$1
    shift
    read -r median low high < <(printf '%s\n' "$@" | summary)
    echo "$label: median $median s, spread $low..$high s"
}

# The ratios of two series taken round by round, and of their medians.
compare() { # label, name of the first series, name of the second
    local -n first=$2 second=$3
    local ratios=() i
    for i in "${!first[@]}"; do
        ratios+=("$(ratio "${first[$i]}" "${second[$i]}")")
    done
    read -r a _ < <(printf '%s\n' "${first[@]}" | summary)
    read -r b _ < <(printf '%s\n' "${second[@]}" | summary)
    read -r r_median r_low r_high < <(printf '%s\n' "${ratios[@]}" | summary)
    printf 'ratio %s: of the medians %.3f; round by round median %.3f, spread %.3f..%.3f\n' \
        "$1" "$(ratio "$a" "$b")" "$r_median" "$r_low" "$r_high"
}

# The rounds of $CASES: every case, then Stockfish's one run, round after round.
run_cases() {
    local cases=($CASES) at=(${STOCKFISH_AT:-start 7}) i c
    local -a names positions case_depths threads
    for c in "${cases[@]}"; do
        IFS=: read -r p d t <<<"$c"
        if [[ $t != one && $t != all ]]; then
            echo "case $c: its threads are one or all" >&2
            exit 2
        fi
        names+=("$c")
        positions+=("$p")
        case_depths+=("$d")
        threads+=("$t")
    done
    local reference
    reference=$(launch "$bench" --uci-position "${at[0]}")
    for ((c = 0; c < ${#names[@]}; ++c)); do
        declare -ga "times_$c=()"
    done
    stockfish_times=()
    for ((i = 1; i <= runs; ++i)); do
        local line="run $i:"
        for ((c = 0; c < ${#names[@]}; ++c)); do
            position=${positions[$c]} depth=${case_depths[$c]}
            local -n times=times_$c
            if [[ ${threads[$c]} == one ]]; then
                times+=("$(wall run_one "$bench")")
            else
                times+=("$(wall run_all "$bench")")
            fi
            line+=" ${names[$c]} ${times[-1]} s,"
            unset -n times
        done
        if [[ -n $stockfish ]]; then
            where=$reference depth=${at[1]}
            stockfish_times+=("$(wall run_stockfish)")
            line+=" stockfish go perft ${at[1]} of ${at[0]} ${stockfish_times[-1]} s"
        fi
        echo "$line"
    done
    for ((c = 0; c < ${#names[@]}; ++c)); do
        local -n times=times_$c
        report "quorvel ${names[$c]}" "${times[@]}"
        unset -n times
    done
    if [[ -n $stockfish ]]; then
        report "stockfish go perft ${at[1]} of ${at[0]}" "${stockfish_times[@]}"
        for ((c = 0; c < ${#names[@]}; ++c)); do
            compare "quorvel ${names[$c]} / stockfish" "times_$c" stockfish_times
        done
    fi
    [[ ${DISTINCT:-0} == 1 ]] || return 0
    for ((c = 0; c < ${#names[@]}; ++c)); do
        position=${positions[$c]} depth=${case_depths[$c]}
        echo "distinct-node bound, ${names[$c]}:"
        if [[ ${threads[$c]} == one ]]; then
            run_one "$bench" --distinct
        else
            run_all "$bench" --distinct
        fi | grep -E "walk / bound|^ +(ply|[0-9]+) "
    done
}

if [[ -n ${CASES:-} ]]; then
    run_cases
    exit 0
fi

for depth in $depths; do
    all_times=()
    one_times=()
    base_all_times=()
    base_one_times=()
    stockfish_times=()
    for ((i = 1; i <= runs; ++i)); do
        all_times+=("$(wall run_all "$bench")")
        one_times+=("$(wall run_one "$bench")")
        line="depth $depth run $i: quorvel all threads ${all_times[-1]} s, one thread ${one_times[-1]} s"
        if [[ -n $baseline ]]; then
            base_all_times+=("$(wall run_all "$baseline")")
            base_one_times+=("$(wall run_one "$baseline")")
            line+=", baseline ${base_all_times[-1]} s and ${base_one_times[-1]} s"
        fi
        if [[ -n $stockfish ]]; then
            stockfish_times+=("$(wall run_stockfish)")
            line+=", stockfish ${stockfish_times[-1]} s"
        fi
        echo "$line"
    done
    echo "position $position, depth $depth (whole processes)"
    report "quorvel, all threads" "${all_times[@]}"
    report "quorvel, one thread" "${one_times[@]}"
    if [[ -n $baseline ]]; then
        report "baseline, all threads" "${base_all_times[@]}"
        report "baseline, one thread" "${base_one_times[@]}"
        compare "quorvel / baseline (all threads)" all_times base_all_times
        compare "quorvel / baseline (one thread)" one_times base_one_times
    fi
    if [[ -z $stockfish ]]; then
        echo "stockfish not found: skipping the side-by-side comparison"
        continue
    fi
    report "stockfish go perft $depth" "${stockfish_times[@]}"
    compare "quorvel (all threads) / stockfish" all_times stockfish_times
    compare "quorvel (one thread) / stockfish" one_times stockfish_times
done
