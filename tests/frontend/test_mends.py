"""Where the engine departs from a literal reading of its protocol handling, so that
real interfaces keep working: command words are no moves, "new" leaves force mode,
and SIGINT does not end the protocol loop."""

import re
import signal
import unittest

from quorvel_driver import BANNER, EXIT_LOOP_ENDED, QuorvelTestCase, Running, board, run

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


if __name__ == "__main__":
    unittest.main()
