#!/usr/bin/env python3
"""Quorvel plays whole games in GNOME Chess on a virtual X display.

GNOME Chess plays a human against an engine, so the human's moves are clicked with
xdotool, and Stockfish chooses them. GNOME Chess runs with private settings
(GSETTINGS_BACKEND=keyfile) and a private engines.conf holding the entry the README
gives for Quorvel, at its easy level. Quorvel plays White in the first game (GNOME
Chess then sends "go" outside force mode) and Black in the second ("force" and the
bare move, then "go"). GNOME Chess starts the engine in its own working directory,
so Quorvel's log.txt shows every line, and the moves are read from there.

Each game must end by the rules (mate or stalemate, by Stockfish's word, and shown by
GNOME Chess's title) with no "confused" engine, no time-out, and no move that Quorvel
refused.

Exit codes: 0 pass, 1 fail, 77 skip (GNOME Chess, Xvfb, xdotool, dbus or Stockfish
missing).
"""

import os
import re
import subprocess
import sys
import time

from screen_board import board_geometry, require_gdk, square_centre
from stockfish_referee import START_FEN, RefereeError, StockfishReferee
from x_desktop import Program, wait_until
from required_programs import DESKTOP_GAME, require_programs
from xboard_harness import fresh_directory, play_on_display, read_text, script_arguments

ENGINE_ENTRY = """[Quorvel]
protocol=cecp
binary={binary}
option-easy-0=sd 1
option-normal-0=sd 2
option-hard-0=sd 4
"""
SETTINGS = """[org/gnome/Chess]
opponent='Quorvel'
play-as='{human}'
difficulty='easy'
board-side='white'
show-move-hints=false
"""
FIRST_DISPLAY = 180
# Stockfish's search for the human: deep enough to mate the easy level soon.
HUMAN_DEPTH = 8
MAX_PLIES = 300
START_TIMEOUT_S = 30
ENGINE_MOVE_TIMEOUT_S = 30
CLICK_TIMEOUT_S = 5
CLICK_ATTEMPTS = 3
END_TIMEOUT_S = 10
# What GNOME Chess's title says while a game runs, and when the engine failed.
PLAYING_TITLES = {"White to Move", "Black to Move", "White is Thinking…", "Black is Thinking…"}
CONFUSED_TITLE = "Oops!"
# The class (WM_CLASS) of GNOME Chess's windows, as xdotool's pattern.
OWN_WINDOW_CLASS = "^gnome-chess$"
WIN_TITLES = ("White Wins", "Black Wins")
# The square colours of GNOME Chess's board, and its promotion dialog's buttons.
DARK_SQUARE = (186, 189, 182)
PROMOTION_DIALOG = "Select Promotion Type"
PROMOTION_BUTTONS = "qnrb"


class Failure(Exception):
    pass


class GnomeChess:
    def __init__(self, program, dbus_run_session, display, directory, binary, human):
        self.display = display
        self.directory = directory
        config = os.path.join(directory, "config")
        os.makedirs(os.path.join(config, "gnome-chess"))
        os.makedirs(os.path.join(config, "glib-2.0", "settings"))
        with open(os.path.join(config, "gnome-chess", "engines.conf"), "w") as stream:
            stream.write(ENGINE_ENTRY.format(binary=binary))
        with open(os.path.join(config, "glib-2.0", "settings", "keyfile"), "w") as stream:
            stream.write(SETTINGS.format(human=human))
        self.engine_dir = os.path.join(directory, "engine")
        os.makedirs(self.engine_dir)
        # English titles, which tell the game's state.
        environment = dict(os.environ, DISPLAY=display, GSETTINGS_BACKEND="keyfile",
                           XDG_CONFIG_HOME=config, NO_AT_BRIDGE="1", LC_ALL="C.UTF-8",
                           LANGUAGE="C",
                           XDG_DATA_HOME=os.path.join(directory, "data"),
                           XDG_CACHE_HOME=os.path.join(directory, "cache"))
        # GNOME Chess runs its engine in its own working directory.
        self.program = Program([dbus_run_session, "--", program], self.engine_dir, environment,
                               os.path.join(directory, "gnome-chess.out"))

    def stop(self):
        self.program.stop()

    def xdotool(self, *args):
        done = subprocess.run(["xdotool"] + list(args), env=dict(os.environ, DISPLAY=self.display),
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              encoding="utf-8", errors="replace")
        return done.stdout

    def titles(self):
        """The titles of GNOME Chess's own windows: a desktop's other windows, such as
        the one xdg-desktop-portal-gtk opens, have titles of their own."""
        return set(self.xdotool("search", "--class", OWN_WINDOW_CLASS,
                                "getwindowname", "%@").splitlines())

    def log(self):
        return read_text(os.path.join(self.engine_dir, "log.txt"))

    def click(self, x, y):
        self.xdotool("mousemove", str(x), str(y), "click", "1")
        time.sleep(0.2)


def engine_moves(log_text):
    return re.findall(r"^<-- move (\S+)$", log_text, re.M)


