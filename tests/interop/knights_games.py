#!/usr/bin/env python3
"""Quorvel plays itself in Knights, KDE's chess board, on virtual X displays.

Three games side by side, each in a Knights of its own: Quorvel against itself over
the xboard protocol, Quorvel over the xboard protocol as White against Quorvel over
UCI as Black, and the other way round. Knights runs with a knightsrc written here:
both engines registered as a user adds them (a name, a command and a protocol),
Knights' lowest level ("Very Easy", one ply: its default sends depth 8, which an
exhaustive search does not finish in a test) and no delay before a move is shown.
Knights starts its engines in its own working
directory; each engine is registered as a small script that changes to a directory
of its own first, so each keeps a log.txt of its own. The game is started by the
New Game dialog's keys, as a user would.

Each game must end with Knights' "Game over" (or, over UCI, with "bestmove 0000" in
an ending only the engine's history rule sees), with both logs telling the same game,
every move legal by Stockfish's word (and the engine's history rule), a mate or
stalemate at its end, the lowest level in every search, and nothing refused. A game
that Knights itself spoils is played again (see KNIGHTS_FAULT), its moves checked as
far as they went; when Knights spoils every attempt at a game, the test skips.

Exit codes: 0 pass, 1 fail, 77 skip (Knights, Xvfb, xdotool or Stockfish missing, or
every attempt at a game spoiled by Knights).
"""

import os
import re
import shlex
import sys
import threading
import time

import frozen_pieces
from human_game import MOVE, refusals, xboard_line
from screen_board import gdk_works, screenshot
from stockfish_referee import START_FEN, RefereeError, StockfishReferee
from x_desktop import Desktop, Program, wait_until
from required_programs import DESKTOP_GAME, require_programs, skip
from xboard_harness import VirtualDisplay, fresh_directory, read_text, script_arguments

SETTINGS = """[KgDifficulty]
Level=Very Easy

[Notification Messages]
askDiscard=false

[Preferences]
playSounds=false
animationSpeed=Instant

[Protocols]
computerDelay=0
color=White
engineConfigurations={engines}
player1Program={white}
player1Protocol=XBoard
player2Program={black}
player2Protocol=XBoard
"""
WRAPPER = "#!/bin/sh\ncd {directory} || exit 1\nexec {quorvel}\n"
COLOURS = ("white", "black")
# (White's protocol, Black's), one game each.
GAMES = [("xboard", "xboard"), ("xboard", "uci"), ("uci", "xboard")]
FIRST_DISPLAY = 200
# Bounds for a loaded machine: a game takes well under a minute on an idle one.
START_TIMEOUT_S = 60
DIALOG_TIMEOUT_S = 30
# No move in either log for this long is a hang; counted from the last move seen.
MOVE_TIMEOUT_S = 60
# From a UCI engine's "bestmove 0000" to Knights' window for the end of the game.
END_SHOWN_TIMEOUT_S = 10
GAME_TIMEOUT_S = 150
MAIN_TITLE = "Knights"
NEW_GAME_TITLE = "New Game — Knights"
GAME_OVER_TITLE = "Game over — Knights"
# Knights turns each engine's move into its short algebraic notation and back, and
# leaves out what tells the move apart: a pawn's capture c2b3 becomes "b3", which
# the pawn on b2 may also reach. It then finds "more than one possible move" and
# stops, or ends with a segmentation fault, in about every other game of this
# length, over either protocol. Such a game is played again.
KNIGHTS_FAULT = "Found more than one possible move"
ATTEMPTS = 12
# No new attempt starts after this long, so that the test ends within its bound.
REPLAY_BUDGET_S = 200
# UCI's answer when the side to move has no move.
NO_MOVE = "0000"
# Knights' windows, by their class: Qt's titles are not all found by name.
WINDOW_CLASS = "^knights$"


class Failure(Exception):
    pass


class KnightsTrouble(Failure):
    """Knights failed on its own: the game says nothing about Quorvel."""


def uci_line(log_text):
    """The game as the UCI engine saw it: the last position and its answer to it."""
    positions = re.findall(r"^--> position startpos(?: moves((?: %s)*))?$" % MOVE, log_text, re.M)
    answers = re.findall(r"^<-- bestmove (\S+)", log_text, re.M)
    if not positions or len(answers) < len(positions):
        return None
    answer = answers[len(positions) - 1]
    return positions[-1].split() + ([] if answer == NO_MOVE else [answer])


def uci_engine_has_no_move(log_text):
    """Whether the UCI engine's last answer says that it has no move."""
    answers = re.findall(r"^<-- bestmove (\S+)", log_text, re.M)
    return bool(answers) and answers[-1] == NO_MOVE


def engine_name(colour, protocol):
    return "Quorvel %s %s" % (protocol, colour)


def move_count(log_text):
    return len(re.findall(r"^<-- (?:move|bestmove) ", log_text, re.M))


def window(desktop, title, timeout_s=0):
    """A visible window of Knights with the title, or None after the time."""
    def find():
        found = desktop.xdotool("search", "--onlyvisible", "--class", WINDOW_CLASS).split()
        return [each for each in found
                if desktop.xdotool("getwindowname", each).strip() == title]
    found = wait_until(find, timeout_s, 0.2)
    return found[0] if found else None


