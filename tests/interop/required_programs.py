"""What an interop test needs installed: the programs it runs, found where Debian puts
them, or a skip that names every one missing and the Debian package that brings it.

A test that skips exits with 77 (SKIP), which ctest reports as skipped.
"""

import shutil
import sys

SKIP = 77
GAME_DIRS = ["/usr/games", "/usr/bin"]

# The Debian package that brings each program.
PACKAGES = {
    "chessx": "chessx",
    "dbus-run-session": "dbus-daemon",
    "dreamchess": "dreamchess",
    "eboard": "eboard",
    "engine-engine-match": "tourney-manager",
    "gnome-chess": "gnome-chess",
    "hoichess": "hoichess",
    "knights": "knights",
    "polyglot": "polyglot",
    "scid": "scid",
    "stockfish": "stockfish",
    "wish": "tk",
    "xboard": "xboard",
    "xdotool": "xdotool",
    "Xvfb": "xvfb",
}

# What a game played through an interface's window needs besides the interface: the
# virtual display, the keys and clicks of a user, and Stockfish to judge the moves.
DESKTOP_GAME = ("Xvfb", "xdotool", "stockfish")


def find_program(name, dirs=GAME_DIRS):
    """The program's path, games' directories first, or None."""
    for directory in dirs:
        path = shutil.which(name, path=directory)
        if path:
            return path
    return shutil.which(name)


def skip(message):
    print("SKIP: " + message)
    sys.exit(SKIP)


def require_programs(*names):
    """Each program's path by its name; a skip when any is missing."""
    found = {name: find_program(name) for name in names}
    missing = ["%s is not installed (Debian package %s)" % (name, PACKAGES[name])
               for name in names if not found[name]]
    if missing:
        skip("; ".join(missing))
    return found
