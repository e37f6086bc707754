#!/usr/bin/env python3
"""Quorvel plays real games under xboard, headless on a virtual X display.

Two matches, each in one xboard process that reuses its engines from game to game,
so Quorvel sees "new" after a finished game; since it offers sigint=0, xboard sends
it no interrupt at a game's end:
  1. Quorvel against an opponent engine from the distribution, colours alternating,
     pondering off (xboard then sends "easy");
  2. Quorvel against itself, pondering on ("hard").
Afterwards the saved games and xboard's debug file must show that every game ended
with a real result: no crash, hang, time forfeit, illegal-move forfeit or false claim,
and no reply of Quorvel's that xboard rejected.

Exit codes: 0 pass, 1 fail, 77 skip (xboard, Xvfb or the opponent missing).
"""

import os
import re
import shutil
import sys

from required_programs import find_program, require_programs, skip
from xboard_harness import (VirtualDisplay, bad_debug_lines, base_command, fresh_directory,
                            game_problem, opponent_trouble, parse_games, read_text,
                            refused_moves, run_xboard, script_arguments)

# Opponents that keep to xboard's depth limit; the first one installed plays.
# Debian's Fairy-Max 5.0b now and then never answers its first "go", even alone in
# a terminal, and Phalanx ignores "sd", so neither can stand in.
OPPONENTS = [
    ("hoichess", ["--xboard"]),
]

GAMES_VS_OPPONENT = 4
GAMES_VS_ITSELF = 2
# Against the opponent both engines stop at this depth: xboard sends "sd" to both,
# so it replaces Quorvel's -d 2 and the opponent answers at once. The clock is long
# enough that nobody ever runs short of time.
SEARCH_DEPTH = "3"
CLOCK_MINUTES = "30"
# A long self-play game is called a draw after this many moves.
DRAW_AFTER_MOVES = "150"
# Bounds for a loaded CI machine: a match normally takes well under a minute.
MATCH_TIMEOUT_S = 140
FIRST_DISPLAY = 90
# Plays of one match when the display or the opponent failed it.
MATCH_ATTEMPTS = 3


class Match:
    def __init__(self, name, first, second, games, extra, quorvel_slots, quorvel_hears):
        self.name = name
        self.first = first  # (command, directory)
        self.second = second
        self.games = games
        self.extra = extra
        self.quorvel_slots = quorvel_slots  # "first", "second" or both
        self.quorvel_hears = quorvel_hears  # a command Quorvel must be sent and survive

    def engine_dir(self, slot):
        return (self.first if slot == "first" else self.second)[1]

    def run(self, xboard, display, workdir):
        self.dir = os.path.join(workdir, self.name)
        os.makedirs(self.dir)
        for _, engine_dir in (self.first, self.second):
            os.makedirs(engine_dir, exist_ok=True)
        self.pgn = os.path.join(self.dir, "games.pgn")
        self.debug = os.path.join(self.dir, "debug.txt")
        command = base_command(xboard, self.pgn, self.debug) + [
            "-matchGames", str(self.games),
            "-fcp", self.first[0], "-fd", self.first[1],
            "-scp", self.second[0], "-sd", self.second[1],
            "-reuse", "-reuse2", "-tc", CLOCK_MINUTES, "-inc", "0",
            "-adjudicateDrawMoves", DRAW_AFTER_MOVES,
        ] + self.extra
        self.output = os.path.join(self.dir, "xboard.out")
        self.xboard = run_xboard(command, self.dir, display, self.output, MATCH_TIMEOUT_S)

    def lost_display(self):
        return self.xboard.lost_display()

    def outside_trouble(self):
        """Why the match says nothing about Quorvel, or None."""
        if self.lost_display():
            return "the virtual display was lost"
        if "second" in self.quorvel_slots:
            return None
        return opponent_trouble(read_text(self.debug), "second")


def check_games(match, label, failures):
    games = parse_games(read_text(match.pgn))
    if len(games) != match.games:
        failures.append("%s: %d of %d games saved" % (label, len(games), match.games))
    for number, (tags, plies, ending) in enumerate(games, 1):
        print("  game %d: %s - %s  %s  %d plies  (%s)"
              % (number, tags.get("White", "?"), tags.get("Black", "?"), tags.get("Result", "?"),
                 plies, ending))
        problem = game_problem(tags, ending)
        if problem:
            failures.append("%s game %d: %s" % (label, number, problem))


