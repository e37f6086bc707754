"""The UCI protocol: how it is chosen, a whole exchange with its log, long lines,
and that an xboard interface never notices it. Searches stay shallow and in
positions where the engine's choice does not hang on its tie-break draws; the
figures that depend on the clock (nps, time) are masked before comparing."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from quorvel_driver import (BANNER, BINARY, CRLF_AS_READ, EXIT_LOOP_ENDED, FEATURES,
                            RUN_TIMEOUT, UNDER_WINE,
                            QuorvelTestCase, Running, run, thinking, white_lines)


def threads_option() -> str:
    """Threads from 1 to the machine's threads (or more, when QUORVEL_THREADS asks for
    more); by default those the process may run on, or QUORVEL_THREADS."""
    default = len(os.sched_getaffinity(0))
    if os.environ.get("QUORVEL_THREADS", "").isdigit() and int(os.environ["QUORVEL_THREADS"]) > 0:
        default = min(int(os.environ["QUORVEL_THREADS"]), 256)
    # Wine counts as the machine's processors only those the process may run on.
    machine = len(os.sched_getaffinity(0)) if UNDER_WINE else os.cpu_count() or 1
    most = min(max(machine, default), 256)
    return f"option name Threads type spin default {default} min 1 max {most}\n"


DEFAULT_HASH_MIB = 256


def hash_option(environment: dict = os.environ) -> str:
    """The table's size in MiB: the default, or what QUORVEL_HASH asks for from 0 to 16384."""
    asked = environment.get("QUORVEL_HASH", "")
    default = int(asked) if asked.isdigit() and int(asked) <= 16384 else DEFAULT_HASH_MIB
    return f"option name Hash type spin default {default} min 0 max 16384\n"


UCI_REPLY = ("id name Quorvel 0.42\n"
             "id author the Quorvel developers\n"
             "option name MultiPV type spin default 1 min 1 max 8\n"
             + threads_option()
             + "option name Depth type spin default 41 min 1 max 41\n"
             + hash_option() +
             "option name Clear Hash type button\n"
             "option name Ponder type check default false\n"
             "option name Move Overhead type spin default 50 min 0 max 10000\n"
             "option name Classic Search type check default false\n"
             "uciok\n")
LOGGED_UCI_REPLY = "".join("<-- " + line + "\n" for line in UCI_REPLY.splitlines())

# 1. e4 d5: the capture e4d5 is the one best move at depths 1 and 2 by the engine's
# own rule, whose line shows the material at its end.
CLASSIC = "setoption name Classic Search value true\n"
OPENING = CLASSIC + "position startpos moves e2e4 d7d5\n"
LOGGED_OPENING = "".join("--> " + line + "\n" for line in OPENING.splitlines())
# Each depth's line shows the work done so far as its nodes, and the whole tree's
# count follows it.
DEPTH_1 = ("info depth 1 seldepth 1 multipv 1 score cp 100 nodes 31 nps X time T pv e4d5\n"
           "info string moves considered 31\n")
DEPTH_2 = ("info depth 2 seldepth 2 multipv 1 score cp 0 nodes 129 nps X time T pv e4d5 d8d5\n"
           "info string moves considered 923\n")
# White's thinking at depth 2 there: the best line is fixed, Black's replies in the
# other seven lines hang on tie-break draws.
THINKING_2 = (re.escape("923 moves considered\n[  100 ]   100 e4d5*     0 d8d5* \n")
              + r"(\[ *-?[0-9]+ \] .*\n){7}")

CLOCKED = re.compile(r" nps [0-9]+ time [0-9]+")


def masked(text: str) -> str:
    return CLOCKED.sub(" nps X time T", text)


def notes(text: str) -> list:
    """The info strings that are notes, not a depth's count."""
    return [line for line in text.splitlines()
            if line.startswith("info string ") and not COUNT_NOTE.match(line + "\n")]


COUNT_NOTE = re.compile(r"info string moves considered [0-9]+\n")


def logged(line: str) -> str:
    return "".join("<-- " + part + "\n" for part in line.splitlines())


