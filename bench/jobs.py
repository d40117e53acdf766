"""The benchmark jobs, each (name, function(workdir) -> (ours_ms, {peer: ms}, results_agree))."""

import functools
import os

import numpy as np

from bench import OWN_HEADER, bound_once, each_kind, image, measure_in_turn, run_python, run_tcl, write_own


def _timed(body):
    return "set t0 [clock microseconds]\n" + body + "\nputs [expr {[clock microseconds] - $t0}]\nexit\n"


def histograms(work, kind):
    path = os.path.join(work, "hist.img")
    data = image(kind, 6000, 6000, 3)
    write_own(path, data, "BYTE")
    out = os.path.join(work, "hist.txt")
    times = measure_in_turn({
        "ours": lambda: run_tcl(_timed(
            f"set t [rimage open {{{path}}}]\nset h [rimage hist -imgid $t -list hist]\n"
            f"set f [open {{{out}}} w]; puts $f $h; close $f"), timing=True),
        "opencv": lambda: run_python(f"""
import cv2
cv2.setNumThreads(1)
t = time.perf_counter()
a = np.fromfile({path!r}, dtype=np.uint8, offset={OWN_HEADER}).reshape(3, 6000, 6000)
h = [cv2.calcHist([a[b]], [0], None, [256], [0, 256]) for b in range(3)]
elapsed = (time.perf_counter() - t) * 1000"""),
        "gdal": lambda: run_python(f"""
from osgeo import gdal
t = time.perf_counter()
d = gdal.Open({path!r})
h = [d.GetRasterBand(b + 1).GetHistogram(-0.5, 255.5, 256, 0, 0) for b in range(3)]
elapsed = (time.perf_counter() - t) * 1000"""),
    })
    mine = [np.array(b.split(), dtype=np.int64) for b in _tcl_list(open(out).read())]
    expected = [np.bincount(data[b].ravel(), minlength=256) for b in range(3)]
    return times.pop("ours"), times, all(np.array_equal(m, e) for m, e in zip(mine, expected))


def float_statistics(work, kind):
    path = os.path.join(work, "stats.img")
    data = image(kind, 5000, 5000, 1, np.float32)
    write_own(path, data, "FLOAT")
    out = os.path.join(work, "stats.txt")
    times = measure_in_turn({
        "ours": lambda: run_tcl(_timed(
            f"set t [rimage open {{{path}}}]\nset s [rimage hist -imgid $t -list stats]\n"
            f"set f [open {{{out}}} w]; puts $f $s; close $f"), timing=True),
        "opencv": lambda: run_python(f"""
import cv2
cv2.setNumThreads(1)
t = time.perf_counter()
a = np.fromfile({path!r}, dtype=np.float32, offset={OWN_HEADER}).reshape(5000, 5000)
m, s = cv2.meanStdDev(a)
lo, hi, _, _ = cv2.minMaxLoc(a)
elapsed = (time.perf_counter() - t) * 1000"""),
        "gdal": lambda: run_python(f"""
from osgeo import gdal
t = time.perf_counter()
d = gdal.Open({path!r})
s = d.GetRasterBand(1).ComputeStatistics(False)
elapsed = (time.perf_counter() - t) * 1000"""),
    })
    std, mean, lo, hi = [float(v) for v in open(out).read().replace("{", " ").replace("}", " ").split()[:4]]
    d = data.astype(np.float64)
    agree = (abs(mean - d.mean()) < 1e-3 * max(1, abs(d.mean())) and abs(std - d.std()) < 1e-3 * max(1, d.std())
             and abs(lo - d.min()) < 1e-3 and abs(hi - d.max()) < 1e-3)
    return times.pop("ours"), times, agree


def _restorer(path):
    """Puts the file back as it was before an in-place job, outside the clock."""
    pristine = open(path, "rb").read()

    def restore():
        with open(path, "r+b") as f:
            f.write(pristine)

    return restore


