#!/usr/bin/env python3
"""Quorvel plays a whole game in eBoard, on a virtual X display.

eBoard runs with a private home whose eboard.conf holds an engine bookmark for
Quorvel, as eBoard's own "Play against Engine" dialog saves it: the command, the
directory to run it in, the human as White, a depth limit of one ply and thinking on
the opponent's time. The game starts from the menu Peer > Engine Bookmarks by its
keys; the human's moves, chosen by Stockfish, are clicked on the board, found on the
screen by its plain dark squares. eBoard promotes to the piece picked in its
toolbar, a queen, so the human promotes to a queen only. Quorvel's log.txt, in the
bookmark's directory, tells every line.

The game must end by the rules with Quorvel's claim, every move legal by
Stockfish's word, the depth limit sent, and nothing that Quorvel refused.

Exit codes: 0 pass, 1 fail, 77 skip (eBoard, Xvfb, xdotool, GDK 3 for Python or
Stockfish missing).
"""

import os
import sys
import time

from human_game import Failure, play_in, settle
from screen_board import board_geometry, require_gdk, square_centre
from x_desktop import Desktop, Program, wait_until
from required_programs import DESKTOP_GAME, require_programs
from xboard_harness import fresh_directory, play_on_display, read_text, script_arguments

# Plain squares of known colours, no animation or sound; the bookmark's fields:
# caption, directory, command, human plays White, clock (20 s a move), depth limit,
# think always, and two flags left as the dialog writes them.
SETTINGS = """PlainSquares::1
LightSqColor::e7cf93
DarkSqColor::9e8661
AnimateMoves::0
EnableSounds::0
EngineBookmark^Quorvel^{directory}^{command}^1^/0/20/0^1^1^0^0
"""
DARK_SQUARE = (0x9e, 0x86, 0x61)
FIRST_DISPLAY = 240
TITLE = "^eboard$"
START_TIMEOUT_S = 60
# Peer is the first menu; Engine Bookmarks its sixth item; its submenu lists
# "Edit Bookmarks..." before the bookmarks.
TO_BOOKMARK = ["F10"] + ["Down"] * 6 + ["Right", "Down", "Return"]
MENU_ATTEMPTS = 3


class EBoard:
    def __init__(self, program, display, directory, quorvel):
        self.directory = directory
        self.display = display
        self.home = os.path.join(directory, "home")
        self.engine_dir = os.path.join(directory, "engine")
        os.makedirs(os.path.join(self.home, ".eboard"))
        os.makedirs(self.engine_dir)
        with open(os.path.join(self.home, ".eboard", "eboard.conf"), "w") as stream:
            stream.write(SETTINGS.format(directory=self.engine_dir, command=quorvel))
        environment = dict(os.environ, DISPLAY=display, HOME=self.home, NO_AT_BRIDGE="1",
                           LC_ALL="C.UTF-8", LANGUAGE="C")
        self.program = Program([program], directory, environment,
                               os.path.join(directory, "eboard.out"))
        self.desktop = Desktop(display)
        self.geometry = None

    def log(self):
        return read_text(os.path.join(self.engine_dir, "log.txt"))

    def start(self):
        window = self.desktop.wait_window(TITLE, START_TIMEOUT_S)
        if not window:
            raise Failure("eBoard showed no window within %d s" % START_TIMEOUT_S)
        for _ in range(MENU_ATTEMPTS):
            self.desktop.keys(window, *TO_BOOKMARK)
            if wait_until(lambda: "--> new\n" in self.log(), START_TIMEOUT_S / MENU_ATTEMPTS):
                break
        else:
            raise Failure("the engine bookmark did not start Quorvel")
        self.geometry = wait_until(
            lambda: board_geometry(self.display, self.directory, DARK_SQUARE), START_TIMEOUT_S)
        if not self.geometry:
            raise Failure("no board on the screen")

    def enter(self, move, moves):
        settle()
        for square in (move[0:2], move[2:4]):
            x, y = square_centre(self.geometry, square)
            self.desktop.xdotool("mousemove", x, y, "click", 1)
            time.sleep(0.2)

    def stop(self):
        self.program.stop()


def queen_promotions(move):
    return move[0:4] + "q" if len(move) == 5 else move


def main():
    args = script_arguments(__doc__.splitlines()[0])
    programs = require_programs("eboard", *DESKTOP_GAME)
    require_gdk()
    quorvel = os.path.abspath(args.quorvel)
    workdir = fresh_directory(args.workdir)

    def play(display):
        interface = EBoard(programs["eboard"], display, workdir, quorvel)
        return play_in(interface, programs["stockfish"], workdir, "sd 1", choose=queen_promotions)

    return play_on_display(programs["Xvfb"], FIRST_DISPLAY, play)


if __name__ == "__main__":
    sys.exit(main())
