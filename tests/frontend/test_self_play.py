"""Self-play: every move shown on standard output and in the log, the end of a game
with its result and a new game after it, and a clean stop by SIGTERM or SIGINT after
the move in progress. The engine's choices hang on the clock, so the tests check the
shape of what was written and that it agrees."""

import re
import signal
import unittest

from quorvel_driver import (BANNER, FILES, FRAME, STOP_SIGNAL, QuorvelTestCase, Running, board,
                            killed_by)

RANK_LINES = "".join(rf"{rank} \|[.PNBRQKpnbrqk]( [.PNBRQKpnbrqk]){{7}}\| {rank}\n"
                     for rank in range(8, 0, -1))
BOARD = "(" + re.escape(FILES + FRAME) + RANK_LINES + re.escape(FRAME + FILES) + r"\n)"
RECORD = r"\[ *-?\d+ \] (?: *-?\d+ [a-h][1-8][a-h][1-8]q?\*? *)*\n"
THINKING = r"\d+ moves considered\n(?:" + RECORD + "){8}"

SHOWN_MOVE = re.compile(r"move: (\d+)\n" + BOARD)
LOGGED_MOVE = re.compile(THINKING + r"--> move: (\d+)\n" + BOARD)


def blocks(pattern: re.Pattern, text: str) -> list:
    """Splits text into consecutive matches of pattern; fails on anything left over."""
    found, at = [], 0
    while at < len(text):
        match = pattern.match(text, at)
        if match is None:
            raise AssertionError(f"unexpected text at {at}: {text[at:at + 200]!r}")
        found.append((int(match.group(1)), match.group(2)))
        at = match.end()
    return found


class StopBySignal(QuorvelTestCase):
    def play_and_stop(self, args, stop_signal, prelude=""):
        child = Running(args)
        child.read_until("move: 2\n")
        child.signal(stop_signal)
        result = child.finish()
        self.assertEqual(result.code, killed_by(stop_signal))
        self.assertTrue(result.stdout.startswith(BANNER + prelude))
        shown = blocks(SHOWN_MOVE, result.stdout[len(BANNER + prelude):])
        logged = blocks(LOGGED_MOVE, result.log)
        # Move numbers count up from 0, and the log holds every move shown, each with
        # its complete board: the stop came between two moves.
        self.assertGreaterEqual(len(shown), 3)
        self.assertEqual([number for number, _ in shown], list(range(len(shown))))
        self.assertEqual(logged, shown)

    def test_sigterm(self):
        self.play_and_stop(["-a", "-d", "2"], STOP_SIGNAL)

    def test_sigint(self):
        self.play_and_stop(["-a", "-d", "2"], signal.SIGINT)

    def test_after_the_console_display(self):
        self.play_and_stop(["-i", "-a"], STOP_SIGNAL,
                           prelude=board() + "Max Tree Depth set to: 4\n")

    def test_second_signal_ends_at_once(self):
        # A search of depth 12 does not end while the test waits: the first signal
        # only asks for a stop after it, the second ends the process now.
        pairs = ((STOP_SIGNAL, STOP_SIGNAL), (signal.SIGINT, STOP_SIGNAL), (STOP_SIGNAL, signal.SIGINT))
        for first, second in sorted(set(pairs)):
            with self.subTest(first=first, second=second):
                child = Running(["-a", "-d", "12"])
                child.read_until(BANNER)
                # A stop asked for before the first search starts would end play at once.
                self.assertTrue(child.still_running_after(0.3))
                child.signal(first)
                self.assertTrue(child.still_running_after(0.3))
                child.signal(second)
                self.assertRun(child.finish(), BANNER, killed_by(second), "")


STEP = (r"(?:move: (?P<number>\d+)|(?P<result>0-1 \{Black mates\}|1-0 \{White mates\}"
        r"|1/2-1/2 \{Stalemate\}))\n(?P<board>" + BOARD + ")")
SHOWN_STEP = re.compile(STEP)
LOGGED_STEP = re.compile(THINKING + "--> " + STEP)


def games(pattern: re.Pattern, text: str) -> list:
    """Splits text into games: each a list of (move number, board) and its (result,
    board), or None for the result of the game the stop cut short."""
    found, moves, at = [], [], 0
    while at < len(text):
        match = pattern.match(text, at)
        if match is None:
            raise AssertionError(f"unexpected text at {at}: {text[at:at + 200]!r}")
        number, result, shown = match.group("number", "result", "board")
        if result is None:
            moves.append((int(number), shown))
        else:
            found.append((moves, (result, shown)))
            moves = []
        at = match.end()
    return found + [(moves, None)]


class GamesEnd(QuorvelTestCase):
    def test_result_then_a_new_game(self):
        # Every game ends: at the latest when the pieces' histories are full and none
        # can move. At depth 1 a game takes a fraction of a second.
        child = Running(["-a", "-d", "1"])
        child.read_until(FILES + "\nmove: 0\n")
        child.signal(STOP_SIGNAL)
        result = child.finish()
        self.assertEqual(result.code, killed_by(STOP_SIGNAL))
        self.assertTrue(result.stdout.startswith(BANNER))
        shown = games(SHOWN_STEP, result.stdout[len(BANNER):])
        self.assertEqual(games(LOGGED_STEP, result.log), shown)
        self.assertGreaterEqual(len(shown), 2)
        for moves, end in shown[:-1]:
            self.assertEqual([number for number, _ in moves], list(range(len(moves))))
            claim, final = end
            # The final board is shown once more with the result; the side to move
            # after the last move is the one without a move.
            self.assertEqual(final, moves[-1][1])
            if claim != "1/2-1/2 {Stalemate}":
                white_lost = len(moves) % 2 == 0
                self.assertEqual(claim, "0-1 {Black mates}" if white_lost else "1-0 {White mates}")
        # The next game starts from the initial position: its first move is White's.
        first = shown[1][0][0][1]
        self.assertIn("8 |r n b q k b n r| 8\n7 |p p p p p p p p| 7\n", first)
        self.assertNotEqual(first, board())


if __name__ == "__main__":
    unittest.main()