def _mapped_peer(restore, maps, body, prelude=""):
    """A peer on files mapped with np.memmap, maps being (name, path, mode, dtype, shape): it
    changes the file's pages in the page cache and unmaps them. Neither side waits for the disk:
    ours leaves its written pages to the kernel, and so does this peer; prelude runs before the
    clock starts."""
    opened = [f"{n} = np.memmap({p!r}, dtype=np.{t}, mode={m!r}, offset={OWN_HEADER}, shape={shape!r})"
              for n, p, m, t, shape in maps]
    code = "\n".join([prelude, "t = time.perf_counter()", *opened, body, "del " + ", ".join(n for n, *_ in maps),
                      "elapsed = (time.perf_counter() - t) * 1000"])

    def once():
        restore()
        return run_python(code)

    return once


_OPENCV = "import cv2\ncv2.setNumThreads(1)"


def _checked(once, agrees, agreed):
    """A side of an in-place job whose result is compared after each of its runs, outside its
    clock: agrees() is appended to agreed."""
    def run():
        elapsed = once()
        agreed.append(agrees())
        return elapsed
    return run


def gain_offset(work, kind):
    path = os.path.join(work, "gain.img")
    data = image(kind, 6000, 6000, 3)
    write_own(path, data, "BYTE")
    restore = _restorer(path)

    def ours_once():
        restore()
        return run_tcl(_timed(f"rimage bind -file {{{path}}} -obj S\nS * 0.5 10\nS unbind"), timing=True)

    table = np.clip(np.floor(np.arange(256, dtype=np.float32) * np.float32(0.5) + np.float32(10) + 0.5), 0, 255)
    expected = table.astype(np.uint8)[data]
    agreed = []

    def result_agrees():
        return np.array_equal(np.fromfile(path, dtype=np.uint8, offset=OWN_HEADER).reshape(data.shape), expected)

    def checked(once):
        return _checked(once, result_agrees, agreed)

    maps = [("a", path, "r+", "uint8", (3 * 6000, 6000))]
    # The same 256 results as ours, looked up for every byte: what a user who wants exactly this
    # rounding writes. convertScaleAbs rounds halves to even, so its bytes are not compared.
    lut = f"lut = np.array({table.astype(np.uint8).tolist()!r}, np.uint8)"
    times = measure_in_turn({
        "ours": checked(ours_once),
        "opencv-mmap": _mapped_peer(restore, maps, "cv2.convertScaleAbs(a, a, 0.5, 10)", _OPENCV),
        "opencv-lut-mmap": checked(_mapped_peer(restore, maps, "cv2.LUT(a, lut, dst=a)", _OPENCV + "\n" + lut)),
        "numpy-lut-mmap": checked(_mapped_peer(restore, maps, "np.take(lut, a, out=a)", lut)),
        "bound": bound_once(work, "inplace", path, OWN_HEADER, data.size),
    })
    bound_ms = times.pop("bound")
    return times.pop("ours"), times, all(agreed), "ms", bound_ms


def difference(work, kind):
    a_path, b_path = os.path.join(work, "a.img"), os.path.join(work, "b.img")
    a = image(kind, 5000, 5000, 1, np.float32, seed=1)
    b = image(kind, 5000, 5000, 1, np.float32, seed=2)
    write_own(a_path, a, "FLOAT")
    write_own(b_path, b, "FLOAT")
    restore = _restorer(a_path)

    def result_agrees():
        return np.array_equal(np.fromfile(a_path, dtype=np.float32, offset=OWN_HEADER).reshape(a.shape), a - b)

    def ours_once():
        restore()
        return run_tcl(_timed(
            f"set b [rimage open {{{b_path}}}]\nrimage bind -file {{{a_path}}} -obj A\nA - $b\nA unbind"),
            timing=True)

    agreed = []

    def checked(once):
        return _checked(once, result_agrees, agreed)

    maps = [("a", a_path, "r+", "float32", (5000, 5000)), ("b", b_path, "r", "float32", (5000, 5000))]
    # The traffic alone, the whole job through the same calls in its fastest form, and the same in
    # runs of as many lines as the line cache holds (14 of 5000 samples: the cache of an image
    # just passes 256 KiB, so no read or write-back of it can be longer).
    cache_run = 14 * 5000 * 4
    times = measure_in_turn({
        "ours": checked(ours_once),
        "numpy-mmap": checked(_mapped_peer(restore, maps, "a -= b")),
        "opencv-mmap": checked(_mapped_peer(restore, maps, "cv2.subtract(a, b, dst=a)", _OPENCV)),
        "bound": bound_once(work, "inplace", a_path, OWN_HEADER, a.nbytes, b_path),
        "job bound": bound_once(work, "difference", a_path, OWN_HEADER, a.nbytes, b_path),
        "job bound in cache runs": bound_once(work, "difference", a_path, OWN_HEADER, a.nbytes, b_path, cache_run),
    })
    peers = {name: times[name] for name in ("numpy-mmap", "opencv-mmap")}
    bounds = {name: times[name] for name in ("bound", "job bound", "job bound in cache runs")}
    return times["ours"], peers, all(agreed), "ms", bounds


