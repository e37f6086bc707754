#!/usr/bin/env python3
"""Quorvel in ChessX on a virtual X display: its analysis pane, then an engine match
against HoiChess played to the end.

ChessX runs with a private home. Its settings file (chessx.ini) holds the engine
list a user would make: Quorvel, with the protocol of the case, and HoiChess as a
WinBoard engine; analysis pane 1 holds Quorvel and pane 2 HoiChess; the match gives
each side a second a move. Each case uses ChessX as a user does:
  - Ctrl+F2 opens analysis pane 1; a double click on its title makes it a window
    of its own, which the test places (there is no window manager);
  - a click on its Analyze button starts the analysis; the pane's text, selected
    with Ctrl+A, is read back from the X selection and must show a line of moves;
    a second click stops it;
  - Ctrl+Alt+M starts the engine match (pane 1 White, pane 2 Black) and Return
    accepts its parameters. When both engines were sent "quit", Ctrl+C copies the
    game, which must have a result.
Both engines' logs (Quorvel's log.txt, and ChessX's own log of HoiChess) give each
position ChessX sent and the move that came back. Stockfish checks every line of
moves Quorvel showed, every move of the game, that each position follows from the
one before, and that the game's end is one by the rules.

HoiChess runs behind force_before_setboard.py (see there why).

Exit codes: 0 pass, 1 fail, 77 skip (ChessX, HoiChess, Xvfb, xdotool, GTK 3 for
Python or Stockfish missing).
"""

import os
import re
import sys
import time

from stockfish_referee import START_FEN, RefereeError, StockfishReferee, line_problem
from x_desktop import Desktop, Program, selection_reader_works, wait_until
from xboard_harness import (fresh_directory, play_on_display, read_text, require_program,
                            script_arguments, skip)

CASES = [
    {"name": "uci", "protocol": "UCI", "options": ""},
]
FIRST_DISPLAY = 240
SCREEN = "1600x1200x24"
SETTINGS = """[%General]
BuiltinDbInstalled=true
onlineVersionCheck=false
onlineTablebases=false

[Engines]
0\\Name=Quorvel
0\\Command={quorvel}
0\\Options={options}
0\\Directory={quorvel_dir}
0\\Protocol={protocol}
0\\Logging=true
1\\Name=HoiChess
1\\Command={python}
1\\Options={filter} {hoichess} --xboard
1\\Directory={hoichess_dir}
1\\Protocol=WinBoard
1\\Logging=true

[Analysis]
Engine=Quorvel

[Analysis2]
Engine=HoiChess

[Match]
Mode=0
TotalTime={move_ms}
Increment=0
AnnotateEgt=false
AllowBook=false
EngineStarts=false
"""
# ChessX's time for each move of the match, in ms.
MOVE_MS = 1000
MAIN_TITLE = r".* - ChessX"
PANE_TITLE = "Analysis 1"
MATCH_DIALOG = "Match Parameters"
# Where ChessX docks a pane that it opens for the first time: at the top left of
# its main window, with the title at this point.
DOCKED_PANE_TITLE = (40, 9)
# Where the test puts the pane, and its Analyze button: the last one on the top
# row, this far from the right edge.
PANE_PLACE = (0, 620, 700, 400)
ANALYZE_BUTTON = (45, 34)
# Bounds for a loaded machine, each counted from the moment its wait begins.
START_TIMEOUT_S = 90
ANALYSIS_TIMEOUT_S = 90
STOP_TIMEOUT_S = 30
MATCH_TIMEOUT_S = 400
MIN_DEPTH = 3
# A line of ChessX's pane: score, links, moves and depth, such as
# "-1.00 [+] [*] 1. f4 e6 2. Nc3 (depth 6, 0:00:00)".
PANE_LINE = re.compile(r"^[-+]?\d+\.\d+ .*\(depth (\d+), [\d:]+\)$")


class Failure(Exception):
    pass


