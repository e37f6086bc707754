#!/usr/bin/env python3
"""Quorvel plays real games under xboard, headless on a virtual X display.

Two matches, each in one xboard process that reuses its engines from game to game,
so Quorvel sees "new" after a finished game and the interrupt xboard sends at every
game end:
  1. Quorvel against an opponent engine from the distribution, colours alternating,
     pondering off (xboard then sends "easy");
  2. Quorvel against itself, pondering on ("hard").
Afterwards the saved games and xboard's debug file must show that every game ended
with a real result: no crash, hang, time forfeit, illegal-move forfeit or false claim,
and no reply of Quorvel's that xboard rejected.

Exit codes: 0 pass, 1 fail, 77 skip (xboard, Xvfb or the opponent missing).
"""

import argparse
import os
import re
import socket
import shutil
import signal
import subprocess
import sys
import time

SKIP = 77
XBOARD_DIRS = ["/usr/games", "/usr/bin"]

# Opponents that keep to xboard's depth limit; the first one installed plays.
# Debian's Fairy-Max 5.0b now and then never answers its first "go", even alone in
# a terminal, and Phalanx ignores "sd", so neither can stand in.
OPPONENTS = [
    ("hoichess", ["--xboard"]),
]

GAMES_VS_OPPONENT = 4
GAMES_VS_ITSELF = 2
# Against the opponent both engines stop at this depth: xboard sends "sd" to both,
# so it replaces Quorvel's -d 2 and the opponent answers at once. The clock is long
# enough that nobody ever runs short of time.
SEARCH_DEPTH = "3"
CLOCK_MINUTES = "30"
# A long self-play game is called a draw after this many moves.
DRAW_AFTER_MOVES = "150"
# Bounds for a loaded CI machine: a match normally takes well under a minute.
MATCH_TIMEOUT_S = 140
DISPLAY_TIMEOUT_S = 20
FIRST_DISPLAY = 90
# Plays of one match when the display or the opponent failed it.
MATCH_ATTEMPTS = 3

# Texts by which xboard reports an ending that is a failure, and what each means.
BAD_ENDINGS = [
    ("xboard exit", "hang: the match did not finish"),
    ("exited unexpectedly", "crash"),
    ("wins on time", "time forfeit"),
    ("Forfeit due to", "illegal-move forfeit"),
    ("False illegal-move claim", "false illegal-move claim"),
    ("False win claim", "false win claim"),
    ("False draw claim", "false draw claim"),
]
# Lines of xboard's debug file that show a move or a reply it did not accept.
BAD_DEBUG_LINES = BAD_ENDINGS + [
    ('Illegal move "', "a move rejected by xboard or by an engine"),
]
FINISHED_RESULTS = {"1-0", "0-1", "1/2-1/2"}
MOVE_TEXT = r"[a-h][1-8][a-h][1-8][qrbn]?"


def find_program(name, dirs=()):
    for directory in dirs:
        path = os.path.join(directory, name)
        if os.access(path, os.X_OK):
            return path
    return shutil.which(name)


def skip(message):
    print("SKIP: " + message)
    sys.exit(SKIP)


