"""The engine under faults of its surroundings: no log file, an interface that goes
away on either pipe, absurdly long lines, garbage for input, and a stop from
outside. It must neither crash nor hang, and what it logged must be complete."""

import os
import random
import signal
import stat
import tempfile
import unittest

from fault_harness import (DIAGRAM_END, EXIT_LOOP_ENDED, STOP_SIGNAL, STOPPED_CODE,
                           UNDER_NODE, UNDER_WINE, Child, FaultTestCase, closing, ignore_sigpipe,
                           run)

# A session whose every reply is fixed: at depth 1 the only capture wins, and after
# the fool's mate White has no move at depth 2.
OPENING = b"xboard\nprotover 2\nsd 1\nforce\nusermove e2e4\nusermove d7d5\ngo\n"
OPENING_REPLY = b"move e4d5\n\n"
REFUSED = b"usermove e2e5\n"
REFUSED_REPLY = b"Illegal move: e2e5\n\n\n"
FOOLS_MATE = (b"new\nsd 2\nforce\nusermove f2f3\nusermove e7e5\nusermove g2g4\n"
              b"usermove d8h4\ngo\n")
FOOLS_MATE_REPLY = b"0-1 {Black mates}\n\n"
SESSION = OPENING + REFUSED + FOOLS_MATE + b"quit\n"
SESSION_REPLIES = (b"\nfeature usermove=1\nfeature myname=\"quorvel v0.42 KZ\"\n"
                   b"feature setboard=1 analyze=1 ping=1 sigint=0\nfeature done=1\n"
                   + OPENING_REPLY + REFUSED_REPLY + FOOLS_MATE_REPLY)

CONSOLE_SESSION = b"m e2e4\nm d7d5\nd 1\nc\np\nm e2e5\nq\n"

READ_SIZE = 127  # the most one read of a line delivers


def pieces(line: bytes) -> list:
    """A line as the engine reads it: pieces of at most 127 bytes, the last one
    ending with the newline."""
    return [line[i:i + READ_SIZE] for i in range(0, len(line), READ_SIZE)]


def record(piece: bytes) -> bytes:
    """The log record of one piece read: each ends its own line."""
    return b"--> " + piece + (b"" if piece.endswith(b"\n") else b"\n")


def records(lines: bytes) -> bytes:
    """The log records of lines read in xboard mode."""
    return b"".join(record(piece) for line in lines.splitlines(keepends=True)
                    for piece in pieces(line))


