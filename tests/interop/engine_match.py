#!/usr/bin/env python3
"""Quorvel in Debian's engine-engine-match (tourney-manager) against HoiChess.

engine-engine-match starts both engines with "xboard", "protover 2", waits for
"done=1", then sends "new", "random", "level", "post", "hard", "easy", "ping 1" and
waits for "pong 1" before "force". Then it sends "go" to the first engine and passes
every move to the other one as a bare move.

The tool leaves the second engine in force mode for the whole game, and an engine
that keeps to the protocol makes moves in force mode without answering them. HoiChess
does so, and so does Quorvel: no game in this tool gets past the second engine's
first turn, whichever engine that is (HoiChess against itself stops there too). What
the tool can show, and this test checks, in both orders:
  - both engines get through the start, "ping 1" answered by "pong 1" (Quorvel
    used to hang the tool right there);
  - the first engine's "go" is answered by a legal first move for White, and the
    second engine gets it.

The tool waits for a line with select() and then reads it through Perl's buffered
readline, which takes in everything the pipe holds. When the thinking line that
"post" asks for and the move reach the pipe together, the tool logs the thinking
line and keeps the move in its buffer, waiting for ever for more input. So when
Quorvel plays first and the tool logs no move after its "go", the move is taken from
Quorvel's own log instead, and the tool cannot pass it on.

Exit codes: 0 pass, 1 fail, 77 skip (engine-engine-match or HoiChess missing).
"""

import os
import re
import signal
import subprocess
import sys
import time

from required_programs import require_programs
from xboard_harness import MOVE_TEXT, fresh_directory, read_text, script_arguments

# The tool starts both engines and gets the first move within a second; it then
# waits for the second engine for ever, so it is stopped once that line is seen.
# HoiChess alone can take 40 s to start on two busy cores, so the start has a bound
# of its own, and the first move's bound counts from both engines' "pong 1".
START_TIMEOUT_S = 180
FIRST_MOVE_TIMEOUT_S = 60
AFTER_FIRST_MOVE_S = 2
WHITE_FIRST_MOVES = {f + "2" + f + r for f in "abcdefgh" for r in "34"} | {
    "b1a3", "b1c3", "g1f3", "g1h3"}


def both_started(text):
    """Both engines have answered the tool's "ping 1"."""
    return all(re.search(r"^\d+ <%s: pong 1$" % slot, text, re.M) for slot in ("first ", "second"))


def held_move(text, engine_log):
    """Quorvel's move, from its own log, when the tool sent "go" but logged no move.

    The tool reads Quorvel's answer to "go" (its thinking line, the move, and the
    empty line after each) in one read when all of it is in the pipe, logs the first
    line or two, and keeps the rest in its buffer."""
    if not re.search(r"^\d+ >first : go$", text, re.M):
        return None
    replies = re.findall(r"^<-- move (\S+)$", read_text(engine_log), re.M)
    return replies[0] if replies else None


def run_match(tool, first, second, directory):
    """The tool's log of one match, stopped after the first move reached the second engine.

    Each engine runs in its own directory below the match's, so each match keeps its
    engines' logs."""
    os.makedirs(directory)
    output_path = os.path.join(directory, "match.out")
    first_dir, second_dir = (os.path.join(directory, "first"), os.path.join(directory, "second"))
    command = [tool, "-fcp", first, "-fd", first_dir, "-scp", second, "-sd", second_dir,
               "-tc", "1", "-mps", "40", "-sgf", os.path.join(directory, "match.pgn")]
    for engine_dir in (first_dir, second_dir):
        os.makedirs(engine_dir)
    with open(output_path, "w") as output:
        process = subprocess.Popen(command, cwd=directory, stdin=subprocess.DEVNULL,
                                   stdout=output, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        deadline = time.monotonic() + START_TIMEOUT_S
        started = False
        while time.monotonic() < deadline and process.poll() is None:
            text = read_text(output_path)
            if not started and both_started(text):
                started = True
                deadline = time.monotonic() + FIRST_MOVE_TIMEOUT_S
            if (re.search(r"^\d+ >second: %s$" % MOVE_TEXT, text, re.M) or
                    held_move(text, os.path.join(first_dir, "log.txt"))):
                time.sleep(AFTER_FIRST_MOVE_S)
                break
            time.sleep(0.1)
        # The tool, its shells and both engines share the session begun above.
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()
    return read_text(output_path)


def check_match(label, text, quorvel_log):
    """The problems of one match; `quorvel_log` is Quorvel's log when it played first."""
    problems = []
    for slot in ("first ", "second"):
        if not re.search(r"^\d+ <%s: pong 1$" % slot, text, re.M):
            problems.append("%s: the %s engine never answered ping 1" % (label, slot.strip()))
    played = re.findall(r"^\d+ <first : move (\S+)$", text, re.M)
    held = None if played or not quorvel_log else held_move(text, quorvel_log)
    if held:
        played = [held]
    if not played:
        problems.append("%s: the first engine never answered go" % label)
    elif played[0] not in WHITE_FIRST_MOVES:
        problems.append("%s: %s is no first move for White" % (label, played[0]))
    elif held:
        print("%s: Quorvel answered go with %s, which the tool keeps in its read buffer"
              % (label, held))
    elif not re.search(r"^\d+ >second: %s$" % re.escape(played[0]), text, re.M):
        problems.append("%s: the second engine never got %s" % (label, played[0]))
    if re.search(r"^\d+ <(first |second): Illegal move", text, re.M):
        problems.append("%s: an engine refused a move" % label)
    if re.search(r"### error", text):
        problems.append("%s: %s" % (label, re.search(r"### error.*", text).group(0)))
    if not problems and not held:
        print("%s: both engines answered ping 1; first move %s, then the tool waits for the"
              " second engine, which is in force mode" % (label, played[0]))
    return problems


def main():
    args = script_arguments(__doc__.splitlines()[0])

    programs = require_programs("engine-engine-match", "hoichess")
    tool, hoichess = programs["engine-engine-match"], programs["hoichess"]
    quorvel = os.path.abspath(args.quorvel)
    workdir = fresh_directory(args.workdir)

    # The tool runs each command through the shell, in the engine's directory.
    engines = {"quorvel": "'%s' -d 2" % quorvel, "hoichess": "'%s' --xboard" % hoichess}
    failures = []
    for first, second in (("quorvel", "hoichess"), ("hoichess", "quorvel")):
        label = "%s - %s" % (first, second)
        directory = os.path.join(workdir, first + "-" + second)
        text = run_match(tool, engines[first], engines[second], directory)
        quorvel_log = os.path.join(directory, "first", "log.txt") if first == "quorvel" else None
        failures += check_match(label, text, quorvel_log)
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
