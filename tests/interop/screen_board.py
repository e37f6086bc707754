"""A two-dimensional board on the screen of a virtual display: where it is, found
by the colour of its dark squares in a screenshot, and where each square's centre
is, for clicking moves as a user would (White at the bottom)."""

import os
import subprocess
import sys

from required_programs import skip

# Screenshots are taken with GDK 3 through Python's GObject bindings.
SCREENSHOT_LIBRARY = "import gi\ngi.require_version('Gdk', '3.0')\nfrom gi.repository import Gdk\n"


def screenshot(display, path):
    """Saves the display's screen as a PNG file at the path, and returns the path."""
    code = (SCREENSHOT_LIBRARY + "import sys\n"
            "root = Gdk.get_default_root_window()\n"
            "Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height())"
            ".savev(sys.argv[1], 'png', [], [])\n")
    subprocess.run([sys.executable, "-c", code, path], env=dict(os.environ, DISPLAY=display),
                   check=True, stderr=subprocess.DEVNULL)
    return path


def board_geometry(display, directory, dark_square):
    """(left, top, square) of the board whose dark squares have the colour
    `dark_square` (red, green, blue), or None while there is no such board."""
    shot = screenshot(display, os.path.join(directory, "screen.png"))
    import gi
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf
    picture = GdkPixbuf.Pixbuf.new_from_file(shot)
    pixels, stride = picture.get_pixels(), picture.get_rowstride()
    channels = picture.get_n_channels()
    xs, ys = [], []
    for y in range(0, picture.get_height(), 2):
        row = y * stride
        for x in range(0, picture.get_width(), 2):
            offset = row + x * channels
            if tuple(pixels[offset:offset + 3]) == dark_square:
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    # a1 and h8 are dark: the dark pixels span the whole board.
    return min(xs), min(ys), (max(xs) - min(xs) + 2) / 8.0


def square_centre(geometry, square):
    left, top, size = geometry
    file, rank = ord(square[0]) - ord("a"), int(square[1])
    return int(left + (file + 0.5) * size), int(top + (8 - rank + 0.5) * size)


def gdk_works(python=sys.executable):
    """Whether the screenshots' library can be imported."""
    probe = subprocess.run([python, "-c", SCREENSHOT_LIBRARY], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    return probe.returncode == 0


def require_gdk():
    """Skips the test when the screenshots' library cannot be imported."""
    if not gdk_works():
        skip("GDK 3 is not importable by %s (Debian packages python3-gi, gir1.2-gtk-3.0)"
             % sys.executable)