class LogCannotBeCreated(FaultTestCase):
    """Without a log the engine plays exactly as with one."""

    def blocked_directory(self, block=os.mkdir):
        scratch = tempfile.TemporaryDirectory(prefix="quorvel-fault-")
        # A directory in the way stops root too, which a read-only directory does not.
        block(os.path.join(scratch.name, "log.txt"))
        return scratch

    def assertSameAsWithLog(self, stdin: bytes, args=()):
        with_log = run(stdin, args)
        with self.blocked_directory() as directory:
            without = run(stdin, args, directory)
            self.assertEqual(os.listdir(os.path.join(directory, "log.txt")), [])
        self.assertEndedCleanly(with_log)
        self.assertEndedCleanly(without)
        self.assertEqual(without.stdout, with_log.stdout)
        return with_log

    def test_xboard_session(self):
        with_log = self.assertSameAsWithLog(SESSION)
        self.assertTrue(with_log.stdout.endswith(SESSION_REPLIES))

    def test_console_session(self):
        with_log = self.assertSameAsWithLog(CONSOLE_SESSION, ["-i"])
        self.assertIn(b"e4d5*", with_log.stdout)

    def test_pipe_in_the_logs_place(self):
        # Opening a pipe that nobody reads would wait for ever; it is no log anyway.
        with self.blocked_directory(os.mkfifo) as directory:
            outcome = run(SESSION, directory=directory)
        self.assertEndedCleanly(outcome)
        self.assertTrue(outcome.stdout.endswith(SESSION_REPLIES))

    @unittest.skipIf(UNDER_WINE, "Wine shows a host's symbolic link as the file it names")
    def test_symbolic_link_in_the_logs_place(self):
        # In a shared directory the link may be anyone's: the file it names is left
        # as it was, and one it names that does not exist is not made.
        for dangling in (False, True):
            with self.subTest(dangling=dangling), \
                    tempfile.TemporaryDirectory(prefix="quorvel-fault-") as directory:
                target = os.path.join(directory, "someone-elses")
                if not dangling:
                    with open(target, "wb") as other:
                        other.write(b"not a log\n")
                os.symlink(target, os.path.join(directory, "log.txt"))
                outcome = run(SESSION, directory=directory)
                self.assertEndedCleanly(outcome)
                self.assertTrue(outcome.stdout.endswith(SESSION_REPLIES))
                self.assertTrue(os.path.islink(os.path.join(directory, "log.txt")))
                if dangling:
                    self.assertFalse(os.path.lexists(target))
                else:
                    with open(target, "rb") as other:
                        self.assertEqual(other.read(), b"not a log\n")

    @unittest.skipIf(os.geteuid() == 0, "root writes into read-only directories")
    def test_read_only_directory(self):
        with tempfile.TemporaryDirectory(prefix="quorvel-fault-") as directory:
            os.chmod(directory, stat.S_IRUSR | stat.S_IXUSR)
            try:
                outcome = run(SESSION, directory=directory)
            finally:
                os.chmod(directory, stat.S_IRWXU)
            self.assertEndedCleanly(outcome)
            self.assertTrue(outcome.stdout.endswith(SESSION_REPLIES))
            self.assertIsNone(outcome.log)

    def test_self_play(self):
        with self.blocked_directory() as directory:
            child = Child(["-a", "-d", "1"], directory)
            child.read_until(b"move: 3\n")
            child.process.send_signal(STOP_SIGNAL)
            outcome = child.finish()
        self.assertEndedCleanly(outcome, STOPPED_CODE)
        self.assertTrue(outcome.stdout.endswith(DIAGRAM_END))


class InputClosedMidGame(FaultTestCase):
    """An interface that closes the engine's input ends the game: exit code 1, and
    the log holds everything up to the last reply."""

    def test_between_moves(self):
        child = Child()
        child.send(OPENING)
        child.read_until(OPENING_REPLY)
        child.close_input()
        outcome = child.finish()
        self.assertEndedCleanly(outcome)
        self.assertTrue(outcome.stdout.endswith(OPENING_REPLY))
        self.assertTrue(outcome.log.startswith(records(b"xboard\n")))
        self.assertTrue(outcome.log.endswith(b"<-- move e4d5\n"))
        self.assertInOrder(outcome.log, OPENING)

    def test_during_a_search(self):
        child = Child()
        child.send(b"sd 4\nusermove e2e4\n")
        child.close_input()
        outcome = child.finish()
        self.assertEndedCleanly(outcome)
        self.assertRegex(outcome.stdout, rb"\nmove [a-h][78][a-h][56]\n\n$")
        self.assertRegex(outcome.log, rb"<-- move [a-h][78][a-h][56]\n$")

    def test_last_line_without_newline(self):
        outcome = run(b"sd 1\nusermove e2e4")
        self.assertEndedCleanly(outcome)
        self.assertRegex(outcome.stdout, rb"\nmove [a-h][78][a-h][56]\n\n$")
        self.assertTrue(outcome.log.startswith(records(b"sd 1\nusermove e2e4")))

    def assertInOrder(self, log: bytes, lines: bytes):
        position = 0
        for line in lines.splitlines(keepends=True):
            found = log.find(b"--> " + line, position)
            self.assertGreaterEqual(found, 0, f"{line!r} is missing from the log")
            position = found + len(line)


