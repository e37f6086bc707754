#!/usr/bin/env python3
"""Quorvel in ChessX on a virtual X display: its analysis pane, then an engine match
against HoiChess played to the end.

ChessX runs with a private home. Its settings file (chessx.ini) holds the engine
list a user would make: Quorvel, with the protocol of the case, and HoiChess as a
WinBoard engine; analysis pane 1 holds Quorvel and pane 2 HoiChess; the match gives
each side a second a move. Each case is two ChessX sessions, each with a log.txt of
its own, used as a user does:
  - analysis: Ctrl+F2 opens analysis pane 1; a double click on its title makes it
    a window of its own, which the test places (there is no window manager). A
    click on its Analyze button starts the analysis; the pane's text, selected with
    Ctrl+A, is read back from the X selection and must show a line of moves;
  - mate (UCI only): ChessX opens a file whose game starts from a mate in one,
    Ra8#; the Analyze button's pane must show it as a mate from depth 3 on, such as
    "Mate in 1 [+] [*] 1. Ra8# (depth 7, 0:00:00)";
  - match: Ctrl+Alt+M starts the engine match (pane 1 White, pane 2 Black) and
    Return accepts its parameters. When both engines were sent "quit", Ctrl+C
    copies the game, which must have a result.
Both engines' logs (Quorvel's log.txt, and ChessX's own log of HoiChess) give each
position ChessX sent and the move that came back. Stockfish checks every line of
moves Quorvel sent, every move of the game, that each position follows from the
one before, and that the game's end and ChessX's result agree with the rules.

HoiChess runs behind force_before_setboard.py (see there why).

Exit codes: 0 pass, 1 fail, 77 skip (ChessX, HoiChess, Xvfb, xdotool, GTK 3 for
Python or Stockfish missing).
"""

import os
import re
import sys
import time

from screen_board import gdk_works, screenshot
from stockfish_referee import START_FEN, RefereeError, StockfishReferee, line_problem
from x_desktop import Desktop, Program, selection_reader_works, wait_until
from required_programs import DESKTOP_GAME, require_programs, skip
from xboard_harness import fresh_directory, play_on_display, read_text, script_arguments

# Quorvel's command-line options for each part. Over the xboard protocol ChessX asks
# for a timed search ("st"), which Quorvel answers at its depth; the pane shows no
# line that took no time (0 cs), so the analysis searches deep enough to take some.
CASES = [
    {"name": "uci", "protocol": "UCI", "analysis_options": "", "match_options": "",
     "mate": True},
    {"name": "winboard", "protocol": "WinBoard", "analysis_options": "-d 6",
     "match_options": "", "mate": False},
]
# A game that starts from a mate in one, Ra8#, which ChessX opens from the command
# line; its pane must show the mate.
MATE_PGN = """[Event "?"]
[SetUp "1"]
[FEN "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"]

*
"""
MATE_SHOWN = re.compile(r"#|M1|[Mm]ate")
FIRST_DISPLAY = 320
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
# A point on the pane's first line of text.
FIRST_LINE = (200, 64)
# Bounds for a loaded machine, each counted from the moment its wait begins.
START_TIMEOUT_S = 90
ANALYSIS_TIMEOUT_S = 90
MATCH_TIMEOUT_S = 400
END_TIMEOUT_S = 30
MIN_DEPTH = 3
# A line of ChessX's pane: score, links, moves and depth, such as
# "-1.00 [+] [*] 1. f4 e6 2. Nc3 (depth 6, 0:00:00)".
PANE_LINE = re.compile(r"^[-+]?\d+\.\d+ .*\(depth (\d+), [\d:]+\)$")


class Failure(Exception):
    pass


class LogWatch:
    """A log file that each start of its engine begins anew: read often, it gives
    the whole log of every process seen. (After a match ChessX starts the panes'
    engines again, and the new process's log.txt replaces the match's.)"""

    def __init__(self, path):
        self.path = path
        self.finished = []
        self.current = ""

    def read(self):
        text = read_text(self.path)
        if not text.startswith(self.current):
            self.finished.append(self.current)
        self.current = text
        return self.logs()

    def logs(self):
        return self.finished + [self.current]


