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
    three lines with different first moves, Scid analyses with "go infinite", and
    each "stop" is answered by a legal bestmove;
  - xboard: Quorvel over the xboard protocol: Scid sends "setboard" and "analyze"
    (and "exit", "force", "setboard", "analyze" for the move); the window shows
    exactly the thinking lines Quorvel sent, deepening from depth 1, and F4's
    "exit" leaves analyze mode: no thinking line comes after it.
In both, a position with a mate in one is then analysed: from depth 3 on the window
shows Ra8 and the mate, in Scid's form for the protocol.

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
from required_programs import DESKTOP_GAME, require_programs
from screen_board import gdk_works, screenshot
from xboard_harness import fresh_directory, play_on_display, read_text, script_arguments

CASES = [
    {"name": "uci", "uci": True, "options": [["MultiPV", 3]]},
    {"name": "xboard", "uci": False, "options": []},
]
FIRST_DISPLAY = 300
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
# How long Quorvel must stay quiet after the analysis was stopped.
QUIET_S = 2
# The deepest lines must reach this depth before the test moves on.
MIN_DEPTH = 3
# The move made on the board while the analysis runs.
MOVE = "e2e4"
# Then a position with a mate in one, Ra8#, analysed from the start.
MATE_FEN = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"
MATE_MOVE = "Ra8"
MATE_COORDINATES = "a1a8"


class Failure(Exception):
    pass


class Scid:
    def __init__(self, programs, desktop, directory, quorvel, case):
        self.programs = programs
        self.desktop = desktop
        self.directory = directory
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


class UciAnalysis:
    """Quorvel over UCI with several lines: what Scid shows, sends and gets."""

    ready = r"^<-- readyok$"
    # After the move: the position with it, from Scid's start or as a FEN.
    moved = r"^--> position (startpos moves %s|fen \S+ b .*)$" % MOVE
    # A line of the window: its number, depth, score, moves and time, such as
    # "2  7 +0.97 1.c4 g5 2.d3  (2.68)".
    shown_line = re.compile(r"^(\d+)\s+(\d+)\s+(\S+)\s+(.*?)\s*\(\d+\.\d+\)$")

    def __init__(self, case):
        self.options = case["options"]
        self.count = dict(self.options)["MultiPV"]

    def shown(self, lines):
        """The depth of the lines shown when there are `count` of them, numbered
        from 1 on, at one depth of at least MIN_DEPTH, with different first moves;
        else None."""
        parsed = [self.shown_line.match(line) for line in lines]
        if len(parsed) != self.count or not all(parsed):
            return None
        if [int(match.group(1)) for match in parsed] != list(range(1, self.count + 1)):
            return None
        depths = {int(match.group(2)) for match in parsed}
        first_moves = {next(word for word in match.group(4).split()
                            if not re.fullmatch(r"\d+\.+", word)) for match in parsed}
        if len(depths) != 1 or min(depths) < MIN_DEPTH or len(first_moves) != self.count:
            return None
        return depths.pop()

    @staticmethod
    def shows_mate(lines):
        """Scid's form of the mate in one with Ra8 (such as "M1"), from depth 3 on, in
        the first line shown; else None."""
        first = UciAnalysis.shown_line.match(lines[0]) if lines else None
        if not first or int(first.group(2)) < MIN_DEPTH or MATE_MOVE not in first.group(4):
            return None
        return first.group(3) if re.search(r"M1|#1", first.group(3)) else None

    @staticmethod
    def stops(log_text):
        """How many times "stop" was answered by a bestmove, with only info lines
        between."""
        return len(re.findall(r"^--> stop\n(?:<-- info .*\n)*<-- bestmove \S+", log_text, re.M))

    @staticmethod
    def searches(log_text):
        """Each search Quorvel was asked for, in order: its position, its go
        command, the info lines with moves and the bestmove that answered it."""
        found = []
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
                found.append({"fen": position[0], "moves": position[1], "go": line[4:],
                              "infos": [], "bestmove": None})
            elif line.startswith("<-- info ") and found and " pv " in line:
                found[-1]["infos"].append(line[4:])
            elif line.startswith("<-- bestmove") and found:
                found[-1]["bestmove"] = (line.split()[2:] or [""])[0]
        return found

    def check(self, referee, log_text, problems):
        """Checks the log; returns the number of searches and of lines of moves."""
        searches = self.searches(log_text)
        for name, value in self.options:
            if "--> setoption name %s value %s" % (name, value) not in log_text.splitlines():
                problems.append("Scid did not set the option %s to %s" % (name, value))
        if len(searches) < 2:
            problems.append("%d searches instead of one before and one after the move"
                            % len(searches))
        for number, search in enumerate(searches, 1):
            label = "search %d (%s)" % (number, search["go"])
            if search["go"] != "go infinite":
                problems.append("%s: Scid analyses with 'go infinite'" % label)
            for info in search["infos"]:
                pv = info.split(" pv ", 1)[1].split()
                problem = line_problem(referee, search["fen"], search["moves"] + pv, label)
                if problem:
                    problems.append("%s, in: %s" % (problem, info))
            if search["bestmove"] is None:
                problems.append("%s: no bestmove" % label)
            elif search["bestmove"] not in referee.legal_moves(search["fen"], search["moves"]):
                problems.append("%s: bestmove %s is illegal" % (label, search["bestmove"]))
            self.check_line_numbers(search, label, problems)
        return len(searches), sum(len(search["infos"]) for search in searches)

    def check_line_numbers(self, search, label, problems):
        """Every depth but the one cut short sends lines 1 to `count`, in order."""
        by_depth = {}
        for info in search["infos"]:
            depth = int(re.search(r" depth (\d+)", info).group(1))
            by_depth.setdefault(depth, []).append(int(re.search(r" multipv (\d+)", info).group(1)))
        for depth, numbers in sorted(by_depth.items())[:-1]:
            if numbers != list(range(1, self.count + 1)):
                problems.append("%s: depth %d sent lines %s instead of 1 to %d"
                                % (label, depth, numbers, self.count))


