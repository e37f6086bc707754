#!/usr/bin/env python3
"""Quorvel analyses in Scid's analysis window, on a virtual X display.

Scid runs with a private home: its engine list (engines.dat) holds Quorvel as the
first engine, with the protocol and the options a user would pick, and its options
file turns off the tip of the day. Scid's own layout opens the analysis window of
the first engine; the test then works it as a user does, with keys:
  - F4 on the board starts the analysis;
  - a move made on the board (two clicks) makes Scid send the new position, and
    the analysis goes on from there;
  - F4 again stops it.
What the window shows is read from its text widgets through Tk's `send`, and what
Quorvel heard and answered from its log.txt. Every line of moves Quorvel sent is
checked by Stockfish, move by move, in the position Scid had given it.

The cases:
  - uci: Quorvel over UCI with MultiPV 3 in the engine's options: the window shows
    three lines with different first moves, and "stop" is answered by a legal
    bestmove.

Exit codes: 0 pass, 1 fail, 77 skip (Scid, Tk's wish, Xvfb, xdotool or Stockfish
missing).
"""

import os
import re
import subprocess
import sys
import time

from stockfish_referee import START_FEN, StockfishReferee, line_problem
from x_desktop import Desktop, Program, wait_until
from xboard_harness import (fresh_directory, play_on_display, read_text, require_program,
                            script_arguments)

CASES = [
    {"name": "uci", "uci": True, "options": [["MultiPV", 3]], "lines": 3},
]
FIRST_DISPLAY = 210
# Scid writes its settings below ~/.scid<version>.
SCID_DIR = ".scid4.7"
ENGINE_ENTRY = """engine {{
  Name Quorvel
  Cmd  {command}
  Args {{}}
  Dir  {directory}
  Elo  0
  Time 0
  URL  {{}}
  UCI {uci}
  UCIoptions {options}
}}
"""
OPTIONS = "set startup(tip) 0\n"
# Asks a running Tk program (Scid's interpreter is called "scid") to evaluate a
# command and prints the result: the way to read what a Tk window shows.
TK_READER = "wm withdraw .\nputs [send [lindex $argv 0] [lindex $argv 1]]\nexit\n"
# Bounds for a loaded machine, each counted from the moment its wait begins.
START_TIMEOUT_S = 90
ENGINE_READY_TIMEOUT_S = 60
ANALYSIS_TIMEOUT_S = 90
STOP_TIMEOUT_S = 30
# The deepest lines must reach this depth before the test moves on.
MIN_DEPTH = 3
# The move made on the board while the analysis runs.
MOVE = "e2e4"


class Failure(Exception):
    pass


class Scid:
    def __init__(self, programs, desktop, directory, quorvel, case):
        self.programs = programs
        self.desktop = desktop
        home = os.path.join(directory, "home")
        config = os.path.join(home, SCID_DIR, "config")
        os.makedirs(config)
        self.engine_dir = os.path.join(directory, "engine")
        os.makedirs(self.engine_dir)
        options = " ".join("{%s %s}" % (name, value) for name, value in case["options"])
        with open(os.path.join(config, "engines.dat"), "w") as stream:
            stream.write(ENGINE_ENTRY.format(command=quorvel, directory=self.engine_dir,
                                             uci=int(case["uci"]), options="{%s}" % options))
        with open(os.path.join(config, "options.dat"), "w") as stream:
            stream.write(OPTIONS)
        self.reader = os.path.join(directory, "read.tcl")
        with open(self.reader, "w") as stream:
            stream.write(TK_READER)
        environment = dict(desktop.environment, HOME=home, LC_ALL="C.UTF-8", LANGUAGE="C")
        self.program = Program([programs["scid"]], directory, environment,
                               os.path.join(directory, "scid.out"))

    def stop(self):
        self.program.stop()

    def evaluate(self, command):
        """The result of a Tcl command in Scid, or None while Scid does not answer."""
        try:
            done = subprocess.run([self.programs["wish"], self.reader, "scid", command],
                                  env=self.desktop.environment, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, encoding="utf-8",
                                  errors="replace", timeout=20)
        except subprocess.TimeoutExpired:
            return None
        return done.stdout.rstrip("\n") if done.returncode == 0 else None

    def log(self):
        return read_text(os.path.join(self.engine_dir, "log.txt"))

    def main_window(self):
        window = self.desktop.wait_window(r"Scid - .*", START_TIMEOUT_S)
        if not window or not wait_until(lambda: self.evaluate("winfo exists .analysisWin1") == "1",
                                        START_TIMEOUT_S):
            raise Failure("Scid did not open its main window with the analysis window")
        return window

    def click_square(self, window, square):
        """Clicks the square, named as in "e2", on the main board."""
        number = (int(square[1]) - 1) * 8 + ord(square[0]) - ord("a")
        place = self.evaluate("list [winfo rootx .main.board.bd] [winfo rooty .main.board.bd]"
                              " {*}[::board::midSquare .main.board %d]" % number)
        if not place:
            raise Failure("Scid shows no main board")
        x, y, square_x, square_y = (int(float(value)) for value in place.split())
        origin = self.desktop.geometry(window)
        self.desktop.click(window, x + square_x - origin[0], y + square_y - origin[1])

    def play(self, window, move):
        """Makes the move on the main board by clicking its two squares."""
        self.click_square(window, move[0:2])
        self.click_square(window, move[2:4])

    def press(self, window, key):
        """Presses the key on the main board. The board is a window of its own within
        the main one; with no window manager to pass the keyboard on, it is given
        the keyboard itself."""
        board = self.evaluate("winfo id .main")
        if not board:
            raise Failure("Scid shows no main board")
        self.desktop.keys(str(int(board, 16)), key)

    def shown_lines(self):
        """The lines of the analysis window's history pane."""
        text = self.evaluate(".analysisWin1.hist.text get 1.0 end") or ""
        return [line for line in text.splitlines() if line.strip()]

    def position(self):
        return self.evaluate("sc_pos fen")


