"""The image applications, file to file on our own band-sequential files."""

import os

import numpy as np

from bench import OWN_HEADER, each_kind, image, measure_in_turn, run_process, run_python, run_tcl, write_own


def _timed(body):
    return "set t0 [clock microseconds]\n" + body + "\nputs [expr {[clock microseconds] - $t0}]\nexit\n"


def _create(path, pixel, rows, cols, bands=1):
    if os.path.exists(path):
        os.unlink(path)
    return (f"rimage create overwrite -file {{{path}}} -imgid BSQ -pixel {pixel} -rows {rows} "
            f"-columns {cols} -nbands {bands} -offset {OWN_HEADER}\n")


def _own(path, shape, dtype=np.uint8):
    return np.fromfile(path, dtype=dtype, offset=OWN_HEADER).reshape(shape)


def gconv(work, kind):
    n = 4096
    src, out = os.path.join(work, "conv.img"), os.path.join(work, "conv_out.img")
    data = image(kind, n, n)
    write_own(src, data, "BYTE")
    weights = np.array([[1, 2, 3, 2, 1], [2, 4, 6, 4, 2], [3, 6, 12, 6, 3], [2, 4, 6, 4, 2], [1, 2, 3, 2, 1]])
    kernel = "@2D 5 5 " + " ".join(str(w) for w in weights.ravel())
    peer = os.path.join(work, "peer.raw")
    mask = os.path.join(work, "mask.mat")
    with open(mask, "w") as f:
        f.write(f"5 5 {weights.sum()} 0\n" + "".join(" ".join(map(str, r)) + "\n" for r in weights))
    vsrc = os.path.join(work, "conv.v")
    run_process(["vips", "rawload", src, vsrc, str(n), str(n), "1", "--offset", str(OWN_HEADER)])
    times = measure_in_turn({
        "ours": lambda: run_tcl(_create(out, "BYTE", n, n) + _timed(
            f"rimage gconv -in {{{src}}} -out {{{out}}} -kn {{{kernel}}} -norm yes"), timing=True),
        "opencv": lambda: run_python(f"""
import cv2
cv2.setNumThreads(1)
t = time.perf_counter()
a = np.fromfile({src!r}, dtype=np.uint8, offset={OWN_HEADER}).reshape({n}, {n})
k = np.array({weights.tolist()!r}, np.float32) / {int(weights.sum())}
cv2.filter2D(a, -1, k, borderType=cv2.BORDER_REPLICATE).tofile({peer!r})
elapsed = (time.perf_counter() - t) * 1000""", outputs=[peer]),
        "vips*": lambda: run_process(
            ["vips", "conv", vsrc, os.path.join(work, "peer.v"), mask, "--precision", "float"],
            outputs=[os.path.join(work, "peer.v")]),
    })
    import cv2

    k = (weights / weights.sum()).astype(np.float32)
    expected = cv2.filter2D(data[0].astype(np.float32), -1, k, borderType=cv2.BORDER_REPLICATE)
    agree = np.abs(_own(out, (n, n)).astype(np.float32) - expected).max() <= 0.51
    return times.pop("ours"), times, agree


def rotate(work, kind):
    n = 6000
    src, out = os.path.join(work, "rot.img"), os.path.join(work, "rot_out.img")
    data = image(kind, n, n)
    write_own(src, data, "BYTE")
    peer = os.path.join(work, "peer.raw")
    vsrc = os.path.join(work, "rot.v")
    run_process(["vips", "rawload", src, vsrc, str(n), str(n), "1", "--offset", str(OWN_HEADER)])
    times = measure_in_turn({
        "ours": lambda: run_tcl(_create(out, "BYTE", n, n) + _timed(
            f"rimage rotate -in {{{src}}} -out {{{out}}} -dir RIGHT"), timing=True),
        "opencv": lambda: run_python(f"""
import cv2
cv2.setNumThreads(1)
t = time.perf_counter()
a = np.fromfile({src!r}, dtype=np.uint8, offset={OWN_HEADER}).reshape({n}, {n})
cv2.rotate(a, cv2.ROTATE_90_CLOCKWISE).tofile({peer!r})
elapsed = (time.perf_counter() - t) * 1000""", outputs=[peer]),
        "pillow": lambda: run_python(f"""
from PIL import Image
t = time.perf_counter()
a = np.fromfile({src!r}, dtype=np.uint8, offset={OWN_HEADER}).reshape({n}, {n})
open({peer!r}, 'wb').write(Image.fromarray(a).transpose(Image.Transpose.ROTATE_270).tobytes())
elapsed = (time.perf_counter() - t) * 1000"""),
        "vips*": lambda: run_process(["vips", "rot", vsrc, os.path.join(work, "peer.v"), "d90"],
                                     outputs=[os.path.join(work, "peer.v")]),
    })
    return times.pop("ours"), times, np.array_equal(_own(out, (n, n)), np.rot90(data[0], -1))