class OutputClosedByInterface(FaultTestCase):
    """An interface that stops reading: the engine must end, not hang, whether it
    dies of SIGPIPE or, with SIGPIPE ignored, writes into the void until its input
    ends."""

    def test_before_anything_was_read(self):
        child = Child()
        child.close_output()
        child.send(SESSION)
        outcome = child.finish()
        self.assertEqual(outcome.stderr, b"")
        self.assertIn(outcome.code, (-signal.SIGPIPE, EXIT_LOOP_ENDED))

    def test_mid_game(self):
        child = Child()
        child.send(OPENING)
        child.read_until(OPENING_REPLY)
        child.close_output()
        # The input stays open: the next reply alone must end the engine.
        child.send(REFUSED)
        outcome = child.finish(close_input=False)
        self.assertEqual(outcome.stderr, b"")
        self.assertEqual(outcome.code, -signal.SIGPIPE)
        self.assertIn(b"--> " + REFUSED, outcome.log)

    @unittest.skipIf(UNDER_NODE, "node ignores SIGPIPE itself: the web build ends by it always")
    def test_mid_game_with_sigpipe_ignored(self):
        child = Child(setup=ignore_sigpipe)
        child.send(OPENING)
        child.read_until(OPENING_REPLY)
        child.close_output()
        child.send(REFUSED + FOOLS_MATE)
        outcome = child.finish()
        self.assertEndedCleanly(outcome)
        # Every reply still reached the log.
        self.assertIn(b"<-- " + REFUSED_REPLY[:-1], outcome.log)
        result = outcome.log.rindex(b"<-- " + FOOLS_MATE_REPLY[:-1])
        # The result record and the board after it close the log.
        self.assertNotIn(b"\n--> ", outcome.log[result:])
        self.assertTrue(outcome.log.endswith(DIAGRAM_END))

    def test_self_play(self):
        child = Child(["-a", "-d", "1"], stdin=None)
        child.read_until(b"move: 2\n")
        child.close_output()
        outcome = child.finish()
        self.assertEqual(outcome.stderr, b"")
        self.assertEqual(outcome.code, -signal.SIGPIPE)


class StandardStreamClosedAtStart(FaultTestCase):
    """A parent that starts the engine with a standard descriptor closed: the log
    file is then the first free descriptor and takes that stream's number."""

    def test_input_closed(self):
        child = Child(setup=closing(0), stdin=None)
        outcome = child.finish()
        self.assertEndedCleanly(outcome)
        self.assertEqual(outcome.log, b"")

    def test_output_closed_ends_with_the_input(self):
        child = Child(setup=closing(1))
        child.send(SESSION)
        outcome = child.finish()
        self.assertEndedCleanly(outcome)

    # What the engine prints must not reach the log through a descriptor that the
    # log would otherwise have taken over.
    def test_output_closed_leaves_the_log_to_its_records(self):
        child = Child(setup=closing(1))
        child.send(SESSION)
        outcome = child.finish()
        self.assertTrue(outcome.log.startswith(records(b"xboard\n")))
        self.assertNotIn(b"Quorvel; a lousy chess engine.", outcome.log)