# A line of the window for a UCI engine with several lines: its number, depth,
# score, moves and time, such as "2  7 +0.97 1.c4 g5 2.d3  (2.68)".
UCI_SHOWN_LINE = re.compile(r"^(\d+)\s+(\d+)\s+(\S+)\s+(.*?)\s*\(\d+\.\d+\)$")


def uci_lines_shown(lines, count):
    """The depth of the lines shown when there are `count` of them, numbered from 1
    on, at one depth of at least MIN_DEPTH, with different first moves; else None."""
    parsed = [UCI_SHOWN_LINE.match(line) for line in lines]
    if len(parsed) != count or not all(parsed):
        return None
    if [int(match.group(1)) for match in parsed] != list(range(1, count + 1)):
        return None
    depths = {int(match.group(2)) for match in parsed}
    first_moves = {next(word for word in match.group(4).split()
                        if not re.fullmatch(r"\d+\.+", word)) for match in parsed}
    if len(depths) != 1 or min(depths) < MIN_DEPTH or len(first_moves) != count:
        return None
    return depths.pop()


def uci_positions(log_text):
    """Each search Quorvel was asked for, in order: (FEN, moves, what it answered)
    where what it answered is its info lines and its bestmove line."""
    searches = []
    position = None
    for line in log_text.splitlines():
        if line.startswith("--> position "):
            words = line.split()[2:]
            if words[0] == "startpos":
                fen, rest = START_FEN, words[1:]
            else:
                fen, rest = " ".join(words[1:7]), words[7:]
            position = (fen, rest[1:] if rest[:1] == ["moves"] else [])
        elif line.startswith("--> go") and position:
            searches.append({"fen": position[0], "moves": position[1], "go": line[4:],
                             "infos": [], "bestmove": None})
        elif line.startswith("<-- info ") and searches and " pv " in line:
            searches[-1]["infos"].append(line[4:])
        elif line.startswith("<-- bestmove") and searches:
            searches[-1]["bestmove"] = (line.split()[2:] or [""])[0]
    return searches


def check_uci_log(referee, log_text, case, problems):
    searches = uci_positions(log_text)
    option_lines = ["--> setoption name %s value %s" % (name, value)
                    for name, value in case["options"]]
    for line in option_lines:
        if line not in log_text.splitlines():
            problems.append("Scid did not set the option: " + line[4:])
    if len(searches) < 2:
        problems.append("%d searches instead of one before and one after the move"
                        % len(searches))
    for number, search in enumerate(searches, 1):
        label = "search %d (%s)" % (number, search["go"])
        for info in search["infos"]:
            pv = info.split(" pv ", 1)[1].split()
            problem = line_problem(referee, search["fen"], search["moves"] + pv, label)
            if problem:
                problems.append("%s, in: %s" % (problem, info))
        if search["bestmove"] is None:
            problems.append("%s: no bestmove" % label)
        elif search["bestmove"] not in referee.legal_moves(search["fen"], search["moves"]):
            problems.append("%s: bestmove %s is illegal" % (label, search["bestmove"]))
        count = case["lines"]
        for depth in sorted({int(re.search(r" depth (\d+)", info).group(1))
                             for info in search["infos"]}):
            numbers = [int(re.search(r" multipv (\d+)", info).group(1))
                       for info in search["infos"] if re.search(r" depth %d " % depth, info)]
            complete = numbers[:count] == list(range(1, count + 1))
            if not complete and depth != max_depth(search):
                problems.append("%s: depth %d sent lines %s instead of 1 to %d"
                                % (label, depth, numbers, count))
    if searches and searches[-1]["go"] != "go infinite":
        problems.append("the last search was '%s', not 'go infinite'" % searches[-1]["go"])
    return searches