def _scene6(work, kind):
    n = 2048
    src = os.path.join(work, f"six-{kind}.img")
    if not os.path.exists(src):
        write_own(src, image(kind, n, n, 6), "BYTE")
    return src, n


def gisoc(work, kind):
    src, n = _scene6(work, kind)
    out = os.path.join(work, "iso.img")
    ftr = os.path.join(work, "iso.ftr")
    times = measure_in_turn({
        "ours": lambda: run_tcl(_create(out, "BYTE", n, n) + f"cd {{{work}}}\n" + _timed(
            f"rimage gisoc -in {{{src}}} -out {{{out}}} -nc 16 -nr 10"), timing=True),
        "opencv": lambda: run_python(f"""
import cv2
cv2.setNumThreads(1)
t = time.perf_counter()
x = np.fromfile({src!r}, dtype=np.uint8, offset={OWN_HEADER}).reshape(6, -1).T.astype(np.float32)
crit = (cv2.TERM_CRITERIA_MAX_ITER, 10, 0)
_, lab, _ = cv2.kmeans(x, 16, None, crit, 1, cv2.KMEANS_RANDOM_CENTERS)
lab.astype(np.uint8).tofile({os.path.join(work, 'peer.raw')!r})
elapsed = (time.perf_counter() - t) * 1000""", outputs=[os.path.join(work, 'peer.raw')]),
        "sklearn": lambda: run_python(f"""
from sklearn.cluster import KMeans
from threadpoolctl import threadpool_limits
with threadpool_limits(1):
    t = time.perf_counter()
    x = np.fromfile({src!r}, dtype=np.uint8, offset={OWN_HEADER}).reshape(6, -1).T.astype(np.float32)
    km = KMeans(16, init="random", n_init=1, max_iter=10, tol=0, random_state=0, algorithm="lloyd").fit(x)
    km.labels_.astype(np.uint8).tofile({os.path.join(work, 'peer.raw')!r})
    elapsed = (time.perf_counter() - t) * 1000""", outputs=[os.path.join(work, 'peer.raw')]),
    })
    agree = len(np.unique(_own(out, (n, n)))) > 1 and os.path.exists(ftr)
    return times.pop("ours"), times, agree


def gdem(work, kind):
    n = 5000
    src, out = os.path.join(work, "dem.img"), os.path.join(work, "shade.img")
    dem = image(kind, n, n, 1, np.int16) * 4
    write_own(src, dem, "SHORT")
    times = measure_in_turn({
        "ours": lambda: run_tcl(_create(out, "SHORT", n, n) + _timed(
            f"rimage gdem -dem {{{src}}} -shade {{{out}}} -op LAMBERT -az 315 -va 45 -zs 0.25"), timing=True),
        "gdal": lambda: run_python(f"""
from osgeo import gdal
t = time.perf_counter()
gdal.DEMProcessing({os.path.join(work, 'peer.tif')!r}, {src!r}, 'hillshade', azimuth=315, altitude=45)
elapsed = (time.perf_counter() - t) * 1000"""),
    })
    return times.pop("ours"), times, np.ptp(_own(out, (n, n), np.int16)) > 0


JOBS = (
    each_kind("gconv 5x5 4096^2 BYTE", gconv)
    + each_kind("rotate quarter 6000^2 BYTE", rotate)
    + each_kind("gisoc 6x2048^2 16 classes 10 passes", gisoc)
    + each_kind("gdem 5000^2 SHORT", gdem)
)
