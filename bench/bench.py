"""Benchmark jobs: each makes picture-like input files, runs our command and its peers on them,
checks that the results agree and prints the medians and our time as a share of the fastest
peer's. The sides of a job run in turn, one run of each a round; every run is a fresh process,
its time measured inside it, from the first read of the input to the last write of the output."""

import functools
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
REPEAT = int(os.environ.get("BENCH_REPEAT", "5"))
OWN_HEADER = 860


def picture(rows, cols, bands=1, dtype=np.uint8, seed=1):
    """Smooth structure, edges and a little noise, like an aerial scene."""
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:rows, 0:cols].astype(np.float32)
    out = []
    for b in range(bands):
        v = (np.sin(x / (37 + 11 * b)) + np.cos(y / (53 + 7 * b))) * 40
        v += ((x // 97 + y // 131 + b) % 3) * 30
        v += rng.normal(0, 6, (rows, cols))
        out.append(v + 100)
    data = np.stack(out)
    if np.issubdtype(dtype, np.integer):
        info = np.iinfo(dtype)
        data = np.clip(np.rint(data), info.min, info.max)
    return data.astype(dtype)


def textured(rows, cols, bands=1, dtype=np.uint8, seed=1):
    """Detail at every scale, as in a photograph of a landscape or a city: noise of octaves from
    the whole frame down to single pixels, the finer ones weaker (about 1/f), with sharp-edged
    fields laid over it."""
    import cv2

    rng = np.random.default_rng(seed + 100)
    out = []
    for b in range(bands):
        v = np.zeros((rows, cols), np.float32)
        size, amplitude = max(rows, cols), 1.0
        while size >= 1:
            grid = rng.standard_normal((rows // size + 3, cols // size + 3)).astype(np.float32)
            big = cv2.resize(grid, ((cols // size + 3) * size, (rows // size + 3) * size),
                             interpolation=cv2.INTER_CUBIC)
            v += amplitude * big[size:size + rows, size:size + cols]
            size //= 2
            amplitude *= 0.7
        v *= 45 / v.std()
        fields = cv2.resize(rng.integers(0, 4, (rows // 64 + 1, cols // 64 + 1)).astype(np.float32),
                            (cols, rows), interpolation=cv2.INTER_NEAREST)
        out.append(v + fields[:rows, :cols] * 15 + 100)
    data = np.stack(out)
    if np.issubdtype(dtype, np.integer):
        info = np.iinfo(dtype)
        data = np.clip(np.rint(data), info.min, info.max)
    return data.astype(dtype)


# The kinds of input every job runs on: a smooth scene, and a textured one.
KINDS = {"scene": picture, "texture": textured}


def image(kind, rows, cols, bands=1, dtype=np.uint8, seed=1):
    return KINDS[kind](rows, cols, bands, dtype, seed)


def each_kind(name, job):
    """The job once on every kind of input; the function takes the kind as its second argument."""
    return [(f"{name}, {kind}", functools.partial(job, kind=kind)) for kind in KINDS]


def write_own(path, data, pixel):
    """Our own band-sequential file (860-byte header) and an ENVI header, so GDAL reads it too."""
    bands, rows, cols = data.shape
    script = (
        f"rimage create overwrite -file {{{path}}} -imgid BSQ -pixel {pixel} -rows {rows} "
        f"-columns {cols} -nbands {bands} -offset {OWN_HEADER}\nexit\n"
    )
    run_tcl(script)
    with open(path, "r+b") as f:
        f.seek(OWN_HEADER)
        f.write(np.ascontiguousarray(data).tobytes())
    types = {np.uint8: 1, np.int16: 2, np.float32: 4, np.uint16: 12}
    with open(os.path.splitext(path)[0] + ".hdr", "w") as f:
        f.write(
            "ENVI\nsamples = %d\nlines = %d\nbands = %d\nheader offset = %d\nfile type = ENVI Standard\n"
            "data type = %d\ninterleave = bsq\nbyte order = 0\n"
            % (cols, rows, bands, OWN_HEADER, types[data.dtype.type])
        )


def run_tcl(script, timing=False):
    """Runs a Tcl script in wish with the package under Xvfb; with timing, the script prints
    microseconds on its last line."""
    with tempfile.NamedTemporaryFile("w", suffix=".tcl", delete=False) as f:
        f.write("lappend auto_path $env(VORN_PKG_DIR)\npackage require Vorn\n" + script)
        name = f.name
    try:
        out = subprocess.run(
            ["xvfb-run", "-a", "wish8.6", name], capture_output=True, text=True, check=True
        ).stdout
    finally:
        os.unlink(name)
    if timing:
        return int(out.strip().splitlines()[-1]) / 1000.0
    return out


def fresh(*paths):
    """Removes a side's output files of the run before, outside its clock, so that no side pays
    inside its clock for truncating the earlier file while another starts from none."""
    for path in paths:
        if os.path.exists(path):
            os.unlink(path)


def run_python(code, outputs=()):
    """Runs peer code in a fresh Python; the code sets `elapsed` in milliseconds. The files named
    in outputs are removed first."""
    fresh(*outputs)
    prelude = "import time, numpy as np\n"
    out = subprocess.run(
        ["/usr/bin/python3", "-c", prelude + code + "\nprint(elapsed)"],
        capture_output=True, text=True, check=True,
    ).stdout
    return float(out.strip().splitlines()[-1])


def run_process(args, outputs=()):
    """Runs a peer program; it cannot time itself, so its whole run is timed, start-up included.
    The files named in outputs are removed first."""
    fresh(*outputs)
    t = time.perf_counter()
    subprocess.run(args, capture_output=True, check=True)
    return (time.perf_counter() - t) * 1000


def median(times):
    return statistics.median(times)


def measure(fn):
    """The median time of one side alone."""
    return measure_in_turn({"side": fn})["side"]


def measure_in_turn(sides):
    """The medians of several sides timed in turn, one run of each a round, so that a drift of
    the machine's speed during the job reaches every side alike: {name: function} to {name: ms}."""
    for fn in sides.values():
        fn()  # warm the cache
    times = {name: [] for name in sides}
    for _ in range(REPEAT):
        for name, fn in sides.items():
            times[name].append(fn())
    return {name: median(t) for name, t in times.items()}


def bound_once(work, *args):
    """One timing of bench/bound.cpp (compiled once into the work folder) on the job's file
    traffic alone: a lower bound for a job done through pread and pwrite."""
    program = os.path.join(work, "bound")
    if not os.path.exists(program):
        subprocess.run(["c++", "-O2", "-std=c++17", "-o", program, os.path.join(HERE, "bound.cpp")], check=True)

    def once():
        out = subprocess.run([program, *map(str, args)], capture_output=True, text=True, check=True).stdout
        return float(out.strip().splitlines()[-1])

    return once


def report(job, ours, peers, agree, unit="ms", lower=None):
    fastest = min(peers.values())
    line = "%-34s ours %8.1f %s" % (job, ours, unit)
    for name, t in peers.items():
        line += "  %s %8.1f" % (name, t)
    line += "  ratio %.2f" % (ours / fastest)
    # One bound, or several by their labels.
    bounds = {} if lower is None else lower if isinstance(lower, dict) else {"bound": lower}
    for label, value in bounds.items():
        line += "  %s %.1f (ours/%s %.2f)" % (label, value, label, ours / value)
    line += "" if agree else "  RESULTS DIFFER"
    print(line, flush=True)


sys.path.insert(0, HERE)
import jobs  # noqa: E402


def main(argv):
    names = [n for n, _ in jobs.JOBS]
    if argv and argv[0] == "list":
        print("\n".join(names))
        return 0
    wanted = argv or names
    work = tempfile.mkdtemp(prefix="vorn-bench-")
    try:
        for name, job in jobs.JOBS:
            if name in wanted:
                report(name, *job(work))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
