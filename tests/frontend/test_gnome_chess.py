"""GNOME Chess's exact command sequences, replayed against the engine.

GNOME Chess starts an engine with "xboard", "random" and the option lines of its
engines.conf entry, never "protover" or "new". Each move it knows of, the human's or
one of a saved game it opens, comes as "force" and the bare move (five letters for a
promotion), and the engine's turn as "go", also at the start when the engine plays
White. Its take-back sends "force", "undo" twice."""

import re
import unittest

from quorvel_driver import (BANNER, EXIT_LOOP_ENDED, MOVE, QuorvelTestCase, logged_lines, run,
                            thinking, white_lines)

# The engines.conf entry's easy level: "option-easy-0=sd 1".
START = "xboard\nrandom\nsd 1\n"
LOGGED_START = "--> xboard\n--> \n--> random\n--> sd 1\n"
STARTED = BANNER + "\n"  # "xboard" is answered by an empty line

# At depth 1 all twenty first moves tie; these fill the best lines, most recent first.
QUIET_FIRST_WHITE = ["b2b4", "b2b3", "a2a4", "a2a3", "g1f3", "g1h3", "b1a3", "b1c3"]
QUIET_FIRST_BLACK = ["g7g5", "g7g6", "h7h5", "h7h6", "b8c6", "b8a6", "g8h6", "g8f6"]


def given(*moves: str) -> str:
    """Moves as GNOME Chess hands them over: each behind "force"."""
    return "".join("force\n" + move + "\n" for move in moves)


def quiet_lines(moves) -> str:
    return thinking(20, [(0, [(0, move)]) for move in moves])


class FirstMove(QuorvelTestCase):
    def test_engine_plays_white_on_go_at_the_start(self):
        result = run(stdin=START + "go\n")
        self.assertRegex(result.stdout, "^" + re.escape(STARTED) + r"move [a-h][12][a-h][34]\n\n$")
        self.assertRegex(result.log, "^" + re.escape(LOGGED_START + "--> go\n"
                                                     + quiet_lines(QUIET_FIRST_WHITE) + "<-- move ")
                         + MOVE.pattern + "\n$")
        self.assertEqual(result.code, EXIT_LOOP_ENDED)

    def test_engine_plays_black_after_the_bare_move(self):
        # The bare move is only made; "go" brings exactly one move, Black's.
        result = run(stdin=START + given("e2e4") + "go\n")
        self.assertRegex(result.stdout, "^" + re.escape(STARTED) + r"move [a-h][78][a-h][56]\n\n$")
        before = (LOGGED_START + logged_lines(given("e2e4") + "go\n")
                  + quiet_lines(QUIET_FIRST_BLACK))
        self.assertRegex(result.log, "^" + re.escape(before + "<-- move ") + MOVE.pattern + "\n$")


class WholeExchange(QuorvelTestCase):
    # A saved game's moves, 1. e4 d5, then the engine plays White; at depth 1 each
    # of its moves is the one capture there is.
    OPENED = START + given("e2e4", "d7d5") + "go\n"
    LOGGED_OPENED = (LOGGED_START + logged_lines(given("e2e4", "d7d5") + "go\n")
                     + white_lines("e4d5", 100, 0))

    def test_moves_and_replies(self):
        script = self.OPENED + given("c7c6") + "go\n" + given("d8d5") + "go\n"
        result = run(stdin=script)
        log = (self.LOGGED_OPENED + "<-- move e4d5\n" + logged_lines(given("c7c6") + "go\n")
               + white_lines("d5c6", 100, 100) + "<-- move d5c6\n"
               + logged_lines(given("d8d5") + "go\n") + white_lines("c6b7", 100, 200)
               + "<-- move c6b7\n")
        self.assertRun(result, STARTED + "move e4d5\n\nmove d5c6\n\nmove c6b7\n\n",
                       EXIT_LOOP_ENDED, log)

    def test_take_back_of_a_move_pair(self):
        # The human's c7c6 and the engine's d5c6 are taken back and played again:
        # the engine finds the same position, so the same lines and the same move.
        take_back = "force\nundo\nforce\nundo\n"
        script = self.OPENED + given("c7c6") + "go\n" + take_back + given("c7c6") + "go\n"
        result = run(stdin=script)
        again = (logged_lines(given("c7c6") + "go\n") + white_lines("d5c6", 100, 100)
                 + "<-- move d5c6\n")
        log = self.LOGGED_OPENED + "<-- move e4d5\n" + again + logged_lines(take_back) + again
        self.assertRun(result, STARTED + "move e4d5\n\nmove d5c6\n\nmove d5c6\n\n",
                       EXIT_LOOP_ENDED, log)


class BarePromotion(QuorvelTestCase):
    # White's a-pawn takes its way to b7 and promotes on a8 by taking the rook:
    # 1. a4 b5 2. axb5 a6 3. bxa6 Bb7 4. axb7 Nc6 5. bxa8 e6, then the new piece
    # moves as only its kind can, and the engine answers for Black.
    WAY = ["a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6b7", "b8c6"]
    CASES = [
        # (promotion, the new piece's move, the engine's one capture after it)
        ("b7a8n", "a8c7", "d8c7"),  # the knight checks from c7; the queen takes it
        ("b7a8q", "a8c8", "d8c8"),
        ("b7a8r", "a8c8", "d8c8"),
        ("b7a8b", "a8c6", "d7c6"),  # the bishop takes the knight; a pawn takes back
    ]

    def test_each_letter_makes_its_piece(self):
        for promotion, piece_move, reply in self.CASES:
            with self.subTest(promotion=promotion):
                script = START + given(*self.WAY, promotion, "e7e6", piece_move) + "go\n"
                result = run(stdin=script)
                self.assertEqual(result.stdout, STARTED + "move " + reply + "\n\n")
                self.assertNotIn("Illegal move", result.log)


if __name__ == "__main__":
    unittest.main()
