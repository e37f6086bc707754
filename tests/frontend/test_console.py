"""The console: one-letter commands in either case, the prompt, and its log."""

import unittest

from quorvel_driver import (BANNER, EMPTY_RECORD, EXIT_LOOP_ENDED, QuorvelTestCase, board, run,
                            white_lines)

AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"
AFTER_E4_D5 = "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR"
AFTER_EXD5 = "rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR"
FOOLS_MATE = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR"


def start(depth: int = 4) -> str:
    """Standard output up to the first command: banner, board and depth line."""
    return BANNER + board() + f"Max Tree Depth set to: {depth}\n"


def position(ply: int, placement: str) -> str:
    return f"move: {ply}\n" + board(placement)


def logged(lines: str) -> str:
    return "".join("> " + line + "\n" for line in lines.split("\n")[:-1])


class Commands(QuorvelTestCase):
    def test_a_short_game(self):
        script = "d 1\nm e2e4\nm d7d5\nc\np\nm e2e5\nr\np\n"
        stdout = (start() + "Max Tree Depth set to: 1\n>"
                  + position(0, AFTER_E4) + ">" + position(1, AFTER_E4_D5) + ">"
                  # c: the thinking goes to the console, then the engine's position
                  + white_lines("e4d5", 100, 0) + position(2, AFTER_EXD5) + ">"
                  + position(3, AFTER_EXD5) + ">"
                  # a refused move: the engine's reason, the unchanged board, same number
                  + "move: 3\nforwardMove - move error src:12 invalid\n" + board(AFTER_EXD5)
                  + ">" + position(0, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR") + ">"
                  + position(0, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR") + ">")
        self.assertRun(run(["-i"], stdin=script), stdout, EXIT_LOOP_ENDED, logged(script))

    def test_without_a_log_the_console_shows_the_same(self):
        script = "d 1\nm e2e4\nm d7d5\nc\np\n"
        with_log = run(["-i"], stdin=script)
        self.assertRun(run(["-i"], stdin=script, log_blocked=True), with_log.stdout,
                       EXIT_LOOP_ENDED, None)

    def test_upper_case_letters(self):
        result = run(["-i"], stdin="M E2E4\nP\n")
        self.assertEqual(result.stdout,
                         start() + position(0, AFTER_E4) + ">" + position(1, AFTER_E4) + ">")

    def test_engine_without_a_move(self):
        # The console does not look at the game-over flag: the count moves on.
        script = "d 2\nm f2f3\nm e7e5\nm g2g4\nm d8h4\nc\np\n"
        result = run(["-i"], stdin=script)
        no_move = "758 moves considered\n" + EMPTY_RECORD * 8
        self.assertTrue(result.stdout.endswith(
            ">" + no_move + position(4, FOOLS_MATE) + ">" + position(5, FOOLS_MATE) + ">"))


class Depth(QuorvelTestCase):
    CASES = [
        # (line, depth shown)
        ("d 6\n", 6),
        ("d 50\n", 4),
        ("d 41\n", 41),
        ("D 2\n", 2),
        ("d 99999999999999999999\n", 4),
        ("d 4294967297\n", 4),  # cut to 32 bits it would read as 1
        ("d -1\n", 4),
        ("d\n", 4),  # no digits read as 0, which is refused
        ("d", 4),  # a line too short to have an argument
        ("dx7\n", 7),  # the second character is not looked at
    ]

    def test_depth_line(self):
        for line, depth in self.CASES:
            with self.subTest(line=line):
                result = run(["-i"], stdin=line)
                self.assertRun(result, start() + f"Max Tree Depth set to: {depth}\n>",
                               EXIT_LOOP_ENDED, "> " + line.rstrip("\n") + "\n")


class Prompt(QuorvelTestCase):
    CASES = [
        # (input, what follows the start-up display, log)
        ("q\np\n", "", "> q\n"),  # no prompt, and the loop ends at once
        ("Q\np\n", ">", "> Q\n"),  # the prompt, then the loop ends
        ("quit\n", "", "> quit\n"),
        ("\n", ">", "> \n"),  # an empty line is logged and prompted
        ("x\nhello\n", ">>", "> x\n> hello\n"),
        ("m\n", "move: 0\n" + board() + ">", "> m\n"),  # no move text: refused quietly
        ("", "", ""),
    ]

    def test_prompt_rules(self):
        for script, after, log in self.CASES:
            with self.subTest(script=script):
                self.assertRun(run(["-i"], stdin=script), start() + after, EXIT_LOOP_ENDED, log)


if __name__ == "__main__":
    unittest.main()
