"""Where the engine departs from a literal reading of its protocol handling, so that
real interfaces keep working: command words are no moves, "new" leaves force mode,
SIGINT does not end the protocol loop, result claims are true and the engine's own
move never leaves its king attacked."""

import os
import re
import signal
import time
import unittest

from quorvel_driver import (BANNER, EMPTY_RECORD, EXIT_LOOP_ENDED, MOVE, RUN_TIMEOUT,
                            QuorvelTestCase, Running, board, run, thinking)

PROBE = "usermove e2e5\n"  # refused; answered only outside force mode
PROBE_REPLY = "Illegal move: e2e5\n\n\n"
LOGGED_PROBE = ("--> usermove e2e5\nforwardMove - move error dst invalid\n"
                "<-- Illegal move: e2e5\n\n" + board())


class CommandWordsAreNoMoves(QuorvelTestCase):
    def test_five_character_commands_are_ignored(self):
        for word in ("easy", "draw", "edit", "exit", "hint"):
            with self.subTest(word=word):
                result = run(stdin=word + "\n" + PROBE)
                # No reply to the word, and no force mode: the probe is still answered.
                self.assertRun(result, BANNER + PROBE_REPLY, EXIT_LOOP_ENDED,
                               "--> " + word + "\n" + LOGGED_PROBE)


class NewLeavesForceMode(QuorvelTestCase):
    FOOLS_MATE = ("sd 2\nforce\nusermove f2f3\nusermove e7e5\nusermove g2g4\n"
                  "usermove d8h4\ngo\n")

    def test_after_force(self):
        result = run(stdin="force\nnew\n" + PROBE)
        self.assertRun(result, BANNER + PROBE_REPLY, EXIT_LOOP_ENDED,
                       "--> force\n--> new\n" + LOGGED_PROBE)

    def test_after_a_result_line(self):
        result = run(stdin=self.FOOLS_MATE + "new\n" + PROBE)
        self.assertEqual(result.stdout, BANNER + "0-1 {Black mates}\n\n" + PROBE_REPLY)
        # The probe's board shows the fresh game.
        self.assertTrue(result.log.endswith("--> new\n" + LOGGED_PROBE))

    def test_next_game_first_move_is_answered(self):
        result = run(stdin=self.FOOLS_MATE + "new\nsd 1\nusermove e2e4\n")
        self.assertRegex(result.stdout, "^" + re.escape(BANNER + "0-1 {Black mates}\n\n")
                         + r"move [a-h][78][a-h][56]\n\n$")

    def test_after_a_refused_move(self):
        result = run(stdin=PROBE + "new\n" + PROBE)
        self.assertEqual(result.stdout, BANNER + PROBE_REPLY * 2)


class InterruptInProtocolMode(QuorvelTestCase):
    def test_sigint_is_ignored(self):
        child = Running([], with_input=True)
        child.send("xboard\n")
        # The reply shows that the loop runs, and so that SIGINT is ignored by now.
        child.read_until(BANNER + "\n")
        child.signal(signal.SIGINT)
        child.send("protover 2\nsd 1\nforce\nusermove e2e4\nusermove d7d5\ngo\n")
        child.close_input()
        result = child.finish()
        self.assertEqual(result.stdout, BANNER + "\nfeature usermove=1\n"
                         'feature myname="quorvel v0.42 KZ"\nfeature done=1\nmove e4d5\n\n')
        self.assertEqual(result.code, EXIT_LOOP_ENDED)
        self.assertTrue(result.log.endswith("<-- move e4d5\n"))


def forced(moves: str) -> str:
    """The moves, each given with usermove in force mode."""
    return "force\n" + "".join("usermove " + move + "\n" for move in moves.split())


def logged(script: str) -> str:
    return "".join("--> " + line + "\n" for line in script.splitlines())


NO_MOVE_FOUND = EMPTY_RECORD * 8