class ChessX:
    def __init__(self, programs, desktop, directory, quorvel, case, options, files=()):
        self.desktop = desktop
        self.directory = directory
        self.protocol = case["protocol"]
        home = os.path.join(directory, "home")
        config = os.path.join(home, ".config", "chessx")
        os.makedirs(config)
        self.quorvel_dir = os.path.join(directory, "quorvel")
        hoichess_dir = os.path.join(directory, "hoichess")
        os.makedirs(self.quorvel_dir)
        os.makedirs(hoichess_dir)
        with open(os.path.join(config, "chessx.ini"), "w") as stream:
            stream.write(SETTINGS.format(
                quorvel=quorvel, options=options, quorvel_dir=self.quorvel_dir,
                protocol=case["protocol"], python=sys.executable,
                filter=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                    "force_before_setboard.py"),
                hoichess=programs["hoichess"], hoichess_dir=hoichess_dir, move_ms=MOVE_MS))
        self.quorvel_log = LogWatch(os.path.join(self.quorvel_dir, "log.txt"))
        self.hoichess_log = LogWatch(os.path.join(home, ".local", "share", "chessx", "chessx",
                                                  "data", "log", "HoiChess.log"))
        environment = dict(desktop.environment, HOME=home, LC_ALL="C.UTF-8", LANGUAGE="C",
                           XDG_RUNTIME_DIR=os.path.join(directory, "runtime"))
        os.makedirs(environment["XDG_RUNTIME_DIR"], mode=0o700)
        self.program = Program([programs["chessx"], *files], directory, environment,
                               os.path.join(directory, "chessx.out"))

    def stop(self):
        self.program.stop()

    def log(self):
        return self.quorvel_log.read()[-1]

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

    def first_line(self, pane):
        """The pane's first line, as the user selects it with a triple click. (With a
        game from a file, Ctrl+A would go to the game and ask for a comment.)"""
        self.desktop.click(pane, *FIRST_LINE, count=3)
        return self.desktop.selection("primary")

    def game(self, window):
        """The game as ChessX copies it: its PGN text."""
        self.desktop.keys(window, "ctrl+c")
        return self.desktop.selection("clipboard")


def deep_enough(text):
    """The pane's text when it shows a line of moves of MIN_DEPTH or more, else None."""
    depths = [int(match.group(1)) for match in map(PANE_LINE.match, text.splitlines()) if match]
    return text if depths and max(depths) >= MIN_DEPTH else None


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
            elif words[:1] and words[0].isdigit() and len(words) > 4:
                # A thinking line: ply, score, time, nodes and the moves.
                found[-1]["lines"].append(words[4:])
    return found


def analyse(chessx, window):
    pane = chessx.open_pane(window)
    requests = len(searches(chessx.log(), "--> ", "<-- "))
    chessx.press_analyze(pane)
    if not wait_until(lambda: len(searches(chessx.log(), "--> ", "<-- ")) > requests,
                      ANALYSIS_TIMEOUT_S):
        raise Failure("the Analyze button sent Quorvel no search")
    text = wait_until(lambda: deep_enough(chessx.pane_text(pane)), ANALYSIS_TIMEOUT_S, 1)
    print("  the pane shows:\n    " + "\n    ".join((text or "nothing").splitlines()))
    if not text:
        raise Failure("the pane showed no line of moves at depth %d or more" % MIN_DEPTH)
    if chessx.protocol == "UCI":
        whole_movetime(chessx, pane)


def shows_mate(text):
    """The pane's text when a line from depth 3 on starts with Ra8 and shows it as a
    mate, else None."""
    for line in text.splitlines():
        depth = re.search(r"\(depth (\d+),", line)
        if depth and int(depth.group(1)) >= MIN_DEPTH and "Ra8" in line and MATE_SHOWN.search(line):
            return text
    return None


def analyse_mate(chessx, window):
    """The mate in one of the file ChessX opened, in the analysis pane."""
    pane = chessx.open_pane(window)
    chessx.press_analyze(pane)
    text = wait_until(lambda: shows_mate(chessx.first_line(pane)), ANALYSIS_TIMEOUT_S, 1)
    if gdk_works():
        print("  the screen with the mate: %s"
              % screenshot(chessx.desktop.display, os.path.join(chessx.directory, "mate.png")))
    print("  the pane shows the mate:\n    "
          + "\n    ".join((text or chessx.first_line(pane) or "nothing").splitlines()))
    if not text:
        raise Failure("the pane showed no mate in one with Ra8 from depth %d" % MIN_DEPTH)


def timed_analysis(log_text):
    """In the log, the first analysis ChessX timed with "go movetime" that has been
    answered: its time, its completed depths, the depth its deadline cut and whether
    anything but the deadline ended it; None while there is none."""
    for search in re.finditer(r"^--> go movetime (\d+)\n((?:(?!--> go ).*\n)*?)<-- bestmove ",
                              log_text, re.M):
        said = search.group(2)
        completed = [int(d) for d in re.findall(r"^<-- info depth (\d+) seldepth ", said, re.M)]
        cut = re.search(r"^<-- info depth (\d+) currmove ", said, re.M)
        return (int(search.group(1)), completed, cut and int(cut.group(1)),
                bool(re.search(r"^--> ", said, re.M)))
    return None


