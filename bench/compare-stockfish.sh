#!/usr/bin/env bash
# Runs the engine's depth-6 search on all threads and on one thread, and
# Stockfish's "go perft 6" from the same position, in turn, each as a whole
# process. Prints each side's median and spread, and the ratios engine / Stockfish:
# of the medians, and the spread of the ratios taken round by round (a loaded
# machine slows the three runs of a round alike).
#
#   bench/compare-stockfish.sh [BENCH_BINARY] [RUNS] [POSITION]
#
# BENCH_BINARY defaults to build/bench/quorvel_search_bench, RUNS to 7, POSITION to
# start (see quorvel_search_bench's positions: spanish, italian, sicilian, gambit).
# "All threads" are the engine's default: the CPU affinity mask, or QUORVEL_THREADS
# when that is set. Stockfish is looked up on PATH and in /usr/games, or taken from
# $STOCKFISH when that is set (set it empty to leave Stockfish out); without it
# only the engine runs.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-$repo/build/bench/quorvel_search_bench}
runs=${2:-7}
position=${3:-start}
depth=6

if [[ ! -x $bench ]]; then
    echo "no benchmark program at $bench (build it first)" >&2
    exit 2
fi
where=$("$bench" --uci-position "$position") || {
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

run_engine() { "$bench" --position "$position" --depth "$depth"; }
run_engine_single() { QUORVEL_THREADS=1 "$bench" --position "$position" --depth "$depth"; }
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

all_times=()
one_times=()
stockfish_times=()
all_ratios=()
one_ratios=()
for ((i = 1; i <= runs; ++i)); do
    all_times+=("$(wall run_engine)")
    one_times+=("$(wall run_engine_single)")
    line="run $i: quorvel all threads ${all_times[-1]} s, one thread ${one_times[-1]} s"
    if [[ -n $stockfish ]]; then
        stockfish_times+=("$(wall run_stockfish)")
        all_ratios+=("$(ratio "${all_times[-1]}" "${stockfish_times[-1]}")")
        one_ratios+=("$(ratio "${one_times[-1]}" "${stockfish_times[-1]}")")
        line+=", stockfish ${stockfish_times[-1]} s"
    fi
    echo "$line"
done

report() { # label, times...
    local label=$1
    shift
    read -r median low high < <(printf '%s\n' "$@" | summary)
    echo "$label: median $median s, spread $low..$high s"
    last_median=$median
}
echo "position $position, depth $depth (whole processes)"
report "quorvel, all threads" "${all_times[@]}"
all_median=$last_median
report "quorvel, one thread" "${one_times[@]}"
one_median=$last_median
if [[ -z $stockfish ]]; then
    echo "stockfish not found: skipping the side-by-side comparison"
    exit 0
fi
report "stockfish go perft $depth" "${stockfish_times[@]}"
stockfish_median=$last_median
for kind in all one; do
    if [[ $kind == all ]]; then
        median=$all_median
        ratios=("${all_ratios[@]}")
        label="all threads"
    else
        median=$one_median
        ratios=("${one_ratios[@]}")
        label="one thread"
    fi
    read -r r_median r_low r_high < <(printf '%s\n' "${ratios[@]}" | summary)
    printf 'ratio quorvel (%s) / stockfish: of the medians %.3f; round by round median %.3f, spread %.3f..%.3f\n' \
        "$label" "$(ratio "$median" "$stockfish_median")" "$r_median" "$r_low" "$r_high"
done
