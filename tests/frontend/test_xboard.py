"""The protocol loop: commands, user and bare moves, force mode, the engine's
replies and the protocol log. Searches run at depth 1 or 2 in positions where the
engine's choice does not hang on its tie-break draws."""

import re
import unittest

from quorvel_driver import (BANNER, EMPTY_RECORD, EXIT_LOOP_ENDED, FEATURES, MOVE, START,
                            QuorvelTestCase, board, run, thinking, white_lines)

LOGGED_FEATURES = "".join("--> " + line + "\n" for line in FEATURES.splitlines())

# 1. e4 d5 with White to move; at depth 1 the one capture, e4d5, is the engine's move.
OPENING = "force\nusermove e2e4\nusermove d7d5\n"
LOGGED_OPENING = "--> force\n--> usermove e2e4\n--> usermove d7d5\n"


def illegal(move_text: str) -> str:
    """The illegal-move reply on standard output: three newlines when the text had one."""
    return "Illegal move: " + move_text + "\n\n"


def logged_illegal(move_text: str, position: str) -> str:
    return "<-- Illegal move: " + move_text + "\n" + board(position)


REFUSED_DST = "forwardMove - move error dst invalid\n"
EMPTY_SRC_E2 = "forwardMove - move error src:12 invalid\n"
NO_DESTINATION = "forwardMove - dst possible moves: 0\n"
NO_MOVE_FOUND = EMPTY_RECORD * 8


class FullExchange(QuorvelTestCase):
    SCRIPT = ("xboard\nprotover 2\nsd 1\n" + OPENING + "go\n"
              "usermove c7c6\n"  # outside force mode: answered
              "usermove e2e5\n"  # refused: illegal-move reply, force mode
              "usermove d8d5\n"  # in force mode: made without a reply
              "go\nquit\nxboard\n")
    STDOUT = (BANNER + "\n" + FEATURES + "move e4d5\n\n" + "move d5c6\n\n" + illegal("e2e5\n")
              + "move c6b7\n\n")
    LOG = ("--> xboard\n--> \n--> protover 2\n" + LOGGED_FEATURES + "--> sd 1\n" + LOGGED_OPENING
           + "--> go\n" + white_lines("e4d5", 100, 0) + "<-- move e4d5\n"
           + "--> usermove c7c6\n" + white_lines("d5c6", 100, 100) + "<-- move d5c6\n"
           + "--> usermove e2e5\n" + EMPTY_SRC_E2
           + logged_illegal("e2e5\n", "rnbqkbnr/pp2pppp/2P5/8/8/8/PPPP1PPP/RNBQKBNR")
           + "--> usermove d8d5\n--> go\n" + white_lines("c6b7", 100, 200) + "<-- move c6b7\n"
           + "--> quit\n")

    def test_exchange(self):
        self.assertRun(run(stdin=self.SCRIPT), self.STDOUT, EXIT_LOOP_ENDED, self.LOG)

    def test_without_a_log_the_interface_sees_the_same(self):
        self.assertRun(run(stdin=self.SCRIPT, log_blocked=True), self.STDOUT, EXIT_LOOP_ENDED,
                       None)

    def test_end_of_input_ends_like_quit(self):
        script = self.SCRIPT.replace("quit\nxboard\n", "")
        log = self.LOG.replace("--> quit\n", "")
        self.assertRun(run(stdin=script), self.STDOUT, EXIT_LOOP_ENDED, log)


class FirstUserMove(QuorvelTestCase):
    def test_engine_answers_for_black(self):
        result = run(["-d", "1"], stdin="usermove e2e4\n")
        # Twenty black moves tie at depth 1; the draw picks one of them.
        self.assertRegex(result.stdout, "^" + re.escape(BANNER) + r"move [a-h][78][a-h][56]\n\n$")
        quiet_black = ["g7g5", "g7g6", "h7h5", "h7h6", "b8c6", "b8a6", "g8h6", "g8f6"]
        logged = ("--> usermove e2e4\n" + thinking(20, [(0, [(0, m)]) for m in quiet_black])
                  + "<-- move ")
        self.assertRegex(result.log, "^" + re.escape(logged) + MOVE.pattern + "\n$")
        self.assertEqual(result.code, EXIT_LOOP_ENDED)


