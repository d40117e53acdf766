"""Growth runs: a command on a small and a large picture. Time per pixel must stay within 1.3
times between the two sizes, and the peak resident memory of the wish process within 32 MiB of
an idle wish with the package loaded. The large files (400 MB a band) are written a strip at a
time and deleted after each job.

The job prints the time per pixel at both sizes (ns) and the peak memory above the idle wish at
both sizes (MiB); its ratio is large over small time per pixel."""

import os

import numpy as np

from bench import OWN_HEADER, measure, run_tcl

SMALL, LARGE = (int(n) for n in os.environ.get("BENCH_GROWTH_SIZES", "5000 20000").split())
TIME_GROWTH, MEMORY_MIB = 1.3, 32
_STRIP = 1000

_PEAK = """
proc peakKiB {} {
    set f [open /proc/self/status]
    set s [read $f]
    close $f
    regexp {VmHWM:\\s+(\\d+)} $s -> k
    return $k
}
"""


def _run(body):
    """Runs body in a fresh wish; answers (microseconds, peak KiB of the process)."""
    out = run_tcl(_PEAK + "set t0 [clock microseconds]\n" + body +
                  "\nputs \"[expr {[clock microseconds] - $t0}] [peakKiB]\"\nexit\n")
    us, kib = out.strip().splitlines()[-1].split()
    return int(us), int(kib)


def idle_kib():
    return min(_run("")[1] for _ in range(3))


def _strip(r0, r1, cols, band, seed):
    """Rows r0 to r1 of bench.picture's scene, one band, made a strip at a time."""
    rng = np.random.default_rng(seed * 7919 + r0)
    y, x = np.mgrid[r0:r1, 0:cols].astype(np.float32)
    v = (np.sin(x / (37 + 11 * band)) + np.cos(y / (53 + 7 * band))) * 40
    v += ((x // 97 + y // 131 + band) % 3) * 30
    v += rng.normal(0, 6, (r1 - r0, cols)).astype(np.float32)
    return np.clip(np.rint(v + 100), 0, 255).astype(np.uint8)


def _own_file(path, n, bands, seed=1):
    """Our band-sequential BYTE file of n × n pixels of picture-like bands."""
    run_tcl(f"rimage create overwrite -file {{{path}}} -imgid BSQ -pixel BYTE -rows {n} -columns {n} "
            f"-nbands {bands} -offset {OWN_HEADER}\nexit\n")
    with open(path, "r+b") as f:
        f.seek(OWN_HEADER)
        for b in range(bands):
            for r0 in range(0, n, _STRIP):
                f.write(_strip(r0, min(n, r0 + _STRIP), n, b, seed).tobytes())


def _create(path, n, bands=1):
    return (f"rimage create overwrite -file {{{path}}} -imgid BSQ -pixel BYTE -rows {n} -columns {n} "
            f"-nbands {bands} -offset {OWN_HEADER}\n")


def _remove(*paths):
    for p in paths:
        if os.path.exists(p):
            os.unlink(p)


def _grow(name, inputs, body, before=lambda n, f: ""):
    """Times body(n, files) (after the untimed Tcl of before(n, files)) at both sizes; inputs(n)
    makes the files and answers them by name, for the scripts and for deletion."""
    idle = idle_kib()
    per_pixel, extra = {}, {}
    for n in (SMALL, LARGE):
        files = inputs(n)
        try:
            peaks = []

            def once():
                us, kib = _run(before(n, files) + body(n, files))
                peaks.append(kib)
                return us

            per_pixel[n] = measure(once) * 1000.0 / (n * n)
            extra[n] = (max(peaks) - idle) / 1024.0
        finally:
            _remove(*files.values())
    ratio = per_pixel[LARGE] / per_pixel[SMALL]
    ok = ratio <= TIME_GROWTH and all(m <= MEMORY_MIB for m in extra.values())
    print("%-34s %d^2 %6.2f ns/px  %d^2 %6.2f ns/px  peak +%.1f / +%.1f MiB over idle %.1f MiB%s"
          % (name, SMALL, per_pixel[SMALL], LARGE, per_pixel[LARGE], extra[SMALL], extra[LARGE],
             idle / 1024.0, "" if ok else "  GROWS"), flush=True)
    return per_pixel[LARGE], {f"{SMALL}^2": per_pixel[SMALL]}, True, "ns/px"


def _scene(work):
    def inputs(n):
        src = os.path.join(work, f"grow_{n}.img")
        _own_file(src, n, 1)
        return {"src": src, "out": os.path.join(work, f"grow_{n}_out.img")}
    return inputs


def _new_output(n, files):
    _remove(files["out"])
    return _create(files["out"], n)


def growth_hist(work):
    return _grow("growth rimage hist", _scene(work), lambda n, f: (
        f"set t [rimage open {{{f['src']}}}]\nset h [rimage hist -imgid $t -list hist]\nrimage close $t"))


def growth_copy(work):
    return _grow("growth rimage copy", _scene(work),
                 lambda n, f: f"rimage copy -in {{{f['src']}}} -out {{{f['out']}}}",
                 before=lambda n, f: _remove(f["out"]) or "")


def growth_gconv(work):
    kernel = "@2D 5 5 " + " ".join(["1"] * 25)
    return _grow("growth rimage gconv 5x5", _scene(work), lambda n, f: (
        f"rimage gconv -in {{{f['src']}}} -out {{{f['out']}}} -kn {{{kernel}}} -norm yes"),
        before=_new_output)


def growth_classify(work):
    # Statistics of four classes from a small training scene, used at both sizes.
    train, mask, sta = (os.path.join(work, f) for f in ("grow_train.img", "grow_mask.img", "grow.sta"))
    _own_file(train, 512, 3, seed=5)
    run_tcl(_create(mask, 512) + "exit\n")
    region = ((np.arange(512) // 128)[:, None].repeat(512, 1) + 1).astype(np.uint8)
    with open(mask, "r+b") as f:
        f.seek(OWN_HEADER)
        f.write(region.tobytes())
    run_tcl("".join(f"rimage gstat -in {{{train}}} -out {{{sta}}} -stat c{k} -mask {{{mask}}} -maskid {k}\n"
                    for k in range(1, 5)) + "exit\n")

    def inputs(n):
        src = os.path.join(work, f"grow_cls_{n}.img")
        _own_file(src, n, 3, seed=5)
        return {"src": src, "out": os.path.join(work, f"grow_cls_{n}_out.img")}

    try:
        return _grow("growth rimage classify -o M", inputs, lambda n, f: (
            f"rimage classify -in {{{f['src']}}} -out {{{f['out']}}} -stat {{{sta}}} -o M"),
            before=_new_output)
    finally:
        _remove(train, mask, sta)


JOBS = [
    ("growth rimage hist", growth_hist),
    ("growth rimage copy", growth_copy),
    ("growth rimage gconv", growth_gconv),
    ("growth rimage classify", growth_classify),
]
