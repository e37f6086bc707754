#!/usr/bin/env python3
"""The engine plays games on a real clock against Stockfish, over UCI: forfeits and depth.

The engine gets "go wtime btime winc binc" from a clock this script keeps: the wall
time from sending "go" to reading "bestmove" is taken off its side, then the
increment is added. A side whose clock falls below zero has lost on time. Stockfish
plays a fixed number of nodes a move, so that the games run at the engine's pace; a
second Stockfish process referees, listing the legal moves of every position with
"go perft 1". A game ends when the side to move has no move, or as a draw after
--max-plies. The engine's depth of a move is the depth of its last "info depth" line.

    bench/clock_match.py --engine build/src/frontend/quorvel --control 1+0.01 --games 200

Run it under taskset to give both engines the same cores. It prints one line per
game and a summary: games, forfeits, illegal moves, and the engine's average and
smallest depth, over all its moves and over the first move of each game.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

# Stockfish's nodes per move: a few milliseconds, so that the engine's clock sets the pace.
OPPONENT_NODES = 20000
MAX_PLIES = 160
STARTUP_TIMEOUT_S = 60


class Uci:
    """A UCI engine on pipes."""

    def __init__(self, command, directory):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1, cwd=directory)

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def read_until(self, pattern):
        """The lines up to and including the first that matches."""
        lines = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("the engine ended; last lines: %r" % lines[-3:])
            line = line.rstrip("\n")
            lines.append(line)
            if re.match(pattern, line):
                return lines

    def start(self, options):
        self.send("uci")
        self.read_until(r"uciok$")
        for name, value in options.items():
            self.send("setoption name %s value %s" % (name, value))
        self.ready()

    def ready(self):
        self.send("isready")
        self.read_until(r"readyok$")

    def quit(self):
        try:
            self.send("quit")
            self.process.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()


def legal_moves(referee, moves):
    referee.send("position startpos moves " + " ".join(moves))
    referee.send("go perft 1")
    lines = referee.read_until(r"Nodes searched")
    return {m.group(1) for m in (re.match(r"^(\S+): \d+$", line) for line in lines) if m}


def play_game(engine, opponent, referee, engine_white, control, max_plies):
    """One game; returns (result, reason, depths)."""
    base_ms, increment_ms = control
    clock = {True: float(base_ms), False: float(base_ms)}
    moves = []
    depths = []
    engine.send("ucinewgame")
    engine.ready()
    opponent.send("ucinewgame")
    opponent.ready()
    for ply in range(max_plies):
        white = ply % 2 == 0
        legal = legal_moves(referee, moves)
        if not legal:
            return "end", "no move for the side to move", depths
        position = "position startpos moves " + " ".join(moves) if moves else "position startpos"
        if white == engine_white:
            engine.send(position)
            engine.send("go wtime %d btime %d winc %d binc %d" % (
                max(clock[True], 1), max(clock[False], 1), increment_ms, increment_ms))
            started = time.monotonic()
            lines = engine.read_until(r"bestmove ")
            clock[white] -= (time.monotonic() - started) * 1000
            if clock[white] < 0:
                return "forfeit", "the engine lost on time at ply %d" % ply, depths
            clock[white] += increment_ms
            reported = [int(m.group(1)) for m in (re.match(r"info depth (\d+)", line)
                                                  for line in lines) if m]
            if reported:
                depths.append(reported[-1])
        else:
            opponent.send(position)
            opponent.send("go nodes %d" % OPPONENT_NODES)
            lines = opponent.read_until(r"bestmove ")
        move = lines[-1].split()[1]
        if move not in legal:
            side = "engine" if white == engine_white else "opponent"
            return "illegal", "%s played %s at ply %d" % (side, move, ply), depths
        moves.append(move)
    return "draw", "%d plies" % max_plies, depths


def parse_control(text):
    base, increment = text.split("+")
    return int(float(base) * 1000), int(float(increment) * 1000)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", required=True)
    parser.add_argument("--control", required=True, help="seconds+increment, such as 10+0.1")
    parser.add_argument("--games", type=int, default=200)
    parser.add_argument("--threads", type=int, default=2, help="the engine's Threads option")
    parser.add_argument("--hash", type=int, help="the engine's Hash option; its default when left out")
    parser.add_argument("--max-plies", type=int, default=MAX_PLIES)
    parser.add_argument("--stockfish", default=shutil.which("stockfish") or "/usr/games/stockfish")
    parser.add_argument("--workdir", default=".", help="where the engine runs (and logs)")
    args = parser.parse_args()

    control = parse_control(args.control)
    os.makedirs(args.workdir, exist_ok=True)
    options = {"Threads": args.threads}
    if args.hash is not None:
        options["Hash"] = args.hash
    engine = Uci([os.path.abspath(args.engine)], args.workdir)
    opponent = Uci([args.stockfish], args.workdir)
    referee = Uci([args.stockfish], args.workdir)
    engine.start(options)
    opponent.start({"Threads": 1, "Hash": 16})
    referee.start({})

    counts = {}
    all_depths = []
    first_depths = []
    try:
        for game in range(1, args.games + 1):
            engine_white = game % 2 == 1
            result, reason, depths = play_game(engine, opponent, referee, engine_white, control,
                                               args.max_plies)
            counts[result] = counts.get(result, 0) + 1
            all_depths += depths
            first_depths += depths[:1]
            average = sum(depths) / len(depths) if depths else 0
            print("game %d (%s): %s, %s; depth %.2f over %d moves" % (
                game, "white" if engine_white else "black", result, reason, average,
                len(depths)), flush=True)
            if result == "illegal":
                break
    finally:
        for program in (engine, opponent, referee):
            program.quit()

    games = sum(counts.values())
    print("games %d, forfeits %d, illegal %d" % (games, counts.get("forfeit", 0),
                                                counts.get("illegal", 0)))
    if all_depths:
        print("depth: average %.2f, smallest %d over %d moves; first moves %.2f" % (
            sum(all_depths) / len(all_depths), min(all_depths), len(all_depths),
            sum(first_depths) / len(first_depths)))
    return 1 if counts.get("forfeit") or counts.get("illegal") else 0


if __name__ == "__main__":
    sys.exit(main())
