"""Stockfish as the referee of moves that an interface and Quorvel exchanged, and
as a player's mind where a test plays the human's side.

Its move generator shares nothing with ours: a move is legal when Stockfish lists
it for the position ("go perft 1"), and a position is mate or stalemate when
Stockfish lists no move and does or does not see a checker.
"""

import re
import subprocess

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"


class RefereeError(Exception):
    pass


class StockfishReferee:
    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        encoding="utf-8", bufsize=1)
        self.send("uci")
        self.read_until("uciok")

    def send(self, line):
        self.process.stdin.write(line + "\n")

    def read_until(self, prefix):
        lines = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RefereeError("Stockfish ended")
            lines.append(line.rstrip("\n"))
            if line.startswith(prefix):
                return lines

    def set_position(self, fen, moves=()):
        line = "position fen " + fen
        if moves:
            line += " moves " + " ".join(moves)
        self.send(line)

    def legal_moves(self, fen, moves=()):
        """Every legal move of the position reached from `fen` by `moves`."""
        self.set_position(fen, moves)
        self.send("go perft 1")
        lines = self.read_until("Nodes searched")
        return {line.split(":")[0] for line in lines
                if re.fullmatch(r"[a-h][1-8][a-h][1-8][qrbn]?: 1", line)}

    def describe(self, fen, moves=()):
        """(FEN, whether the side to move is in check) of the position reached."""
        self.set_position(fen, moves)
        self.send("d")
        lines = self.read_until("Checkers:")
        found = next(line[5:] for line in lines if line.startswith("Fen: "))
        return found, lines[-1].split(":", 1)[1].strip() != ""

    def first_illegal(self, fen, moves):
        """The index of the first move of the line that is not legal where it is
        played, or None when every move is."""
        for index, move in enumerate(moves):
            if move not in self.legal_moves(fen, moves[:index]):
                return index
        return None

    def ending(self, fen, moves=()):
        """"mate" or "stalemate" when the side to move has no move, else None."""
        if self.legal_moves(fen, moves):
            return None
        return "mate" if self.describe(fen, moves)[1] else "stalemate"

    def best_move(self, fen, moves, depth):
        """(Stockfish's move at the depth, None), or (None, "mate" or "stalemate")
        when the side to move has no move."""
        self.set_position(fen, moves)
        self.send("go depth %d" % depth)
        lines = self.read_until("bestmove")
        move = lines[-1].split()[1]
        if move != "(none)":
            return move, None
        return None, "mate" if any(" score mate 0" in line for line in lines) else "stalemate"

    def close(self):
        try:
            self.send("quit")
            self.process.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()


def line_problem(referee, fen, moves, what):
    """Why the line of moves from `fen` is not legal, or None."""
    index = referee.first_illegal(fen, moves)
    if index is None:
        return None
    return "%s: %s is illegal after %s (from %s)" % (
        what, moves[index], " ".join(moves[:index]) or "no move", fen)
