"""Input no interface sends but a careless script or a hostile user may: NUL bytes
in a line, tokens as long as a line, the end of input in the middle of a search,
floods, and too few threads to start. The engine answers what needs an answer,
keeps its log readable, and ends when its input does."""

import unittest

from quorvel_driver import BANNER, EXIT_LOOP_ENDED, QuorvelTestCase, run

# The longest line an xboard interface's piece holds: 127 characters, the newline
# included; a longer one is read as several pieces, each a line.
PIECE = 127


class LongAndCutXboardLines(QuorvelTestCase):
    def test_ping_is_answered_with_its_whole_token(self):
        for length in (1, PIECE - len("ping \n"), PIECE - len("ping ")):
            with self.subTest(length=length):
                token = "9" * length
                result = run(stdin=f"ping {token}\nquit\n")
                self.assertEqual(result.stdout, BANNER + f"pong {token}\n\n")
                # A token that fills the piece leaves the newline to a piece of its own.
                rest = "--> \n" if length == PIECE - len("ping ") else ""
                self.assertEqual(result.log, f"--> ping {token}\n<-- pong {token}\n" + rest
                                 + "--> quit\n")

    def test_every_log_record_ends_its_own_line(self):
        cases = (
            # A NUL ends an xboard line's text, as it ends a C string.
            ("ping 1\0junk\nping 2\n", "pong 1\n\npong 2\n\n",
             "--> ping 1\n<-- pong 1\n--> ping 2\n<-- pong 2\n"),
            # A long line's pieces are lines of their own.
            ("x" * PIECE + "y\nping 3\n", "pong 3\n\n",
             "--> " + "x" * PIECE + "\n--> y\n--> ping 3\n<-- pong 3\n"),
        )
        for script, replies, log in cases:
            with self.subTest(script=script[:20]):
                self.assertRun(run(stdin=script), BANNER + replies, EXIT_LOOP_ENDED, log)


if __name__ == "__main__":
    unittest.main()
