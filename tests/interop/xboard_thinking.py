#!/usr/bin/env python3
"""Quorvel's thinking in xboard's own windows, on a virtual X display.

1. Analysis: xboard starts in its analysis mode with "Show Thinking" on a position
   loaded from a file (so it sends setboard, post and analyze). Once the analysis is
   some depths deep, a move is clicked on the board; the analysis must start again
   from depth 1 on the new position. Mode > Edit Game then sends exit, and the
   analysis must stop; quitting xboard sends quit.
2. The same analysis of a mate in one: from depth 3 on its lines score the mate as
   the protocol's 100001 and start with the mating move.
3. A game with "Show Thinking": Quorvel against itself at depths 1 and 2, so xboard
   sends post and shows each search's line in its engine-output pane before the move.

xboard's debug file tells every line it sent and read. Every thinking line must have
the protocol's form, "ply score time nodes pv", count its plies from 1 up within one
analysis, and hold a line of moves that Stockfish finds legal from the position it
belongs to; in the game each line's first move is the move played, at the engine's
depth. Nothing may be refused, and every game must end by the rules.

Exit codes: 0 pass, 1 fail, 77 skip (xboard, Xvfb, xdotool, GDK 3 for Python or
Stockfish missing).
"""

import os
import re
import subprocess
import sys
import time

from screen_board import board_geometry, require_gdk, screenshot, square_centre
from stockfish_referee import START_FEN, RefereeError, StockfishReferee, line_problem
from x_desktop import Desktop, Program, wait_until
from xboard_harness import MOVE_TEXT as MOVE
from xboard_harness import (bad_debug_lines, base_command, fresh_directory, game_problem,
                            parse_games, play_on_display, read_text, script_arguments)
from required_programs import DESKTOP_GAME, require_programs

FIRST_DISPLAY = 250
# After 1.e4 e5: White to move, so a White move can be clicked.
POSITION = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"
CLICKED = "g1f3"
# A mate in one, Ra8#, and the depth its analysis must reach.
MATE_FEN = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"
MATE_DEPTH = 5
# Plain squares, found on the screen by their dark colour.
SQUARE_COLOURS = ["-liteBackTextureFile", "", "-darkBackTextureFile", "",
                  "-lightSquareColor", "#c8c365", "-darkSquareColor", "#77a26d"]
DARK_SQUARE = (0x77, 0xa2, 0x6d)
ENGINE_OUTPUT_TITLE = "Engine output"
WINDOW_CLASS = "^xboard$"
# The engine-output window opens over the board; it is moved beside it.
ENGINE_OUTPUT_PLACE = (460, 0)
# Depths the analysis must reach before and after the clicked move.
DEPTH_BEFORE_MOVE = 4
DEPTH_AFTER_MOVE = 3
# Bounds for a loaded machine, each from the moment its wait begins.
START_TIMEOUT_S = 60
DEPTH_TIMEOUT_S = 90
QUIET_S = 3
QUIT_TIMEOUT_S = 30
GAME_TIMEOUT_S = 240
GAME_DEPTHS = (1, 2)
# A game that goes on this long is called a draw: the lines, not the end, matter here.
DRAW_AFTER_MOVES = "40"
THINKING = re.compile(r"^(\d+) (-?\d+) (\d+) (\d+) ((?:[a-h][1-8][a-h][1-8][qrbn]? ?)+)$")
# The answer to ".": time, nodes, ply, moves left, moves in all, the move searched.
STATUS = re.compile(r"^stat01: \d+ \d+ \d+ \d+ \d+ %s$" % MOVE)


class Failure(Exception):
    pass


def engine_lines(debug, slot="first"):
    """What xboard sent the engine in `slot` (">") and read from it ("<"), in order.
    xboard writes "usermove " and the move as two entries on one line of its file."""
    debug = re.sub(r"(usermove )\d+ >\w+ ?: ", r"\1", debug)
    return re.findall(r"^\d+ ([<>])%s ?: (.*)$" % slot, debug, re.M)


