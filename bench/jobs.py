"""The benchmark jobs, each (name, function(workdir) -> (ours_ms, {peer: ms}, results_agree))."""

import os

import numpy as np

from bench import OWN_HEADER, measure, picture, run_python, run_tcl, write_own


def _timed(body):
    return "set t0 [clock microseconds]\n" + body + "\nputs [expr {[clock microseconds] - $t0}]\nexit\n"


def histograms(work):
    path = os.path.join(work, "hist.img")
    data = picture(6000, 6000, 3)
    write_own(path, data, "BYTE")
    out = os.path.join(work, "hist.txt")
    ours = measure(lambda: run_tcl(_timed(
        f"set t [rimage open {{{path}}}]\nset h [rimage hist -imgid $t -list hist]\n"
        f"set f [open {{{out}}} w]; puts $f $h; close $f"), timing=True))
    mine = [np.array(b.split(), dtype=np.int64) for b in _tcl_list(open(out).read())]
    expected = [np.bincount(data[b].ravel(), minlength=256) for b in range(3)]
    agree = all(np.array_equal(m, e) for m, e in zip(mine, expected))
    peers = {
        "opencv": measure(lambda: run_python(f"""
import cv2
cv2.setNumThreads(1)
t = time.perf_counter()
a = np.fromfile({path!r}, dtype=np.uint8, offset={OWN_HEADER}).reshape(3, 6000, 6000)
h = [cv2.calcHist([a[b]], [0], None, [256], [0, 256]) for b in range(3)]
elapsed = (time.perf_counter() - t) * 1000""")),
        "gdal": measure(lambda: run_python(f"""
from osgeo import gdal
t = time.perf_counter()
d = gdal.Open({path!r})
h = [d.GetRasterBand(b + 1).GetHistogram(-0.5, 255.5, 256, 0, 0) for b in range(3)]
elapsed = (time.perf_counter() - t) * 1000""")),
    }
    return ours, peers, agree


def float_statistics(work):
    path = os.path.join(work, "stats.img")
    data = picture(5000, 5000, 1, np.float32)
    write_own(path, data, "FLOAT")
    out = os.path.join(work, "stats.txt")
    ours = measure(lambda: run_tcl(_timed(
        f"set t [rimage open {{{path}}}]\nset s [rimage hist -imgid $t -list stats]\n"
        f"set f [open {{{out}}} w]; puts $f $s; close $f"), timing=True))
    std, mean, lo, hi = [float(v) for v in open(out).read().replace("{", " ").replace("}", " ").split()[:4]]
    d = data.astype(np.float64)
    agree = (abs(mean - d.mean()) < 1e-3 * max(1, abs(d.mean())) and abs(std - d.std()) < 1e-3 * max(1, d.std())
             and abs(lo - d.min()) < 1e-3 and abs(hi - d.max()) < 1e-3)
    peers = {
        "opencv": measure(lambda: run_python(f"""
import cv2
cv2.setNumThreads(1)
t = time.perf_counter()
a = np.fromfile({path!r}, dtype=np.float32, offset={OWN_HEADER}).reshape(5000, 5000)
m, s = cv2.meanStdDev(a)
lo, hi, _, _ = cv2.minMaxLoc(a)
elapsed = (time.perf_counter() - t) * 1000""")),
        "gdal": measure(lambda: run_python(f"""
from osgeo import gdal
t = time.perf_counter()
d = gdal.Open({path!r})
s = d.GetRasterBand(1).ComputeStatistics(False)
elapsed = (time.perf_counter() - t) * 1000""")),
    }
    return ours, peers, agree


def gain_offset(work):
    path = os.path.join(work, "gain.img")
    data = picture(6000, 6000, 3)
    write_own(path, data, "BYTE")
    pristine = open(path, "rb").read()

    def restore():
        with open(path, "wb") as f:
            f.write(pristine)

    def ours_once():
        restore()
        return run_tcl(_timed(f"rimage bind -file {{{path}}} -obj S\nS * 0.5 10\nS unbind"), timing=True)

    ours = measure(ours_once)
    mine = np.fromfile(path, dtype=np.uint8, offset=OWN_HEADER).reshape(data.shape)
    expected = np.clip(np.floor(data.astype(np.float32) * np.float32(0.5) + np.float32(10) + 0.5), 0, 255)
    agree = np.array_equal(mine, expected.astype(np.uint8))

    def opencv_once():
        restore()
        return run_python(f"""
import cv2
cv2.setNumThreads(1)
t = time.perf_counter()
a = np.memmap({path!r}, dtype=np.uint8, mode='r+', offset={OWN_HEADER}, shape=(3 * 6000, 6000))
cv2.convertScaleAbs(a, a, 0.5, 10)
a.flush()
elapsed = (time.perf_counter() - t) * 1000""")

    return ours, {"opencv-mmap": measure(opencv_once)}, agree


def difference(work):
    a_path, b_path = os.path.join(work, "a.img"), os.path.join(work, "b.img")
    a = picture(5000, 5000, 1, np.float32, seed=1)
    b = picture(5000, 5000, 1, np.float32, seed=2)
    write_own(a_path, a, "FLOAT")
    write_own(b_path, b, "FLOAT")
    pristine = open(a_path, "rb").read()

    def restore():
        with open(a_path, "wb") as f:
            f.write(pristine)

    def ours_once():
        restore()
        return run_tcl(_timed(
            f"set b [rimage open {{{b_path}}}]\nrimage bind -file {{{a_path}}} -obj A\nA - $b\nA unbind"),
            timing=True)

    ours = measure(ours_once)
    mine = np.fromfile(a_path, dtype=np.float32, offset=OWN_HEADER).reshape(a.shape)
    agree = np.array_equal(mine[0], a[0] - b[0])

    def numpy_once():
        restore()
        return run_python(f"""
t = time.perf_counter()
a = np.memmap({a_path!r}, dtype=np.float32, mode='r+', offset={OWN_HEADER}, shape=(5000, 5000))
b = np.memmap({b_path!r}, dtype=np.float32, mode='r', offset={OWN_HEADER}, shape=(5000, 5000))
a -= b
a.flush()
elapsed = (time.perf_counter() - t) * 1000""")

    return ours, {"numpy-mmap": measure(numpy_once)}, agree


def _tcl_list(text):
    """The elements of a Tcl list of braced sub-lists."""
    out, depth, cur = [], 0, ""
    for ch in text.strip():
        if ch == "{":
            depth += 1
            if depth == 1:
                cur = ""
                continue
        elif ch == "}":
            depth -= 1
            if depth == 0:
                out.append(cur)
                continue
        if depth >= 1:
            cur += ch
    return out


import jobs_apps  # noqa: E402
import jobs_files  # noqa: E402
import jobs_mpeg  # noqa: E402

JOBS = [
    ("histograms 3x6000^2 BYTE", histograms),
    ("statistics 5000^2 FLOAT", float_statistics),
    ("gain and offset 3x6000^2 BYTE", gain_offset),
    ("difference 5000^2 FLOAT", difference),
] + jobs_files.JOBS + jobs_apps.JOBS + jobs_mpeg.JOBS