class HashDefault(QuorvelTestCase):
    """The Hash option's default is the size QUORVEL_HASH gave the table, so an
    interface that sends every option at its default keeps that size."""

    def test_default_follows_the_environment(self):
        # Read as every number the engine reads: a sign and digits, nothing more.
        default = DEFAULT_HASH_MIB
        for asked, shown in (("8", 8), ("+8", 8), ("0", 0), ("16385", default), ("x", default),
                             (" 8", default), ("8 ", default), ("-0", 0), (" -1", default),
                             ("18446744073709551624", default)):
            with self.subTest(asked=asked):
                result = run(stdin="uci\nquit\n", environment={"QUORVEL_HASH": asked})
                self.assertIn(f"option name Hash type spin default {shown} min 0 max 16384\n",
                              result.stdout)


class ThreadsDefault(QuorvelTestCase):
    """QUORVEL_THREADS is read as every number the engine reads: a sign and digits,
    nothing more, from 1 up; more than 256 is 256. Anything else leaves the threads
    the process may run on."""

    def test_only_a_whole_number_from_one_up_counts(self):
        default = len(os.sched_getaffinity(0))
        for asked, shown in (("3", 3), ("+3", 3), ("300", 256), ("9223372036854775807", 256),
                             (" -1", default), ("-1", default), ("0", default), (" 3", default),
                             ("3 ", default), ("3x", default), ("", default),
                             ("9223372036854775808", default),
                             ("18446744073709551616", default),
                             ("18446744073709551619", default)):
            with self.subTest(asked=asked):
                result = run(stdin="uci\nquit\n", environment={"QUORVEL_THREADS": asked})
                self.assertIn(f"option name Threads type spin default {shown} min 1 max ",
                              result.stdout)


@unittest.skipIf(UNDER_WINE, "prlimit limits the host's processes, not Wine's")
class HashRefused(QuorvelTestCase):
    """A table the system refuses is never switched off without a word: the engine
    says so and keeps the largest table the system gives, named in the message."""

    ADDRESS_SPACE = 2 << 30  # 2 GiB: far less than the largest table

    def limited(self, stdin: str, environment: dict = None):
        """Standard output, standard error and the log of a run in 2 GiB of address
        space."""
        prlimit = shutil.which("prlimit")
        if prlimit is None:
            self.skipTest("prlimit is not installed")
        with tempfile.TemporaryDirectory(prefix="quorvel-") as directory:
            done = subprocess.run(
                [prlimit, f"--as={self.ADDRESS_SPACE}", BINARY], cwd=directory,
                input=stdin.encode(), capture_output=True, timeout=RUN_TIMEOUT,
                env={**os.environ, **(environment or {})})
            # A build that cannot start in this space leaves no log.
            log_path = os.path.join(directory, "log.txt")
            log = ""
            if os.path.exists(log_path):
                with open(log_path, encoding="latin-1") as log_file:
                    log = log_file.read()
            return done.stdout.decode("latin-1"), done.stderr.decode("latin-1"), log

    def setUp(self):
        # The sanitizers' shadow memory alone takes more address space than this.
        stdout, _, _ = self.limited("uci\nquit\n")
        if "uciok" not in stdout:
            self.skipTest("this build does not run in 2 GiB of address space")

    def assertTableNamed(self, text: str, asker: str) -> int:
        found = re.search(asker + r" 16384 MiB refused by the system: the table has ([0-9]+) MiB\n",
                          text)
        self.assertIsNotNone(found, text)
        had = int(found.group(1))
        self.assertTrue(64 <= had <= 1024 and had & (had - 1) == 0, had)
        return had

    def test_the_hash_option(self):
        script = "uci\nsetoption name Hash value 16384\nisready\n" + OPENING + "go depth 2\n"
        stdout, _, log = self.limited(script)
        had = self.assertTableNamed(stdout, "info string Hash")
        self.assertTrue(masked(stdout).endswith(
            f"the table has {had} MiB\nreadyok\n" + DEPTH_1 + DEPTH_2 + "bestmove e4d5\n"),
            stdout)
        self.assertIn(f"<-- info string Hash 16384 MiB refused by the system: the table has "
                      f"{had} MiB\n", log)

    def test_the_environment(self):
        stdout, stderr, log = self.limited("uci\nquit\n", {"QUORVEL_HASH": "16384"})
        had = self.assertTableNamed(stderr, "QUORVEL_HASH")
        self.assertIn(f"QUORVEL_HASH 16384 MiB refused by the system: the table has {had} MiB\n",
                      log)
        # The option's default shows the table there is.
        self.assertIn(f"option name Hash type spin default {had} min 0 max 16384\n", stdout)


