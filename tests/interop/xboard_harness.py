"""What every test that plays games under a headless xboard needs: a virtual X
display, one xboard run with a time limit, and reading back the saved games and
xboard's debug file. The programs they need are found by required_programs.
"""

import argparse
import os
import re
import shutil
import signal
import socket
import subprocess
import time

DISPLAY_TIMEOUT_S = 20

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


def script_arguments(description, hidden=()):
    """What every game script is given: the quorvel executable and a directory for
    its files; `hidden` names options a script passes to a copy of itself."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--quorvel", required=True, help="the quorvel executable")
    parser.add_argument("--workdir", required=True, help="directory for games and logs")
    for option in hidden:
        parser.add_argument(option, help=argparse.SUPPRESS)
    return parser.parse_args()


def mounts_below(path):
    """The mount points below `path`, deepest first."""
    try:
        with open("/proc/self/mounts") as stream:
            points = [line.split()[1].replace("\\040", " ") for line in stream]
    except OSError:
        return []
    return sorted((point for point in points if point.startswith(path + os.sep)),
                  key=len, reverse=True)


def fresh_directory(path):
    """The directory, emptied of an earlier run's files, as an absolute path.

    A desktop's document portal mounts a file system in the cache directory of the
    programs it serves; when a run is killed, that mount outlives it and no file
    below it can be removed, so it is unmounted first."""
    path = os.path.abspath(path)
    for point in mounts_below(path):
        for command in (["fusermount3", "-uz", point], ["fusermount", "-uz", point]):
            if shutil.which(command[0]) and subprocess.run(
                    command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
                break
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


class VirtualDisplay:
    """An Xvfb server on a free display number at or above `first`, started again
    when it does not come up. (Xvfb's own choice of a number, -displayfd, failed
    when other tests ran at the same time; tests that run side by side pass
    different `first` numbers, so they do not race for the same one.)"""

    ATTEMPTS = 3

    def __init__(self, xvfb, first=90, screen="1024x768x24"):
        self.xvfb = xvfb
        self.first = first
        self.screen = screen
        self.process = None
        for _ in range(self.ATTEMPTS):
            if self.start():
                return
            self.stop()
        raise RuntimeError("Xvfb did not come up in %d attempts" % self.ATTEMPTS)

    def start(self):
        # A display number of its own, away from the low ones a desktop would use.
        number = next(str(n) for n in range(self.first, self.first + 100)
                      if not os.path.exists("/tmp/.X%d-lock" % n))
        self.process = subprocess.Popen(
            [self.xvfb, ":" + number, "-nolisten", "tcp", "-screen", "0", self.screen],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.name = ":" + number
        return self.accepts_clients(number)

    def accepts_clients(self, number):
        deadline = time.monotonic() + DISPLAY_TIMEOUT_S
        while time.monotonic() < deadline and self.process.poll() is None:
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
                try:
                    client.connect("/tmp/.X11-unix/X" + number)
                    # The socket may be another server's that won the number.
                    return self.process.poll() is None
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


def play_on_display(xvfb, first, play, screen="1024x768x24"):
    """Runs play(display name) on a virtual display of its own, numbered from
    `first` on, with a screen of that size and depth; play returns the failures it
    found. Prints them and returns the script's exit code."""
    try:
        display = VirtualDisplay(xvfb, first=first, screen=screen)
    except (OSError, RuntimeError) as error:
        print("FAIL: no virtual display: %s" % error)
        return 1
    try:
        failures = play(display.name)
    finally:
        display.stop()
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


def base_command(xboard, pgn, debug, gui=False):
    """xboard without settings or sound, saving its games and its debug file; without
    a window unless `gui`."""
    return [xboard] + ([] if gui else ["-noGUI"]) + [
        "-xexit", "-soundProgram", "",
        "-settingsFile", os.devnull, "-saveSettingsOnExit", "false",
        "-sgf", pgn, "-debug", "-nameOfDebugFile", debug,
    ]


class XboardRun:
    """One xboard process on a display, its output in a file, killed with the
    engines it started when it outlives `timeout_s`."""

    def __init__(self, command, cwd, display, output):
        self.output = output
        self.started = time.monotonic()
        self.exit_code = None
        self.timed_out = False
        with open(output, "w") as stream:
            # xboard and the engines it starts share the session begun here.
            self.process = subprocess.Popen(
                command, cwd=cwd, env=dict(os.environ, DISPLAY=display),
                stdin=subprocess.DEVNULL, stdout=stream, stderr=subprocess.STDOUT,
                start_new_session=True)

    def wait(self, timeout_s):
        remaining = max(0.0, timeout_s - (time.monotonic() - self.started))
        try:
            self.exit_code = self.process.wait(timeout=remaining)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
            self.timed_out = True
        self.seconds = time.monotonic() - self.started
        return self

    def lost_display(self):
        return self.exit_code not in (0, None) and "cannot open display" in read_text(self.output)


def run_xboard(command, cwd, display, output, timeout_s):
    """Runs xboard to its end; the run tells its exit code, time and whether it hung."""
    return XboardRun(command, cwd, display, output).wait(timeout_s)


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


def game_problem(tags, ending):
    """What is wrong with the way a saved game ended, or None."""
    result = tags.get("Result", "?")
    if result not in FINISHED_RESULTS:
        return "no result (%s)" % result
    meaning = bad_ending(ending)
    return "%s: %s" % (meaning, ending) if meaning else None


def opponent_trouble(debug, slot):
    """What the opponent engine in `slot` does when it trips over its own feet: it
    claims a draw by repetition and then refuses the move that xboard still sends
    it, or it dies. A game it spoiled says nothing about Quorvel. None otherwise."""
    needles = ("<%s: Illegal move (game over)" % slot,
               "Error writing to %s chess program" % slot,
               "Error reading from %s chess program" % slot)
    return next((needle for needle in needles if needle in debug), None)


def bad_debug_lines(text):
    """(meaning, count, first line) for each kind of failure the text shows."""
    lines = text.splitlines()
    found = []
    for needle, meaning in BAD_DEBUG_LINES:
        # The first line of each kind says enough; xboard repeats an ending many times.
        hits = [line.strip() for line in lines if needle in line]
        if hits:
            found.append((meaning, len(hits), hits[0]))
    return found


def refused_moves(debug, slot, refuses_nothing):
    """Lines where the engine in `slot` ("first" or "second") answered "Illegal move".
    An engine that refuses nothing xboard sends counts every such line; others only
    those that name a move (some engines refuse commands that way)."""
    refusal = r"Illegal move.*" if refuses_nothing else r"Illegal move.*" + MOVE_TEXT + r".*"
    return re.findall(r"^\d+ <%s ?: %s$" % (slot, refusal), debug, re.M)