class VirtualDisplay:
    """An Xvfb server on a free display number, started again when it does not come
    up. (Xvfb's own choice of a number, -displayfd, failed when other tests ran at
    the same time.)"""

    ATTEMPTS = 3

    def __init__(self, xvfb):
        self.xvfb = xvfb
        self.process = None
        for _ in range(self.ATTEMPTS):
            if self.start():
                return
            self.stop()
        raise RuntimeError("Xvfb did not come up in %d attempts" % self.ATTEMPTS)

    def start(self):
        # A display number of its own, away from the low ones a desktop would use.
        number = next(str(n) for n in range(FIRST_DISPLAY, FIRST_DISPLAY + 100)
                      if not os.path.exists("/tmp/.X%d-lock" % n))
        self.process = subprocess.Popen(
            [self.xvfb, ":" + number, "-nolisten", "tcp", "-screen", "0", "1024x768x24"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.name = ":" + number
        return self.accepts_clients(number)

    def accepts_clients(self, number):
        deadline = time.monotonic() + DISPLAY_TIMEOUT_S
        while time.monotonic() < deadline and self.process.poll() is None:
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
                try:
                    client.connect("/tmp/.X11-unix/X" + number)
                    return True
                except OSError:
                    time.sleep(0.2)
        return False

    def alive(self):
        return self.process is not None and self.process.poll() is None

    def stop(self):
        if self.alive():
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Match:
    def __init__(self, name, first, second, games, extra, quorvel_slots, quorvel_hears):
        self.name = name
        self.first = first  # (command, directory)
        self.second = second
        self.games = games
        self.extra = extra
        self.quorvel_slots = quorvel_slots  # "first", "second" or both
        self.quorvel_hears = quorvel_hears  # a command Quorvel must be sent and survive

    def engine_dir(self, slot):
        return (self.first if slot == "first" else self.second)[1]

    def run(self, xboard, display, workdir):
        self.dir = os.path.join(workdir, self.name)
        os.makedirs(self.dir)
        for _, engine_dir in (self.first, self.second):
            os.makedirs(engine_dir, exist_ok=True)
        self.pgn = os.path.join(self.dir, "games.pgn")
        self.debug = os.path.join(self.dir, "debug.txt")
        command = [
            xboard, "-noGUI", "-xexit", "-soundProgram", "",
            "-settingsFile", os.devnull, "-saveSettingsOnExit", "false",
            "-matchGames", str(self.games), "-sgf", self.pgn,
            "-debug", "-nameOfDebugFile", self.debug,
            "-fcp", self.first[0], "-fd", self.first[1],
            "-scp", self.second[0], "-sd", self.second[1],
            "-reuse", "-reuse2", "-tc", CLOCK_MINUTES, "-inc", "0",
            "-adjudicateDrawMoves", DRAW_AFTER_MOVES,
        ] + self.extra
        environment = dict(os.environ, DISPLAY=display)
        started = time.monotonic()
        self.output = os.path.join(self.dir, "xboard.out")
        with open(self.output, "w") as output:
            process = subprocess.Popen(command, cwd=self.dir, env=environment,
                                       stdin=subprocess.DEVNULL, stdout=output,
                                       stderr=subprocess.STDOUT, start_new_session=True)
            try:
                self.exit_code = process.wait(timeout=MATCH_TIMEOUT_S)
                self.timed_out = False
            except subprocess.TimeoutExpired:
                # xboard and the engines it started share the session begun above.
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
                self.exit_code = None
                self.timed_out = True
        self.seconds = time.monotonic() - started

    def lost_display(self):
        return self.exit_code not in (0, None) and "cannot open display" in read_text(self.output)

    # What the opponent does when it trips over its own feet: it claims a draw by
    # repetition and then refuses the move that xboard still sends it, or it dies.
    OPPONENT_TROUBLE = ("<second: Illegal move (game over)",
                        "Error writing to second chess program",
                        "Error reading from second chess program")

    def outside_trouble(self):
        """Why the match says nothing about Quorvel, or None."""
        if self.lost_display():
            return "the virtual display was lost"
        if "second" in self.quorvel_slots:
            return None
        debug = read_text(self.debug)
        return next((needle for needle in self.OPPONENT_TROUBLE if needle in debug), None)


def read_text(path):
    try:
        with open(path, errors="replace") as stream:
            return stream.read()
    except FileNotFoundError:
        return ""


def parse_games(pgn_text):
    """Each game as (tags, plies, ending): ending is the last comment or the result."""
    games = []
    for chunk in re.split(r"\n(?=\[Event )", pgn_text.strip()):
        if not chunk.strip():
            continue
        tags = dict(re.findall(r'^\[(\w+) "([^"]*)"\]', chunk, re.M))
        movetext = re.sub(r"^\[.*\]$", "", chunk, flags=re.M)
        comments = re.findall(r"\{([^}]*)\}", movetext)
        bare = re.sub(r"\{[^}]*\}", " ", movetext)
        tokens = [t for t in bare.split()
                  if not re.fullmatch(r"\d+\.+|1-0|0-1|1/2-1/2|\*", t)]
        ending = comments[-1].strip() if comments else tags.get("Result", "?")
        games.append((tags, len(tokens), ending))
    return games


def bad_ending(text):
    for needle, meaning in BAD_ENDINGS:
        if needle in text:
            return meaning
    return None


def check_games(match, label, failures):
    games = parse_games(read_text(match.pgn))
    if len(games) != match.games:
        failures.append("%s: %d of %d games saved" % (label, len(games), match.games))
    for number, (tags, plies, ending) in enumerate(games, 1):
        result = tags.get("Result", "?")
        print("  game %d: %s - %s  %s  %d plies  (%s)"
              % (number, tags.get("White", "?"), tags.get("Black", "?"), result, plies, ending))
        if result not in FINISHED_RESULTS:
            failures.append("%s game %d: no result (%s)" % (label, number, result))
        meaning = bad_ending(ending)
        if meaning:
            failures.append("%s game %d: %s: %s" % (label, number, meaning, ending))


def check_debug(match, label, debug, failures):
    lines = (debug + read_text(match.output)).splitlines()
    for needle, meaning in BAD_DEBUG_LINES:
        # The first line of each kind says enough; xboard repeats an ending many times.
        hits = [line.strip() for line in lines if needle in line]
        if hits:
            failures.append("%s: %s (%d lines), first: %s" % (label, meaning, len(hits), hits[0]))
    # An engine's "Illegal move" reply to a move that xboard found legal; the
    # opponent may refuse commands that way, Quorvel refuses nothing that xboard sends.
    for slot in ("first", "second"):
        quorvel = slot in match.quorvel_slots
        refusal = r"Illegal move.*" if quorvel else r"Illegal move.*" + MOVE_TEXT + r".*"
        for line in re.findall(r"^\d+ <%s ?: %s$" % (slot, refusal), debug, re.M):
            failures.append("%s: the %s engine refused a move: %s" % (label, slot, line))


def check_quorvel_lived(match, label, debug, failures):
    for slot in match.quorvel_slots:
        # One start per engine: the process lived through every game's end, the
        # interrupts and the "new" that follows.
        starts = debug.count('StartChildProcess (dir="%s")' % match.engine_dir(slot))
        interrupts = len(re.findall(r"^Interrupting %s$" % slot, debug, re.M))
        heard = len(re.findall(r"^\d+ >%s ?: %s$" % (slot, match.quorvel_hears), debug, re.M))
        print("  quorvel as %s engine: %d process for %d games, %d interrupts, '%s' sent %d times"
              % (slot, starts, match.games, interrupts, match.quorvel_hears, heard))
        if starts != 1:
            failures.append("%s: the %s engine was started %d times" % (label, slot, starts))
        if interrupts < match.games - 1:
            failures.append("%s: xboard interrupted the %s engine only %d times"
                            % (label, slot, interrupts))
        if heard == 0:
            failures.append("%s: xboard never sent '%s'" % (label, match.quorvel_hears))


def check_match(match, failures):
    label = "match '%s'" % match.name
    if match.timed_out:
        failures.append("%s: xboard still ran after %d s (hang)" % (label, MATCH_TIMEOUT_S))
    elif match.exit_code != 0:
        failures.append("%s: xboard exited with %s" % (label, match.exit_code))
    check_games(match, label, failures)
    debug = read_text(match.debug)
    check_debug(match, label, debug, failures)
    check_quorvel_lived(match, label, debug, failures)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quorvel", required=True, help="the quorvel executable")
    parser.add_argument("--workdir", required=True, help="directory for games and logs")
    args = parser.parse_args()

    xboard = find_program("xboard", XBOARD_DIRS)
    xvfb = find_program("Xvfb")
    if not xboard:
        skip("xboard is not installed (Debian package xboard)")
    if not xvfb:
        skip("Xvfb is not installed (Debian package xvfb)")
    installed = [([path] + flags) for path, flags in
                 ((find_program(name, XBOARD_DIRS), flags) for name, flags in OPPONENTS) if path]
    if not installed:
        skip("no opponent engine installed (Debian package %s)" % OPPONENTS[0][0])

    quorvel = os.path.abspath(args.quorvel)
    workdir = os.path.abspath(args.workdir)
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    opponent_command = " ".join(installed[0])

    def engines(name):
        return os.path.join(workdir, "engines", name)

    matches = [
        Match("opponent", (quorvel + " -d 2", engines("quorvel")),
              (opponent_command, engines("opponent")), GAMES_VS_OPPONENT,
              ["-xponder", "-depth", SEARCH_DEPTH], ["first"], "easy"),
        Match("itself", (quorvel + " -d 2", engines("quorvel-d2")),
              (quorvel + " -d 3", engines("quorvel-d3")), GAMES_VS_ITSELF,
              ["-ponder"], ["first", "second"], "hard"),
    ]

    try:
        display = VirtualDisplay(xvfb)
    except (OSError, RuntimeError) as error:
        print("FAIL: no virtual display: %s" % error)
        return 1
    failures = []
    try:
        for match in matches:
            if not display.alive():
                display.stop()
                display = VirtualDisplay(xvfb)
            for attempt in range(1, MATCH_ATTEMPTS + 1):
                match.run(xboard, display.name, workdir)
                trouble = match.outside_trouble()
                if not trouble or attempt == MATCH_ATTEMPTS:
                    break
                # Not Quorvel's doing: the match is played again from the start.
                print("match '%s' played again: %s" % (match.name, trouble))
                if not display.alive() or match.lost_display():
                    display.stop()
                    display = VirtualDisplay(xvfb)
                shutil.rmtree(match.dir)
            print("match '%s' (%.1f s, files in %s):" % (match.name, match.seconds, match.dir))
            check_match(match, failures)
    finally:
        display.stop()

    for failure in failures:
        print("FAIL: " + failure)
    print("%d games checked, %d problems" % (sum(m.games for m in matches), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