class ProtocolChoice(QuorvelTestCase):
    def test_uci_first_selects_uci(self):
        self.assertRun(run(stdin="uci\nquit\n"), BANNER + UCI_REPLY, EXIT_LOOP_ENDED,
                       "--> uci\n" + LOGGED_UCI_REPLY + "--> quit\n")

    def test_blank_lines_before_it_are_logged_as_xboard_lines(self):
        result = run(stdin="\n \t\nuci \r\nisready\n")
        self.assertRun(result, BANNER + UCI_REPLY + "readyok\n", EXIT_LOOP_ENDED,
                       "--> \n-->  \t\n--> uci " + CRLF_AS_READ + LOGGED_UCI_REPLY
                       + "--> isready\n<-- readyok\n")

    def test_any_other_first_line_keeps_xboard(self):
        script = "xboard\nuci\nprotover 2\nisready\nquit\n"
        self.assertRun(run(stdin=script), BANNER + "\n" + FEATURES, EXIT_LOOP_ENDED,
                       "--> xboard\n--> \n--> uci\n--> protover 2\n"
                       + "".join("--> " + line + "\n" for line in FEATURES.splitlines())
                       + "--> isready\n--> quit\n")

    def test_a_bare_move_first_keeps_xboard(self):
        result = run(["-d", "1"], stdin="force\nuci\nusermove e2e4\nusermove d7d5\ngo\n")
        self.assertEqual(result.stdout, BANNER + "move e4d5\n\n")
        self.assertEqual(result.log, "--> force\n--> uci\n--> usermove e2e4\n--> usermove d7d5\n"
                         "--> go\n" + white_lines("e4d5", 100, 0) + "<-- move e4d5\n")


def exchange(steps, args=(), log_blocked=False):
    """Runs the engine interactively: each step's lines are sent once the output
    holds the text the step waits for (None: at once). Ends by closing the input."""
    child = Running(list(args), with_input=True, log_blocked=log_blocked)
    for wait_for, lines in steps:
        if wait_for is not None:
            child.read_until(wait_for)
        child.send(lines)
    return child.finish()


class Exchange(QuorvelTestCase):
    STEPS = [(None, "uci\nisready\nucinewgame\n" + OPENING + "go depth 2\n"),
             ("bestmove", "position startpos moves e2e5\nquit\nisready\n")]
    STDOUT = (BANNER + UCI_REPLY + "readyok\n" + DEPTH_1 + DEPTH_2 + "bestmove e4d5\n"
              + "info string illegal move: e2e5\n")
    # A pattern: the log as text, but for the tie-broken thinking lines.
    LOG = (re.escape("--> uci\n" + LOGGED_UCI_REPLY + "--> isready\n<-- readyok\n"
                     + "--> ucinewgame\n" + LOGGED_OPENING + "--> go depth 2\n" + logged(DEPTH_1)
                     + white_lines("e4d5", 100, 0) + logged(DEPTH_2))
           + THINKING_2
           + re.escape("<-- bestmove e4d5\n--> position startpos moves e2e5\n"
                       + "<-- info string illegal move: e2e5\n--> quit\n"))

    def test_exchange(self):
        result = exchange(self.STEPS)
        self.assertEqual(result.code, EXIT_LOOP_ENDED)
        self.assertEqual(masked(result.stdout), self.STDOUT)
        self.assertRegex(masked(result.log), "^" + self.LOG + "$")

    def test_without_a_log_the_interface_sees_the_same(self):
        result = exchange(self.STEPS, log_blocked=True)
        self.assertEqual(masked(result.stdout), self.STDOUT)
        self.assertIsNone(result.log)

    def test_end_of_input_ends_like_quit(self):
        result = exchange(self.STEPS[:1] + [("bestmove", "position startpos moves e2e5\n")])
        self.assertEqual(masked(result.stdout), self.STDOUT)
        self.assertEqual(result.code, EXIT_LOOP_ENDED)
        self.assertRegex(masked(result.log),
                         "^" + self.LOG.replace(re.escape("--> quit\n"), "") + "$")

    def test_a_search_sent_with_its_input_closed_still_answers(self):
        result = run(stdin="uci\n" + OPENING + "go depth 2\n")
        self.assertEqual(masked(result.stdout),
                         BANNER + UCI_REPLY + DEPTH_1 + DEPTH_2 + "bestmove e4d5\n")


