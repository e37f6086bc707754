"""Input no interface sends but a careless script or a hostile user may: NUL bytes
in a line, tokens as long as a line, the end of input in the middle of a search,
floods, and too few threads to start. The engine answers what needs an answer,
keeps its log readable, and ends when its input does."""

import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import unittest
from unittest import mock

from quorvel_driver import (BANNER, BINARY, EXIT_LOOP_ENDED, RUN_TIMEOUT, UNDER_NODE,
                            UNDER_WINE, QuorvelTestCase, Running, _read_log, run)
from test_uci import LOGGED_UCI_REPLY, UCI_REPLY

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


class EndOfInputDuringAUciSearch(QuorvelTestCase):
    """Nobody is left to wait for the answer: the search ends with its move."""

    def test_every_go_is_cut_short(self):
        # Each but the unreadable time would search for minutes from the start position;
        # that one plays as on a short clock, within which node's first search, run
        # before node has compiled the module's code for speed, ends at a lower depth.
        cases = (("go depth 12", 3), ("go", 3), ("go movetime -1", 1 if UNDER_NODE else 3),
                 ("go wtime 3600000 btime 3600000", 3))
        for go, depth in cases:
            with self.subTest(go=go):
                child = Running([], with_input=True)
                child.send(f"uci\nposition startpos\n{go}\n")
                child.read_until(f"info depth {depth} ")
                result = child.finish()
                self.assertEqual(result.code, EXIT_LOOP_ENDED)
                self.assertEqual(len(re.findall(r"^bestmove [a-h][1-8][a-h][1-8]\n",
                                                result.stdout, re.M)), 1, result.stdout)
                self.assertTrue(result.stdout.endswith("\n"), result.stdout)


class LinesThatFillTheQueueDuringAUciSearch(QuorvelTestCase):
    """More lines wait for the end of a search than the engine holds: nothing behind
    them, a stop or the end of input, could be heard, so the search answers at once,
    and then every line is read in turn."""

    # The pieces the input reader holds.
    QUEUE = 1024
    STOPPED = "info string more lines wait than the engine holds during a search: it stops\n"

    def test_the_search_answers_and_what_follows_is_heard(self):
        for after in ("", "isready\n"):
            with self.subTest(after=after):
                child = Running([], with_input=True)
                child.send("uci\nposition startpos\ngo infinite\n")
                child.read_until("info depth 2 ")
                child.send("\n" * self.QUEUE)
                child.read_until("bestmove ")
                child.send(after)
                result = child.finish()
                self.assertEqual(result.code, EXIT_LOOP_ENDED)
                self.assertRegex(result.stdout, "\n" + self.STOPPED + r"(info .*\n)*"
                                 r"bestmove [a-h][1-8][a-h][1-8]\n" + after.replace("isready", "readyok")
                                 + "$")


class LongUciLinesDuringASearch(QuorvelTestCase):
    """A UCI line longer than one of the reader's pieces is heard whole during a
    search, as a short one is."""

    def test_a_padded_isready_and_stop_are_heard_at_once(self):
        padding = " " * (2 * PIECE)
        child = Running([], with_input=True)
        child.send("uci\nposition startpos\ngo infinite\n")
        child.read_until("info depth 2 ")
        child.send(f"{padding}isready\n{padding}stop\n")
        # The input stays open: only the stop can end the search.
        child.read_until("bestmove ")
        result = child.finish()
        self.assertEqual(result.code, EXIT_LOOP_ENDED)
        self.assertRegex(result.stdout, r"\nreadyok\n(info .*\n)*bestmove [a-h][1-8][a-h][1-8]\n$")
        self.assertIn(f"--> {padding}isready\n<-- readyok\n", result.log)


class NulBytesInUciLines(QuorvelTestCase):
    """A NUL is an unreadable character of its line, read as a blank: it ends
    nothing and hides nothing."""

    def test_the_line_keeps_its_end_and_its_words(self):
        for line in ("isready\0", "\0isready", "isready\0\0junk", "is\0ready isready"):
            with self.subTest(line=line):
                result = run(stdin=f"uci\n{line}\nisready\nquit\n")
                self.assertRun(result, BANNER + UCI_REPLY + "readyok\n" * 2, EXIT_LOOP_ENDED,
                               "--> uci\n" + LOGGED_UCI_REPLY + f"--> {line}\n<-- readyok\n"
                               "--> isready\n<-- readyok\n--> quit\n")

    def test_during_a_search(self):
        child = Running([], with_input=True)
        child.send("uci\nposition startpos\ngo infinite\n")
        child.read_until("info depth 2 ")
        child.send("isready\0\n\0\nstop\0\n")
        child.read_until("bestmove ")
        child.send("quit\n")
        result = child.finish()
        self.assertEqual(result.code, EXIT_LOOP_ENDED)
        self.assertRegex(result.stdout, r"\nreadyok\n(info .*\n)*bestmove [a-h][1-8][a-h][1-8]\n$")


def peak_memory_mib(pid: int) -> int:
    with open(f"/proc/{pid}/status") as status:
        line = next(line for line in status if line.startswith("VmHWM:"))
    return int(line.split()[1]) // 1024


# How long the peak stays put before the engine counts as started.
SETTLED = 0.5


def settled_peak_memory_mib(pid: int) -> int:
    """The peak once the engine has started: natively at once, under node once every
    search thread's worker has loaded, which takes seconds on a busy machine."""
    deadline = time.monotonic() + RUN_TIMEOUT
    peak = peak_memory_mib(pid)
    while time.monotonic() < deadline:
        time.sleep(SETTLED)
        later = peak_memory_mib(pid)
        if later == peak:
            break
        peak = later
    return peak