def max_depth(search):
    return max(int(re.search(r" depth (\d+)", info).group(1)) for info in search["infos"])


def answered_stops(log_text):
    """How many times "stop" was answered by a bestmove, with only info lines between."""
    return len(re.findall(r"^--> stop\n(?:<-- info .*\n)*<-- bestmove \S+", log_text, re.M))


def analyse(scid, case, referee, problems):
    window = scid.main_window()
    ready = r"^<-- readyok$" if case["uci"] else r"^<-- feature .*done=1"
    if not wait_until(lambda: re.search(ready, scid.log(), re.M), ENGINE_READY_TIMEOUT_S):
        raise Failure("Quorvel did not finish its start with Scid")

    scid.press(window, "F4")
    shown = wait_until(lambda: uci_lines_shown(scid.shown_lines(), case["lines"]),
                       ANALYSIS_TIMEOUT_S, 0.5)
    print("  start position, depth %s:" % shown)
    print("    " + "\n    ".join(scid.shown_lines()))
    if not shown:
        raise Failure("the window did not show %d lines at depth %d or more"
                      % (case["lines"], MIN_DEPTH))

    scid.play(window, MOVE)
    after_move = wait_until(lambda: (re.search(r"^--> position .* moves %s$|^--> position fen "
                                               r"\S+ b " % MOVE, scid.log(), re.M)
                                     and " b " in (scid.position() or "")
                                     and uci_lines_shown(scid.shown_lines(), case["lines"])),
                            ANALYSIS_TIMEOUT_S, 0.5)
    print("  after %s (%s), depth %s:" % (MOVE, scid.position(), after_move))
    print("    " + "\n    ".join(scid.shown_lines()))
    if not after_move:
        raise Failure("after the move %s the window did not show %d new lines"
                      % (MOVE, case["lines"]))

    stops = answered_stops(scid.log())
    scid.press(window, "F4")
    if not wait_until(lambda: answered_stops(scid.log()) > stops, STOP_TIMEOUT_S):
        problems.append("'stop' got no bestmove within %d s" % STOP_TIMEOUT_S)
    if scid.evaluate("set analysis(analyzeMode1)") != "0":
        problems.append("Scid still shows the analysis running after F4")


def run_case(programs, desktop, workdir, quorvel, case, referee):
    directory = os.path.join(workdir, case["name"])
    os.makedirs(directory)
    scid = Scid(programs, desktop, directory, quorvel, case)
    problems = []
    started = time.monotonic()
    try:
        analyse(scid, case, referee, problems)
    except Failure as failure:
        problems.append(str(failure))
    finally:
        log_text = scid.log()
        scid.stop()
    searches = check_uci_log(referee, log_text, case, problems)
    print("%s: %d searches, %d lines of moves checked, %.0f s (files in %s)"
          % (case["name"], len(searches), sum(len(s["infos"]) for s in searches),
             time.monotonic() - started, directory))
    return ["%s: %s" % (case["name"], problem) for problem in problems]


def main():
    args = script_arguments(__doc__.splitlines()[0])
    programs = {
        "scid": require_program("scid", "scid"),
        "wish": require_program("wish", "tk"),
        "Xvfb": require_program("Xvfb", "xvfb"),
        "xdotool": require_program("xdotool", "xdotool"),
        "stockfish": require_program("stockfish", "stockfish"),
    }
    quorvel = os.path.abspath(args.quorvel)
    workdir = fresh_directory(args.workdir)
    referee = StockfishReferee(programs["stockfish"])

    def play(display):
        failures = []
        for case in CASES:
            failures += run_case(programs, Desktop(display), workdir, quorvel, case, referee)
        return failures

    try:
        return play_on_display(programs["Xvfb"], FIRST_DISPLAY, play)
    finally:
        referee.close()


if __name__ == "__main__":
    sys.exit(main())