class LongLines(QuorvelTestCase):
    def test_a_position_longer_than_one_read(self):
        shuffle = " g1f3 g8f6 f3g1 f6g8" * 20
        line = "position startpos moves" + shuffle + " e2e4 d7d5\n"
        self.assertGreater(len(line), 3 * 127)
        result = run(stdin="uci\n" + line + "go depth 1\n")
        self.assertEqual(masked(result.stdout), BANNER + UCI_REPLY + DEPTH_1 + "bestmove e4d5\n")
        self.assertIn("--> " + line, result.log)

    def test_lines_longer_than_a_log_record_are_logged_whole(self):
        # Read and answered: the refusal quotes the word, so the reply is as long.
        word = "x" * 3000
        line = "position " + word + "\n"
        reply = "info string unknown word in position: " + word + "\n"
        result = run(stdin="uci\n" + line + "quit\n")
        self.assertIn("\n" + reply, result.stdout)
        self.assertIn("--> " + line + "<-- " + reply, result.log)

    def test_a_line_beyond_the_limit_is_refused_whole(self):
        # Any other line beyond the limit changes nothing; a position beyond it is a
        # refused position, so the game it was to replace is no longer in play.
        other = "setoption name MultiPV value 2" + " " * 70000 + "\n"
        position = "position startpos moves" + " g1f3 g8f6 f3g1 f6g8" * 4000 + "\n"
        result = run(stdin="uci\n" + OPENING + other + "go depth 1\n" + position
                     + "go depth 1\n" + OPENING + "go depth 1\n")
        self.assertEqual(masked(result.stdout), BANNER + UCI_REPLY
                         + "info string line too long\n" + DEPTH_1 + "bestmove e4d5\n"
                         + "info string line too long\n"
                         + "info string no position: the last position command was refused\n"
                         + "bestmove 0000\n" + DEPTH_1 + "bestmove e4d5\n")


SPANISH = ("position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 "
           "a4b3 d7d6 c2c3 e8g8\n")
BESTMOVE = re.compile(r"bestmove ([a-h][1-8][a-h][1-8][qrbn]?)\n")
FIRST_LINE = re.compile(r"info depth ([0-9]+) seldepth [0-9]+ multipv 1 .* pv ([a-h][1-8][a-h][1-8])")


