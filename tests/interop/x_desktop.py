"""What a test needs to use an interface on a virtual X display as a user would:
finding its windows by their titles, keys and clicks through xdotool, and reading
back the text the user selected (the X primary selection) or copied (the clipboard).

There is no window manager: a window takes the keyboard when it is given the focus
directly, and a window's place and size are set through xdotool.
"""

import os
import re
import signal
import subprocess
import sys
import time

# The selections are read through GTK in a process of its own, which ends once the
# text is read, so no X client of the test stays connected.
GTK_IMPORT = "import gi\ngi.require_version('Gtk', '3.0')\nfrom gi.repository import Gdk, Gtk\n"
SELECTION_READER = GTK_IMPORT + """import sys
selection = Gdk.SELECTION_PRIMARY if sys.argv[1] == 'primary' else Gdk.SELECTION_CLIPBOARD
text = Gtk.Clipboard.get(selection).wait_for_text()
sys.stdout.write(text or '')
"""
SELECTION_TIMEOUT_S = 20
KEY_PAUSE_S = 0.3


def wait_until(condition, timeout_s, interval_s=0.1):
    """The condition's first true value within the time, or its last false one."""
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(interval_s)
    return condition()


def selection_reader_works(python=sys.executable):
    """Whether GTK 3 can be imported to read the selections."""
    probe = subprocess.run([python, "-c", GTK_IMPORT],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return probe.returncode == 0


class Program:
    """An interface started in a session of its own, its output in a file. Stopping
    it also ends the engines it started, which share the session."""

    def __init__(self, command, cwd, environment, output):
        self.output = open(output, "w")
        self.process = subprocess.Popen(command, cwd=cwd, env=environment,
                                        stdin=subprocess.DEVNULL, stdout=self.output,
                                        stderr=subprocess.STDOUT, start_new_session=True)

    def stop(self):
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()
        self.output.close()


class Desktop:
    def __init__(self, display):
        self.display = display
        self.environment = dict(os.environ, DISPLAY=display)

    def xdotool(self, *args):
        done = subprocess.run(["xdotool"] + [str(arg) for arg in args], env=self.environment,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              encoding="utf-8", errors="replace")
        return done.stdout

    def windows(self, title):
        """The visible windows whose whole title matches the pattern."""
        found = self.xdotool("search", "--onlyvisible", "--name", title).split()
        return [window for window in found
                if re.fullmatch(title, self.xdotool("getwindowname", window).strip())]

    def titles(self):
        return set(self.xdotool("search", "--onlyvisible", "--name", ".",
                                "getwindowname", "%@").splitlines())

    def wait_window(self, title, timeout_s):
        """The first visible window with the title, or None after the time."""
        found = wait_until(lambda: self.windows(title), timeout_s, 0.2)
        return found[0] if found else None

    def place(self, window, x, y, width, height):
        self.xdotool("windowmove", window, x, y)
        self.xdotool("windowsize", window, width, height)

    def geometry(self, window):
        """(x, y, width, height) of the window."""
        values = dict(line.split("=", 1) for line in
                      self.xdotool("getwindowgeometry", "--shell", window).split())
        return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    def keys(self, window, *keys):
        """Gives the window the keyboard and presses the keys, one after another."""
        self.xdotool("windowfocus", "--sync", window)
        for key in keys:
            self.xdotool("key", "--clearmodifiers", key)
            time.sleep(KEY_PAUSE_S)

    def type_text(self, window, text):
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool("type", "--delay", "80", text)
        time.sleep(KEY_PAUSE_S)

    def click(self, window, x, y, count=1):
        """Clicks at (x, y) within the window."""
        self.xdotool("mousemove", "--window", window, x, y)
        self.xdotool("click", "--repeat", count, "--delay", "80", "1")
        time.sleep(KEY_PAUSE_S)

    def selection(self, which):
        """The text of the "primary" selection or of the "clipboard"; empty when
        nobody holds it."""
        try:
            done = subprocess.run([sys.executable, "-c", SELECTION_READER, which],
                                  env=self.environment, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, encoding="utf-8",
                                  errors="replace", timeout=SELECTION_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            return ""
        return done.stdout
