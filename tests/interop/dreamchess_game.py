#!/usr/bin/env python3
"""Quorvel plays a whole game in DreamChess, on a virtual X display.

DreamChess draws its board in 3D (OpenGL, which Xvfb's software renderer serves) and
takes the human's moves from its keys: the arrow keys move a ring over the squares
and Enter picks a square; a promotion asks for the piece the same way. Stockfish
chooses the human's moves, White; Quorvel plays Black at DreamChess's level 1 (it
sends "sd 1"). DreamChess runs with a private home whose options.xml names Quorvel
as the engine, as a user sets it; it starts the engine in ~/.dreamchess, where
Quorvel's log.txt tells every line.

The game must end by the rules with Quorvel's claim, every move legal by
Stockfish's word, and nothing that Quorvel refused.

Exit codes: 0 pass, 1 fail, 77 skip (DreamChess, Xvfb, xdotool or Stockfish missing).
"""

import os
import sys
import time

from human_game import Failure, play_in, settle
from x_desktop import Desktop, Program, wait_until
from required_programs import DESKTOP_GAME, require_programs
from xboard_harness import fresh_directory, play_on_display, read_text, script_arguments

OPTIONS = """<?xml version="1.0"?>
<options>
<first_engine>{engine}</first_engine>
<game_mode>Human vs. CPU</game_mode>
<difficulty>Normal</difficulty>
<level>1</level>
<resolution>640x480</resolution>
<full_screen>Off</full_screen>
</options>
"""
FIRST_DISPLAY = 230
TITLE = "^DreamChess$"
START_TIMEOUT_S = 60
# The ring starts on a1 and stays where it picked a square last.
RING_START = "a1"
PROMOTION_PIECES = "qrbn"
KEY_DELAY_MS = 60
# DreamChess's own log, in the same directory, tells when its title menu is up.
MENU_SHOWN = "Entering title menu"
MENU_PAUSE_S = 1.5


class DreamChess:
    def __init__(self, program, display, directory, quorvel):
        self.home = os.path.join(directory, "home")
        self.engine_dir = os.path.join(self.home, ".dreamchess")
        os.makedirs(self.engine_dir)
        with open(os.path.join(self.engine_dir, "options.xml"), "w") as stream:
            stream.write(OPTIONS.format(engine=quorvel))
        environment = dict(os.environ, DISPLAY=display, HOME=self.home,
                           SDL_AUDIODRIVER="dummy", LP_NUM_THREADS="1")
        self.program = Program([program], directory, environment,
                               os.path.join(directory, "dreamchess.out"))
        self.desktop = Desktop(display)
        self.window = None
        self.ring = RING_START
        self.debug_log = os.path.join(self.engine_dir, "dreamchess.log")

    def log(self):
        return read_text(os.path.join(self.engine_dir, "log.txt"))

    def keys(self, keys):
        self.desktop.xdotool("key", "--window", self.window, "--delay", KEY_DELAY_MS, *keys)

    def start(self):
        self.window = self.desktop.wait_window(TITLE, START_TIMEOUT_S)
        if not self.window:
            raise Failure("DreamChess showed no window within %d s" % START_TIMEOUT_S)
        # The pointer stays off the board, whose squares it would pick.
        self.desktop.xdotool("mousemove", 0, 0)
        if not wait_until(lambda: MENU_SHOWN in read_text(self.debug_log), START_TIMEOUT_S):
            raise Failure("DreamChess showed no title menu within %d s" % START_TIMEOUT_S)
        # The menu fades in before it takes keys: "New Game..", then "Start Game"
        # with the options above.
        time.sleep(MENU_PAUSE_S)
        self.keys(["Return"])
        time.sleep(MENU_PAUSE_S)
        self.keys(["Return"])
        if not wait_until(lambda: "--> xboard" in self.log(), START_TIMEOUT_S):
            raise Failure("DreamChess did not start Quorvel within %d s" % START_TIMEOUT_S)

    def pick(self, square):
        """Moves the ring from where it stands to the square and picks it."""
        files = ord(square[0]) - ord(self.ring[0])
        ranks = int(square[1]) - int(self.ring[1])
        steps = ["Right" if files > 0 else "Left"] * abs(files) + \
            ["Up" if ranks > 0 else "Down"] * abs(ranks)
        self.keys(steps + ["Return"])
        self.ring = square

    def enter(self, move, moves):
        settle()
        self.pick(move[0:2])
        self.pick(move[2:4])
        if len(move) == 5:
            time.sleep(1)
            self.keys(["Right"] * PROMOTION_PIECES.index(move[4]) + ["Return"])

    def stop(self):
        self.program.stop()


def main():
    args = script_arguments(__doc__.splitlines()[0])
    programs = require_programs("dreamchess", *DESKTOP_GAME)
    quorvel = os.path.abspath(args.quorvel)
    workdir = fresh_directory(args.workdir)

    def play(display):
        interface = DreamChess(programs["dreamchess"], display, workdir, quorvel)
        return play_in(interface, programs["stockfish"], workdir, "sd 1")

    return play_on_display(programs["Xvfb"], FIRST_DISPLAY, play)


if __name__ == "__main__":
    sys.exit(main())
