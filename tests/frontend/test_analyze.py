"""Analyze mode: the engine deepens from depth 1, each depth the full search followed
by its thinking line, and makes no move. Every command is heard during a depth: the
status request and ping are answered at once, the others stop the search, are carried
out, and the analysis starts again from depth 1.

From the opening, depth 7 takes seconds and depth 8 minutes, so a command sent as
soon as the depth-6 line is read arrives during a depth: a seventh line before the
restart would show that the command waited for the search."""

import os
import re
import time
import unittest

from quorvel_driver import (BANNER, EXIT_LOOP_ENDED, FEATURES, RUN_TIMEOUT, QuorvelTestCase,
                            Running)

THINKING = re.compile(r"(\d+) (-?\d+) (\d+) (\d+)((?: [a-h][1-8][a-h][1-8][qrbn]?)+)")
STATUS = re.compile(r"stat01: (\d+) (\d+) (\d+) (\d+) (\d+)(?: ([a-h][1-8][a-h][1-8][qrbn]?))?")
WHITE_MOVE = r" [a-h][12]"
BLACK_MOVE = r" [a-h][78]"
# The depth at which the tests send their commands: the next one takes seconds.
SENT_AT_DEPTH = 6
OPENING_ROOT_MOVES = 20
PROMPT_END = 10  # how long a child told to quit may take to end

# Black to move wins the rook with check.
BLACK_WINS_ROOK = "4k3/8/8/8/3q4/8/8/3R3K b - - 0 1"


class Analysis:
    """A child in analyze mode with thinking output on, read line by line."""

    def __init__(self, before: str = "", post: bool = True):
        self.child = Running([], with_input=True)
        self.child.send("xboard\nprotover 2\n" + before + ("post\n" if post else "") + "analyze\n")
        self.lines = []

    def line(self) -> str:
        text = self.child.next_line()
        self.lines.append(text)
        return text

    def reply(self) -> str:
        """The next line that is not blank or part of the banner and the handshake."""
        while True:
            text = self.line()
            if text and text + "\n" not in BANNER + FEATURES:
                return text

    def thinking(self) -> re.Match:
        text = self.reply()
        match = THINKING.fullmatch(text)
        assert match, f"no thinking line: {text!r}"
        return match

    def deepen_to(self, depth: int) -> list:
        """The thinking lines from depth 1 to `depth`, checked to follow each other."""
        found = [self.thinking()]
        while int(found[-1].group(1)) < depth:
            found.append(self.thinking())
        depths = [int(m.group(1)) for m in found]
        nodes = [int(m.group(4)) for m in found]
        assert depths == list(range(1, depth + 1)), depths
        assert nodes == sorted(nodes) and len(set(nodes)) == len(nodes), nodes
        return found

    def send(self, text: str) -> None:
        self.child.send(text)

    def wait_for_log(self, text: str) -> None:
        deadline = time.monotonic() + RUN_TIMEOUT
        path = os.path.join(self.child.directory, "log.txt")
        while time.monotonic() < deadline:
            if os.path.isfile(path):
                with open(path, encoding="latin-1", newline="") as log:
                    if text in log.read():
                        return
            time.sleep(0.05)
        raise AssertionError(f"no {text!r} in the log within {RUN_TIMEOUT} s")

    def quit(self):
        self.child.send("quit\n")
        return self.child.finish(timeout=PROMPT_END)


class Deepening(QuorvelTestCase):
    def test_each_depth_is_shown_and_logged(self):
        analysis = Analysis()
        found = analysis.deepen_to(SENT_AT_DEPTH)
        # The opening's root moves, each considered once at depth 1, and White moves.
        self.assertEqual(int(found[0].group(4)), OPENING_ROOT_MOVES)
        self.assertRegex(found[0].group(5), "^" + WHITE_MOVE)
        analysis.send("exit\n")
        result = analysis.quit()
        self.assertEqual(result.code, EXIT_LOOP_ENDED)
        self.assertNotIn("\nmove ", result.stdout)
        # Each line is recorded as a reply, followed by that depth's own thinking, whose
        # count is the whole tree's: at least the work the line's nodes add.
        before = 0
        for match in found:
            work = int(match.group(4)) - before
            before = int(match.group(4))
            logged = re.search(re.escape("<-- " + match.group(0) + "\n") + r"(\d+) moves considered\n",
                               result.log)
            self.assertIsNotNone(logged, match.group(0))
            self.assertLess(0, work)
            self.assertLessEqual(work, int(logged.group(1)))
        self.assertTrue(result.log.endswith("--> exit\n--> quit\n"), result.log[-200:])

    def test_without_post_only_the_log_shows_it(self):
        analysis = Analysis(post=False)
        analysis.wait_for_log(f"\n{OPENING_ROOT_MOVES} moves considered\n")
        analysis.send(".\n")
        status = STATUS.fullmatch(analysis.reply())
        self.assertIsNotNone(status, analysis.lines)
        self.assertGreaterEqual(int(status.group(3)), 2)
        result = analysis.quit()
        self.assertEqual(result.stdout, BANNER + "\n" + FEATURES + status.group(0) + "\n\n")

    def test_no_move_no_analysis(self):
        # Black is mated: nothing to show, and the engine still answers.
        analysis = Analysis("setboard rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3\n")
        analysis.send("ping 1\n")
        result = analysis.quit()
        self.assertEqual(result.stdout, BANNER + "\n" + FEATURES + "pong 1\n\n")


