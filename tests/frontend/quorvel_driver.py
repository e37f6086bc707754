"""Runs the built quorvel as a child process in a fresh directory and hands back
what it wrote: standard output, the exit status and log.txt, all as exact text.

The binary comes from the QUORVEL_BINARY environment variable (CTest sets it)."""

import os
import re
import select
import signal
import subprocess
import tempfile
import time
import unittest
from dataclasses import dataclass
from typing import Optional

BINARY = os.environ.get("QUORVEL_BINARY", "")
# What the child sees as its name, so usage blocks are fixed. A Windows build run
# under Wine is handed the full Windows path of its program by Wine, whatever name
# it is started by.
WINE_PROGRAM = os.environ.get("QUORVEL_WINE_PROGRAM", "")
UNDER_WINE = bool(WINE_PROGRAM)
PROGRAM_NAME = "Z:" + WINE_PROGRAM.replace("/", "\\") if UNDER_WINE else "quorvel"
# A cross build's program runs under an emulator (Wine, or qemu-user for ARM), whose
# own threads and processes the host sees beside the program's.
UNDER_EMULATOR = bool(os.environ.get("QUORVEL_EMULATED"))
# The web build runs under node, which has a memory and a start of its own.
UNDER_NODE = os.environ.get("QUORVEL_UNDER_NODE") == "1"
RUN_TIMEOUT = 120
STOP_TIMEOUT = 30  # how long a stopped or closed child may take to end

HEADING = "\nQuorvel; a lousy chess engine.\nby the Quorvel developers\n\n"
SWITCH_LINES = (
    "-i         - interactive mode (console)\n"
    "-l         - log incoming protocol to log.txt\n"
    "-a         - have it automatically play itself\n"
    "-d <depth> - set the engine to search to <depth> ply\n"
    "-h         - this help screen\n"
)
BANNER = (HEADING + "restart engine with one one these switches:\n\n" + SWITCH_LINES
          + "\ntype 'quit' to exit\n")
USAGE = HEADING + PROGRAM_NAME + " [-liadh]\n" + SWITCH_LINES + "\n"

FILES = "   a b c d e f g h\n"
FRAME = "  #-|-|-|-|-|-|-|-#\n"
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"

# The reply to "protover": the engine's features, one line each.
FEATURES = ('feature usermove=1\nfeature myname="quorvel v0.42 KZ"\n'
            'feature setboard=1 analyze=1 ping=1 sigint=0\nfeature done=1\n')

EXIT_LOOP_ENDED = 1
EXIT_USAGE_ERROR = 1
EXIT_AFTER_HELP = 0

# A log that a run must leave alone, when it ends before opening its own.
EARLIER_LOG = "an earlier run's log\n"


def board(placement: str = START) -> str:
    """The engine's diagram of a position given as the piece placement of a FEN."""
    lines = [FILES, FRAME]
    for index, row in enumerate(placement.split("/")):
        rank = 8 - index
        squares = "".join("." * int(c) if c.isdigit() else c for c in row)
        assert len(squares) == 8, placement
        lines.append(f"{rank} |{' '.join(squares)}| {rank}\n")
    return "".join(lines + [FRAME, FILES, "\n"])


def logged_lines(script: str) -> str:
    """The protocol log's record of the lines of a script, each behind "--> "."""
    return "".join("--> " + line + "\n" for line in script.splitlines())


EMPTY_RECORD = "[-2147483647 ] \n"


def thinking(considered: int, lines: list) -> str:
    """The engine's thinking output: the move count, then eight best lines, each a
    (score, [(static score, move text), ...]) pair; missing lines print empty."""
    text = f"{considered} moves considered\n"
    for score, plies in lines:
        text += f"[{score:5d} ] " + "".join(f"{s:5d} {m:<5s} " for s, m in plies) + "\n"
    return text + EMPTY_RECORD * (8 - len(lines))


# After 1. e4 d5 (and in the positions the tests reach from there) White has 31
# destinations, and at depth 1 the quiet moves that fill the best lines behind the
# one capture are these, most recent first, all of the same value.
QUIET_WHITE = ["f1e2", "e1e2", "d1h5", "d1g4", "d1f3", "d1e2", "b1a3"]


def white_lines(capture: str, gain: int, base: int) -> str:
    """White's thinking at depth 1 when `capture` wins `gain` over a material `base`."""
    return thinking(31, [(base + gain, [(base + gain, capture + "*")])]
                    + [(base, [(base, move)]) for move in QUIET_WHITE])


@dataclass
class Run:
    stdout: str
    code: int
    log: Optional[str]  # None when the run left no log.txt


def _read_log(directory: str) -> Optional[str]:
    path = os.path.join(directory, "log.txt")
    if not os.path.isfile(path):
        return None
    with open(path, encoding="latin-1", newline="") as log:
        return log.read()


def run(args=(), stdin: str = "", earlier_log: Optional[str] = None,
        log_blocked: bool = False, environment: Optional[dict] = None) -> Run:
    """One run to its end with `stdin` as the whole input. With `log_blocked` a
    directory stands where log.txt would go, so the child cannot open its log;
    `environment` adds variables to the child's."""
    with tempfile.TemporaryDirectory(prefix="quorvel-") as directory:
        if log_blocked:
            os.mkdir(os.path.join(directory, "log.txt"))
        if earlier_log is not None:
            with open(os.path.join(directory, "log.txt"), "w", newline="") as log:
                log.write(earlier_log)
        done = subprocess.run([PROGRAM_NAME, *args], executable=BINARY, cwd=directory,
                              input=stdin.encode("latin-1"), stdout=subprocess.PIPE,
                              timeout=RUN_TIMEOUT, env={**os.environ, **(environment or {})})
        return Run(done.stdout.decode("latin-1"), done.returncode, _read_log(directory))


