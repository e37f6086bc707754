#!/usr/bin/env python3
"""Quorvel plays itself in Knights, KDE's chess board, on virtual X displays.

Two games side by side, each in a Knights of its own: Quorvel over the xboard
protocol as White against Quorvel over UCI as Black, and the other way round. Knights
runs with a knightsrc written here: both engines registered as a user adds them (a
name, a command and a protocol), Knights' lowest level ("Very Easy", one ply: its
default sends depth 8, which an exhaustive search does not finish in a test) and no
delay before a move is shown. Knights starts its engines in its own working
directory; each engine is registered as a small script that changes to a directory
of its own first, so each keeps a log.txt of its own. The game is started by the
New Game dialog's keys, as a user would.

Each game must end with Knights' "Game over", with both logs telling the same game,
every move legal by Stockfish's word (and the engine's history rule), a mate or
stalemate at its end, the lowest level in every search, and nothing refused.

Exit codes: 0 pass, 1 fail, 77 skip (Knights, Xvfb, xdotool or Stockfish missing).
"""

import os
import re
import shlex
import sys
import threading
import time

import frozen_pieces
from stockfish_referee import START_FEN, RefereeError, StockfishReferee
from x_desktop import Desktop, Program, wait_until
from xboard_harness import (VirtualDisplay, fresh_directory, read_text, require_program,
                            script_arguments)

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
ENGINE_NAMES = {"xboard": "Quorvel xboard", "uci": "Quorvel UCI"}
# (White's protocol, Black's), one game each.
GAMES = [("xboard", "uci"), ("uci", "xboard")]
FIRST_DISPLAY = 200
# Bounds for a loaded machine: a game takes well under a minute on an idle one.
START_TIMEOUT_S = 60
DIALOG_TIMEOUT_S = 30
# No move in either log for this long is a hang; counted from the last move seen.
MOVE_TIMEOUT_S = 60
GAME_TIMEOUT_S = 300
MAIN_TITLE = "Knights"
NEW_GAME_TITLE = "New Game — Knights"
GAME_OVER_TITLE = "Game over — Knights"
MOVE = r"[a-h][1-8][a-h][1-8][qrbn]?"
# UCI's answer when the side to move has no move.
NO_MOVE = "0000"
# Knights' windows, by their class: Qt's titles are not all found by name.
WINDOW_CLASS = "^knights$"


class Failure(Exception):
    pass


