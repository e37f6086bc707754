#!/usr/bin/env python3
"""Quorvel's `go perft` against Stockfish's, root move by root move, in positions
that hold every special rule: castling both ways and through attacked squares, en
passant, pins, checks and promotions to all four pieces. Stockfish's move
generator shares nothing with ours, so equal counts show the full rules hold.

Skips (exit code 77) when Stockfish is not installed."""

import argparse
import os
import re
import subprocess
import sys
import tempfile

from required_programs import require_programs

TIMEOUT = 120

# (FEN, depth): the usual perft suite, depths that take a second or so.
POSITIONS = [
    ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4),
    ("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4),
    ("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5),
    ("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4),
    ("r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 4),
    ("rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4),
    ("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3),
    # En passant right after the double step, and a pawn pinned against it.
    ("8/8/8/KPp4r/8/8/8/7k w - c6 0 2", 4),
]

COUNT_LINE = re.compile(r"^([a-h][1-8][a-h][1-8][qrbn]?): ([0-9]+)$")


def counts(program, script, directory):
    """The root moves' counts and the total a program prints for the script, run in
    `directory` (Quorvel writes its log.txt there)."""
    done = subprocess.run([program], input=script, capture_output=True, text=True,
                          timeout=TIMEOUT, cwd=directory)
    found = {}
    total = None
    for line in done.stdout.splitlines():
        match = COUNT_LINE.match(line.strip())
        if match:
            found[match.group(1)] = int(match.group(2))
        elif line.startswith("Nodes searched: "):
            total = int(line.split(":")[1])
    return found, total


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quorvel", required=True)
    args = parser.parse_args()
    quorvel = os.path.abspath(args.quorvel)
    stockfish = require_programs("stockfish")["stockfish"]
    failures = 0
    with tempfile.TemporaryDirectory(prefix="quorvel-perft-") as directory:
        for fen, depth in POSITIONS:
            go = f"position fen {fen}\ngo perft {depth}\n"
            ours, our_total = counts(quorvel, "uci\n" + go, directory)
            theirs, their_total = counts(stockfish, go, directory)
            if ours != theirs or our_total != their_total or not ours:
                failures += 1
                print(f"DIFFERENT at depth {depth}: {fen}")
                for move in sorted(set(ours) | set(theirs)):
                    if ours.get(move) != theirs.get(move):
                        print(f"  {move}: quorvel {ours.get(move)}, stockfish {theirs.get(move)}")
                print(f"  total: quorvel {our_total}, stockfish {their_total}")
            else:
                print(f"same at depth {depth} ({len(ours)} moves, {our_total}): {fen}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