def _stat_items(path):
    """Means and covariances of a statistics file ("STATFTUR")."""
    raw = open(path, "rb").read()
    offset, size, count, nb = np.frombuffer(raw[12:28], dtype=np.int32)
    out = []
    for i in range(count):
        item = raw[offset + i * size: offset + (i + 1) * size]
        mean = np.frombuffer(item[72:72 + 4 * nb], dtype=np.float32)
        packed = np.frombuffer(item[72 + 4 * nb:72 + 4 * nb + 2 * nb * (nb + 1)], dtype=np.float32)
        cov = np.zeros((nb, nb))
        cov[np.tril_indices(nb)] = packed
        cov = cov + np.tril(cov, -1).T
        out.append((mean.astype(np.float64), cov))
    return out


def classify_mahalanobis(work, kind):
    n, nb, classes = 2048, 6, 8
    rng = np.random.default_rng(4)
    region = (np.arange(n) // (n // classes))[:, None].repeat(n, 1)
    means = rng.uniform(40, 200, (classes, nb))
    spread = rng.normal(0, 6, (nb, n, n)) if kind == "scene" else (image("texture", n, n, nb) - 100.0) * 0.15
    data = np.clip(means[region].transpose(2, 0, 1) + spread, 0, 255).astype(np.uint8)
    img, mask, sta, out = (os.path.join(work, f) for f in ("cls.img", "mask.img", "cls.sta", "cls_out.img"))
    write_own(img, data, "BYTE")
    write_own(mask, (region + 1).astype(np.uint8)[None], "BYTE")
    write_own(out, np.zeros((1, n, n), np.uint8), "BYTE")
    run_tcl("".join(f"rimage gstat -in {{{img}}} -out {{{sta}}} -stat c{k} -mask {{{mask}}} -maskid {k} -dx 4 -dy 4\n"
                    for k in range(1, classes + 1)) + "exit\n")
    x = data.reshape(nb, -1).T.astype(np.float64)
    scores = []
    for mean, cov in _stat_items(sta):
        d = x - mean
        scores.append(np.log(np.linalg.det(cov)) + np.einsum("ij,jk,ik->i", d, np.linalg.inv(cov), d))
    expected = np.argmin(np.array(scores), 0).reshape(n, n)
    items = _stat_items(sta)
    inverses = [np.linalg.inv(c).astype(np.float32).tolist() for _, c in items]
    logdets = [float(np.log(np.linalg.det(c))) for _, c in items]
    centres = [m.astype(np.float32).tolist() for m, _ in items]
    peer = f"""
t = time.perf_counter()
a = np.fromfile({img!r}, dtype=np.uint8, offset={OWN_HEADER}).reshape({nb}, -1).T.astype(np.float32)
scores = []
for m, inv, ld in zip({centres!r}, {inverses!r}, {logdets!r}):
    d = a - np.array(m, np.float32)
    scores.append(ld + np.einsum("ij,jk,ik->i", d, np.array(inv, np.float32), d))
labels = np.argmin(np.array(scores), 0).astype(np.uint8)
elapsed = (time.perf_counter() - t) * 1000"""
    times = measure_in_turn({
        "ours": lambda: run_tcl(_timed(f"rimage classify -in {{{img}}} -out {{{out}}} -stat {{{sta}}} -o M"),
                                timing=True),
        "numpy": lambda: run_python(peer),
    })
    mine = np.fromfile(out, dtype=np.uint8, offset=OWN_HEADER).reshape(n, n)
    return times.pop("ours"), times, np.mean(mine == expected) > 0.999


def star_field(n, seed=8):
    """A star field: stars of a steep brightness law blurred by the optics, over faint sky noise."""
    import cv2

    rng = np.random.default_rng(seed)
    sky = rng.normal(0, 1, (n, n)).astype(np.float32)
    stars = np.zeros((n, n), np.float32)
    count = n * n // 600
    np.add.at(stars, (rng.integers(0, n, count), rng.integers(0, n, count)),
              (rng.pareto(1.2, count) + 1).astype(np.float32) * 400)
    return sky + cv2.GaussianBlur(stars, (0, 0), 2.0) + 0.2 * cv2.GaussianBlur(stars, (0, 0), 8.0)


def dist_targets(kind, n):
    """Class 1 on a few hundred scattered points (sparse), or on the brightest eighth of a star
    field: clumps of every size, most pixels within a few of a target (dense)."""
    classes = np.zeros((1, n, n), np.uint8)
    if kind == "sparse":
        rng = np.random.default_rng(8)
        classes[0, rng.integers(0, n, 300), rng.integers(0, n, 300)] = 1
    else:
        field = star_field(n)
        classes[0] = field >= np.percentile(field, 87.5)
    return classes


def distance(work, kind):
    n = 4096
    classes = dist_targets(kind, n)
    img, out = os.path.join(work, "dist.img"), os.path.join(work, "dist_out.img")
    write_own(img, classes, "BYTE")
    write_own(out, np.zeros((1, n, n), np.uint8), "BYTE")
    peer = f"""
import cv2
cv2.setNumThreads(1)
t = time.perf_counter()
a = np.fromfile({img!r}, dtype=np.uint8, offset={OWN_HEADER}).reshape({n}, {n})
d = cv2.distanceTransform((a != 1).astype(np.uint8), cv2.DIST_L2, cv2.DIST_MASK_PRECISE)
r = np.minimum(np.floor(d + 0.5), 255).astype(np.uint8)
r.tofile({out + ".cv"!r})
elapsed = (time.perf_counter() - t) * 1000"""
    scipy_peer = f"""
from scipy import ndimage
t = time.perf_counter()
a = np.fromfile({img!r}, dtype=np.uint8, offset={OWN_HEADER}).reshape({n}, {n})
d = ndimage.distance_transform_edt(a != 1)
np.minimum(np.floor(d + 0.5), 255).astype(np.uint8).tofile({out + ".sp"!r})
elapsed = (time.perf_counter() - t) * 1000"""
    times = measure_in_turn({
        "ours": lambda: run_tcl(_timed(f"rimage dist -in {{{img}}} -out {{{out}}} -c 1"), timing=True),
        "opencv": lambda: run_python(peer),
        "scipy": lambda: run_python(scipy_peer),
    })
    mine = np.fromfile(out, dtype=np.uint8, offset=OWN_HEADER).reshape(n, n)
    expected = np.fromfile(out + ".cv", dtype=np.uint8).reshape(n, n)
    return times.pop("ours"), times, np.mean(mine == expected) > 0.999


def fourier(work, kind):
    path, out = os.path.join(work, "fft.img"), os.path.join(work, "spectrum.fft")
    data = image(kind, 2048, 2048, 1)
    write_own(path, data, "BYTE")

    def ours_once():
        if os.path.exists(out):
            os.remove(out)
        return run_tcl(_timed(f"rimage gfftrans -in {{{path}}} -out {{{out}}}"), timing=True)

    def peer(code, output):
        return lambda: run_python(code, outputs=[output])

    read = f"a = np.fromfile({path!r}, dtype=np.uint8, offset={OWN_HEADER}).reshape(2048, 2048)"
    # The arithmetic alone at its best: each tool's transform of the same array, already in memory
    # as float32, the fastest of three calls in one process; no file is read or written.
    fastest = """
elapsed = float("inf")
for _ in range(3):
    t = time.perf_counter()
    {call}
    elapsed = min(elapsed, (time.perf_counter() - t) * 1000)"""
    in_memory = read + ".astype(np.float32)\n" + fastest
    # The sides, and the file traffic of the transform's blocks and strips alone (its 4 MiB work
    # buffer).
    times = measure_in_turn({
        "ours": ours_once,
        "numpy": peer(f"""
t = time.perf_counter()
{read}
np.fft.fft2(a.astype(np.float32)).astype(np.complex64).tofile({out + '.np'!r})
elapsed = (time.perf_counter() - t) * 1000""", out + ".np"),
        "opencv": peer(f"""
import cv2
cv2.setNumThreads(1)
t = time.perf_counter()
{read}
cv2.dft(a.astype(np.float32), flags=cv2.DFT_COMPLEX_OUTPUT).tofile({out + '.cv'!r})
elapsed = (time.perf_counter() - t) * 1000""", out + ".cv"),
        "scipy": peer(f"""
from scipy import fft
t = time.perf_counter()
{read}
fft.fft2(a.astype(np.float32), workers=1).tofile({out + '.sp'!r})
elapsed = (time.perf_counter() - t) * 1000""", out + ".sp"),
        "in-memory scipy": lambda: run_python(
            "from scipy import fft\n" + in_memory.format(call="fft.fft2(a, workers=1)")),
        "in-memory opencv": lambda: run_python(
            "import cv2\ncv2.setNumThreads(1)\n" + in_memory.format(call="cv2.dft(a, flags=cv2.DFT_COMPLEX_OUTPUT)")),
        "bound": bound_once(work, "fft", path, OWN_HEADER, 2048, 2048, out + ".bound"),
    })
    # The stored spectrum: positive exponent, columns from the bottom row up, zero frequency centred.
    mine = np.fromfile(out, dtype=np.complex64, offset=1024).reshape(2048, 2048)
    expected = np.fft.fftshift(np.fft.ifft2(np.flipud(data[0].astype(np.float64)))) * data[0].size
    agree = np.max(np.abs(mine - expected)) < 1e-5 * np.abs(expected).max()
    peers = {name: times[name] for name in ("numpy", "opencv", "scipy")}
    # The traffic, the arithmetic alone, and the two added: a bound of the whole job.
    bounds = {name: times[name] for name in ("bound", "in-memory scipy", "in-memory opencv")}
    bounds["bound + fastest in-memory"] = times["bound"] + min(times["in-memory scipy"], times["in-memory opencv"])
    return times["ours"], peers, agree, "ms", bounds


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


def _georef_params(path):
    """A degree-2 georectification parameter file on the pixel frame of a 4096^2 image."""
    row = [2048, 0.01, 0.98, 2e-6, 1e-6, -1e-6]
    col = [2048, 0.99, -0.02, -1e-6, 2e-6, 1e-6]
    head = np.zeros(1, dtype=[("m", "S8"), ("o", "<f8", 4), ("n", "<i4", 2)])
    head["m"], head["o"], head["n"] = b"GOERECHD", [2048, 2048, 0, 0], [6, 2]
    with open(path, "wb") as f:
        f.write(head.tobytes() + np.array(row + col, dtype="<f8").tobytes())
    return row, col


def georef(work, kind):
    src, dst, par = (os.path.join(work, n) for n in ("geo_in.img", "geo_out.img", "deg2.par"))
    data = image(kind, 4096, 4096, 1)
    write_own(src, data, "BYTE")
    write_own(dst, np.zeros_like(data), "BYTE")
    row, col = _georef_params(par)
    remap = f"""
import cv2
cv2.setNumThreads(1)
# The positions are part of the job: the peer makes its float32 maps inside its clock, a strip of
# 64 rows at a time, the terms of X alone once for all strips.
row, col = {row!r}, {col!r}
t = time.perf_counter()
a = np.fromfile({src!r}, dtype=np.uint8, offset={OWN_HEADER}).reshape(4096, 4096)
X = np.arange(4096, dtype=np.float32) - 2048
ra, rb = np.float32(row[0]) + np.float32(row[1]) * X + np.float32(row[3]) * X * X, np.float32(row[2]) + np.float32(row[4]) * X
ca, cb = np.float32(col[0]) + np.float32(col[1]) * X + np.float32(col[3]) * X * X, np.float32(col[2]) + np.float32(col[4]) * X
out = np.empty((4096, 4096), dtype=np.uint8)
for y0 in range(0, 4096, 64):
    Y = (np.arange(y0, y0 + 64, dtype=np.float32) - 2048)[:, None]
    r = rb * Y
    r += ra
    r += np.float32(row[5]) * Y * Y
    c = cb * Y
    c += ca
    c += np.float32(col[5]) * Y * Y
    cv2.remap(a, c, r, cv2.INTER_LINEAR, dst=out[y0:y0 + 64], borderMode=cv2.BORDER_CONSTANT, borderValue=0)
out.tofile({os.path.join(work, "geo_cv.raw")!r})
elapsed = (time.perf_counter() - t) * 1000"""
    times = measure_in_turn({
        "ours": lambda: run_tcl(_timed(
            f"rimage georef -in {{{src}}} -out {{{dst}}} -p {{{par}}} -ov Y -rs BI -o Y"), timing=True),
        "opencv-remap": lambda: run_python(remap, outputs=[os.path.join(work, "geo_cv.raw")]),
    })
    mine = np.fromfile(dst, dtype=np.uint8, offset=OWN_HEADER).reshape(4096, 4096)
    theirs = np.fromfile(os.path.join(work, "geo_cv.raw"), dtype=np.uint8).reshape(4096, 4096)
    # The peer blends with 5-bit weights: agree within 1 away from the border.
    diff = np.abs(mine[8:-8, 8:-8].astype(int) - theirs[8:-8, 8:-8].astype(int))
    return times.pop("ours"), times, bool(np.percentile(diff, 99.9) <= 1)


def copy(work, kind):
    src, dst = os.path.join(work, "copy_in.img"), os.path.join(work, "copy_out.img")
    data = image(kind, 6000, 6000, 3)
    write_own(src, data, "BYTE")

    def ours_once():
        if os.path.exists(dst):
            os.unlink(dst)
        return run_tcl(_timed(f"rimage copy -in {{{src}}} -out {{{dst}}}"), timing=True)

    copied = f"""
t = time.perf_counter()
a = np.fromfile({src!r}, dtype=np.uint8, offset={OWN_HEADER})
with open({src!r}, "rb") as f:
    head = f.read({OWN_HEADER})
with open({os.path.join(work, "copy_np.img")!r}, "wb") as f:
    f.write(head)
    a.tofile(f)
elapsed = (time.perf_counter() - t) * 1000"""
    times = measure_in_turn({
        "ours": ours_once,
        "numpy": lambda: run_python(copied, outputs=[os.path.join(work, "copy_np.img")]),
    })
    agree = np.array_equal(np.fromfile(dst, dtype=np.uint8, offset=OWN_HEADER).reshape(data.shape), data)
    return times.pop("ours"), times, agree


import jobs_apps  # noqa: E402
import jobs_display  # noqa: E402
import jobs_files  # noqa: E402
import jobs_growth  # noqa: E402
import jobs_mpeg  # noqa: E402

JOBS = (
    each_kind("histograms 3x6000^2 BYTE", histograms)
    + each_kind("statistics 5000^2 FLOAT", float_statistics)
    + each_kind("gain and offset 3x6000^2 BYTE", gain_offset)
    + each_kind("difference 5000^2 FLOAT", difference)
    + each_kind("classify -o M 6x2048^2 BYTE, 8 classes", classify_mahalanobis)
    + [(f"dist 4096^2 BYTE, {kind} targets", functools.partial(distance, kind=kind)) for kind in ("sparse", "dense")]
    + each_kind("gfftrans 2048^2 BYTE", fourier)
    + each_kind("georef degree 2 bilinear 4096^2 BYTE", georef)
    + each_kind("copy 3x6000^2 BYTE", copy)
) + jobs_files.JOBS + jobs_apps.JOBS + jobs_display.JOBS + jobs_mpeg.JOBS + jobs_growth.JOBS
