"""Display jobs beside Tk photo: both sides run in wish under Xvfb at depth 24 and show a 4096²
colour scene (the same PPM file) in a 1600 × 1000 canvas. Each side is timed from the first command
of the step to the end of its paint: `update`, then a round trip to the server (`winfo pointerxy`),
which answers only after the server has carried out every drawing request sent before it.

The photo side does what the view does: a pan copies the newly shown region of the scene photo
into a display photo of the window's size, a zoom copies it with `-zoom` or `-subsample`, a gamma
change sets `-gamma` on the display photo. Both sides thus compute the 1600 × 1000 pixels shown at
every step from the scene in memory. After the last step each side's window is read back from the
server and the two are compared."""

import os
import re
import subprocess
import tempfile

import numpy as np

from bench import each_kind, image, measure_in_turn

WIDTH, HEIGHT, SIDE = 1600, 1000, 4096
SERVER = "-screen 0 1920x1200x24"

# Window set-up, untimed: a borderless toplevel with a canvas of the window's size.
_WINDOW = f"""wm withdraw .
toplevel .t -bd 0 -highlightthickness 0
wm overrideredirect .t 1
wm geometry .t {WIDTH}x{HEIGHT}+0+0
canvas .t.c -width {WIDTH} -height {HEIGHT} -bd 0 -highlightthickness 0 -bg black
pack .t.c
update
proc painted {{}} {{ update; winfo pointerxy . }}
"""

# Every step of a job is (view column, view row, zoom, gamma); a zoom below 1 subsamples.
PANS = [((137 * i) % (SIDE - WIDTH), (211 * i) % (SIDE - HEIGHT), 1, 1.0) for i in range(1, 21)]
_ZOOMS = [2, 3, 0.5, 4]
ZOOMS = [((97 * i) % 800, (61 * i) % 500, _ZOOMS[i % 4], 1.0) for i in range(1, 21)]
GAMMAS = [(300, 200, 1, g) for g in [0.5 + 0.1 * i for i in range(1, 21)]]


def _run_wish(script, package):
    with tempfile.NamedTemporaryFile("w", suffix=".tcl", delete=False) as f:
        if package:
            f.write("lappend auto_path $env(VORN_PKG_DIR)\npackage require Vorn\n")
        f.write(script)
        name = f.name
    try:
        out = subprocess.run(["xvfb-run", "-a", "-s", SERVER, "wish8.6", name], capture_output=True,
                             text=True, check=True).stdout
    finally:
        os.unlink(name)
    return int(out.strip().splitlines()[-1]) / 1000.0


def _read_back(shot):
    """Reads the window back into a PPM file (untimed)."""
    return (f'exec import -display $env(DISPLAY) -window [winfo id .t.c] -depth 8 [list ppm:{shot}]\n')


def _start(steps):
    """Where the view stands before the first step: at the scene's corner, except for the
    gamma changes, which keep the place of their steps."""
    return (steps[0][0], steps[0][1]) if steps and steps[0][3] != 1.0 else (0, 0)


def _ours(scene, steps, shot):
    """Our view: opening the scene is the first paint, later steps configure the view."""
    x0, y0 = _start(steps)
    body = (f"set t0 [clock microseconds]\n"
            f"image create gimg g -file {{{scene}}} -comb 1/2/3 -palette 8/8/4 -maxw {WIDTH} -maxh {HEIGHT} "
            f"-sc {x0} -sr {y0}\n"
            f".t.c create image 0 0 -anchor nw -image g\npainted\n")
    if steps:
        # The scene in memory, as the photo holds it.
        body += "g resident 1\npainted\nset t0 [clock microseconds]\n"
        for x, y, zoom, gamma in steps:
            body += f"g configure -sc {x} -sr {y} -mx {zoom} -my {zoom} -gamma {gamma}\npainted\n"
    body += "set t [expr {[clock microseconds] - $t0}]\n" + _read_back(shot) + "puts $t\nexit\n"
    return _WINDOW + body


