"""Runs the built quorvel in a fresh directory under the faults an interface or a
machine can inflict on it, and hands back what came out: standard output, standard
error, the exit status and log.txt, as exact bytes.

The binary comes from the QUORVEL_BINARY environment variable (CTest sets it)."""

import os
import signal
import subprocess
import tempfile
import time
import unittest
from dataclasses import dataclass
from typing import Optional

BINARY = os.environ.get("QUORVEL_BINARY", "")

# A Windows build under Wine has no SIGTERM: its stop from outside is Ctrl+C, which
# Wine makes of a SIGINT, and the host sees the low byte of the console-break status.
UNDER_WINE = bool(os.environ.get("QUORVEL_WINE_PROGRAM"))
# A web build runs under node, which ignores SIGPIPE itself, so the program cannot
# know whether its interface ignored it.
UNDER_NODE = os.environ.get("QUORVEL_UNDER_NODE") == "1"
STOP_SIGNAL = signal.SIGINT if UNDER_WINE else signal.SIGTERM
STOPPED_CODE = 0xC000013A & 0xFF if UNDER_WINE else -signal.SIGTERM

# No run here needs more than a few seconds; a child still alive after this is hung.
HANG_TIMEOUT = 60

EXIT_LOOP_ENDED = 1

# The last lines of every board diagram.
DIAGRAM_END = b"  #-|-|-|-|-|-|-|-#\n   a b c d e f g h\n\n"


@dataclass
class Outcome:
    stdout: bytes
    stderr: bytes
    code: int  # negative: ended by that signal
    log: Optional[bytes]  # None when the run left no log.txt file


def read_log(directory: str) -> Optional[bytes]:
    path = os.path.join(directory, "log.txt")
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as log:
        return log.read()


def ignore_sigpipe() -> None:
    """An interface that ignores SIGPIPE passes that on to the engine it starts."""
    signal.signal(signal.SIGPIPE, signal.SIG_IGN)


def closing(fd: int):
    """Starts the engine with one of its standard descriptors closed."""
    return lambda: os.close(fd)


class Child:
    """One quorvel process in a directory of its own, driven through pipes.
    `setup` runs in the child just before the engine starts."""

    def __init__(self, args=(), directory: Optional[str] = None, setup=None,
                 stdin=subprocess.PIPE):
        self._scratch = None
        if directory is None:
            self._scratch = tempfile.TemporaryDirectory(prefix="quorvel-fault-")
            directory = self._scratch.name
        self.directory = directory
        self.process = subprocess.Popen(
            [BINARY, *args], cwd=directory, stdin=stdin, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, restore_signals=setup is None, preexec_fn=setup)
        self.seen = b""

    def send(self, data: bytes) -> bool:
        """Writes to the child's input; False once the child no longer reads it."""
        try:
            self.process.stdin.write(data)
            self.process.stdin.flush()
            return True
        except BrokenPipeError:
            return False

    def read_until(self, wanted: bytes, timeout: float = HANG_TIMEOUT, count: int = 1) -> None:
        """Reads the output until `wanted` has appeared `count` times."""
        deadline = time.monotonic() + timeout
        while self.seen.count(wanted) < count:
            if time.monotonic() > deadline:
                raise AssertionError(f"no {wanted!r} within {timeout} s")
            chunk = self.process.stdout.read1(65536)
            if not chunk:
                raise AssertionError(f"output ended before {wanted!r}")
            self.seen += chunk

    def close_input(self) -> None:
        try:
            self.process.stdin.close()
        except BrokenPipeError:
            pass

    def close_output(self) -> None:
        """The interface stops reading: the read end of the child's output goes away."""
        self.process.stdout.close()

    def finish(self, timeout: float = HANG_TIMEOUT, close_input: bool = True) -> Outcome:
        """Waits for the child's end, which must come within `timeout`; by default
        its input is closed first."""
        if close_input and self.process.stdin and not self.process.stdin.closed:
            self.close_input()
        stdout = b""
        if not self.process.stdout.closed:
            stdout = self.process.stdout.read()
            self.process.stdout.close()
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError(f"the engine did not end within {timeout} s")
        if self.process.stdin and not self.process.stdin.closed:
            self.close_input()
        stderr = self.process.stderr.read()
        self.process.stderr.close()
        outcome = Outcome(self.seen + stdout, stderr, self.process.returncode,
                          read_log(self.directory))
        if self._scratch is not None:
            self._scratch.cleanup()
        return outcome


def run(stdin: bytes, args=(), directory: Optional[str] = None) -> Outcome:
    """One run to its end with `stdin` as the whole input."""
    child = Child(args, directory)
    child.send(stdin)
    return child.finish()


class FaultTestCase(unittest.TestCase):
    maxDiff = 4000

    @classmethod
    def setUpClass(cls):
        assert os.access(BINARY, os.X_OK), "QUORVEL_BINARY must name the built quorvel"

    def assertEndedCleanly(self, outcome: Outcome, code: int = EXIT_LOOP_ENDED):
        """Ended on its own with `code`, and nothing on standard error: no failed
        check, no sanitizer report."""
        self.assertEqual(outcome.stderr, b"")
        self.assertEqual(outcome.code, code)
