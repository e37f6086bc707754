"""What only the Windows build does, run under Wine: lines that end in "\\r\\n" read
as lines that end in "\\n", the threads follow the process's affinity mask or
QUORVEL_THREADS, and a working directory that cannot be written leaves the engine
without a log but playing as with one. (Ctrl+C is sent by the self-play and xboard
tests, which run under Wine too.)"""

import os
import subprocess
import time
import unittest

from quorvel_driver import BINARY, PROGRAM_NAME, RUN_TIMEOUT, QuorvelTestCase, Running, run

# Sessions whose every reply is fixed: at depth 1 the one capture wins.
XBOARD_SESSION = ("xboard\nprotover 2\nsd 1\nforce\nusermove e2e4\nusermove d7d5\ngo\nping 7\n"
                  "usermove e2e5\nquit\n")
UCI_SESSION = "uci\nisready\nposition startpos moves e2e4 d7d5\nisready\nquit\n"
CONSOLE_SESSION = "m e2e4\nm d7d5\nd 1\nc\np\nq\n"
# A directory that even root cannot create files in.
UNWRITABLE = "/proc"


def threads_offered(environment: dict, processors=None) -> str:
    """The Threads option line of the UCI reply, started as `environment` and with
    `processors` as its affinity mask."""
    setup = (lambda: os.sched_setaffinity(0, processors)) if processors else None
    done = subprocess.run([PROGRAM_NAME], executable=BINARY, input=b"uci\nquit\n",
                          stdout=subprocess.PIPE, env={**os.environ, **environment},
                          preexec_fn=setup, timeout=RUN_TIMEOUT, cwd=UNWRITABLE)
    return next(line for line in done.stdout.decode().splitlines() if "Threads" in line)


class CarriageReturnLineEnds(QuorvelTestCase):
    def test_sessions_read_as_with_newlines_alone(self):
        for args, session in (([], XBOARD_SESSION), ([], UCI_SESSION), (["-i"], CONSOLE_SESSION)):
            with self.subTest(session=session.splitlines()[0]):
                plain = run(args, stdin=session)
                crlf = run(args, stdin=session.replace("\n", "\r\n"))
                self.assertRun(crlf, plain.stdout, plain.code, plain.log)

    def test_a_carriage_return_elsewhere_stays(self):
        # The log shows the line as read.
        plain = run(stdin="xboard\nusermove e2e4\r \n")
        self.assertIn("--> usermove e2e4\r \n", plain.log)

    def test_a_read_that_ends_on_a_carriage_return(self):
        # Whether a newline follows shows only in the next read; until then the
        # carriage return is held, and the input reads as if sent in one piece.
        first, second = "xboard\nping 1\r", "ping 2\nping 3\r\nping 4\n"
        whole = run(stdin=first + second)
        child = Running([], with_input=True)
        child.send(first)
        time.sleep(1)
        child.send(second)
        split = child.finish()
        self.assertEqual(whole.stdout.count("pong"), 3)
        self.assertRun(split, whole.stdout, whole.code, whole.log)


class ThreadCount(QuorvelTestCase):
    def test_from_the_affinity_mask(self):
        self.assertEqual(threads_offered({}, {0}), "option name Threads type spin default 1 min 1 max 1")
        self.assertEqual(threads_offered({}, {0, 1}), "option name Threads type spin default 2 min 1 max 2")

    def test_from_the_environment(self):
        self.assertEqual(threads_offered({"QUORVEL_THREADS": "3"}, {0, 1}),
                         "option name Threads type spin default 3 min 1 max 3")


class UnwritableFolder(QuorvelTestCase):
    def test_plays_as_with_a_log(self):
        with_log = run(stdin=XBOARD_SESSION)
        done = subprocess.run([PROGRAM_NAME], executable=BINARY, cwd=UNWRITABLE,
                              input=XBOARD_SESSION.encode(), stdout=subprocess.PIPE,
                              timeout=RUN_TIMEOUT)
        self.assertIsNotNone(with_log.log)
        self.assertEqual(done.stdout.decode("latin-1"), with_log.stdout)
        self.assertEqual(done.returncode, with_log.code)
        self.assertFalse(os.path.exists(os.path.join(UNWRITABLE, "log.txt")))


if __name__ == "__main__":
    unittest.main()