class DuringASearch(QuorvelTestCase):
    """What the engine hears while it searches. Only generous time bounds: the
    machine may be busy."""

    def start(self, position: str, go: str) -> Running:
        child = Running([], with_input=True)
        child.send("uci\n" + position + go)
        child.read_until("info depth 3 ")
        return child

    def assertAnswersWithTheDeepestLine(self, stdout: str):
        """bestmove names the first move of the last multipv 1 line."""
        lines = FIRST_LINE.findall(stdout)
        self.assertTrue(lines)
        self.assertEqual(BESTMOVE.search(stdout).group(1), lines[-1][1])

    def test_isready_and_stop_during_an_infinite_search(self):
        child = self.start(SPANISH, "go infinite\n")
        child.send("isready\n")
        child.read_until("readyok\n")
        self.assertNotIn(b"bestmove", child.seen)
        stopped = time.monotonic()
        child.send("stop\n")
        child.read_until("bestmove")
        self.assertLess(time.monotonic() - stopped, 5)
        child.send("isready\nquit\n")
        result = child.finish()
        self.assertEqual(result.code, EXIT_LOOP_ENDED)
        self.assertTrue(result.stdout.endswith("\nreadyok\n"))
        self.assertEqual(result.stdout.count("readyok"), 2)
        self.assertAnswersWithTheDeepestLine(result.stdout)
        self.assertEqual(result.stdout.count("bestmove"), 1)
        self.assertIn("--> isready\n<-- readyok\n", result.log)
        self.assertIn("--> stop\n", result.log)

    def test_only_whole_lines_are_heard(self):
        # The tail of a long line is no command, even when it reads like one; it waits
        # with its line, which is then ignored as no command at all.
        child = self.start(SPANISH, "go infinite\n")
        child.send("x" * 127 + "isready\n" + "y" * 127 + "stop\n")
        time.sleep(1)
        self.assertNotIn(b"readyok", child.seen)
        self.assertNotIn(b"bestmove", child.seen)
        child.send("stop\n")
        child.read_until("bestmove")
        child.send("isready\nquit\n")
        result = child.finish()
        self.assertEqual(result.stdout.count("bestmove"), 1)
        self.assertEqual(result.stdout.count("readyok"), 1)

    def test_nothing_is_answered_after_quit(self):
        child = self.start(SPANISH, "go infinite\n")
        child.send("quit\nisready\n")
        child.process.wait(timeout=30)
        result = child.finish()
        self.assertNotIn("readyok", result.stdout)
        self.assertTrue(result.log.endswith("--> quit\n"))

    def test_quit_during_a_search_ends_the_program(self):
        child = self.start(SPANISH, "go infinite\n")
        quitting = time.monotonic()
        child.send("quit\n")
        child.process.wait(timeout=30)
        self.assertLess(time.monotonic() - quitting, 5)
        result = child.finish()
        self.assertEqual(result.code, EXIT_LOOP_ENDED)
        self.assertNotIn("bestmove", result.stdout)
        self.assertTrue(result.log.endswith("--> quit\n"))

    def test_end_of_input_stops_an_infinite_search(self):
        child = self.start(SPANISH, "go infinite\n")
        child.close_input()
        result = child.finish()
        self.assertEqual(result.code, EXIT_LOOP_ENDED)
        self.assertAnswersWithTheDeepestLine(result.stdout)

    def test_ponderhit_puts_the_search_on_the_clock(self):
        child = self.start(SPANISH, "go ponder wtime 3000 btime 3000\n")
        time.sleep(1)
        self.assertNotIn(b"bestmove", child.seen)
        hit = time.monotonic()
        child.send("ponderhit\n")
        child.read_until("bestmove")
        self.assertLess(time.monotonic() - hit, 3)
        result = child.finish()
        self.assertAnswersWithTheDeepestLine(result.stdout)

    def test_a_line_is_read_alike_during_a_search(self):
        # Words before the command are skipped in both states; a command that waits
        # for the search's end is carried out after its answer.
        child = self.start(SPANISH, "go infinite\n")
        child.send("joho isready\n")
        child.read_until("readyok\n")
        self.assertNotIn(b"bestmove", child.seen)
        child.send("joho position startpos\nsetoption name MultiPV value 2\nnow stop\n")
        child.read_until("bestmove")
        child.send("joho isready\nquit\n")
        result = child.finish()
        self.assertEqual(result.code, EXIT_LOOP_ENDED)
        self.assertEqual(result.stdout.count("bestmove"), 1)
        self.assertTrue(result.stdout.endswith("\nreadyok\n"))
        self.assertEqual(result.stdout.count("readyok"), 2)
        self.assertEqual(notes(result.stdout), [])
        self.assertIn("--> joho isready\n<-- readyok\n", result.log)
        self.assertRegex(result.log, r"--> now stop\n(.*\n)*<-- bestmove [a-h1-8]{4}\n"
                         r"--> joho position startpos\n--> setoption name MultiPV value 2\n")

    def test_every_go_that_runs_on_ends_with_one_bestmove(self):
        # Depths the engine refuses to search are clamped, mate is a depth: each is a
        # search that stop ends with its answer.
        for go, note in (("go depth 50\n", "info string depth 50 is outside the depths 1 to 41: "
                                           "depth 41 is searched\n"),
                         ("go mate 3\n", ""), ("go infinite searchmoves\n", ""),
                         ("go mate 30\n", "info string mate 30 is outside the depths 1 to 41: "
                                          "depth 41 is searched\n")):
            with self.subTest(go=go):
                child = self.start(SPANISH, go)
                child.send("stop\n")
                child.read_until("bestmove")
                result = child.finish()
                self.assertTrue(result.stdout.startswith(BANNER + UCI_REPLY + note + "info depth 1 "),
                                result.stdout)
                self.assertEqual(len(notes(result.stdout)), 1 if note else 0)
                self.assertEqual(result.stdout.count("bestmove"), 1)
                self.assertAnswersWithTheDeepestLine(result.stdout)

    def test_a_long_depth_reports_its_root_moves(self):
        child = self.start(SPANISH, "go infinite\n")
        child.read_until("info currmove ")
        child.send("stop\n")
        child.read_until("bestmove")
        result = child.finish()
        self.assertRegex(result.stdout,
                         r"\ninfo currmove [a-h][1-8][a-h][1-8] currmovenumber [1-9][0-9]*\n")


