"""File-to-file conversions between formats: each opens the input, creates the output and copies
the pixels with the image object's `=`."""

import os

import numpy as np
from PIL import Image

from bench import each_kind, fresh, image, measure_in_turn, run_process, run_python, run_tcl

ROWS, COLS = 3000, 4000

# Creates OUT like IN in the type given by the options and copies every band into it.
_CONVERT = """
proc convert {in out args} {
    set t [rimage open $in]
    set n [rimage cget $t -nbands]
    rimage create overwrite -file $out {*}$args -rows [rimage cget $t -rows] \\
        -columns [rimage cget $t -columns] -nbands $n
    rimage bind -file $out -obj O
    O = $t
    O unbind
    rimage close $t
}
"""


def timed(body):
    return _CONVERT + "set t0 [clock microseconds]\n" + body + "\nputs [expr {[clock microseconds] - $t0}]\nexit\n"


def _rgb(kind, seed=1):
    return np.ascontiguousarray(np.moveaxis(image(kind, ROWS, COLS, 3, seed=seed), 0, 2))


def _fresh(path):
    fresh(path)
    return path


def tiled_tiff_to_erdas(work, kind):
    from osgeo import gdal

    src = os.path.join(work, "tiled16.tif")
    data = image(kind, ROWS, COLS, 3, np.uint16)
    data = (data.astype(np.uint32) * 97 % 65536).astype(np.uint16)
    d = gdal.GetDriverByName("GTiff").Create(src, COLS, ROWS, 3, gdal.GDT_UInt16, ["TILED=YES"])
    for b in range(3):
        d.GetRasterBand(b + 1).WriteArray(data[b])
    d = None
    out = os.path.join(work, "out.lan")
    times = measure_in_turn({
        "ours": lambda: run_tcl(timed(f"convert {{{src}}} {{{_fresh(out)}}} -imgid E74 -pixel USHORT"), timing=True),
        "gdal": lambda: run_python(f"""
from osgeo import gdal
t = time.perf_counter()
gdal.Translate({os.path.join(work, 'peer.img')!r}, {src!r}, format='HFA')
elapsed = (time.perf_counter() - t) * 1000""", outputs=[os.path.join(work, 'peer.img')]),
    })
    # GDAL reads 16-bit Erdas samples as signed: compare the bits.
    mine = gdal.Open(out).ReadAsArray().astype(np.uint16)
    return times.pop("ours"), times, np.array_equal(mine, data)


def packbits_to_plain(work, kind):
    src = os.path.join(work, "packed.tif")
    rgb = _rgb(kind)
    Image.fromarray(rgb).save(src, compression="packbits")
    out = os.path.join(work, "plain.tif")
    peer = os.path.join(work, "peer.tif")
    times = measure_in_turn({
        "ours": lambda: run_tcl(timed(f"convert {{{src}}} {{{_fresh(out)}}} -imgid TIFF -pixel BYTE"), timing=True),
        "tiffcp*": lambda: run_process(["tiffcp", "-c", "none", src, _fresh(peer)]),
        "vips*": lambda: run_process(["vips", "copy", src, _fresh(peer)]),
        "gdal": lambda: run_python(f"""
from osgeo import gdal
t = time.perf_counter()
gdal.Translate({peer!r}, {src!r}, format='GTiff', creationOptions=['INTERLEAVE=PIXEL'])
elapsed = (time.perf_counter() - t) * 1000""", outputs=[peer]),
    })
    return times.pop("ours"), times, np.array_equal(np.asarray(Image.open(out)), rgb)


def jpeg_to_ppm(work, kind):
    src = os.path.join(work, "scene.jpg")
    Image.fromarray(_rgb(kind)).save(src, quality=90)
    out = os.path.join(work, "scene.ppm")
    peer = os.path.join(work, "peer.ppm")
    times = measure_in_turn({
        "ours": lambda: run_tcl(timed(f"convert {{{src}}} {{{_fresh(out)}}} -imgid PPM -pixel BYTE"), timing=True),
        "opencv": lambda: run_python(f"""
import cv2
cv2.setNumThreads(1)
t = time.perf_counter()
cv2.imwrite({peer!r}, cv2.imread({src!r}))
elapsed = (time.perf_counter() - t) * 1000""", outputs=[peer]),
        "pillow": lambda: run_python(f"""
from PIL import Image
t = time.perf_counter()
Image.open({src!r}).save({peer!r})
elapsed = (time.perf_counter() - t) * 1000""", outputs=[peer]),
        "vips*": lambda: run_process(["vips", "copy", src, _fresh(peer)]),
    })
    mine = np.asarray(Image.open(out))
    pillow = np.asarray(Image.open(src).convert("RGB"))
    return times.pop("ours"), times, np.array_equal(mine, pillow)


def gif_to_bmp(work, kind):
    src = os.path.join(work, "scene.gif")
    Image.fromarray(_rgb(kind)).quantize(256).save(src)
    out = os.path.join(work, "scene.bmp")
    body = (f"convert {{{src}}} {{{out}}} -imgid DIB -pixel BYTE -nindices 256\n"
            f"set g [rimage open {{{src}}}]\nrimage setIndices {{{out}}} {{*}}[rimage getIndices $g]")
    peer = os.path.join(work, "peer.bmp")
    times = measure_in_turn({
        "ours": lambda: _fresh(out) and run_tcl(timed(body), timing=True),
        "pillow": lambda: run_python(f"""
from PIL import Image
t = time.perf_counter()
Image.open({src!r}).save({peer!r})
elapsed = (time.perf_counter() - t) * 1000""", outputs=[peer]),
        "gdal": lambda: run_python(f"""
from osgeo import gdal
t = time.perf_counter()
gdal.Translate({peer!r}, {src!r}, format='BMP')
elapsed = (time.perf_counter() - t) * 1000""", outputs=[peer]),
    })
    a, b = Image.open(out), Image.open(src)
    return times.pop("ours"), times, np.array_equal(np.asarray(a.convert("RGB")), np.asarray(b.convert("RGB")))


JOBS = (
    each_kind("tiled 16-bit TIFF to Erdas 3x4000x3000", tiled_tiff_to_erdas)
    + each_kind("PackBits TIFF to plain TIFF", packbits_to_plain)
    + each_kind("JPEG to PPM 4000x3000", jpeg_to_ppm)
    + each_kind("GIF to BMP 4000x3000", gif_to_bmp)
)
