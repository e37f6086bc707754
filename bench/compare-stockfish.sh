#!/usr/bin/env bash
# Runs the engine's depth-6 search from the initial position and Stockfish's
# "go perft 6" alternately, each as a whole process, and prints both medians,
# their spread and the ratio of the medians (engine / Stockfish).
#
#   bench/compare-stockfish.sh [BENCH_BINARY] [RUNS]
#
# BENCH_BINARY defaults to build/bench/quorvel_search_bench, RUNS to 7.
# Stockfish is looked up on PATH and in /usr/games, or taken from $STOCKFISH when
# that is set (set it empty to leave Stockfish out); without it only the engine runs.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-$repo/build/bench/quorvel_search_bench}
runs=${2:-7}
depth=6

if [[ ! -x $bench ]]; then
    echo "no benchmark program at $bench (build it first)" >&2
    exit 2
fi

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

run_engine() { "$bench" --position start --depth "$depth"; }
run_stockfish() { printf 'position startpos\ngo perft %d\nquit\n' "$depth" | "$stockfish"; }

# Median, minimum and maximum of the numbers on standard input.
summary() {
    sort -g | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.4f %.4f %.4f\n", m, v[1], v[NR] }'
}

engine_times=()
stockfish_times=()
for ((i = 1; i <= runs; ++i)); do
    engine_times+=("$(wall run_engine)")
    line="run $i: quorvel ${engine_times[-1]} s"
    if [[ -n $stockfish ]]; then
        stockfish_times+=("$(wall run_stockfish)")
        line+=", stockfish ${stockfish_times[-1]} s"
    fi
    echo "$line"
done

read -r e_median e_min e_max < <(printf '%s\n' "${engine_times[@]}" | summary)
echo "quorvel think depth $depth (whole process): median $e_median s, spread $e_min..$e_max s"
if [[ -z $stockfish ]]; then
    echo "stockfish not found: skipping the side-by-side comparison"
    exit 0
fi
read -r s_median s_min s_max < <(printf '%s\n' "${stockfish_times[@]}" | summary)
echo "stockfish go perft $depth (whole process): median $s_median s, spread $s_min..$s_max s"
awk -v e="$e_median" -v s="$s_median" 'BEGIN { printf "ratio of medians (quorvel / stockfish): %.3f\n", e / s }'
