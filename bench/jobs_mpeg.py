"""Video decoding beside ffmpeg on one thread. ffmpeg's whole run is timed (start-up included);
ours from the decoder's creation to its last picture."""

import os
import subprocess

from bench import measure, run_process, run_tcl


def _ff(*args):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *args], check=True)


def _timed_decode(options):
    return ("set t0 [clock microseconds]\n"
            f"mpeg2d create j {options}\nmpeg2d next j 100000\n"
            "puts [expr {[clock microseconds] - $t0}]\nmpeg2d delete j\nexit\n")


def _job(work, name, make, options, ffmpeg_out):
    src = os.path.join(work, name)
    if not os.path.exists(src):
        make(src)
    os.makedirs(os.path.join(work, "frames"), exist_ok=True)
    os.chdir(work)
    ours = measure(lambda: run_tcl(_timed_decode(f"-b {{{src}}} -q {options}"), timing=True))
    peer = measure(lambda: run_process(
        ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-threads", "1", "-i", src, *ffmpeg_out]))
    return ours, {"ffmpeg*": peer}, True


def hd(work):
    return _job(work, "hd.m2v", lambda p: _ff("-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25",
                                               "-frames:v", "250", "-c:v", "mpeg2video", "-b:v", "20M",
                                               "-bf", "2", p), "-o9 none", ["-f", "null", "-"])


def vob_planes(work):
    return _job(work, "sd.vob", lambda p: _ff("-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25",
                                               "-frames:v", "400", "-c:v", "mpeg2video", "-b:v", "6M",
                                               "-flags", "+ildct+ilme", "-bf", "2", "-f", "vob", p),
                "-o0 frames/f%d%c", ["-f", "image2", "-pix_fmt", "yuv420p", "frames/ff%d.yuv"])


def ppm(work):
    return _job(work, "ppm.m2v", lambda p: _ff("-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25",
                                                "-frames:v", "150", "-c:v", "mpeg2video", "-b:v", "6M",
                                                "-bf", "2", p), "-o3 frames/p%d", ["frames/ff%d.ppm"])


_VOLUMES = """set t0 [clock microseconds]
set id [rimage open {%s}]
set volumes 1
while {[set v [rimage volume $id 0]] > $volumes} { set volumes $v }
set t [expr {[clock microseconds] - $t0}]
set f [open {%s} w]; puts $f $volumes; close $f
puts $t
exit
"""


def cif(work):
    """The .mpg opened as a store image and stepped through every volume (each a picture decoded
    and dithered to the image's 240 colours), beside ffmpeg decoding it to 8-bit colour."""
    src = os.path.join(work, "cif.mpg")
    if not os.path.exists(src):
        _ff("-f", "lavfi", "-i", "testsrc2=size=352x288:rate=25", "-frames:v", "1500", "-c:v", "mpeg1video",
            "-b:v", "1M", "-bf", "2", "-f", "mpeg", src)
    count = os.path.join(work, "cif_volumes.txt")
    ours = measure(lambda: run_tcl(_VOLUMES % (src, count), timing=True))
    peer = measure(lambda: run_process(
        ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-threads", "1", "-i", src, "-pix_fmt", "rgb8",
         "-f", "null", "-"]))
    # Every picture of the file is a volume.
    return ours, {"ffmpeg*": peer}, int(open(count).read()) == 1500


JOBS = [
    ("MPEG-2 1920x1080 20 Mbit/s decoding", hd),
    ("720x576 .vob to plane files", vob_planes),
    ("720x576 to PPM files", ppm),
    ("352x288 .mpg as an image, every volume", cif),
]