class ResultClaims(QuorvelTestCase):
    # Black to move, not in check, and without a legal move.
    STALEMATE = forced("e2e3 a7a5 d1h5 a8a6 h5a5 h7h5 h2h4 a6h6 a5c7 f7f6 c7d7 e8f7 d7b7 d8d3 "
                       "b7b8 d3h7 b8c8 f7g6 c8e6")
    STALEMATE_POSITION = "5bnr/4p1pq/4Qpkr/7p/7P/4P3/PPPP1PP1/RNB1KBNR"
    FOOLS_MATE = forced("f2f3 e7e5 g2g4 d8h4")
    FOOLS_POSITION = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR"

    def test_claims_at_every_depth(self):
        # At depth 1 no reply is searched: the root rule alone finds that no move is left.
        cases = [(self.STALEMATE, self.STALEMATE_POSITION, "1/2-1/2 {Stalemate}", 1, 4),
                 (self.STALEMATE, self.STALEMATE_POSITION, "1/2-1/2 {Stalemate}", 2, 181),
                 (self.STALEMATE, self.STALEMATE_POSITION, "1/2-1/2 {Stalemate}", 3, 2139),
                 (self.FOOLS_MATE, self.FOOLS_POSITION, "0-1 {Black mates}", 1, 19),
                 (self.FOOLS_MATE, self.FOOLS_POSITION, "0-1 {Black mates}", 3, 16584)]
        for moves, position, claim, depth, considered in cases:
            with self.subTest(claim=claim, depth=depth):
                script = f"sd {depth}\n" + moves + "go\n"
                result = run(stdin=script)
                self.assertRun(result, BANNER + claim + "\n\n", EXIT_LOOP_ENDED,
                               logged(script) + f"{considered} moves considered\n"
                               + NO_MOVE_FOUND + "<-- " + claim + "\n" + board(position))

    def test_stalemate_leaves_the_engine_in_force_mode(self):
        # The move in force mode is not answered; the next "go" finds no move again.
        script = "sd 2\n" + self.STALEMATE + "go\nusermove h6h7\ngo\n"
        result = run(stdin=script)
        self.assertEqual(result.stdout, BANNER + "1/2-1/2 {Stalemate}\n\n" * 2)

    def test_new_game_after_stalemate(self):
        result = run(stdin="sd 2\n" + self.STALEMATE + "go\nnew\nsd 1\nusermove e2e4\n")
        self.assertRegex(result.stdout, "^" + re.escape(BANNER + "1/2-1/2 {Stalemate}\n\n")
                         + r"move [a-h][78][a-h][56]\n\n$")


class OwnKingAtDepthOne(QuorvelTestCase):
    def test_check_is_answered_by_the_only_legal_move(self):
        # Black is in check; g7g6 is its one legal move. The moves that leave the king
        # attacked are searched (18 considered) and enter no best line.
        script = "sd 1\n" + forced("e2e4 f7f6 d1h5") + "go\n"
        result = run(stdin=script)
        self.assertRun(result, BANNER + "move g7g6\n\n", EXIT_LOOP_ENDED,
                       logged(script) + thinking(18, [(0, [(0, "g7g6")])]) + "<-- move g7g6\n")


# Searches far longer than any test waits: minutes at depth 8 from the opening.
LONG_SEARCH_DEPTH = 8
# How long the engine gets from having logged a line to being deep in the search
# that the line starts, and how long a stopped search may take to end the program.
SEARCH_START = 0.5
PROMPT_END = 10


def wait_for_log(child: Running, text: str) -> None:
    """Waits until the child's log holds `text`, then lets the search it starts begin."""
    deadline = time.monotonic() + RUN_TIMEOUT
    path = os.path.join(child.directory, "log.txt")
    while time.monotonic() < deadline:
        if os.path.isfile(path):
            with open(path, encoding="latin-1", newline="") as log:
                if text in log.read():
                    time.sleep(SEARCH_START)
                    return
        time.sleep(0.05)
    raise AssertionError(f"no {text!r} in the log within {RUN_TIMEOUT} s")


