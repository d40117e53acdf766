"""Video decoding beside ffmpeg on one thread. ffmpeg's whole run is timed (start-up included);
ours from the decoder's creation to its last picture."""

import glob
import os
import re
import subprocess

import numpy as np

from bench import each_kind, fresh, measure_in_turn, run_process, run_tcl, textured


def _ff(*args):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *args], check=True)


def _timed_decode(options):
    return ("set t0 [clock microseconds]\n"
            f"mpeg2d create j {options}\nmpeg2d next j 100000\n"
            "puts [expr {[clock microseconds] - $t0}]\nmpeg2d delete j\nexit\n")


def _source(work, kind, width, height, frames, speed):
    """The ffmpeg input options of a moving picture: its test pattern, or a textured scene panned
    across the frame at `speed` pixels a frame to the right and half that downwards."""
    if kind == "scene":
        return ["-f", "lavfi", "-i", f"testsrc2=size={width}x{height}:rate=25"]
    still = os.path.join(work, f"texture-{width}.ppm")
    if not os.path.exists(still):
        w, h = width + speed * frames + 16, height + speed * frames // 2 + 16
        rgb = np.ascontiguousarray(np.moveaxis(textured(h, w, 3), 0, 2))
        with open(still, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (w, h))
            f.write(rgb.tobytes())
    return ["-loop", "1", "-framerate", "25", "-i", still, "-vf",
            f"crop={width}:{height}:'n*{speed}':'n*{speed}/2',format=yuv420p"]


def _job(work, kind, name, make, options, ffmpeg_out, compare=lambda frames: True):
    """Each side's frame files of the run before (ours `frames/f0a.Y` or `frames/p0.ppm`, ffmpeg's
    `frames/ff1.*`) are removed outside its clock, so that neither truncates them inside it."""
    src = os.path.join(work, f"{kind}-{name}")
    if not os.path.exists(src):
        make(src)
    frames = os.path.join(work, "frames")
    os.makedirs(frames, exist_ok=True)
    os.chdir(work)

    def ours_once():
        fresh(*glob.glob(os.path.join(frames, "[fp][0-9]*")))
        return run_tcl(_timed_decode(f"-b {{{src}}} -q {options}"), timing=True)

    times = measure_in_turn({"ours": ours_once, "ffmpeg*": lambda: run_process(
        ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-threads", "1", "-i", src, *ffmpeg_out],
        outputs=glob.glob(os.path.join(frames, "ff*")))})
    return times.pop("ours"), times, compare(frames)


def _close(mine, theirs, levels):
    """Two decoders' pictures agree within `levels` on 99.9 % of the samples (their inverse
    transforms and colour conversions may round differently)."""
    diff = np.abs(mine.astype(int) - theirs.astype(int))
    return mine.shape == theirs.shape and np.percentile(diff, 99.9) <= levels and diff.mean() < 0.5 * levels


def _ppm(path):
    data = open(path, "rb").read()
    head = re.match(rb"P6\s+(\d+)\s+(\d+)\s+\d+\s", data)
    w, h = int(head.group(1)), int(head.group(2))
    return np.frombuffer(data[head.end():head.end() + w * h * 3], dtype=np.uint8).reshape(h, w, 3)


def _similar(mine, theirs):
    """The same pictures in other colours: ours converts with the stream's matrix_coefficients
    table, ffmpeg with its own assumption, so only each channel's correlation is compared."""
    return mine.shape == theirs.shape and all(
        np.corrcoef(mine[..., c].ravel(), theirs[..., c].ravel())[0, 1] > 0.99 for c in range(3))


def _same_ppm(frames):
    # Ours counts pictures from 0, ffmpeg from 1.
    return all(_similar(_ppm(os.path.join(frames, f"p{k}.ppm")).astype(float),
                        _ppm(os.path.join(frames, f"ff{k + 1}.ppm")).astype(float))
               for k in (0, 1, 2, 75, 149))


def _same_planes(frames):
    """Our two fields of a picture (a the top one) woven into ffmpeg's frame, luma and chroma."""
    ok = True
    for k in (0, 1, 2, 200, 399):
        raw = np.fromfile(os.path.join(frames, f"ff{k + 1}.yuv"), dtype=np.uint8)
        for plane, (w, h, at) in {"Y": (720, 576, 0), "U": (360, 288, 720 * 576),
                                  "V": (360, 288, 720 * 576 * 5 // 4)}.items():
            theirs = raw[at:at + w * h].reshape(h, w)
            mine = np.empty((h, w), np.uint8)
            mine[0::2] = np.fromfile(os.path.join(frames, f"f{k}a.{plane}"), dtype=np.uint8).reshape(h // 2, w)
            mine[1::2] = np.fromfile(os.path.join(frames, f"f{k}b.{plane}"), dtype=np.uint8).reshape(h // 2, w)
            ok = ok and _close(mine, theirs, 2)
    return ok


def hd(work, kind):
    return _job(work, kind, "hd.m2v", lambda p: _ff(*_source(work, kind, 1920, 1080, 250, 2),
                                                     "-frames:v", "250", "-c:v", "mpeg2video", "-b:v", "20M",
                                                     "-bf", "2", p), "-o9 none", ["-f", "null", "-"])


def vob_planes(work, kind):
    return _job(work, kind, "sd.vob", lambda p: _ff(*_source(work, kind, 720, 576, 400, 1),
                                                     "-frames:v", "400", "-c:v", "mpeg2video", "-b:v", "6M",
                                                     "-flags", "+ildct+ilme", "-bf", "2", "-f", "vob", p),
                "-o0 frames/f%d%c", ["-f", "image2", "-c:v", "rawvideo", "-pix_fmt", "yuv420p", "frames/ff%d.yuv"],
                _same_planes)


def ppm(work, kind):
    return _job(work, kind, "ppm.m2v", lambda p: _ff(*_source(work, kind, 720, 576, 150, 1),
                                                      "-frames:v", "150", "-c:v", "mpeg2video", "-b:v", "6M",
                                                      "-bf", "2", p), "-o3 frames/p%d", ["frames/ff%d.ppm"], _same_ppm)


_VOLUMES = """set t0 [clock microseconds]
set id [rimage open {%s}]
set volumes 1
while {[set v [rimage volume $id 0]] > $volumes} { set volumes $v }
set t [expr {[clock microseconds] - $t0}]
set f [open {%s} w]; puts $f $volumes; close $f
puts $t
exit
"""


def cif(work, kind):
    """The .mpg opened as a store image and stepped through every volume (each a picture decoded
    and dithered to the image's 240 colours), beside ffmpeg decoding it to 8-bit colour."""
    src = os.path.join(work, f"{kind}-cif.mpg")
    if not os.path.exists(src):
        _ff(*_source(work, kind, 352, 288, 1500, 1), "-frames:v", "1500", "-c:v", "mpeg1video",
            "-b:v", "1M", "-bf", "2", "-f", "mpeg", src)
    count = os.path.join(work, "cif_volumes.txt")
    times = measure_in_turn({
        "ours": lambda: run_tcl(_VOLUMES % (src, count), timing=True),
        "ffmpeg*": lambda: run_process(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-threads", "1", "-i",
                                        src, "-pix_fmt", "rgb8", "-f", "null", "-"])})
    # Every picture of the file is a volume.
    return times.pop("ours"), times, int(open(count).read()) == 1500


JOBS = (
    each_kind("MPEG-2 1920x1080 20 Mbit/s decoding", hd)
    + each_kind("720x576 .vob to plane files", vob_planes)
    + each_kind("720x576 to PPM files", ppm)
    + each_kind("352x288 .mpg as an image, every volume", cif)
)