class Scores(QuorvelTestCase):
    """Analysis searches by the rule that sees mates, and shows the value searched:
    material in centipawns, or 100000 + N for a mate in N."""

    def scores(self, fen: str, depth: int) -> list:
        analysis = Analysis("setboard " + fen + "\n")
        found = analysis.deepen_to(depth)
        analysis.quit()
        return [(int(m.group(2)), m.group(5).split()[0]) for m in found]

    def test_the_back_rank_mate_from_depth_three(self):
        found = self.scores("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 4)
        self.assertEqual([score for score, _ in found[:2]], [500, 500])
        self.assertEqual(found[2:], [(100001, "a1a8")] * 2)

    def test_being_mated_is_negative(self):
        found = self.scores("7k/8/8/8/8/7r/6r1/K7 w - - 0 1", 4)
        self.assertEqual(found[3], (-100001, "a1b1"))

    def test_no_score_grows_with_depth(self):
        rook_up = self.scores("4k3/pppppppp/8/8/8/8/PPPPPPPP/R3K3 w - - 0 1", 5)
        self.assertEqual([score for score, _ in rook_up], [500] * 5)
        start = self.scores("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5)
        self.assertTrue(all(abs(score) <= 100 for score, _ in start), start)


class CommandsDuringADepth(QuorvelTestCase):
    def restarted(self, before: str, command: str, root_moves: int, first_move: str,
                  replies=()):
        analysis = Analysis(before)
        analysis.deepen_to(SENT_AT_DEPTH)
        analysis.send(command)
        for reply in replies:
            self.assertEqual(analysis.reply(), reply)
        restart = analysis.thinking()
        self.assertEqual(restart.group(1), "1", "the command waited for the depth to end")
        self.assertEqual(int(restart.group(4)), root_moves)
        self.assertRegex(restart.group(5), "^" + first_move)
        self.assertEqual(analysis.thinking().group(1), "2")
        result = analysis.quit()
        self.assertNotIn("\nmove ", result.stdout)
        return result

    def test_position_commands_start_again_from_depth_one(self):
        cases = [("", "usermove e2e4\n", OPENING_ROOT_MOVES, BLACK_MOVE),
                 ("", "e2e4\n", OPENING_ROOT_MOVES, BLACK_MOVE),
                 ("force\nusermove e2e4\n", "undo\n", OPENING_ROOT_MOVES, WHITE_MOVE),
                 ("setboard " + BLACK_WINS_ROOK + "\n", "new\n", OPENING_ROOT_MOVES, WHITE_MOVE),
                 ("", "setboard " + BLACK_WINS_ROOK + "\n", 32, " d4d1"),
                 # Leaving edit mode returns to analyze mode: White's king has 5 moves.
                 ("", "edit\n#\nKe1\nc\nKe8\n.\n", 5, " e1")]
        for before, command, root_moves, first_move in cases:
            with self.subTest(command=command, before=before):
                self.restarted(before, command, root_moves, first_move)

    def test_queued_commands_each_stop_the_analysis_started_again(self):
        # Each blank line restarts the analysis, and the queue behind it must stop
        # every restart in turn: the ping and the move are heard all the same.
        flood = "\n" * 1000
        self.restarted("", flood + "ping 5\n" + flood + "usermove e2e4\n", OPENING_ROOT_MOVES,
                       BLACK_MOVE, replies=["pong 5"])

    def test_a_refused_move_is_answered_and_the_position_analysed_again(self):
        self.restarted("", "usermove e2e5\n", OPENING_ROOT_MOVES, WHITE_MOVE,
                       replies=["Illegal move: e2e5"])

    def test_status_and_ping_are_answered_at_once(self):
        analysis = Analysis()
        deepest = analysis.deepen_to(SENT_AT_DEPTH)[-1]
        analysis.send(".\nping 9\n")
        status = STATUS.fullmatch(analysis.reply())
        self.assertIsNotNone(status, analysis.lines[-1])
        # The completed depths' moves, the depth being searched, and the root moves.
        self.assertEqual(status.group(2), deepest.group(4))
        self.assertEqual(int(status.group(3)), SENT_AT_DEPTH + 1)
        self.assertEqual(int(status.group(5)), OPENING_ROOT_MOVES)
        self.assertLessEqual(int(status.group(4)), OPENING_ROOT_MOVES)
        self.assertGreaterEqual(int(status.group(1)), int(deepest.group(3)))
        self.assertEqual(analysis.reply(), "pong 9")
        result = analysis.quit()
        # Neither stopped the search: no depth 1 came again.
        self.assertEqual(result.stdout.count("\n1 0 "), 1)
        self.assertIn("--> .\n<-- " + status.group(0) + "\n--> ping 9\n<-- pong 9\n", result.log)

    def test_quit_and_the_end_of_input_end_the_program(self):
        for quit_line in (True, False):
            with self.subTest(quit_line=quit_line):
                analysis = Analysis()
                analysis.deepen_to(SENT_AT_DEPTH)
                begun = time.monotonic()
                if quit_line:
                    analysis.send("quit\n")
                result = analysis.child.finish(timeout=PROMPT_END)
                self.assertLess(time.monotonic() - begun, PROMPT_END)
                self.assertEqual(result.code, EXIT_LOOP_ENDED)
                self.assertNotIn(f"\n{SENT_AT_DEPTH + 1} ", result.stdout)

    def test_exit_leaves_the_engine_in_force_mode(self):
        analysis = Analysis()
        analysis.deepen_to(SENT_AT_DEPTH)
        analysis.send("exit\nusermove e2e4\nping 2\n")
        self.assertEqual(analysis.reply(), "pong 2")
        # "go" makes the engine move again, with its thinking line.
        analysis.send("sd 1\ngo\n")
        self.assertRegex(analysis.reply(), "^1 -?\\d+ \\d+ 20" + BLACK_MOVE)
        self.assertRegex(analysis.reply(), "^move [a-h][78]")
        analysis.quit()


if __name__ == "__main__":
    unittest.main()