class QuitDuringSearch(QuorvelTestCase):
    """quit and the end of input are heard while the engine searches; every other line
    waits until the search is over, and is then handled in order."""

    XBOARD_START = f"sd {LONG_SEARCH_DEPTH}\nusermove e2e4\n"
    CONSOLE_START = f"d {LONG_SEARCH_DEPTH}\nc\n"
    CONSOLE_SHOWN = BANNER + board() + "Max Tree Depth set to: 4\n" + \
        f"Max Tree Depth set to: {LONG_SEARCH_DEPTH}\n>>"

    def interrupt(self, args, start: str, started: str, then: str, close: bool):
        child = Running(args, with_input=True)
        child.send(start)
        wait_for_log(child, started)
        begun = time.monotonic()
        if then:
            child.send(then)
        if close:
            child.close_input()
        result = child.finish(timeout=PROMPT_END)
        self.assertLess(time.monotonic() - begun, PROMPT_END)
        return result

    def test_xboard(self):
        # The lines before the quit are handled in order; the search that "go" asks for
        # stops at once too. Nothing is answered: the searches were cut short.
        cases = [("quit\n", False, "--> quit\n"),
                 ("force\nsd 2\ngo\nquit\nxboard\n", False,
                  "--> force\n--> sd 2\n--> go\n--> quit\n"),
                 ("", True, ""),
                 ("force\nusermove e7e5\n", True, "--> force\n--> usermove e7e5\n")]
        for then, close, logged_after in cases:
            with self.subTest(then=then, close=close):
                result = self.interrupt([], self.XBOARD_START, "--> usermove e2e4\n", then, close)
                self.assertRun(result, BANNER, EXIT_LOOP_ENDED,
                               logged(self.XBOARD_START) + logged_after)

    def test_console(self):
        # The prompt follows the cut-short c, as it follows every command but q.
        cases = [("q\n", False, "> q\n", ""), ("Q\n", False, "> Q\n", ">"),
                 ("", True, "", ""), ("d 3\n", True, "> d 3\n", "Max Tree Depth set to: 3\n>")]
        for then, close, logged_after, shown_after in cases:
            with self.subTest(then=then, close=close):
                result = self.interrupt(["-i"], self.CONSOLE_START, "> c\n", then, close)
                self.assertRun(result, self.CONSOLE_SHOWN + shown_after, EXIT_LOOP_ENDED,
                               "".join("> " + line + "\n" for line in self.CONSOLE_START.splitlines())
                               + logged_after)

    def test_other_lines_wait_for_the_search(self):
        child = Running([], with_input=True)
        child.send("sd 6\nforce\nusermove e2e4\ngo\n")
        wait_for_log(child, "--> go\n")
        child.send("protover 2\nxboard\n")
        child.read_until("feature done=1\n\n")
        child.send("quit\n")
        result = child.finish()
        self.assertRegex(result.stdout, "^" + re.escape(BANNER) + "move " + MOVE.pattern + "\n\n"
                         + re.escape('feature usermove=1\nfeature myname="quorvel v0.42 KZ"\n'
                                     'feature done=1\n\n') + "$")
        self.assertEqual(result.code, EXIT_LOOP_ENDED)
        self.assertTrue(result.log.endswith("--> protover 2\n--> feature usermove=1\n"
                                            '--> feature myname="quorvel v0.42 KZ"\n'
                                            "--> feature done=1\n--> xboard\n--> \n--> quit\n"))

    def test_sigint_is_still_ignored_during_a_search(self):
        child = Running([], with_input=True)
        child.send(self.XBOARD_START)
        wait_for_log(child, "--> usermove e2e4\n")
        child.signal(signal.SIGINT)
        self.assertTrue(child.still_running_after(SEARCH_START))
        child.send("quit\n")
        self.assertRun(child.finish(timeout=PROMPT_END), BANNER, EXIT_LOOP_ENDED,
                       logged(self.XBOARD_START) + "--> quit\n")


if __name__ == "__main__":
    unittest.main()