def thinking_in(lines):
    """((position's moves, (ply, pv)) for each thinking line, following the moves
    xboard gave and the engine made, from a setboard or the start."""
    found, moves = [], []
    for direction, text in lines:
        if direction == ">":
            if text.startswith("setboard ") or text == "new":
                moves = []
            given = re.fullmatch(r"(?:usermove )?(%s)" % MOVE, text)
            if given:
                moves.append(given.group(1))
        else:
            made = re.fullmatch(r"move (%s)" % MOVE, text)
            if made:
                moves.append(made.group(1))
            thought = THINKING.match(text)
            if thought:
                found.append((list(moves), int(thought.group(1)), thought.group(5).split()))
    return found


def depth_runs(thinking):
    """The plies of the thinking lines, split where the position changed."""
    runs, last = [], None
    for moves, ply, _ in thinking:
        if moves != last:
            runs.append([])
            last = moves
        runs[-1].append(ply)
    return runs


def check_lines(referee, fen, thinking, what):
    problems = []
    for moves, ply, pv in thinking:
        problem = line_problem(referee, fen, moves + pv, "%s, depth %d" % (what, ply))
        if problem:
            problems.append(problem)
    return problems


def refusals(lines):
    return [text for direction, text in lines
            if direction == "<" and re.match(r"(Illegal move|Error)", text)]