def given_moves(log_text):
    """The moves GNOME Chess gave Quorvel: each a bare move behind "force"."""
    return re.findall(r"^--> force\n--> ([a-h][1-8][a-h][1-8][qrbn]?)$", log_text, re.M)


def check_title(chess):
    if CONFUSED_TITLE in chess.titles():
        raise Failure("GNOME Chess: the computer player is confused")


def click_move(chess, geometry, move, given_before):
    for _ in range(CLICK_ATTEMPTS):
        chess.click(*square_centre(geometry, move[0:2]))
        chess.click(*square_centre(geometry, move[2:4]))
        if len(move) == 5:
            dialog = wait_until(lambda: chess.xdotool("search", "--name", PROMOTION_DIALOG).split(),
                                CLICK_TIMEOUT_S)
            if not dialog:
                raise Failure("no promotion dialog for " + move)
            place = chess.xdotool("getwindowgeometry", "--shell", dialog[0])
            values = dict(line.split("=") for line in place.split())
            width = int(values["WIDTH"]) / len(PROMOTION_BUTTONS)
            x = int(values["X"]) + int((PROMOTION_BUTTONS.index(move[4]) + 0.5) * width)
            chess.click(x, int(values["Y"]) + int(values["HEIGHT"]) // 2)
        if wait_until(lambda: len(given_moves(chess.log())) > given_before, CLICK_TIMEOUT_S):
            return
        check_title(chess)
    raise Failure("GNOME Chess did not take the click for " + move)


def play_game(chess, stockfish, human, directory, moves):
    """Plays a whole game into `moves`; how it ended, by Stockfish's word."""
    if not wait_until(lambda: "--> xboard" in chess.log(), START_TIMEOUT_S):
        raise Failure("GNOME Chess did not start Quorvel")
    geometry = wait_until(lambda: board_geometry(chess.display, directory, DARK_SQUARE),
                          START_TIMEOUT_S)
    if not geometry:
        raise Failure("no board on the screen")
    human_side = 0 if human == "white" else 1
    while len(moves) < MAX_PLIES:
        best, ending = stockfish.best_move(START_FEN, moves, HUMAN_DEPTH)
        if ending:
            return ending
        if len(moves) % 2 == human_side:
            click_move(chess, geometry, best, len(moves) // 2)
            moves.append(best)
        else:
            count = len(moves) // 2
            if not wait_until(lambda: len(engine_moves(chess.log())) > count or
                              CONFUSED_TITLE in chess.titles(), ENGINE_MOVE_TIMEOUT_S):
                raise Failure("Quorvel did not move within %d s" % ENGINE_MOVE_TIMEOUT_S)
            check_title(chess)
            moves.append(engine_moves(chess.log())[count])
            # The move is animated before the board takes clicks again.
            time.sleep(0.5)
    raise Failure("no end after %d plies" % MAX_PLIES)


def run_game(programs, display, workdir, quorvel, human):
    directory = os.path.join(workdir, "quorvel-" + ("black" if human == "white" else "white"))
    os.makedirs(directory)
    stockfish = StockfishReferee(programs["stockfish"])
    chess = GnomeChess(programs["gnome-chess"], programs["dbus-run-session"], display,
                       directory, quorvel, human)
    problems = []
    moves, ending = [], None
    try:
        ending = play_game(chess, stockfish, human, directory, moves)
        titles = wait_until(lambda: chess.titles() - PLAYING_TITLES - {"Chess"}, END_TIMEOUT_S)
        # The side that made the last move mates; a stalemate is shown as no win.
        expected = WIN_TITLES[(len(moves) - 1) % 2] if ending == "mate" else None
        if not titles or CONFUSED_TITLE in titles or (expected and expected not in titles) or (
                not expected and titles & set(WIN_TITLES)):
            problems.append("GNOME Chess shows %s after the %s"
                            % (" / ".join(sorted(titles)) or "no end", ending))
        ending = "%s, GNOME Chess shows \"%s\"" % (ending, " / ".join(sorted(titles)))
    except (Failure, RefereeError) as failure:
        problems.append(str(failure))
    finally:
        log_text = chess.log()
        chess.stop()
        stockfish.close()
    for line in re.findall(r"^<-- Illegal move.*$", log_text, re.M):
        problems.append("Quorvel refused a move: " + line[4:])
    print("Quorvel %s: %d plies, %s (files in %s)"
          % ("Black" if human == "white" else "White", len(moves), ending or "no end", directory))
    print("  " + " ".join(moves))
    return problems


def main():
    args = script_arguments(__doc__.splitlines()[0])

    programs = require_programs("gnome-chess", "dbus-run-session", *DESKTOP_GAME)
    require_gdk()
    quorvel = os.path.abspath(args.quorvel)
    workdir = fresh_directory(args.workdir)

    def play(display):
        failures = []
        for human in ("black", "white"):
            failures += run_game(programs, display, workdir, quorvel, human)
        return failures

    return play_on_display(programs["Xvfb"], FIRST_DISPLAY, play)


if __name__ == "__main__":
    sys.exit(main())