class KnightsGame:
    def __init__(self, programs, quorvel, workdir, protocols, attempt):
        self.protocols = protocols
        self.name = "%s-%s" % protocols
        self.directory = os.path.join(workdir, self.name, "attempt-%d" % attempt)
        self.engine_dirs = {}
        entries = []
        for colour, protocol in zip(COLOURS, protocols):
            engine_dir = os.path.join(self.directory, colour)
            os.makedirs(engine_dir)
            wrapper = os.path.join(engine_dir, "quorvel.sh")
            with open(wrapper, "w") as stream:
                stream.write(WRAPPER.format(directory=shlex.quote(engine_dir),
                                            quorvel=shlex.quote(quorvel)))
            os.chmod(wrapper, 0o755)
            self.engine_dirs[colour] = engine_dir
            entries.append("%s:%s:%s" % (engine_name(colour, protocol), wrapper, protocol))
        self.home = os.path.join(self.directory, "home")
        config = os.path.join(self.home, ".config")
        os.makedirs(config)
        with open(os.path.join(config, "knightsrc"), "w") as stream:
            stream.write(SETTINGS.format(engines=",".join(entries),
                                         white=engine_name("white", protocols[0]),
                                         black=engine_name("black", protocols[1])))
        self.programs = programs
        self.problems = []
        self.moves = []
        self.ending = None
        self.knights_saw_end = True
        self.trouble = None

    def log(self, colour):
        return read_text(os.path.join(self.engine_dirs[colour], "log.txt"))

    def engines(self):
        """(colour, protocol, log text) of both engines."""
        return [(colour, protocol, self.log(colour))
                for colour, protocol in zip(COLOURS, self.protocols)]

    def play(self, display):
        runtime = os.path.join(self.home, "runtime")
        os.makedirs(runtime, mode=0o700)
        # English titles, which tell the game's state; settings of its own.
        environment = dict(os.environ, DISPLAY=display, HOME=self.home,
                           XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                           XDG_DATA_HOME=os.path.join(self.home, "data"),
                           XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                           XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb",
                           LC_ALL="C.UTF-8", LANGUAGE="C")
        self.output = os.path.join(self.directory, "knights.out")
        self.knights = Program([self.programs["knights"]], self.directory, environment, self.output)
        knights = self.knights
        desktop = Desktop(display)
        try:
            self.start(desktop)
            self.wait_for_end(desktop)
        except Failure:
            # What Knights showed when it failed, for the one who reads the failure.
            if gdk_works():
                screenshot(display, os.path.join(self.directory, "screen.png"))
            raise
        finally:
            knights.stop()

    def start(self, desktop):
        # A display that resets after the last attempt's Knights may turn the next
        # one away: Knights then ends at once, and the game is played again.
        main = wait_until(lambda: self.knights.process.poll() is not None or
                          window(desktop, MAIN_TITLE), START_TIMEOUT_S, 0.2)
        self.check_knights()
        if not main:
            raise Failure("Knights showed no window within %d s" % START_TIMEOUT_S)
        dialog = None
        for _ in range(3):
            desktop.keys(main, "ctrl+n")
            dialog = window(desktop, NEW_GAME_TITLE, DIALOG_TIMEOUT_S / 3)
            if dialog:
                break
        if not dialog:
            raise Failure("Knights showed no New Game dialog")
        # A dialog that has only just come up may not take the key yet.
        for _ in range(3):
            desktop.keys(dialog, "Return")
            if wait_until(lambda: not window(desktop, NEW_GAME_TITLE), DIALOG_TIMEOUT_S / 3):
                return
        raise Failure("the New Game dialog did not take Return")

    def wait_for_end(self, desktop):
        started = time.monotonic()
        last_count, last_move = 0, time.monotonic()
        while True:
            self.check_knights()
            if window(desktop, GAME_OVER_TITLE):
                return
            # An ending that only the engine's history rule sees: Knights, which
            # knows no such rule, waits for a move that does not come.
            engines = self.engines()
            if any(protocol == "uci" and uci_engine_has_no_move(text)
                   for _, protocol, text in engines):
                # A mate or stalemate Knights sees itself: its window may come up
                # only after the UCI engine's "bestmove 0000".
                if wait_until(lambda: window(desktop, GAME_OVER_TITLE), END_SHOWN_TIMEOUT_S):
                    return
                self.knights_saw_end = False
                return
            count = sum(move_count(text) for _, _, text in engines)
            now = time.monotonic()
            if count != last_count:
                last_count, last_move = count, now
            if now - last_move > MOVE_TIMEOUT_S:
                raise Failure("no move for %d s after %d moves" % (MOVE_TIMEOUT_S, count))
            if now - started > GAME_TIMEOUT_S:
                raise Failure("no end after %d s (%d moves)" % (GAME_TIMEOUT_S, count))
            time.sleep(0.5)

    def check_knights(self):
        """Raises KnightsTrouble when Knights itself failed."""
        if KNIGHTS_FAULT in read_text(self.output):
            raise KnightsTrouble("Knights: \"%s\" after %s" % (
                KNIGHTS_FAULT, self.last_move()))
        code = self.knights.process.poll()
        if code is not None:
            raise KnightsTrouble("Knights ended with code %d after %s" % (code, self.last_move()))

    def last_move(self):
        line = max((seen_line(protocol, text) or [] for _, protocol, text in self.engines()),
                   key=len)
        return "%s (ply %d)" % (line[-1], len(line)) if line else "no move"

    def partial_problems(self, referee):
        """What is wrong with the moves of a game that Knights cut short."""
        line = max((seen_line(protocol, text) or [] for _, protocol, text in self.engines()),
                   key=len)
        index = frozen_pieces.first_unplayable(referee, line)
        if index is None:
            return []
        return ["%s %s: %s is illegal after %s" % (self.name, os.path.basename(self.directory),
                                                   line[index], " ".join(line[:index]))]

    def check(self, referee):
        engines = self.engines()
        views = [seen_line(protocol, text) or [] for _, protocol, text in engines]
        self.moves = max(views, key=len)
        # An engine hears nothing after the other one's last move.
        if any(self.moves[:len(view)] != view or len(self.moves) - len(view) > 1
               for view in views):
            self.problems.append("the engines' logs tell different games:\n  " + "\n  ".join(
                "%s: %s" % (colour, " ".join(view)) for (colour, _, _), view in zip(engines, views)))
            return
        problems, self.ending = frozen_pieces.game_problems(referee, self.moves, "the game")
        self.problems += problems
        if not self.knights_saw_end and not problems:
            if not referee.legal_moves(START_FEN, self.moves):
                self.problems.append("Knights showed no end of the game")
            else:
                self.ending += " by the history rule; UCI has no word for it, so Knights waits"
        for colour, protocol, text in engines:
            if not lowest_level(protocol, text):
                self.problems.append("the %s engine was not held to one ply" % colour)
            for line in refusals(text):
                self.problems.append("the %s engine answered: %s" % (colour, line[4:]))


