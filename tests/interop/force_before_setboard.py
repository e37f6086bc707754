#!/usr/bin/env python3
"""Runs an xboard engine and passes it every line of its standard input, with
"force" put in front of each "setboard".

ChessX plays an engine match by sending "setboard FEN" and "go" for every move,
without "force". HoiChess then plays both sides from its second "go" on: after its
own move it moves for the opponent too, and ChessX stops the match. In force mode
first, "go" makes it play the side to move only, as the protocol says. The engine's
output goes straight to ours.

Usage: force_before_setboard.py ENGINE [ARGUMENT...]
"""

import subprocess
import sys


def main():
    engine = subprocess.Popen(sys.argv[1:], stdin=subprocess.PIPE, encoding="utf-8",
                              errors="replace", bufsize=1)
    try:
        for line in sys.stdin:
            if line.startswith("setboard "):
                engine.stdin.write("force\n")
            engine.stdin.write(line)
    except BrokenPipeError:
        pass
    finally:
        try:
            engine.stdin.close()
        except BrokenPipeError:
            pass
    return engine.wait()


if __name__ == "__main__":
    sys.exit(main())