class ForceMode(QuorvelTestCase):
    def test_go_outside_force_mode_plays_the_side_to_move(self):
        # The first "go" leaves force mode; the second (any line starting with the
        # word) plays Black's one capture.
        result = run(stdin="sd 1\n" + OPENING + "go\ngone\n")
        self.assertEqual(result.stdout, BANNER + "move e4d5\n\nmove d8d5\n\n")
        self.assertIn("<-- move e4d5\n--> gone\n", result.log)

    def test_black_and_white_set_the_side_to_move(self):
        # After 1. e4 d5 the engine captures with the side the ply count names.
        cases = [
            ("black\nblack\n", "d5e4"),  # 2 -> 3 -> 3: Black
            ("black\nwhite\n", "e4d5"),  # 2 -> 3 -> 4: White
            ("white\n", "e4d5"),  # 2 stays 2
        ]
        for lines, move in cases:
            with self.subTest(lines=lines):
                result = run(stdin="sd 1\n" + OPENING + lines + "go\n")
                self.assertEqual(result.stdout, BANNER + "move " + move + "\n\n")

    def test_refused_move_in_force_mode_is_answered(self):
        result = run(stdin="force\nusermove e2e5\nusermove e7e4\n")
        self.assertRun(result, BANNER + illegal("e2e5\n") + illegal("e7e4\n"), EXIT_LOOP_ENDED,
                       "--> force\n--> usermove e2e5\n" + REFUSED_DST
                       + logged_illegal("e2e5\n", START) + "--> usermove e7e4\n" + REFUSED_DST
                       + logged_illegal("e7e4\n", START))


class Results(QuorvelTestCase):
    FOOLS_MATE = "usermove f2f3\nusermove e7e5\nusermove g2g4\nusermove d8h4\n"
    FOOLS_POSITION = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR"
    SCHOLARS_MATE = ("usermove e2e4\nusermove e7e5\nusermove f1c4\nusermove b8c6\n"
                     "usermove d1h5\nusermove g8f6\nusermove h5f7\n")
    SCHOLARS_POSITION = "r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR"

    def test_white_without_a_move(self):
        result = run(stdin="sd 2\nforce\n" + self.FOOLS_MATE + "go\n")
        logged = ("--> sd 2\n--> force\n"
                  + "".join("--> " + line + "\n" for line in self.FOOLS_MATE.splitlines())
                  + "--> go\n758 moves considered\n" + NO_MOVE_FOUND
                  + "<-- 0-1 {Black mates}\n" + board(self.FOOLS_POSITION))
        self.assertRun(result, BANNER + "0-1 {Black mates}\n\n", EXIT_LOOP_ENDED, logged)

    def test_black_without_a_move(self):
        result = run(stdin="sd 2\nforce\n" + self.SCHOLARS_MATE + "go\n")
        self.assertEqual(result.stdout, BANNER + "1-0 {White mates}\n\n")
        self.assertTrue(result.log.endswith("--> go\n1228 moves considered\n" + NO_MOVE_FOUND
                                            + "<-- 1-0 {White mates}\n"
                                            + board(self.SCHOLARS_POSITION)))

    def test_result_leaves_the_engine_in_force_mode(self):
        # The refused move is answered; the next "go" finds no move again.
        script = "sd 2\nforce\n" + self.FOOLS_MATE + "go\nusermove e2e5\ngo\n"
        result = run(stdin=script)
        mated = "0-1 {Black mates}\n\n"
        self.assertEqual(result.stdout, BANNER + mated + illegal("e2e5\n") + mated)

    def test_result_after_a_bare_move(self):
        # In force mode the bare mating move is only made; "go" finds no move.
        script = "sd 2\nforce\n" + self.FOOLS_MATE.replace("usermove d8h4\n", "d8h4\n")
        self.assertEqual(run(stdin=script).stdout, BANNER)
        self.assertEqual(run(stdin=script + "go\n").stdout, BANNER + "0-1 {Black mates}\n\n")