class Analysis:
    name = "analysis"
    fen = POSITION

    def __init__(self, programs, quorvel, workdir, display):
        self.directory = os.path.join(workdir, self.name)
        self.engine_dir = os.path.join(self.directory, "engine")
        os.makedirs(self.engine_dir)
        position = os.path.join(self.directory, "position.fen")
        with open(position, "w") as stream:
            stream.write(self.fen + "\n")
        self.debug = os.path.join(self.directory, "debug.txt")
        command = base_command(programs["xboard"], os.path.join(self.directory, "games.pgn"),
                               self.debug, gui=True) + [
            "-fcp", quorvel, "-fd", self.engine_dir, "-lpf", position,
            "-initialMode", "Analysis", "-showThinking", "true"] + SQUARE_COLOURS
        self.display = display
        self.desktop = Desktop(display)
        self.xboard = Program(command, self.directory, dict(os.environ, DISPLAY=display),
                              os.path.join(self.directory, "xboard.out"))

    def lines(self):
        return engine_lines(read_text(self.debug))

    def board_window(self):
        """xboard's main window, whose title names the loaded position's file."""
        found = self.desktop.xdotool("search", "--onlyvisible", "--class", WINDOW_CLASS).split()
        boards = [window for window in found
                  if self.desktop.xdotool("getwindowname", window).strip() != ENGINE_OUTPUT_TITLE]
        return boards[0] if boards else None

    def deepest(self, moves):
        plies = [ply for seen, ply, _ in thinking_in(self.lines()) if seen == moves]
        return max(plies, default=0)

    def wait_for_depth(self, moves, depth):
        if not wait_until(lambda: self.deepest(moves) >= depth, DEPTH_TIMEOUT_S, 0.5):
            raise Failure("the analysis did not reach depth %d after %s within %d s (depth %d)"
                          % (depth, " ".join(moves) or "the set-up", DEPTH_TIMEOUT_S,
                             self.deepest(moves)))

    def open_output(self):
        output = self.desktop.wait_window(ENGINE_OUTPUT_TITLE, START_TIMEOUT_S)
        if not output:
            raise Failure("xboard showed no engine-output window")
        self.desktop.xdotool("windowmove", output, *ENGINE_OUTPUT_PLACE)

    def leave(self):
        """Mode > Edit Game, then quit xboard."""
        board = self.board_window()
        if not board:
            raise Failure("no board window")
        # Mode > Edit Game leaves the analysis: xboard sends exit.
        self.desktop.keys(board, "ctrl+e")
        if not wait_until(lambda: (">", "exit") in self.lines(), START_TIMEOUT_S):
            raise Failure("Edit Game sent no exit")
        count = len(self.lines())
        time.sleep(QUIET_S)
        after = [text for direction, text in self.lines()[count:]
                 if direction == "<" and THINKING.match(text)]
        if after:
            raise Failure("the analysis went on after exit: " + after[0])
        self.desktop.keys(board, "ctrl+q")
        try:
            self.xboard.process.wait(QUIT_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            raise Failure("xboard did not quit within %d s" % QUIT_TIMEOUT_S)

    def run(self):
        self.open_output()
        self.wait_for_depth([], DEPTH_BEFORE_MOVE)
        # xboard asks for the status with "." every few seconds while it analyses.
        if not wait_until(lambda: any(text.startswith("stat01: ") for _, text in self.lines()),
                          DEPTH_TIMEOUT_S, 0.5):
            raise Failure("no answer to '.' within %d s" % DEPTH_TIMEOUT_S)
        geometry = wait_until(lambda: board_geometry(self.display, self.directory, DARK_SQUARE),
                              START_TIMEOUT_S)
        if not geometry:
            raise Failure("no board on the screen")
        for square in (CLICKED[0:2], CLICKED[2:4]):
            self.desktop.xdotool("mousemove", *square_centre(geometry, square), "click", 1)
            time.sleep(0.3)
        self.wait_for_depth([CLICKED], DEPTH_AFTER_MOVE)
        self.leave()

    def check(self, referee):
        lines = self.lines()
        problems = ["the engine answered: " + text for text in refusals(lines)]
        for needed in ("setboard " + POSITION.rsplit(" ", 2)[0], "post", "analyze", "quit"):
            if not any(direction == ">" and text.startswith(needed) for direction, text in lines):
                problems.append("xboard never sent %s" % needed)
        thinking = thinking_in(lines)
        runs = depth_runs(thinking)
        for run in runs:
            if run != list(range(1, len(run) + 1)):
                problems.append("an analysis counted its plies %s" % run)
        if len(runs) < 2:
            problems.append("no analysis after the clicked move")
        problems += check_lines(referee, POSITION, thinking, "analysis")
        statuses = [text for direction, text in lines if text.startswith("stat01: ")]
        problems += ["a status line out of form: " + text for text in statuses
                     if not STATUS.match(text)]
        print("analysis: %d thinking lines in %d analyses, depths %s; %d status lines "
              "(files in %s)" % (len(thinking), len(runs), " / ".join(
                  "1-%d" % max(run) for run in runs), len(statuses), self.directory))
        return problems

    def stop(self):
        self.xboard.stop()


class MateAnalysis(Analysis):
    """The mate in one Ra8#: from depth 3 on each thinking line scores it as the
    protocol's mate in one, 100001, and starts with a1a8; xboard shows it in its
    pane as a mate (a screenshot keeps the pane)."""

    name = "mate"
    fen = MATE_FEN

    def run(self):
        self.open_output()
        self.wait_for_depth([], MATE_DEPTH)
        print("mate: the screen with the pane: %s"
              % screenshot(self.display, os.path.join(self.directory, "mate.png")))
        self.leave()

    def check(self, referee):
        lines = self.lines()
        problems = ["the engine answered: " + text for text in refusals(lines)]
        thinking = [THINKING.match(text) for direction, text in lines
                    if direction == "<" and THINKING.match(text)]
        deep = [match.group(0) for match in thinking if int(match.group(1)) >= 3]
        if not deep:
            problems.append("mate: no thinking line from depth 3 on")
        problems += ["mate: not scored as a mate in one by a1a8: " + line for line in deep
                     if not re.match(r"^\d+ 100001 \d+ \d+ a1a8$", line)]
        problems += check_lines(referee, self.fen, thinking_in(lines), "mate")
        print("mate: %d thinking lines, from depth 3: %s (files in %s)"
              % (len(thinking), deep[:2], self.directory))
        return problems


class ThinkingGame:
    def __init__(self, programs, quorvel, workdir, display):
        self.directory = os.path.join(workdir, "game")
        engines = [os.path.join(self.directory, "engine-d%d" % depth) for depth in GAME_DEPTHS]
        for engine in engines:
            os.makedirs(engine)
        self.pgn = os.path.join(self.directory, "games.pgn")
        self.debug = os.path.join(self.directory, "debug.txt")
        command = base_command(programs["xboard"], self.pgn, self.debug, gui=True) + [
            "-matchGames", "1", "-showThinking", "true", "-tc", "30", "-inc", "0",
            "-adjudicateDrawMoves", DRAW_AFTER_MOVES,
            "-fcp", "%s -d %d" % (quorvel, GAME_DEPTHS[0]), "-fd", engines[0],
            "-scp", "%s -d %d" % (quorvel, GAME_DEPTHS[1]), "-sd", engines[1]]
        self.desktop = Desktop(display)
        self.xboard = Program(command, self.directory, dict(os.environ, DISPLAY=display),
                              os.path.join(self.directory, "xboard.out"))

    def run(self):
        try:
            self.xboard.process.wait(GAME_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            raise Failure("the game did not end within %d s" % GAME_TIMEOUT_S)

    def check(self, referee):
        debug = read_text(self.debug)
        problems = ["%s (%d lines), first: %s" % found for found in bad_debug_lines(debug)]
        games = parse_games(read_text(self.pgn))
        if len(games) != 1:
            return problems + ["%d games saved" % len(games)]
        tags, plies, ending = games[0]
        problem = game_problem(tags, ending)
        if problem:
            problems.append(problem)
        counted = 0
        for slot, depth in zip(("first", "second"), GAME_DEPTHS):
            lines = engine_lines(debug, slot)
            problems += ["the %s engine answered: %s" % (slot, text) for text in refusals(lines)]
            if (">", "post") not in lines:
                problems.append("xboard never sent post to the %s engine" % slot)
            problems += self.check_moves(referee, slot, depth, lines)
            counted += len(thinking_in(lines))
        print("game: %s - %s %s, %d plies (%s), %d thinking lines (files in %s)" % (
            tags.get("White", "?"), tags.get("Black", "?"), tags.get("Result", "?"), plies,
            ending, counted, self.directory))
        return problems

    def check_moves(self, referee, slot, depth, lines):
        """Each move of the engine comes right after its thinking line, which starts
        with that move at the engine's depth."""
        problems, last = [], None
        moves = []
        for direction, text in lines:
            if direction == ">":
                if text == "new":
                    moves = []
                given = re.fullmatch(r"(?:usermove )?(%s)" % MOVE, text)
                if given:
                    moves.append(given.group(1))
                continue
            thought = THINKING.match(text)
            if thought:
                last = (int(thought.group(1)), thought.group(5).split())
                problem = line_problem(referee, START_FEN, moves + last[1],
                                       "the %s engine's thinking" % slot)
                if problem:
                    problems.append(problem)
            made = re.fullmatch(r"move (%s)" % MOVE, text)
            if made:
                if not last or last[0] != depth or last[1][0] != made.group(1):
                    problems.append("the %s engine's move %s after %s came after the line %s"
                                    % (slot, made.group(1), " ".join(moves) or "the start", last))
                moves.append(made.group(1))
                last = None
        return problems

    def stop(self):
        self.xboard.stop()


def main():
    args = script_arguments(__doc__.splitlines()[0])
    programs = require_programs("xboard", *DESKTOP_GAME)
    require_gdk()
    quorvel = os.path.abspath(args.quorvel)
    workdir = fresh_directory(args.workdir)

    def play(display):
        referee = StockfishReferee(programs["stockfish"])
        failures = []
        try:
            for part in (Analysis, MateAnalysis, ThinkingGame):
                run = part(programs, quorvel, workdir, display)
                try:
                    run.run()
                except Failure as failure:
                    failures.append(str(failure))
                finally:
                    run.stop()
                failures += run.check(referee)
        except RefereeError as error:
            failures.append(str(error))
        finally:
            referee.close()
        return failures

    return play_on_display(programs["Xvfb"], FIRST_DISPLAY, play)


if __name__ == "__main__":
    sys.exit(main())