@unittest.skipIf(UNDER_WINE, "reads the child's memory in /proc")
class Floods(QuorvelTestCase):
    """What no interface sends, a flood of input, costs the engine no memory."""

    FLOOD_MIB = 64
    # Far less than the flood: what the engine's memory may grow by while it comes.
    # Node reads each chunk of its input into a buffer of its own, which only a later
    # collection of its garbage frees: some 40 MiB of a flood of one endless line are
    # in node's memory at its peak. An engine that kept the flood would add all of it.
    MOST_GROWTH_MIB = 48 if UNDER_NODE else 16

    @staticmethod
    def start() -> Running:
        # Without the table, whose pages the search fills, the engine's memory stays put.
        with mock.patch.dict(os.environ, {"QUORVEL_HASH": "0"}):
            return Running([], with_input=True)

    def flood(self, child: Running, piece: bytes) -> threading.Thread:
        def write():
            try:
                for _ in range(self.FLOOD_MIB * 1024 * 1024 // len(piece)):
                    child.process.stdin.write(piece)
            except (BrokenPipeError, ValueError):
                pass
        writer = threading.Thread(target=write, daemon=True)
        writer.start()
        return writer

    def test_a_line_without_end_during_a_search_is_read_and_refused(self):
        child = self.start()
        child.send("uci\nposition startpos\ngo infinite\n")
        child.read_until("info depth 2 ")
        before = settled_peak_memory_mib(child.process.pid)
        self.flood(child, b"\0" * 65536).join()
        # The line is refused once the search has answered.
        child.send("\nstop\nisready\n")
        child.read_until("info string line too long\n")
        self.assertLess(peak_memory_mib(child.process.pid) - before, self.MOST_GROWTH_MIB)
        result = child.finish()
        self.assertEqual(result.stdout.count("readyok\n"), 1)
        self.assertRegex(result.stdout, r"\nbestmove [a-h][1-8][a-h][1-8]\n(readyok\n)?"
                         r"info string line too long\n(readyok\n)?$")

    def test_lines_during_an_xboard_search_wait_in_the_pipe(self):
        child = self.start()
        child.send("xboard\nsd 41\ngo\n")
        before = settled_peak_memory_mib(child.process.pid)
        writer = self.flood(child, b"nop\n" * 16384)
        writer.join(timeout=3)
        # The engine reads no more than its queue holds: the rest waits in the pipe.
        self.assertTrue(writer.is_alive())
        self.assertLess(peak_memory_mib(child.process.pid) - before, self.MOST_GROWTH_MIB)
        child.process.kill()
        child.finish()


# An unprivileged user whose processes the system counts, and who has none running.
NOBODY = 65534


def nobody_runs_nothing() -> bool:
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.stat(f"/proc/{entry}").st_uid == NOBODY:
                    return False
            except OSError:
                pass
    return True


@unittest.skipUnless(hasattr(os, "geteuid") and os.geteuid() == 0 and not UNDER_WINE
                     and shutil.which("setpriv") and shutil.which("prlimit")
                     and os.environ.get("QUORVEL_EMULATED") is None,
                     "needs root to run the engine as another user under a process limit")
class TooFewThreads(QuorvelTestCase):
    """The system allows the user only so many threads: the engine runs with those
    it could start and says so; without one to read its input it ends."""

    def run_limited(self, processes: int, script: str):
        if not nobody_runs_nothing():
            self.skipTest("the unprivileged user has processes that count against the limit")
        with tempfile.TemporaryDirectory(prefix="quorvel-") as directory:
            os.chmod(directory, 0o777)
            child = subprocess.Popen(
                ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                 "prlimit", f"--nproc={processes}", BINARY], cwd=directory,
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                env={**os.environ, "QUORVEL_THREADS": "4"})
            # An engine without a thread to read its input may have ended already.
            try:
                child.stdin.write(script.encode())
                child.stdin.flush()
            except BrokenPipeError:
                pass
            # The input stays open until the answer, so the reader's thread lives on.
            answer = b""
            while b"bestmove" not in answer and child.poll() is None:
                line = child.stdout.readline()
                if not line:
                    break
                answer += line
            # Through the same buffered streams that the lines above came from.
            try:
                child.stdin.close()
            except BrokenPipeError:
                pass
            out = child.stdout.read()
            err = child.stderr.read()
            child.wait(timeout=RUN_TIMEOUT)
            log = _read_log(directory) or ""
            return (answer + out).decode("latin-1"), err.decode("latin-1"), child.returncode, log

    def test_without_a_thread_for_the_input_the_engine_ends(self):
        stdout, _, code, _ = self.run_limited(1, "uci\nquit\n")
        self.assertEqual(stdout, BANNER + "error: couldn't start a thread to read the input\n")
        self.assertEqual(code, 1)

    def test_the_engine_plays_with_the_threads_it_could_start(self):
        go = "uci\nposition startpos\ngo movetime 100000\n"
        cases = (
            # No worker, and no thread left for the timer: one depth answers at once.
            (2, "only 1 of 4 search threads could be started",
             "info string no thread for the timer could be started: depth 1 is searched\n"),
            # One worker, which gives way to the timer.
            (3, "only 2 of 4 search threads could be started",
             "info string the timer took a search thread's place; search threads: 1\n"),
        )
        for processes, note, info in cases:
            with self.subTest(processes=processes):
                stdout, stderr, code, log = self.run_limited(
                    processes, go.replace("100000", "300") if processes == 3 else go)
                self.assertEqual(stderr, note + "\n")
                self.assertIn(note + "\n", log)
                self.assertIn("\nuciok\n" + info, stdout)
                self.assertRegex(stdout, r"\nbestmove [a-h][1-8][a-h][1-8]\n$")
                self.assertEqual(code, EXIT_LOOP_ENDED)


if __name__ == "__main__":
    unittest.main()