def king_walk_count(mover: int, other: int, depth: int, known: dict) -> int:
    """The moves of the whole tree of depth `depth` with the two kings alone: each
    king's steps onto the board, the capture of the other king among them, after
    which the side without its king has no move."""
    if depth == 0:
        return 0
    key = (mover, other, depth)
    if key not in known:
        file, rank = mover % 8, mover // 8
        total = 0
        for to_file in range(max(file - 1, 0), min(file + 2, 8)):
            for to_rank in range(max(rank - 1, 0), min(rank + 2, 8)):
                to = to_file + 8 * to_rank
                if to != mover:
                    total += 1 + (0 if to == other else king_walk_count(other, to, depth - 1, known))
        known[key] = total
    return known[key]


DEPTH_FIGURES = re.compile(r"info depth ([0-9]+) seldepth [0-9]+ multipv 1 score cp -?[0-9]+ "
                           r"nodes (-?[0-9]+) nps (-?[0-9]+) time [0-9]+ pv .*\n"
                           r"info string moves considered ([0-9]+)\n")


class WorkFigures(QuorvelTestCase):
    """nodes and nps are the work done; the whole tree's count goes in an info string
    after each depth, exact far past 64 bits."""

    def search(self, position: str, go: str) -> list:
        # The input stays open until the answer, which the search must reach by itself.
        child = Running([], with_input=True)
        child.send("uci\n" + position + go)
        child.read_until("bestmove")
        result = child.finish()
        figures = [tuple(int(n) for n in found.groups())
                   for found in DEPTH_FIGURES.finditer(result.stdout)]
        self.assertTrue(figures, result.stdout)
        return figures, result

    def test_bare_kings_count_every_depth_exactly(self):
        # From depth 21 the count passes 2^63, from depth 38 a table entry's 107 bits.
        figures, result = self.search("position fen 8/8/8/8/8/8/8/K6k w - - 0 1\n",
                                      "go depth 41\n")
        known = {}
        self.assertEqual([f[0] for f in figures], list(range(1, 42)))
        for depth, nodes, nps, considered in figures:
            with self.subTest(depth=depth):
                self.assertEqual(considered, king_walk_count(0, 7, depth, known))
                self.assertGreaterEqual(nps, 0)
                self.assertLessEqual(nodes, sum(f[3] for f in figures[:depth]))
        # The table spares nearly all of the tree: the work is a tiny part of it.
        self.assertLess(figures[-1][1] * 10**20, figures[-1][3])
        # The log's thinking holds the same count.
        self.assertIn("\n" + str(figures[-1][3]) + " moves considered\n", result.log)

    def test_nodes_grow_with_the_work_and_stay_below_the_tree(self):
        figures, _ = self.search(SPANISH, "go depth 5\n")
        tree = 0
        for depth, nodes, nps, considered in figures:
            tree += considered
            with self.subTest(depth=depth):
                self.assertLess(0, nodes)
                self.assertLessEqual(nodes, tree)
        self.assertEqual([f[1] for f in figures], sorted(f[1] for f in figures))