class XboardAnalysis:
    """Quorvel over the xboard protocol in analyze mode: what Scid shows, sends and
    gets."""

    # Quorvel logs its replies to "protover" behind the arrow of what it was sent.
    ready = r"^(-->|<--) feature done=1$"
    moved = r"^--> setboard \S+ b .*\n--> analyze$"
    thinking = re.compile(r"^<-- (\d+) (-?\d+) (\d+) (\d+) (.*)$")

    def __init__(self, case):
        self.options = case["options"]

    @staticmethod
    def shown(lines):
        """The greatest depth shown when it is at least MIN_DEPTH, else None."""
        depths = [int(line.split()[0]) for line in lines if re.match(r"^\s*\d+ ", line)]
        return max(depths) if depths and max(depths) >= MIN_DEPTH else None

    @staticmethod
    def shows_mate(lines):
        """The score of a line from depth 3 on that starts with a1a8 (Scid shows
        xboard's moves as sent) and scores the mate as xboard's 100001, which Scid
        shows in pawns; else None."""
        for line in lines:
            words = line.split()
            if (len(words) > 2 and words[0].isdigit() and int(words[0]) >= MIN_DEPTH
                    and words[2] == MATE_COORDINATES and words[1] == "+1000.01"):
                return words[1]
        return None

    @staticmethod
    def stops(log_text):
        """How many times analyze mode was left with "exit"."""
        return len(re.findall(r"^--> exit$", log_text, re.M))

    def analyses(self, log_text):
        """Each analysis Quorvel was asked for: its position and its thinking lines,
        and whether any came after the analysis was left."""
        found = []
        fen = None
        for line in log_text.splitlines():
            if line.startswith("--> setboard "):
                fen = line[len("--> setboard "):]
            elif line == "--> analyze" and fen:
                found.append({"fen": fen, "lines": [], "left": False, "after_exit": []})
            elif line == "--> exit" and found:
                found[-1]["left"] = True
            elif self.thinking.match(line) and found:
                found[-1]["after_exit" if found[-1]["left"] else "lines"].append(line[4:])
        return found

    def check(self, referee, log_text, problems):
        analyses = self.analyses(log_text)
        if len(analyses) < 2:
            problems.append("%d analyses instead of one before and one after the move"
                            % len(analyses))
        for number, analysis in enumerate(analyses, 1):
            label = "analysis %d" % number
            depths = [int(line.split()[0]) for line in analysis["lines"]]
            if depths != list(range(1, len(depths) + 1)):
                problems.append("%s: depths %s, not deepening from 1" % (label, depths))
            for line in analysis["lines"]:
                problem = line_problem(referee, analysis["fen"], line.split()[4:], label)
                if problem:
                    problems.append("%s, in: %s" % (problem, line))
            if not analysis["left"]:
                problems.append("%s: Scid never sent 'exit'" % label)
            for line in analysis["after_exit"]:
                problems.append("%s: a thinking line after 'exit': %s" % (label, line))
        return len(analyses), sum(len(analysis["lines"]) for analysis in analyses)

    def check_shown(self, lines, log_text, black_to_move, problems):
        """The lines shown are the current analysis's thinking lines, as Scid writes
        them: depth, score in pawns for White, moves and time in seconds."""
        analyses = self.analyses(log_text)
        sent = analyses[-1]["lines"] if analyses else []
        expected = []
        for line in sent:
            depth, score, time_cs = (int(word) for word in line.split()[:3])
            score = -score if black_to_move else score
            expected.append("%2d %+5.2f %s (%.2f)" % (depth, score / 100.0,
                                                     " ".join(line.split()[4:]), time_cs / 100.0))
        missing = [line for line in lines if line not in expected]
        if missing:
            problems.append("the window shows lines Quorvel did not send: %s (sent: %s)"
                            % (missing, expected))