class BareMoves(QuorvelTestCase):
    def test_bare_move_in_force_mode_is_only_made(self):
        result = run(stdin="sd 1\nforce\nusermove e2e4\nd7d5\ngo\n")
        # The move is made without a reply: "go" then finds White's capture on d5.
        logged = ("--> sd 1\n--> force\n--> usermove e2e4\n--> d7d5\n--> go\n"
                  + white_lines("e4d5", 100, 0) + "<-- move e4d5\n")
        self.assertRun(result, BANNER + "move e4d5\n\n", EXIT_LOOP_ENDED, logged)

    def test_bare_move_outside_force_mode_is_answered(self):
        # Twenty black moves tie at depth 1; the draw picks one of them.
        result = run(stdin="sd 1\ne2e4\n")
        self.assertRegex(result.stdout, "^" + re.escape(BANNER) + r"move [a-h][78][a-h][56]\n\n$")

    def test_refused_bare_moves(self):
        cases = [("e2e5\n", REFUSED_DST), ("e9e4\n", ""), ("h1h2\n", NO_DESTINATION)]
        for line, diagnostic in cases:
            with self.subTest(line=line):
                # The refusal puts the handler in force mode: the next user move is silent.
                result = run(stdin=line + "usermove e2e4\n")
                logged = ("--> " + line + diagnostic + logged_illegal(line, START)
                          + "--> usermove e2e4\n")
                self.assertRun(result, BANNER + illegal(line), EXIT_LOOP_ENDED, logged)

    def test_lines_that_are_no_bare_move(self):
        # A fifth character that is no letter, a move without its newline at the end
        # of input, and lines of other lengths.
        for script in ("e7e8?\n", "e7e81\n", "e7e8qq\n", "e2e4", "e2e4 \n", "e2\n",
                       "i2i4\n", "E2E4\n", "e7e9q\n"):
            with self.subTest(script=script):
                result = run(stdin=script)
                self.assertRun(result, BANNER, EXIT_LOOP_ENDED, "--> " + script.rstrip("\n") + "\n")


class QuietLines(QuorvelTestCase):
    # Commands in the table without a reply, protocol commands outside it, and lines
    # that only start like a command word.
    LINES = ["hard\n", "random\n", "rejected setboard\n", "variant normal\n", "ping\n",
             "level 40 5 0\n", "time 30000\n", "otim 30000\n", "nopost\n", "computer\n",
             "result 1-0 {White mates}\n", "accepted usermove\n", "sd\n", "usermove\n",
             "Quit\n", "\n", "newt\n", "exit\n", ".\n", "setboard\n", "Analyze\n",
             "Post\n"]  # an empty line is logged too

    def test_no_reply_and_no_change(self):
        script = "".join(self.LINES) + "sd 1\n" + OPENING + "go\n"
        result = run(stdin=script)
        self.assertEqual(result.stdout, BANNER + "move e4d5\n\n")
        logged = "".join("--> " + line for line in self.LINES)
        self.assertTrue(result.log.startswith(logged + "--> sd 1\n"), result.log)

    def test_depth_texts(self):
        # Refused depths leave depth 1, whose best lines hold a single move each.
        refused = ["sd 42\n", "sd 0\n", "sd -1\n", "sd x\n", "sd 99999999999999999999\n",
                   "sd 4294967298\n"]  # cut to 32 bits it would read as 2
        result = run(stdin="sd 1\n" + "".join(refused) + OPENING + "go\n")
        self.assertEqual(result.stdout, BANNER + "move e4d5\n\n")
        self.assertIn(white_lines("e4d5", 100, 0), result.log)

    def test_accepted_depth(self):
        result = run(stdin="sd 1\nsd 2\n" + OPENING + "go\n")
        self.assertEqual(result.stdout, BANNER + "move e4d5\n\n")
        self.assertIn("[  100 ]   100 e4d5*     0 d8d5* \n", result.log)

    def test_quitting_ends_like_quit(self):
        self.assertRun(run(stdin="quitting\nxboard\n"), BANNER, EXIT_LOOP_ENDED, "--> quitting\n")


class LongLines(QuorvelTestCase):
    """Lines of more than 127 characters arrive in pieces, each a line of its own."""

    def test_second_piece_is_a_command(self):
        result = run(stdin="#" * 127 + "quit\nxboard\n")
        self.assertRun(result, BANNER, EXIT_LOOP_ENDED, "--> " + "#" * 127 + "\n--> quit\n")

    def test_reply_quoting_a_long_move_is_cut(self):
        result = run(stdin="usermove " + "x" * 200 + "\n")
        first_piece = "usermove " + "x" * 118
        reply = "Illegal move: " + "x" * 113  # 127 characters, no newline of its own
        # Each log record still ends its own line.
        logged = ("--> " + first_piece + "\n<-- " + reply + "\n" + board() + "--> " + "x" * 82
                  + "\n")
        self.assertRun(result, BANNER + reply + "\n", EXIT_LOOP_ENDED, logged)


if __name__ == "__main__":
    unittest.main()