class Running:
    """A child that keeps running (self-play) until the test stops it by signal."""

    def __init__(self, args, with_input: bool = False, log_blocked: bool = False,
                 shared_directory: Optional[str] = None, environment: Optional[dict] = None):
        """With `shared_directory` the child runs there, beside other children, and the
        directory is left to the caller; else in a fresh one of its own."""
        self._directory = None if shared_directory else tempfile.TemporaryDirectory(prefix="quorvel-")
        self.directory = shared_directory or self._directory.name
        if log_blocked:
            os.mkdir(os.path.join(self.directory, "log.txt"))
        self.process = subprocess.Popen([PROGRAM_NAME, *args], executable=BINARY,
                                        cwd=self.directory,
                                        stdin=subprocess.PIPE if with_input else subprocess.DEVNULL,
                                        stdout=subprocess.PIPE,
                                        env={**os.environ, **(environment or {})})
        self.seen = b""
        self._handed_out = 0  # how much of `seen` next_line has handed out

    def send(self, text: str) -> None:
        self.process.stdin.write(text.encode("latin-1"))
        self.process.stdin.flush()

    def close_input(self) -> None:
        # What is still buffered for a child that has ended goes nowhere: the pipe is
        # closed all the same.
        if self.process.stdin:
            try:
                self.process.stdin.close()
            except BrokenPipeError:
                pass
            self.process.stdin = None

    def read_until(self, text: str) -> None:
        """Reads standard output until `text` has appeared."""
        wanted = text.encode("latin-1")
        deadline = time.monotonic() + RUN_TIMEOUT
        while wanted not in self.seen:
            self._read_more(deadline, repr(text))

    def next_line(self) -> str:
        """The next line of standard output that next_line has not handed out, without
        its newline, waiting for it."""
        deadline = time.monotonic() + RUN_TIMEOUT
        while b"\n" not in self.seen[self._handed_out:]:
            self._read_more(deadline, "a line")
        end = self.seen.index(b"\n", self._handed_out)
        line = self.seen[self._handed_out:end].decode("latin-1")
        self._handed_out = end + 1
        return line

    def _read_more(self, deadline: float, awaited: str) -> None:
        remaining = deadline - time.monotonic()
        if remaining <= 0 or not select.select([self.process.stdout], [], [], remaining)[0]:
            self.process.kill()
            raise AssertionError(f"no {awaited} within {RUN_TIMEOUT} s")
        chunk = self.process.stdout.read1(65536)
        if not chunk:
            raise AssertionError(f"output ended before {awaited}")
        self.seen += chunk

    def still_running_after(self, seconds: float) -> bool:
        time.sleep(seconds)
        return self.process.poll() is None

    def signal(self, number: int) -> None:
        self.process.send_signal(number)

    def finish(self, timeout: float = STOP_TIMEOUT, close_input: bool = True) -> Run:
        """Waits for the child's end, reading what it still writes. A child that does
        not end in time is killed and the test fails. Without `close_input` the child
        must end with its input still open, as after a quit an interface sends."""
        if close_input:
            self.close_input()
        try:
            self._read_to_end(time.monotonic() + timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            self._close_pipes()
            self._clean_up()
            raise AssertionError(f"the child did not end within {timeout} s")
        self._close_pipes()
        result = Run(self.seen.decode("latin-1"), self.process.returncode,
                     _read_log(self.directory))
        self._clean_up()
        return result

    def _read_to_end(self, deadline: float) -> None:
        """Reads standard output to its end and waits for the child, by the deadline;
        the child's input stays as it is (communicate would close it)."""
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0 or not select.select([self.process.stdout], [], [], remaining)[0]:
                raise subprocess.TimeoutExpired(self.process.args, 0)
            chunk = self.process.stdout.read1(65536)
            if not chunk:
                break
            self.seen += chunk
        self.process.wait(max(deadline - time.monotonic(), 0))

    def _close_pipes(self) -> None:
        self.close_input()
        self.process.stdout.close()

    def _clean_up(self) -> None:
        if self._directory:
            self._directory.cleanup()


# Windows has no SIGTERM. Wine hands a SIGINT to the program as the console's Ctrl+C,
# so under Wine the stop from outside is SIGINT, and a program it ends reports the
# Windows status of a console break, of which the host sees the low byte.
STOP_SIGNAL = signal.SIGINT if UNDER_WINE else signal.SIGTERM
CONSOLE_BREAK_STATUS = 0xC000013A & 0xFF


def killed_by(number: int) -> int:
    """The return code subprocess reports for a child ended by this signal."""
    return CONSOLE_BREAK_STATUS if UNDER_WINE else -number

# The bytes a line ends with in the log when the interface sent "\r\n": kept as read,
# except under Windows, where the carriage return before the newline is dropped.
CRLF_AS_READ = "\n" if UNDER_WINE else "\r\n"


MOVE = re.compile(r"[a-h][1-8][a-h][1-8]q?")


class QuorvelTestCase(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        assert os.access(BINARY, os.X_OK), "QUORVEL_BINARY must name the built quorvel"

    def assertRun(self, result: Run, stdout: str, code: int, log: Optional[str]):
        self.assertEqual(result.stdout, stdout)
        self.assertEqual(result.code, code)
        self.assertEqual(result.log, log)