def show(title, lines):
    print("  %s:\n    %s" % (title, "\n    ".join(lines) or "nothing"))


def analyse(scid, case, problems):
    side = case["side"]
    window = scid.main_window()
    if not wait_until(lambda: re.search(side.ready, scid.log(), re.M), ENGINE_READY_TIMEOUT_S):
        raise Failure("Quorvel did not finish its start with Scid")

    scid.press(window, "F4")
    shown = wait_until(lambda: side.shown(scid.shown_lines()), ANALYSIS_TIMEOUT_S, 0.5)
    show("start position, depth %s" % shown, scid.shown_lines())
    if not shown:
        raise Failure("the window showed no lines to depth %d" % MIN_DEPTH)
    check_shown(scid, side, False, problems)

    scid.play(window, MOVE)
    after_move = wait_until(lambda: (re.search(side.moved, scid.log(), re.M)
                                     and " b " in (scid.position() or "")
                                     and side.shown(scid.shown_lines())),
                            ANALYSIS_TIMEOUT_S, 0.5)
    show("after %s, depth %s" % (MOVE, after_move), scid.shown_lines())
    if not after_move:
        raise Failure("after the move %s the window showed no new lines" % MOVE)
    check_shown(scid, side, True, problems)

    stop_analysis(scid, window, side, problems)

    # The mate: set up as Scid's FEN entry sets a board, then analysed with F4.
    scid.evaluate("sc_game new; sc_game startBoard {%s}; updateBoard -pgn" % MATE_FEN)
    scid.press(window, "F4")
    mate = wait_until(lambda: side.shows_mate(scid.shown_lines()), ANALYSIS_TIMEOUT_S, 0.5)
    show("mate in one, shown as %s" % mate, scid.shown_lines())
    if not mate:
        problems.append("the window showed no mate in one with %s" % MATE_MOVE)
    elif gdk_works():
        print("  the screen with the mate: %s"
              % screenshot(scid.desktop.display, os.path.join(scid.directory, "mate.png")))
    check_shown(scid, side, False, problems)
    stop_analysis(scid, window, side, problems)


def stop_analysis(scid, window, side, problems):
    stops = side.stops(scid.log())
    scid.press(window, "F4")
    if not wait_until(lambda: side.stops(scid.log()) > stops, STOP_TIMEOUT_S):
        problems.append("F4 did not stop the analysis within %d s" % STOP_TIMEOUT_S)
    if scid.evaluate("set analysis(analyzeMode1)") != "0":
        problems.append("Scid still shows the analysis running after F4")
    # Whatever Quorvel still sent would be in the log by now.
    time.sleep(QUIET_S)


def check_shown(scid, side, black_to_move, problems):
    if isinstance(side, XboardAnalysis):
        side.check_shown(scid.shown_lines(), scid.log(), black_to_move, problems)


def run_case(programs, desktop, workdir, quorvel, case, referee):
    directory = os.path.join(workdir, case["name"])
    os.makedirs(directory)
    scid = Scid(programs, desktop, directory, quorvel, case)
    problems = []
    started = time.monotonic()
    try:
        analyse(scid, case, problems)
    except Failure as failure:
        problems.append(str(failure))
    finally:
        log_text = scid.log()
        scid.stop()
    searches, lines = case["side"].check(referee, log_text, problems)
    print("%s: %d searches, %d lines of moves checked, %.0f s (files in %s)"
          % (case["name"], searches, lines, time.monotonic() - started, directory))
    return ["%s: %s" % (case["name"], problem) for problem in problems]


def main():
    args = script_arguments(__doc__.splitlines()[0])
    programs = require_programs("scid", "wish", *DESKTOP_GAME)
    quorvel = os.path.abspath(args.quorvel)
    workdir = fresh_directory(args.workdir)
    referee = StockfishReferee(programs["stockfish"])

    def play(display):
        failures = []
        for case in CASES:
            case["side"] = (UciAnalysis if case["uci"] else XboardAnalysis)(case)
            failures += run_case(programs, Desktop(display), workdir, quorvel, case, referee)
        return failures

    try:
        return play_on_display(programs["Xvfb"], FIRST_DISPLAY, play)
    finally:
        referee.close()


if __name__ == "__main__":
    sys.exit(main())