def whole_movetime(chessx, pane):
    """ChessX analyses with "go movetime": Quorvel goes on deepening until the
    deadline cuts a depth, and the pane shows the deepest depth it completed."""
    timed = wait_until(lambda: timed_analysis(chessx.log()), ANALYSIS_TIMEOUT_S, 0.5)
    if not timed:
        raise Failure("ChessX's analysis got no answer to a go movetime")
    movetime, completed, cut, interrupted = timed
    print("  go movetime %d: depths %s completed, depth %s cut at the deadline"
          % (movetime, completed, cut))
    if interrupted:
        return  # ChessX said something during it: it was not left to its time
    if not completed or cut != completed[-1] + 1:
        raise Failure("go movetime %d ended before its deadline: depths %s, cut %s"
                      % (movetime, completed, cut))
    shown = wait_until(lambda: shown_depth(chessx.pane_text(pane), completed[-1]), 10, 1)
    if not shown:
        raise Failure("the pane does not show depth %d" % completed[-1])


def shown_depth(text, depth):
    depths = [int(match.group(1)) for match in map(PANE_LINE.match, text.splitlines()) if match]
    return depth in depths


def match_over(chessx):
    """Whether both engines of the match were sent "quit"."""
    return (any("--> quit" in log.splitlines() for log in chessx.quorvel_log.read())
            and any("<-- quit" in log.splitlines() for log in chessx.hoichess_log.read()))


def play_match(chessx, window):
    chessx.desktop.keys(window, "ctrl+alt+m")
    dialog = chessx.desktop.wait_window(MATCH_DIALOG, START_TIMEOUT_S)
    if not dialog:
        raise Failure("Ctrl+Alt+M opened no match dialog")
    chessx.desktop.keys(dialog, "Return")
    started = time.monotonic()
    # Frequent reads keep the match's logs before the engines started after it
    # begin theirs.
    if not wait_until(lambda: match_over(chessx), MATCH_TIMEOUT_S, 0.05):
        raise Failure("the match did not end within %d s" % MATCH_TIMEOUT_S)
    print("  the match took %.0f s" % (time.monotonic() - started))
    # ChessX then offers the next game's parameters, which the user declines, and
    # the game can be copied.
    pgn = wait_until(lambda: finished_game(chessx, window), END_TIMEOUT_S, 1)
    return pgn or chessx.game(window)


def finished_game(chessx, window):
    """The game copied with its result, or None while ChessX gives no result."""
    for dialog in chessx.desktop.windows(MATCH_DIALOG):
        chessx.desktop.keys(dialog, "Escape")
    pgn = chessx.game(window)
    return pgn if re.search(r'^\[Result "(1-0|0-1|1/2-1/2)"\]', pgn, re.M) else None


def ply_of(fen):
    """The number of plies played before the position, by its FEN's move number and
    side to move."""
    fields = fen.split()
    return (int(fields[5]) - 1) * 2 + (fields[1] == "b")


def same_position(fen, other):
    """Placement, side to move and castling agree (the en-passant field is written
    differently by different programs when no capture is possible)."""
    return fen.split()[:3] == other.split()[:3]


def match_positions(referee, logs, problems):
    """The match's positions by ply, from every position ChessX sent either engine,
    and the moves the engines answered, by ply.

    After the match ChessX starts both engines again for its panes and sends them
    the last position; the logs of those processes give that position, but only the
    match's own processes (those with the most requests) give moves."""
    positions = {0: START_FEN}
    moves = {}
    for requests in logs:
        most = max(requests, key=len, default=[])
        for request in (r for process in requests for r in process):
            fen = referee.describe(request["fen"], request["moves"])[0]
            ply = ply_of(fen)
            if not same_position(positions.setdefault(ply, fen), fen):
                problems.append("ChessX sent %s and %s for ply %d" % (positions[ply], fen, ply))
        for request in most:
            if request["move"]:
                moves[ply_of(referee.describe(request["fen"], request["moves"])[0])] = \
                    request["move"]
    return positions, moves