class ChessX:
    def __init__(self, programs, desktop, directory, quorvel, case):
        self.desktop = desktop
        home = os.path.join(directory, "home")
        config = os.path.join(home, ".config", "chessx")
        os.makedirs(config)
        self.quorvel_dir = os.path.join(directory, "quorvel")
        hoichess_dir = os.path.join(directory, "hoichess")
        os.makedirs(self.quorvel_dir)
        os.makedirs(hoichess_dir)
        with open(os.path.join(config, "chessx.ini"), "w") as stream:
            stream.write(SETTINGS.format(
                quorvel=quorvel, options=case["options"], quorvel_dir=self.quorvel_dir,
                protocol=case["protocol"], python=sys.executable,
                filter=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                    "force_before_setboard.py"),
                hoichess=programs["hoichess"], hoichess_dir=hoichess_dir, move_ms=MOVE_MS))
        self.chessx_logs = os.path.join(home, ".local", "share", "chessx", "chessx", "data", "log")
        environment = dict(desktop.environment, HOME=home, LC_ALL="C.UTF-8", LANGUAGE="C",
                           XDG_RUNTIME_DIR=os.path.join(directory, "runtime"))
        os.makedirs(environment["XDG_RUNTIME_DIR"], mode=0o700)
        self.program = Program([programs["chessx"]], directory, environment,
                               os.path.join(directory, "chessx.out"))

    def stop(self):
        self.program.stop()

    def log(self):
        return read_text(os.path.join(self.quorvel_dir, "log.txt"))

    def hoichess_log(self):
        return read_text(os.path.join(self.chessx_logs, "HoiChess.log"))

    def main_window(self):
        window = self.desktop.wait_window(MAIN_TITLE, START_TIMEOUT_S)
        if not window:
            raise Failure("ChessX did not open its main window")
        return window

    def open_pane(self, window):
        """Analysis pane 1 as a window of its own, placed where the test wants it."""
        self.desktop.keys(window, "ctrl+F2")
        pane = None
        for _ in range(3):
            self.desktop.click(window, *DOCKED_PANE_TITLE, count=2)
            pane = self.desktop.wait_window(PANE_TITLE, 5)
            if pane:
                break
        if not pane:
            raise Failure("analysis pane 1 did not open as a window")
        self.desktop.place(pane, *PANE_PLACE)
        wait_until(lambda: self.desktop.geometry(pane)[2:] == PANE_PLACE[2:], 10)
        return pane

    def press_analyze(self, pane):
        width = self.desktop.geometry(pane)[2]
        self.desktop.click(pane, width - ANALYZE_BUTTON[0], ANALYZE_BUTTON[1])

    def pane_text(self, pane):
        """The pane's text, as the user selects it all and pastes it."""
        width, height = self.desktop.geometry(pane)[2:]
        self.desktop.click(pane, width // 2, height * 2 // 3)
        self.desktop.keys(pane, "ctrl+a")
        return self.desktop.selection("primary")

    def game(self, window):
        """The game as ChessX copies it: its PGN text."""
        self.desktop.keys(window, "ctrl+c")
        return self.desktop.selection("clipboard")


def deepest_shown(text):
    """The greatest depth of the lines of moves the pane shows, or None."""
    depths = [int(match.group(1)) for match in map(PANE_LINE.match, text.splitlines()) if match]
    return max(depths) if depths else None


def fen_of(words):
    """The FEN that a "position" command's words after "position" give, and the moves."""
    if words[0] == "startpos":
        fen, rest = START_FEN, words[1:]
    else:
        fen, rest = " ".join(words[1:7]), words[7:]
    return fen, rest[1:] if rest[:1] == ["moves"] else []


def searches(log_text, sent, received):
    """Each request in a log, in order: (FEN, moves, the move answered or None, the
    lines of moves that came with it). `sent` and `received` are the prefixes of
    the log's lines that ChessX sent and that came back."""
    found = []
    position = None
    for line in log_text.splitlines():
        if line.startswith(sent):
            words = line[len(sent):].split()
            if words[:1] == ["position"]:
                position = fen_of(words[1:])
            elif words[:1] == ["setboard"]:
                position = (" ".join(words[1:]), [])
            elif words[:1] in (["go"], ["analyze"]) and position:
                found.append({"fen": position[0], "moves": position[1], "move": None,
                              "lines": []})
        elif line.startswith(received) and found:
            words = line[len(received):].split()
            if words[:1] in (["bestmove"], ["move"]) and len(words) > 1:
                found[-1]["move"] = words[1]
            elif words[:1] == ["info"] and "pv" in words:
                found[-1]["lines"].append(words[words.index("pv") + 1:])
            elif re.fullmatch(r"\d+", words[0] if words else "") and len(words) > 4:
                found[-1]["lines"].append([w for w in words[4:] if re.fullmatch(
                    r"[a-h][1-8][a-h][1-8][qrbn]?", w)])
    return found


def analyse(chessx, window, problems):
    pane = chessx.open_pane(window)
    requests = len(searches(chessx.log(), "--> ", "<-- "))
    chessx.press_analyze(pane)
    if not wait_until(lambda: len(searches(chessx.log(), "--> ", "<-- ")) > requests,
                      ANALYSIS_TIMEOUT_S):
        raise Failure("the Analyze button sent Quorvel no search")
    text = wait_until(lambda: (lambda shown: shown if (deepest_shown(shown) or 0) >= MIN_DEPTH
                               else None)(chessx.pane_text(pane)), ANALYSIS_TIMEOUT_S, 1)
    print("  the pane shows:\n    " + "\n    ".join((text or "nothing").splitlines()))
    if not text:
        raise Failure("the pane showed no line of moves at depth %d or more" % MIN_DEPTH)
    chessx.press_analyze(pane)


def match_over(chessx):
    return ("--> quit" in chessx.log().splitlines()
            and "<-- quit" in chessx.hoichess_log().splitlines())


def play_match(chessx, window):
    chessx.desktop.keys(window, "ctrl+alt+m")
    dialog = chessx.desktop.wait_window(MATCH_DIALOG, START_TIMEOUT_S)
    if not dialog:
        raise Failure("Ctrl+Alt+M opened no match dialog")
    chessx.desktop.keys(dialog, "Return")
    started = time.monotonic()
    if not wait_until(lambda: match_over(chessx), MATCH_TIMEOUT_S, 1):
        raise Failure("the match did not end within %d s" % MATCH_TIMEOUT_S)
    print("  the match took %.0f s" % (time.monotonic() - started))
    return chessx.game(window)


def game_moves(quorvel_log, hoichess_log):
    """The match's requests, both engines' merged in the order of play: Quorvel as
    White in pane 1 is asked first. Its requests before the match are those of the
    analysis, which sent no move back as a game move."""
    ours = [s for s in searches(quorvel_log, "--> ", "<-- ") if s["move"]]
    theirs = [s for s in searches(hoichess_log, "<-- ", "--> ") if s["move"]]
    # The match's first request is the one from the initial position.
    start = max((i for i, s in enumerate(ours) if s["fen"] == START_FEN and not s["moves"]),
                default=0)
    ours = ours[start:]
    merged = []
    for index in range(max(len(ours), len(theirs))):
        merged += ours[index:index + 1] + theirs[index:index + 1]
    return merged


def same_position(fen, other):
    """Placement, side to move and castling agree (the en-passant field is written
    differently by different programs when no capture is possible)."""
    return fen.split()[:3] == other.split()[:3]


def check_game(referee, requests, pgn, problems):
    """Checks the game's moves and its end; returns the number of plies."""
    fen = START_FEN
    history = [fen]
    for ply, request in enumerate(requests):
        given, _ = referee.describe(request["fen"], request["moves"])
        if not same_position(given, fen):
            problems.append("ply %d: ChessX sent %s where the game stood at %s"
                            % (ply + 1, given, fen))
            return ply
        if request["move"] not in referee.legal_moves(fen):
            problems.append("ply %d: %s is illegal in %s" % (ply + 1, request["move"], fen))
            return ply
        fen = referee.describe(fen, [request["move"]])[0]
        history.append(fen)
    result = re.search(r'^\[Result "([^"]*)"\]', pgn, re.M)
    result = result.group(1) if result else "none"
    ending = referee.ending(fen)
    expected = {"mate": ("0-1", "1-0")[len(requests) % 2 == 1], "stalemate": "1/2-1/2"}
    if ending:
        if result != expected[ending]:
            problems.append("the game ended in %s but ChessX's result is %s" % (ending, result))
    elif result != "1/2-1/2" or not drawn(history):
        problems.append("the game ended with result %s in %s, not by the rules"
                        % (result, fen))
    print("  %d plies, %s, result %s" % (len(requests), ending or "a draw", result))
    return len(requests)


def drawn(history):
    """Whether the game's positions show a draw by repetition, by the 50 moves or by
    material that cannot mate, the draws ChessX calls."""
    keys = [" ".join(fen.split()[:4]) for fen in history]
    pieces = sorted(re.sub(r"[\d/]", "", history[-1].split()[0]).lower())
    return (keys.count(keys[-1]) >= 3 or int(history[-1].split()[4]) >= 100
            or pieces in (["k", "k"], ["b", "k", "k"], ["k", "k", "n"]))


def check_shown_lines(referee, quorvel_log, problems):
    """Every line of moves Quorvel sent is legal where it was sent."""
    count = 0
    for number, request in enumerate(searches(quorvel_log, "--> ", "<-- "), 1):
        for line in request["lines"]:
            count += 1
            problem = line_problem(referee, request["fen"], request["moves"] + line,
                                   "request %d" % number)
            if problem:
                problems.append(problem)
    return count


def run_case(programs, desktop, workdir, quorvel, case, referee):
    directory = os.path.join(workdir, case["name"])
    os.makedirs(directory)
    chessx = ChessX(programs, desktop, directory, quorvel, case)
    problems = []
    pgn = ""
    started = time.monotonic()
    # The match starts Quorvel again, which begins a new log.txt.
    analysis_log = ""
    try:
        window = chessx.main_window()
        analyse(chessx, window, problems)
        analysis_log = chessx.log()
        pgn = play_match(chessx, window)
    except Failure as failure:
        problems.append(str(failure))
    finally:
        quorvel_log, hoichess_log = chessx.log(), chessx.hoichess_log()
        chessx.stop()
    analysis_log = analysis_log or quorvel_log
    print("  the game as ChessX copies it:\n    " + "\n    ".join(pgn.splitlines()))
    try:
        lines = check_shown_lines(referee, analysis_log, problems)
        lines += check_shown_lines(referee, quorvel_log, problems)
        plies = check_game(referee, game_moves(quorvel_log, hoichess_log), pgn, problems)
    except RefereeError as error:
        problems.append(str(error))
        lines = plies = 0
    for line in re.findall(r"^<-- (?:Illegal move|Error).*$", analysis_log + quorvel_log, re.M):
        problems.append("Quorvel refused: " + line[4:])
    print("%s: %d lines of moves and %d plies checked, %.0f s (files in %s)"
          % (case["name"], lines, plies, time.monotonic() - started, directory))
    return ["%s: %s" % (case["name"], problem) for problem in problems]


def main():
    args = script_arguments(__doc__.splitlines()[0])
    programs = {
        "chessx": require_program("chessx", "chessx"),
        "hoichess": require_program("hoichess", "hoichess"),
        "Xvfb": require_program("Xvfb", "xvfb"),
        "xdotool": require_program("xdotool", "xdotool"),
        "stockfish": require_program("stockfish", "stockfish"),
    }
    if not selection_reader_works():
        skip("GTK 3 is not importable by %s (Debian packages python3-gi, gir1.2-gtk-3.0)"
             % sys.executable)
    quorvel = os.path.abspath(args.quorvel)
    workdir = fresh_directory(args.workdir)
    referee = StockfishReferee(programs["stockfish"])

    def play(display):
        failures = []
        for case in CASES:
            failures += run_case(programs, Desktop(display), workdir, quorvel, case, referee)
        return failures

    try:
        return play_on_display(programs["Xvfb"], FIRST_DISPLAY, play, SCREEN)
    finally:
        referee.close()


if __name__ == "__main__":
    sys.exit(main())