class LongLines(FaultTestCase):
    MEGABYTE = 1 << 20

    def test_one_megabyte_line(self):
        line = b"x" * self.MEGABYTE + b"\n"
        outcome = run(line + b"xboard\nquit\n")
        self.assertEndedCleanly(outcome)
        short = run(b"xboard\nquit\n")
        self.assertEqual(outcome.stdout, short.stdout)
        self.assertEqual(outcome.log, records(line) + b"--> xboard\n--> \n--> quit\n")

    def test_one_megabyte_line_at_the_end_of_input(self):
        line = b"usermove " + b"e2e4" * (self.MEGABYTE // 4)
        outcome = run(line, ["-d", "1"])
        self.assertEndedCleanly(outcome)
        # The first piece is a move and is answered; the others are no moves.
        self.assertEqual(outcome.stdout.count(b"\nmove "), 1)
        self.assertTrue(outcome.log.startswith(record(pieces(line)[0])))
        self.assertTrue(outcome.log.endswith(record(pieces(line)[-1])))
        self.assertEqual(outcome.log.count(b"--> "), len(pieces(line)))


class GarbageInput(FaultTestCase):
    """Random bytes, and random lines of protocol words with random tails: no crash,
    no failed check, and every line read is in the log in order."""

    SIZE = 1 << 18

    def random_bytes(self, seed: int) -> bytes:
        return random.Random(seed).randbytes(self.SIZE)

    def test_random_bytes_in_xboard_mode(self):
        outcome = run(self.random_bytes(1), ["-d", "2"])
        self.assertEndedCleanly(outcome)

    def test_random_bytes_in_console_mode(self):
        outcome = run(self.random_bytes(2), ["-i", "-d", "2"])
        self.assertEndedCleanly(outcome)

    WORDS = [b"black", b"white", b"force", b"go", b"new", b"hard", b"protover ", b"random",
             b"rejected", b"sd ", b"usermove ", b"variant ", b"xboard", b"ping ", b"easy",
             b"draw", b""]
    TAILS = [b"", b"2", b"1", b"-7", b"99999999999999999999", b"e2e4", b"e7e5", b"e1g1",
             b"e7e8q", b"a1h8", b"\x00e2e4", b"\xff\xfe", b"  \t1"]

    def random_session(self, seed: int, count: int) -> bytes:
        draw = random.Random(seed)
        lines = []
        for _ in range(count):
            if draw.random() < 0.3:
                # A bare move of either side, legal or not.
                line = bytes([draw.choice(b"abcdefgh"), draw.choice(b"12345678"),
                              draw.choice(b"abcdefgh"), draw.choice(b"12345678")])
            else:
                line = draw.choice(self.WORDS) + draw.choice(self.TAILS)
            lines.append(line + b"\n")
        return b"".join(lines)

    def test_random_protocol_lines(self):
        session = self.random_session(3, 3000)
        # The depths stay cheap: any "sd" the draw makes is 1, 2 or refused.
        outcome = run(session, ["-d", "2"])
        self.assertEndedCleanly(outcome)
        position = 0
        for line in session.splitlines(keepends=True):
            if line.startswith(b"quit"):
                break
            text = line.split(b"\x00")[0]
            if not text:
                continue
            record = b"--> " + text
            found = outcome.log.find(record, position)
            self.assertGreaterEqual(found, 0, f"{line!r} is missing from the log")
            position = found + len(record)


class SelfPlayStopped(FaultTestCase):
    """Self-play for thousands of plies, game after game, each played until a side
    has no move (at the latest once the pieces' histories are full and none can move
    any more), then stopped from outside: the log and the output both end with a
    complete board, and each move number and each result has its board."""

    PLIES = 5000
    RESULTS = (b"0-1 {Black mates}\n", b"1-0 {White mates}\n", b"1/2-1/2 {Stalemate}\n")

    def test_sigterm_after_the_histories_filled(self):
        child = Child(["-a", "-d", "2"], stdin=None)
        child.read_until(b"move: ", count=self.PLIES)
        child.process.send_signal(signal.SIGTERM)
        outcome = child.finish()
        self.assertEndedCleanly(outcome, -signal.SIGTERM)
        self.assertTrue(outcome.stdout.endswith(DIAGRAM_END))
        self.assertTrue(outcome.log.endswith(DIAGRAM_END))
        # Frozen pieces are passed over quietly: a diagnostic for every move the
        # search tried with them would flood the log.
        self.assertNotIn(b"forwardMove - move error history full\n", outcome.log)
        moves = outcome.log.count(b"--> move: ")
        results = sum(outcome.log.count(b"--> " + line) for line in self.RESULTS)
        # Thinking and board take about 550 bytes a step: 4 MiB for 5000 steps at most.
        self.assertLess(len(outcome.log), (moves + results) * (4 << 20) // self.PLIES)
        self.assertGreaterEqual(moves, self.PLIES)
        self.assertGreater(results, 0)
        self.assertEqual(moves + results, outcome.log.count(DIAGRAM_END))


if __name__ == "__main__":
    unittest.main()