def xboard_line(log_text):
    """The game as the xboard engine saw it: the moves it was given and made."""
    return re.findall(r"^(?:--> (?:usermove )?|<-- move )(%s)$" % MOVE, log_text, re.M)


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
    def __init__(self, programs, quorvel, workdir, protocols):
        self.protocols = protocols
        self.name = "%s-white" % protocols[0]
        self.directory = os.path.join(workdir, self.name)
        self.engine_dirs = {}
        entries = []
        for protocol in protocols:
            engine_dir = os.path.join(self.directory, protocol)
            os.makedirs(engine_dir)
            wrapper = os.path.join(engine_dir, "quorvel.sh")
            with open(wrapper, "w") as stream:
                stream.write(WRAPPER.format(directory=shlex.quote(engine_dir),
                                            quorvel=shlex.quote(quorvel)))
            os.chmod(wrapper, 0o755)
            self.engine_dirs[protocol] = engine_dir
            entries.append("%s:%s:%s" % (ENGINE_NAMES[protocol], wrapper, protocol))
        self.home = os.path.join(self.directory, "home")
        config = os.path.join(self.home, ".config")
        os.makedirs(config)
        with open(os.path.join(config, "knightsrc"), "w") as stream:
            stream.write(SETTINGS.format(engines=",".join(entries),
                                         white=ENGINE_NAMES[protocols[0]],
                                         black=ENGINE_NAMES[protocols[1]]))
        self.programs = programs
        self.problems = []
        self.moves = []
        self.ending = None
        self.knights_saw_end = True

    def log(self, protocol):
        return read_text(os.path.join(self.engine_dirs[protocol], "log.txt"))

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
        knights = Program([self.programs["knights"]], self.directory, environment,
                          os.path.join(self.directory, "knights.out"))
        desktop = Desktop(display)
        try:
            self.start(desktop)
            self.wait_for_end(desktop)
        finally:
            knights.stop()

    def start(self, desktop):
        main = window(desktop, MAIN_TITLE, START_TIMEOUT_S)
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
        desktop.keys(dialog, "Return")

    def wait_for_end(self, desktop):
        started = time.monotonic()
        last_count, last_move = 0, time.monotonic()
        while True:
            if window(desktop, GAME_OVER_TITLE):
                return
            # An ending that only the engine's history rule sees: Knights, which
            # knows no such rule, waits for a move that does not come.
            if uci_engine_has_no_move(self.log("uci")):
                self.knights_saw_end = False
                return
            count = sum(move_count(self.log(protocol)) for protocol in self.protocols)
            now = time.monotonic()
            if count != last_count:
                last_count, last_move = count, now
            if now - last_move > MOVE_TIMEOUT_S:
                raise Failure("no move for %d s after %d moves" % (MOVE_TIMEOUT_S, count))
            if now - started > GAME_TIMEOUT_S:
                raise Failure("no end after %d s (%d moves)" % (GAME_TIMEOUT_S, count))
            time.sleep(0.5)

    def check(self, referee):
        xboard_log, uci_log = self.log("xboard"), self.log("uci")
        seen_by_xboard = xboard_line(xboard_log)
        seen_by_uci = uci_line(uci_log)
        # The UCI engine hears nothing after the xboard engine's last move.
        if seen_by_uci is None or seen_by_xboard[:len(seen_by_uci)] != seen_by_uci or \
                len(seen_by_xboard) - len(seen_by_uci) > 1:
            self.problems.append("the engines' logs tell different games:\n  xboard: %s\n  UCI: %s"
                                 % (" ".join(seen_by_xboard), " ".join(seen_by_uci or [])))
            return
        self.moves = seen_by_xboard
        problems, self.ending = frozen_pieces.game_problems(referee, self.moves, "the game")
        self.problems += problems
        if not self.knights_saw_end and not problems:
            if not referee.legal_moves(START_FEN, self.moves):
                self.problems.append("Knights showed no end of the game")
            else:
                self.ending += " by the history rule; UCI has no word for it, so Knights waits"
        if not re.search(r"^--> sd 1$", xboard_log, re.M):
            self.problems.append("the xboard engine was never sent sd 1")
        searches = re.findall(r"^--> go\b.*$", uci_log, re.M)
        deeper = [line for line in searches if line != "--> go depth 1"]
        if not searches or deeper:
            self.problems.append("the UCI engine searched otherwise than at depth 1: %s"
                                 % (deeper[:1] or "no go"))
        for protocol, text in (("xboard", xboard_log), ("uci", uci_log)):
            for line in re.findall(r"^<-- (?:Illegal move|Error).*$", text, re.M):
                self.problems.append("the %s engine answered: %s" % (protocol, line[4:]))


def play_game(game, xvfb):
    try:
        display = VirtualDisplay(xvfb, FIRST_DISPLAY + 10 * GAMES.index(game.protocols))
    except (OSError, RuntimeError) as error:
        game.problems.append("no virtual display: %s" % error)
        return
    try:
        game.play(display.name)
    except Failure as failure:
        game.problems.append(str(failure))
    finally:
        display.stop()


def main():
    args = script_arguments(__doc__.splitlines()[0])
    programs = {
        "knights": require_program("knights", "knights"),
        "Xvfb": require_program("Xvfb", "xvfb"),
        "xdotool": require_program("xdotool", "xdotool"),
        "stockfish": require_program("stockfish", "stockfish"),
    }
    quorvel = os.path.abspath(args.quorvel)
    workdir = fresh_directory(args.workdir)
    games = [KnightsGame(programs, quorvel, workdir, protocols) for protocols in GAMES]
    threads = [threading.Thread(target=play_game, args=(game, programs["Xvfb"]))
               for game in games]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()

    referee = StockfishReferee(programs["stockfish"])
    failures = []
    try:
        for game in games:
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
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