def seen_line(protocol, log_text):
    return xboard_line(log_text) if protocol == "xboard" else uci_line(log_text)


def lowest_level(protocol, log_text):
    """Whether the engine was sent Knights' lowest level, and never more."""
    if protocol == "xboard":
        return re.findall(r"^--> sd (\S+)$", log_text, re.M) == ["1"]
    searches = re.findall(r"^--> go\b.*$", log_text, re.M)
    return bool(searches) and all(line == "--> go depth 1" for line in searches)


def play_game(programs, quorvel, workdir, protocols, played):
    """Plays the game until Knights itself holds, within the attempts and the time;
    appends each attempt to `played`."""
    first_display = FIRST_DISPLAY + 10 * GAMES.index(protocols)
    display = None
    started = time.monotonic()
    try:
        for attempt in range(1, ATTEMPTS + 1):
            game = KnightsGame(programs, quorvel, workdir, protocols, attempt)
            played.append(game)
            try:
                # A display that went down with a Knights that crashed is started anew.
                if not (display and display.alive()):
                    if display:
                        display.stop()
                    display = VirtualDisplay(programs["Xvfb"], first_display)
                game.play(display.name)
                return
            except (OSError, RuntimeError) as error:
                game.problems.append("no virtual display: %s" % error)
                return
            except KnightsTrouble as trouble:
                game.trouble = str(trouble)
                if time.monotonic() - started > REPLAY_BUDGET_S:
                    return
            except Failure as failure:
                game.problems.append(str(failure))
                return
    finally:
        if display:
            display.stop()


def main():
    args = script_arguments(__doc__.splitlines()[0])
    programs = require_programs("knights", *DESKTOP_GAME)
    quorvel = os.path.abspath(args.quorvel)
    workdir = fresh_directory(args.workdir)
    attempts = {protocols: [] for protocols in GAMES}
    threads = [threading.Thread(target=play_game,
                                args=(programs, quorvel, workdir, protocols, attempts[protocols]))
               for protocols in GAMES]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    referee = StockfishReferee(programs["stockfish"])
    failures, spoiled = [], []
    try:
        for played in attempts.values():
            # The moves of a game that Knights spoiled are checked as far as they go.
            for game in played:
                if game.trouble:
                    print("%s %s: %s" % (game.name, os.path.basename(game.directory), game.trouble))
                    failures += game.partial_problems(referee)
            game = played[-1]
            if game.trouble:
                spoiled.append(game.name)
                continue
            if not game.problems:
                game.check(referee)
            print("%s: %d plies, %s (files in %s)" % (
                game.name, len(game.moves), game.ending or "no end", game.directory))
            failures += ["%s: %s" % (game.name, problem) for problem in game.problems]
    except RefereeError as error:
        failures.append(str(error))
    finally:
        referee.close()
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        return 1
    if spoiled:
        skip("Knights spoiled every attempt at %s, so they say nothing about Quorvel"
             % " and ".join(spoiled))
    return 0


if __name__ == "__main__":
    sys.exit(main())