def check_game(referee, positions, moves, pgn, problems):
    """Checks that each position follows from the one before by a legal move, the
    engines' own where they are known, and that the game's end and ChessX's result
    agree with the rules; returns the number of plies."""
    result = re.search(r'^\[Result "([^"]*)"\]', pgn, re.M)
    result = result.group(1) if result else "none"
    # ChessX's game says how long it was; after it, an engine that ChessX asks
    # about the last position answers a move that is no part of the game.
    last = pgn_plies(pgn) if result != "none" else max(positions)
    if last not in positions and last - 1 in moves and last - 1 in positions:
        # The last move was answered, and the logs end before anyone saw its position.
        positions[last] = referee.describe(positions[last - 1], [moves[last - 1]])[0]
    beyond = sorted(ply for ply in positions if ply > last)
    if beyond:
        problems.append("ChessX sent positions of plies %s, after its game of %d" % (beyond, last))
    history = [positions[ply] for ply in range(last + 1) if ply in positions]
    if len(history) != last + 1:
        problems.append("no position for plies %s" % sorted(set(range(last + 1)) - set(positions)))
        return 0
    for ply in range(last):
        legal = referee.legal_moves(history[ply])
        made = [move for move in ([moves[ply]] if ply in moves else sorted(legal))
                if move in legal
                and same_position(referee.describe(history[ply], [move])[0], history[ply + 1])]
        if not made:
            how = ("any legal move" if ply not in moves else "the engine's move %s (%s)"
                   % (moves[ply], "legal" if moves[ply] in legal else "illegal"))
            problems.append("ply %d: %s does not follow from %s by %s"
                            % (ply + 1, history[ply + 1], history[ply], how))
            return ply
    ending = referee.ending(history[-1])
    expected = {"mate": ("1-0", "0-1")[last % 2 == 0], "stalemate": "1/2-1/2"}
    if ending:
        if result != expected[ending]:
            problems.append("the game ended in %s but ChessX's result is %s" % (ending, result))
    elif result != "1/2-1/2" or not drawn(history):
        problems.append("the game ended with result %s in %s, not by the rules"
                        % (result, history[-1]))
    print("  %d plies, %s, result %s" % (last, ending or "a draw", result))
    return last


def pgn_plies(pgn):
    """The number of moves in a PGN game's move text."""
    text = re.sub(r"\{[^}]*\}", " ", re.sub(r"^\[.*\]$", "", pgn, flags=re.M))
    return len([word for word in text.split()
                if not re.fullmatch(r"\d+\.+|1-0|0-1|1/2-1/2|\*", word)])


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


def run_part(programs, desktop, directory, quorvel, case, part):
    """Runs one ChessX session for the part, "analysis" or "match"; returns the
    problems, Quorvel's log, HoiChess's log and the game."""
    files = []
    if part == "mate":
        os.makedirs(os.path.join(directory, part))
        files = [os.path.join(directory, part, "mate.pgn")]
        with open(files[0], "w") as stream:
            stream.write(MATE_PGN)
    chessx = ChessX(programs, desktop, os.path.join(directory, part), quorvel, case,
                    case.get(part + "_options", ""), files)
    problems = []
    pgn = ""
    try:
        window = chessx.main_window()
        if part == "analysis":
            analyse(chessx, window)
        elif part == "mate":
            analyse_mate(chessx, window)
        else:
            pgn = play_match(chessx, window)
    except Failure as failure:
        problems.append("%s: %s" % (part, failure))
    finally:
        quorvel_logs = chessx.quorvel_log.read()
        hoichess_logs = chessx.hoichess_log.read()
        chessx.stop()
    for line in re.findall(r"^<-- (?:Illegal move|Error).*$", "".join(quorvel_logs), re.M):
        problems.append("%s: Quorvel refused: %s" % (part, line[4:]))
    return problems, quorvel_logs, hoichess_logs, pgn


def run_case(programs, desktop, workdir, quorvel, case, referee):
    directory = os.path.join(workdir, case["name"])
    started = time.monotonic()
    problems, analysis_logs, _, _ = run_part(programs, desktop, directory, quorvel, case,
                                             "analysis")
    if case["mate"]:
        found, mate_logs, _, _ = run_part(programs, desktop, directory, quorvel, case, "mate")
        problems += found
        analysis_logs += mate_logs
    found, quorvel_logs, hoichess_logs, pgn = run_part(programs, desktop, directory, quorvel,
                                                       case, "match")
    problems += found
    print("  the game as ChessX copies it:\n    " + "\n    ".join(pgn.splitlines()))
    try:
        lines = sum(check_shown_lines(referee, log, problems)
                    for log in analysis_logs + quorvel_logs)
        positions, moves = match_positions(
            referee, [[searches(log, "--> ", "<-- ") for log in quorvel_logs],
                      [searches(log, "<-- ", "--> ") for log in hoichess_logs]], problems)
        plies = check_game(referee, positions, moves, pgn, problems)
    except RefereeError as error:
        problems.append(str(error))
        lines = plies = 0
    print("%s: %d lines of moves and %d plies checked, %.0f s (files in %s)"
          % (case["name"], lines, plies, time.monotonic() - started, directory))
    return ["%s: %s" % (case["name"], problem) for problem in problems]


def main():
    args = script_arguments(__doc__.splitlines()[0])
    programs = require_programs("chessx", "hoichess", *DESKTOP_GAME)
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