def _photo(scene, steps, shot):
    """Tk photo doing the same: the scene photo shown, or copied into a display photo."""
    if not steps:
        body = (f"set t0 [clock microseconds]\nimage create photo src -file {{{scene}}}\n"
                f".t.c create image 0 0 -anchor nw -image src\npainted\n")
    else:
        x0, y0 = _start(steps)
        body = (f"image create photo src -file {{{scene}}}\n"
                f"image create photo d -width {WIDTH} -height {HEIGHT}\n"
                f"d copy src -from {x0} {y0} {x0 + WIDTH} {y0 + HEIGHT} -to 0 0\n"
                f".t.c create image 0 0 -anchor nw -image d\npainted\n"
                "set t0 [clock microseconds]\n")
        for x, y, zoom, gamma in steps:
            if gamma != 1.0:
                # The photo's gamma is the display's exponent: the view's curve is its inverse.
                body += f"d configure -gamma {1 / gamma!r}\npainted\n"
                continue
            if zoom >= 1:
                w, h, how = WIDTH // zoom, HEIGHT // zoom, f"-zoom {zoom}"
            else:
                n = round(1 / zoom)
                w, h, how = WIDTH * n, HEIGHT * n, f"-subsample {n}"
            body += f"d copy src -from {x} {y} {x + w} {y + h} -to 0 0 {how}\npainted\n"
    body += "set t [expr {[clock microseconds] - $t0}]\n" + _read_back(shot) + "puts $t\nexit\n"
    return _WINDOW + body


def _ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    # One whitespace byte ends the header; the pixels may start with bytes that look like it.
    head = re.match(rb"P6\s+(\d+)\s+(\d+)\s+\d+\s", data)
    w, h = int(head.group(1)), int(head.group(2))
    return np.frombuffer(data[head.end():head.end() + w * h * 3], dtype=np.uint8).reshape(h, w, 3)


def _expected(data, step):
    """The window after a step, from the scene itself (nearest sample, as both sides zoom)."""
    x, y, zoom, _ = step
    cols = x + (np.arange(WIDTH) / zoom).astype(int)
    rows = y + (np.arange(HEIGHT) / zoom).astype(int)
    return data[np.ix_(rows, cols)]


def _scene(work, kind):
    path = os.path.join(work, f"scene-{kind}.ppm")
    data = image(kind, SIDE, SIDE, 3).transpose(1, 2, 0)
    if not os.path.exists(path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (SIDE, SIDE))
            f.write(np.ascontiguousarray(data).tobytes())
    return path, data


def _job(work, kind, steps):
    scene, data = _scene(work, kind)
    shots = {side: os.path.join(work, f"shot_{side}.ppm") for side in ("ours", "photo")}
    times = measure_in_turn({"ours": lambda: _run_wish(_ours(scene, steps, shots["ours"]), True),
                             "tk-photo": lambda: _run_wish(_photo(scene, steps, shots["photo"]), False)})
    mine, theirs = _ppm(shots["ours"]), _ppm(shots["photo"])
    if steps and steps[-1][3] != 1.0:
        # The two gamma curves round differently: within a level or two, and equally bright.
        diff = mine.astype(int) - theirs.astype(int)
        agree = mine.shape == theirs.shape and np.abs(diff).max() <= 2 and abs(diff.mean()) < 0.5
    else:
        expected = _expected(data, steps[-1] if steps else (0, 0, 1, 1.0))
        agree = np.array_equal(mine, expected) and np.array_equal(theirs, expected)
    return times.pop("ours"), times, agree


def first_paint(work, kind):
    return _job(work, kind, [])


def pans(work, kind):
    return _job(work, kind, PANS)


def zooms(work, kind):
    return _job(work, kind, ZOOMS)


def gammas(work, kind):
    return _job(work, kind, GAMMAS)


JOBS = (each_kind("open and first paint 4096^2 colour", first_paint)
        + each_kind("20 pans 1600x1000 of 4096^2 colour", pans)
        + each_kind("20 zooms 1600x1000 of 4096^2 colour", zooms)
        + each_kind("20 gamma changes 1600x1000", gammas))
