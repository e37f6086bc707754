#!/usr/bin/env python3
"""A UCI engine plays HoiChess under xboard through Debian's polyglot, on a real clock.

xboard runs headless on a virtual X display and starts polyglot as its engine;
polyglot speaks UCI to the engine under test (Quorvel, or any UCI engine given by
--engine) and turns xboard's clock into go wtime/btime/movestogo. Several games run
side by side, one xboard process each, the engine taking White and Black in turn.

Every game must end normally: a result, no time forfeit of the engine, no illegal
move, no false claim, no move of xboard's that polyglot refused, nothing polyglot
found wrong in the engine's replies. For each game the script prints the result,
how it ended, the engine's slowest move and the time it had left at the end, as
xboard's clock saw them, and writes the same table to summary.txt in the workdir.

Exit codes: 0 pass, 1 fail, 77 skip (xboard, Xvfb, polyglot or HoiChess missing).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import threading

from xboard_harness import (VirtualDisplay, XboardRun, bad_debug_lines, base_command,
                            fresh_directory, game_problem, opponent_trouble, parse_games,
                            read_text, refused_moves)
from required_programs import require_programs

# The clocks, as xboard's options, and what one period adds to a side's clock:
# 40 moves in a minute, refilled every 40 moves; or 10 s and 0.1 s a move.
CONTROLS = {
    "40/1": {"options": ["-mps", "40", "-tc", "1", "-inc", "-1"], "moves": 40,
             "period_ms": 60000, "increment_ms": 0, "first_display": 120},
    "10+0.1": {"options": ["-tc", "0:10", "-inc", "0.1"], "moves": 0,
               "period_ms": 10000, "increment_ms": 100, "first_display": 150},
}
# A game that lasts this many moves is called a draw by xboard, which bounds the
# run: at 40 moves a minute each side then uses at most two minutes.
DRAW_AFTER_MOVES = 80
# Threads the engine may use while several games share the machine: xboard tells
# polyglot its cores, and polyglot sets the engine's Threads option to them.
ENGINE_THREADS = 2
# Plays of one game when the display or the opponent, not the engine, spoiled it.
GAME_ATTEMPTS = 3
# A game's wall-clock bound beyond both clocks running out: start-up, a loaded machine.
SLACK_S = 60

QUORVEL_SLOT = {"white": "first", "black": "second"}
OPPONENT_SLOT = {"white": "second", "black": "first"}


def answers_uci(engine, directory):
    """Whether the engine answers "uci" with uciok."""
    reply = subprocess.run([engine], input="uci\nquit\n", capture_output=True, text=True,
                           cwd=directory, timeout=30).stdout
    return re.search(r"^uciok$", reply, re.M) is not None


def polyglot_ini(engine, directory):
    """Polyglot's settings file for the engine, with its log beside the engine's."""
    lines = [
        "[PolyGlot]",
        "EngineCommand = %s" % engine,
        "EngineDir = %s" % directory,
        "Log = true",
        "LogFile = %s" % os.path.join(directory, "polyglot.log"),
        "[Engine]",
    ]
    path = os.path.join(directory, "polyglot.ini")
    with open(path, "w") as stream:
        stream.write("\n".join(lines) + "\n")
    return path


class Game:
    def __init__(self, number, colour, control_name):
        self.number = number
        self.colour = colour  # the engine's colour
        self.control_name = control_name
        self.control = CONTROLS[control_name]
        self.slot = QUORVEL_SLOT[colour]

    def play(self, programs, engine, workdir, display):
        self.dir = os.path.join(workdir, "game%d" % self.number)
        shutil.rmtree(self.dir, ignore_errors=True)
        engine_dir = os.path.join(self.dir, "engine")
        opponent_dir = os.path.join(self.dir, "opponent")
        os.makedirs(engine_dir)
        os.makedirs(opponent_dir)
        ini = polyglot_ini(engine, engine_dir)
        self.polyglot_log = os.path.join(engine_dir, "polyglot.log")
        self.pgn = os.path.join(self.dir, "game.pgn")
        self.debug = os.path.join(self.dir, "debug.txt")
        ours = (programs["polyglot"] + " " + ini, engine_dir)
        theirs = (programs["hoichess"] + " --xboard", opponent_dir)
        first, second = (ours, theirs) if self.colour == "white" else (theirs, ours)
        command = base_command(programs["xboard"], self.pgn, self.debug) + [
            "-matchGames", "1",
            "-fcp", first[0], "-fd", first[1], "-scp", second[0], "-sd", second[1],
            "-xponder", "-smpCores", str(ENGINE_THREADS),
            "-adjudicateDrawMoves", str(DRAW_AFTER_MOVES),
        ] + self.control["options"]
        self.run = XboardRun(command, self.dir, display, os.path.join(self.dir, "xboard.out"))

    def wait(self):
        self.run.wait(self.timeout_s())

    def timeout_s(self):
        control = self.control
        periods = DRAW_AFTER_MOVES // control["moves"] + 1 if control["moves"] else 1
        per_side_ms = periods * control["period_ms"] + DRAW_AFTER_MOVES * control["increment_ms"]
        return 2 * per_side_ms / 1000 + SLACK_S

    def outside_trouble(self):
        """Why the game says nothing about the engine, or None."""
        if self.run.lost_display():
            return "the virtual display was lost"
        debug = read_text(self.debug)
        trouble = opponent_trouble(debug, OPPONENT_SLOT[self.colour])
        if trouble:
            return trouble
        games = parse_games(read_text(self.pgn))
        if games and "wins on time" in games[0][2] and self.colour.capitalize() in games[0][2]:
            return "HoiChess lost on time"
        return None

    def check(self):
        """The problems of the game, and its figures."""
        problems = []
        if self.run.timed_out:
            problems.append("xboard still ran after %d s (hang)" % self.timeout_s())
        elif self.run.exit_code != 0:
            problems.append("xboard exited with %s" % self.run.exit_code)
        games = parse_games(read_text(self.pgn))
        if len(games) != 1:
            problems.append("%d games saved instead of one" % len(games))
            self.result, self.ending, self.plies = "?", "no game saved", 0
        else:
            tags, self.plies, self.ending = games[0]
            self.result = tags.get("Result", "?")
            problem = game_problem(tags, self.ending)
            if problem:
                problems.append(problem)
        debug = read_text(self.debug)
        for meaning, count, first in bad_debug_lines(debug + read_text(self.run.output)):
            problems.append("%s (%d lines), first: %s" % (meaning, count, first))
        # Polyglot answers "Illegal move" when its board refuses xboard's move.
        for line in refused_moves(debug, self.slot, True):
            problems.append("polyglot refused a move: %s" % line)
        for line in polyglot_complaints(read_text(self.polyglot_log)):
            problems.append("polyglot: %s" % line)
        self.clock = engine_clock(debug, self.slot, self.control)
        if not self.clock.moves:
            problems.append("the engine made no move")
        return problems

    def summary(self):
        clock = self.clock
        return ("game %d  %-6s %-5s %-7s %3d plies  slowest move %6.2f s (move %d)  "
                "time left %6.2f s  (%s)"
                % (self.number, self.control_name, self.colour, self.result, self.plies,
                   clock.slowest_ms / 1000, clock.slowest_move, clock.left_ms / 1000,
                   self.ending))


def polyglot_complaints(log):
    """Lines where polyglot says the engine or the interface did something wrong."""
    return [line.strip() for line in log.splitlines()
            if re.search(r"POLYGLOT .*(illegal|error|unknown|bad)", line, re.I)
            and "Unable to open" not in line]


class EngineClock:
    """The engine's time use as xboard's debug file shows it."""

    def __init__(self):
        self.moves = 0
        self.slowest_ms = 0
        self.slowest_move = 0
        self.left_ms = 0


def engine_clock(debug, slot, control):
    """Each think runs from the move or "go" xboard sends to the engine until its
    move comes back; xboard tells the engine its clock ("time", in centiseconds)
    before each think. The time left at the end is the last such clock, less the
    last think, plus what the clock gains with that move."""
    clock = EngineClock()
    started = None
    before_ms = None
    sent = re.compile(r"^(\d+) >%s ?: (.*)$" % slot)
    received = re.compile(r"^(\d+) <%s ?: move (\S+)" % slot)
    for line in debug.splitlines():
        out = sent.match(line)
        if out:
            words = out.group(2).split()
            if words and words[0] == "time" and len(words) == 2:
                before_ms = int(words[1]) * 10
            elif words and (words[0] in ("go", "usermove") or re.fullmatch(
                    r"[a-h][1-8][a-h][1-8][qrbn]?", words[0])):
                started = int(out.group(1))
            continue
        back = received.match(line)
        if back and started is not None:
            clock.moves += 1
            think = int(back.group(1)) - started
            if think > clock.slowest_ms:
                clock.slowest_ms, clock.slowest_move = think, clock.moves
            gained = control["increment_ms"]
            if control["moves"] and clock.moves % control["moves"] == 0:
                gained += control["period_ms"]
            if before_ms is not None:
                clock.left_ms = before_ms - think + gained
            started = None
    return clock


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", required=True, help="the UCI engine (quorvel)")
    parser.add_argument("--workdir", required=True, help="directory for games and logs")
    parser.add_argument("--control", required=True, choices=sorted(CONTROLS))
    parser.add_argument("--games", type=int, default=4, help="games, played side by side")
    args = parser.parse_args()

    programs = require_programs("xboard", "polyglot", "hoichess", "Xvfb")
    xvfb = programs["Xvfb"]
    engine = os.path.abspath(args.engine)
    workdir = fresh_directory(args.workdir)
    if not answers_uci(engine, workdir):
        # Polyglot would wait for it, and xboard with it, until the game's time bound.
        print("FAIL: %s does not answer uci with uciok" % engine)
        return 1

    games = [Game(n, "white" if n % 2 else "black", args.control)
             for n in range(1, args.games + 1)]
    first_display = CONTROLS[args.control]["first_display"]
    try:
        display = VirtualDisplay(xvfb, first_display)
    except (OSError, RuntimeError) as error:
        print("FAIL: no virtual display: %s" % error)
        return 1
    failures = []
    lock = threading.Lock()

    def play(game):
        for attempt in range(1, GAME_ATTEMPTS + 1):
            with lock:
                nonlocal display
                if not display.alive():
                    display.stop()
                    display = VirtualDisplay(xvfb, first_display)
                game.play(programs, engine, workdir, display.name)
            game.wait()
            trouble = game.outside_trouble()
            if not trouble or attempt == GAME_ATTEMPTS:
                return
            with lock:
                print("game %d played again: %s" % (game.number, trouble))

    try:
        workers = [threading.Thread(target=play, args=(game,)) for game in games]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()
    finally:
        display.stop()

    lines = []
    for game in games:
        problems = game.check()
        lines.append(game.summary())
        failures += ["game %d: %s (files in %s)" % (game.number, p, game.dir) for p in problems]
    with open(os.path.join(workdir, "summary.txt"), "w") as stream:
        stream.write("\n".join(lines) + "\n")
    print("\n".join(lines))
    for failure in failures:
        print("FAIL: " + failure)
    print("%d games checked, %d problems" % (len(games), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
