"""The command line: which loop runs, with which depth, and how a start ends early."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import unittest

from quorvel_driver import (BANNER, BINARY, EARLIER_LOG, EXIT_AFTER_HELP, EXIT_LOOP_ENDED,
                            EXIT_USAGE_ERROR, USAGE, QuorvelTestCase, Running, board,
                            RUN_TIMEOUT, STOP_SIGNAL, UNDER_EMULATOR, killed_by, run)


def console_display(depth: int) -> str:
    return board() + f"Max Tree Depth set to: {depth}\n"


class EarlyEnd(QuorvelTestCase):
    """Help and usage errors end the start before log.txt is opened."""

    CASES = [
        # (arguments, exit code)
        (["-h"], EXIT_AFTER_HELP),
        (["-ilh"], EXIT_AFTER_HELP),  # the l is passed over, the h is not
        (["-x", "-h"], EXIT_AFTER_HELP),
        (["e2e4"], EXIT_USAGE_ERROR),
        (["x", "-h"], EXIT_USAGE_ERROR),  # the first argument already fails
        (["-d"], EXIT_USAGE_ERROR),
        (["-i", "-d"], EXIT_USAGE_ERROR),
        (["-d12"], EXIT_USAGE_ERROR),  # the d wants the argument after this one
        (["-d", "6", "x"], EXIT_USAGE_ERROR),
    ]

    def test_usage_block_and_exit_code(self):
        for args, code in self.CASES:
            with self.subTest(args=args):
                result = run(args, stdin="quit\n", earlier_log=EARLIER_LOG)
                self.assertRun(result, BANNER + USAGE, code, EARLIER_LOG)

    def test_no_log_is_created(self):
        result = run(["-h"])
        self.assertRun(result, BANNER + USAGE, EXIT_AFTER_HELP, None)


@unittest.skipIf(UNDER_EMULATOR, "strace counts the host's threads, and Wine and qemu-user "
                 "start threads and processes of their own")
class ThreadStart(QuorvelTestCase):
    """The search threads start once the switches are read, all at once: help and
    usage errors start none, a protocol loop as many as QUORVEL_THREADS asks for
    beside the threads it starts on one."""

    THREADS = 8
    # A sanitized build's leak check ends a traced run with its own thread and code.
    ASAN_OPTIONS = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))

    def threads_started(self, args, stdin, threads):
        """The exit code and the number of threads the run started, counted by strace."""
        strace = shutil.which("strace")
        if strace is None:
            self.skipTest("strace is not installed")
        with tempfile.TemporaryDirectory(prefix="quorvel-") as directory:
            trace = os.path.join(directory, "trace")
            probe = subprocess.run([strace, "-f", "-o", trace, "true"], capture_output=True)
            if probe.returncode != 0:
                self.skipTest("strace cannot trace here: " + probe.stderr.decode(errors="replace"))
            done = subprocess.run(
                [strace, "-f", "-e", "trace=clone,clone3", "-o", trace, BINARY, *args],
                cwd=directory, input=stdin.encode(), stdout=subprocess.DEVNULL,
                env=dict(os.environ, QUORVEL_THREADS=str(threads), ASAN_OPTIONS=self.ASAN_OPTIONS),
                timeout=RUN_TIMEOUT)
            with open(trace, encoding="utf-8", errors="replace") as calls:
                # An interrupted call shows again as "<... clone3 resumed>".
                started = [call for call in calls if "clone(" in call or "clone3(" in call]
        return done.returncode, len(started)

    def test_help_and_usage_errors_start_no_thread(self):
        for args, code in (["-h"], EXIT_AFTER_HELP), (["-d"], EXIT_USAGE_ERROR):
            with self.subTest(args=args):
                self.assertEqual(self.threads_started(args, "quit\n", self.THREADS), (code, 0))

    def test_protocol_loops_start_the_search_threads_once(self):
        for args, stdin in ([], "xboard\nquit\n"), (["-i"], "q\n"):
            with self.subTest(args=args):
                code, alone = self.threads_started(args, stdin, 1)
                self.assertEqual(code, EXIT_LOOP_ENDED)
                self.assertEqual(self.threads_started(args, stdin, self.THREADS),
                                 (EXIT_LOOP_ENDED, alone + self.THREADS - 1))


class XboardByDefault(QuorvelTestCase):
    """Arguments that change nothing leave the protocol loop running."""

    def test_ignored_arguments(self):
        for args in ([], ["-l"], ["-"], [""], ["-x"], ["-", "", "-x", "-l"]):
            with self.subTest(args=args):
                result = run(args, stdin="xboard\n", earlier_log=EARLIER_LOG)
                self.assertRun(result, BANNER + "\n", EXIT_LOOP_ENDED, "--> xboard\n--> \n")

    def test_depth_argument_read_from_after_the_d(self):
        # The i of "3i" stands where the d stood in "-d", so it is not read: no console.
        result = run(["-d", "3i"], stdin="xboard\n")
        self.assertRun(result, BANNER + "\n", EXIT_LOOP_ENDED, "--> xboard\n--> \n")

    def test_depth_switch_reaches_the_protocol_search(self):
        # Depth 1: every best line of the engine's search holds a single move.
        script = "force\nusermove e2e4\nusermove d7d5\ngo\n"
        result = run(["-d", "1"], stdin=script)
        self.assertEqual(result.stdout, BANNER + "move e4d5\n\n")
        self.assertIn("[  100 ]   100 e4d5* \n", result.log)


class TranspositionTableSize(QuorvelTestCase):
    """QUORVEL_HASH sizes the transposition table, which changes what the search
    finds in no way: the count of moves considered and the values of the best lines
    (the moves of tied lines hang on the clock's tie-break seed) are the same with
    none, with a table of one MiB, which replaces entries all the time, and with the
    default, in a middlegame at depth 5, where the table serves."""

    SCRIPT = ("force\n" + "".join("usermove %s\n" % move for move in
                                   "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6".split()) + "go\n")

    def findings(self, environment):
        result = run(["-d", "5"], stdin=self.SCRIPT, environment=environment)
        self.assertEqual(result.code, EXIT_LOOP_ENDED)
        considered = re.findall(r"^[0-9]+ moves considered$", result.log, re.M)
        values = re.findall(r"^\[ *(-?[0-9]+) \]", result.log, re.M)
        self.assertEqual(len(considered), 1, result.log)
        self.assertEqual(len(values), 8, result.log)
        return considered, values

    def test_every_size_finds_the_same(self):
        expected = self.findings({"QUORVEL_HASH": "0"})
        for size in ("1", "64", "not a size"):
            with self.subTest(size=size):
                self.assertEqual(self.findings({"QUORVEL_HASH": size}), expected)


class ConsoleDepth(QuorvelTestCase):
    """The console display shows the depth in force after the switches."""

    CASES = [
        # (arguments, depth shown)
        (["-i"], 4),
        (["-ia"], 4),  # the a is passed over: no self-play
        (["-ih"], 4),  # the h is passed over: no usage block
        (["-i", "-d", "6"], 6),
        (["-i", "-d", "41"], 41),
        (["-i", "-d", " +7"], 7),
        (["-i", "-d", "99"], 4),
        (["-i", "-d", "42"], 4),
        (["-i", "-d", "-3"], 4),
        (["-i", "-d", "0"], 4),
        (["-i", "-d", "x"], 4),
        (["-i", "-d", "99999999999999999999"], 4),
        (["-i", "-d", "4294967297"], 4),  # cut to 32 bits it would read as 1
        (["-i", "-d", "-4294967295"], 4),
        (["-i", "-d12", "5"], 5),  # the d takes the next argument, not the 12
        (["-d", "3", "-i"], 3),
        (["-d", "30i"], 30),  # reading goes on inside the depth argument, after the d's place
        (["-d", "3", "-d", "2", "-i"], 2),
    ]

    def test_depth_shown(self):
        for args, depth in self.CASES:
            with self.subTest(args=args):
                result = run(args, stdin="q\n")
                self.assertRun(result, BANNER + console_display(depth), EXIT_LOOP_ENDED,
                               "> q\n")


class SelfPlayStarts(QuorvelTestCase):
    """Switches that start self-play, with or without the console display."""

    def first_move(self, args):
        child = Running(args)
        child.read_until("move: 0\n")
        child.signal(STOP_SIGNAL)
        return child.finish()

    def test_self_play_without_display(self):
        for args in (["-ai", "-d", "1"], ["-a", "-d", "1"], ["-d", "1.a"]):
            with self.subTest(args=args):
                result = self.first_move(args)
                self.assertTrue(result.stdout.startswith(BANNER + "move: 0\n"), result.stdout)
                self.assertEqual(result.code, killed_by(STOP_SIGNAL))

    def test_self_play_after_display(self):
        result = self.first_move(["-i", "-a"])
        self.assertTrue(result.stdout.startswith(BANNER + console_display(4) + "move: 0\n"))
        self.assertEqual(result.code, killed_by(STOP_SIGNAL))

    def test_letters_inside_the_depth_argument(self):
        # "-d 12a": depth 12 and self-play. The first search at that depth does not end
        # in any time a test waits, so only a second signal ends the run.
        child = Running(["-i", "-d", "12a"])
        child.read_until(console_display(12))
        self.assertTrue(child.still_running_after(0.3))  # the search has started
        child.signal(STOP_SIGNAL)
        self.assertTrue(child.still_running_after(0.3))
        child.signal(STOP_SIGNAL)
        result = child.finish()
        self.assertRun(result, BANNER + console_display(12), killed_by(STOP_SIGNAL), "")


if __name__ == "__main__":
    unittest.main()