def check_debug(match, label, debug, failures):
    for meaning, count, first in bad_debug_lines(debug + read_text(match.output)):
        failures.append("%s: %s (%d lines), first: %s" % (label, meaning, count, first))
    # An engine's "Illegal move" reply to a move that xboard found legal; the
    # opponent may refuse commands that way, Quorvel refuses nothing that xboard sends.
    for slot in ("first", "second"):
        for line in refused_moves(debug, slot, slot in match.quorvel_slots):
            failures.append("%s: the %s engine refused a move: %s" % (label, slot, line))


def check_quorvel_lived(match, label, debug, failures):
    for slot in match.quorvel_slots:
        # One start per engine: the process lived through every game's end and the
        # "new" that follows.
        starts = debug.count('StartChildProcess (dir="%s")' % match.engine_dir(slot))
        interrupts = len(re.findall(r"^Interrupting %s$" % slot, debug, re.M))
        heard = len(re.findall(r"^\d+ >%s ?: %s$" % (slot, match.quorvel_hears), debug, re.M))
        print("  quorvel as %s engine: %d process for %d games, %d interrupts, '%s' sent %d times"
              % (slot, starts, match.games, interrupts, match.quorvel_hears, heard))
        if starts != 1:
            failures.append("%s: the %s engine was started %d times" % (label, slot, starts))
        if interrupts != 0:
            failures.append("%s: xboard interrupted the %s engine %d times, though it asked"
                            " for no interrupts" % (label, slot, interrupts))
        if heard == 0:
            failures.append("%s: xboard never sent '%s'" % (label, match.quorvel_hears))


def check_match(match, failures):
    label = "match '%s'" % match.name
    if match.xboard.timed_out:
        failures.append("%s: xboard still ran after %d s (hang)" % (label, MATCH_TIMEOUT_S))
    elif match.xboard.exit_code != 0:
        failures.append("%s: xboard exited with %s" % (label, match.xboard.exit_code))
    check_games(match, label, failures)
    debug = read_text(match.debug)
    check_debug(match, label, debug, failures)
    check_quorvel_lived(match, label, debug, failures)


def main():
    args = script_arguments(__doc__.splitlines()[0])

    programs = require_programs("xboard", "Xvfb")
    xboard, xvfb = programs["xboard"], programs["Xvfb"]
    installed = [([path] + flags) for path, flags in
                 ((find_program(name), flags) for name, flags in OPPONENTS) if path]
    if not installed:
        skip("no opponent engine installed (Debian package %s)" % OPPONENTS[0][0])

    quorvel = os.path.abspath(args.quorvel)
    workdir = fresh_directory(args.workdir)
    opponent_command = " ".join(installed[0])

    def engines(name):
        return os.path.join(workdir, "engines", name)

    matches = [
        Match("opponent", (quorvel + " -d 2", engines("quorvel")),
              (opponent_command, engines("opponent")), GAMES_VS_OPPONENT,
              ["-xponder", "-depth", SEARCH_DEPTH], ["first"], "easy"),
        Match("itself", (quorvel + " -d 2", engines("quorvel-d2")),
              (quorvel + " -d 3", engines("quorvel-d3")), GAMES_VS_ITSELF,
              ["-ponder"], ["first", "second"], "hard"),
    ]

    try:
        display = VirtualDisplay(xvfb, FIRST_DISPLAY)
    except (OSError, RuntimeError) as error:
        print("FAIL: no virtual display: %s" % error)
        return 1
    failures = []
    try:
        for match in matches:
            if not display.alive():
                display.stop()
                display = VirtualDisplay(xvfb, FIRST_DISPLAY)
            for attempt in range(1, MATCH_ATTEMPTS + 1):
                match.run(xboard, display.name, workdir)
                trouble = match.outside_trouble()
                if not trouble or attempt == MATCH_ATTEMPTS:
                    break
                # Not Quorvel's doing: the match is played again from the start.
                print("match '%s' played again: %s" % (match.name, trouble))
                if not display.alive() or match.lost_display():
                    display.stop()
                    display = VirtualDisplay(xvfb, FIRST_DISPLAY)
                shutil.rmtree(match.dir)
            print("match '%s' (%.1f s, files in %s):" % (match.name, match.xboard.seconds, match.dir))
            check_match(match, failures)
    finally:
        display.stop()

    for failure in failures:
        print("FAIL: " + failure)
    print("%d games checked, %d problems" % (sum(m.games for m in matches), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