class EveryGoIsAnswered(QuorvelTestCase):
    """What go cannot read is left out with one note; the rest still counts, and the
    search ends with its best move."""

    def test_notes_then_the_search(self):
        script = ("uci\n" + OPENING + "go depth 0\ngo depth 2 searchmoves\n"
                  "go searchmoves e2e4 e4d5 depth 1 fast\n")
        result = run(stdin=script)
        self.assertEqual(masked(result.stdout), BANNER + UCI_REPLY
                         + "info string depth 0 is outside the depths 1 to 41: depth 1 is searched\n"
                         + DEPTH_1 + "bestmove e4d5\n" + DEPTH_1 + DEPTH_2 + "bestmove e4d5\n"
                         + "info string go searchmoves leaves out illegal move: e2e4\n"
                         + "info string unknown word in go: fast\n"
                         + DEPTH_1 + "bestmove e4d5\n")

    def test_movetime_holds_when_the_depth_is_clamped(self):
        result = run(stdin="uci\n" + SPANISH + "go movetime 100 depth 99\n")
        self.assertTrue(result.stdout.startswith(
            BANNER + UCI_REPLY
            + "info string depth 99 is outside the depths 1 to 41: depth 41 is searched\n"
            + "info depth 1 "), result.stdout)
        self.assertEqual(result.stdout.count("bestmove"), 1)
        self.assertTrue(BESTMOVE.search(result.stdout.splitlines()[-1] + "\n"), result.stdout)

    def test_after_a_refused_position_there_is_no_move(self):
        # The black king's history fills up: one more step is refused, and the game the
        # board still holds is not the interface's.
        moves = " g1f3 e8d8 f3g1 d8e8" * 123
        position = "position fen 4k3/8/8/8/8/8/8/4K1N1 w - - 0 1 moves" + moves + "\n"
        no_position = ("info string no position: the last position command was refused\n"
                       "bestmove 0000\n")
        result = run(stdin="uci\n" + OPENING + position + "go depth 1\ngo movetime 10\n"
                     + OPENING + "go depth 1\n")
        self.assertEqual(masked(result.stdout), BANNER + UCI_REPLY
                         + "info string illegal move: e8d8\n" + no_position + no_position
                         + DEPTH_1 + "bestmove e4d5\n")
        self.assertIn("--> go depth 1\n<-- " + no_position.replace("\n", "\n<-- ", 1)
                      + "--> go movetime 10\n", result.log)

    def test_a_clock_below_zero_is_no_time_left(self):
        # The lowest clock go reads, and the one just below zero, with the least and
        # the most Move Overhead: depth 1 and the move, never a budget that wrapped
        # round to years (the Depth option would then let depth 2 run).
        lowest = "go wtime -9223372036854775807 btime -9223372036854775807\n"
        below = "go wtime -1 btime -1\n"
        script = ("uci\nsetoption name Depth value 2\n" + OPENING + lowest + below
                  + "setoption name Move Overhead value 10000\n" + lowest + below)
        result = run(stdin=script)
        self.assertEqual(masked(result.stdout),
                         BANNER + UCI_REPLY + (DEPTH_1 + "bestmove e4d5\n") * 4)


class OnTheClock(QuorvelTestCase):
    """The engine answers within its time; the bounds leave room for a busy machine."""

    def timed(self, go: str, position: str = SPANISH) -> float:
        return self.timed_search(go, position)[0]

    def timed_search(self, go: str, position: str = SPANISH):
        child = Running([], with_input=True)
        child.send("uci\n" + position)
        child.read_until("uciok\n")
        started = time.monotonic()
        child.send(go)
        child.read_until("bestmove")
        elapsed = time.monotonic() - started
        return elapsed, child.finish().stdout

    def test_movetime(self):
        self.assertLess(self.timed("go movetime 1000\n"), 1.0 + 1.0)

    def test_movetime_is_used_whole(self):
        # From the start depth 7 ends well within the time and depth 8 takes several
        # times all of it: it starts anyway, the deadline cuts it, it says how far it
        # came, and the move is depth 7's.
        elapsed, stdout = self.timed_search("go movetime 1500\n", "position startpos\n")
        self.assertGreater(elapsed, 1.5 - 0.1)
        completed = [int(depth) for depth, _ in FIRST_LINE.findall(stdout)]
        cut = re.search(r"\ninfo depth ([0-9]+) currmove [a-h][1-8][a-h][1-8] "
                        r"currmovenumber ([0-9]+)\nbestmove ", stdout)
        self.assertIsNotNone(cut, stdout)
        self.assertEqual(int(cut.group(1)), completed[-1] + 1)
        self.assertLessEqual(int(cut.group(2)), 20)
        self.assertEqual(BESTMOVE.search(stdout).group(1), FIRST_LINE.findall(stdout)[-1][1])

    def test_the_clock_is_never_overstepped(self):
        for go in ("go wtime 2000 btime 2000\n", "go wtime 2000 btime 100000 movestogo 1\n",
                   "go wtime 30 btime 30 winc 10 binc 10\n",
                   # A clock it cannot read still limits the move.
                   "go wtime 1000.0 btime 1000.0 winc 10 binc 10\n"):
            with self.subTest(go=go):
                self.assertLess(self.timed(go), 2.0)


if __name__ == "__main__":
    unittest.main()
