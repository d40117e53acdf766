#!/usr/bin/env python3
"""Writes the hand-made seeds of the fuzz targets; the image and video seeds are copies of the
test fixtures (see copy_fixtures in this file), and with --outside also files made by the outside
tools (outside_seeds). Run from anywhere: python3 make_seeds.py ?--outside?"""
import os
import shutil
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "tests", "data")


def put(target, name, data):
    os.makedirs(os.path.join(HERE, target), exist_ok=True)
    mode = "w" if isinstance(data, str) else "wb"
    with open(os.path.join(HERE, target, name), mode) as f:
        f.write(data)


def feature(kind, bands, private, items, item_size):
    offset = 28 + 4 * len(bands) + len(private)
    head = kind.ljust(8, b"\0") + struct.pack("<5i", offset + item_size * len(items), offset, item_size,
                                               len(items), len(bands))
    return head + struct.pack("<%di" % len(bands), *bands) + private + b"".join(items)


def stat_item(name, count, means, cov):
    return (name.ljust(32, b"\0") + b"note".ljust(32, b"\0") + struct.pack("<2i", count, 1) +
            struct.pack("<%df" % len(means), *means) + struct.pack("<%df" % len(cov), *cov))


def parameter_files():
    private = b"scene.img".ljust(64, b"\0") + b"Created by GSTATS".ljust(128, b"\0")
    items = [stat_item(b"water", 40, [10, 20], [4, 1, 9]), stat_item(b"wood", 9, [60, 30], [2, 0.5, 1])]
    put("parameter_files", "stat.ftr", feature(b"STATFTUR", [0, 1], private, items, 72 + 2 * 2 * 5))
    eigen_items = [struct.pack("<3i2f", 0, 0, 0, 0.6, 0.8), struct.pack("<3i2f", 0, 0, 0, -0.8, 0.6)]
    put("parameter_files", "eigen.ftr", feature(b"EIGENID", [0, 1], b"", eigen_items, 4 * 2 + 12))
    eigen_private = b"scene.img".ljust(512, b"\0") + struct.pack("<i4f", 1, 4.0, 10.0, 9.0, 20.0)
    put("parameter_files", "eigen_full.ftr", feature(b"EIGENID", [0, 1], eigen_private, eigen_items, 4 * 2 + 12))
    # A block of another layout than its kind's, as a caller of putFeatures may write one.
    put("parameter_files", "other_layout.ftr", feature(b"STATFTUR", [3], b"private!", [b"\1" * 16], 16))
    iso_items = [struct.pack("<3i4f", 0, 0, 0, 1, 2, 3, 4)]
    put("parameter_files", "iso.ftr", feature(b"ISOFEATU", [2], b"\0" * 152, iso_items, 16 + 12))
    # A pixel table of two bands with three tuples.
    tuples = [(1, 2), (1, 7), (5, 0)]
    first = [-1] * 256
    last = [-2] * 256
    for i, t in enumerate(tuples):
        if first[t[0]] == -1:
            first[t[0]] = i
        last[t[0]] = i
    h = 4 * 2 + 2080
    table = (b"PTABLEHD" + struct.pack("<3i", h, 3, 3) + struct.pack("<256i", *first) +
             struct.pack("<256i", *last) + b"\0" * 8 + struct.pack("<i", 2) + struct.pack("<2i", 0, 1) +
             bytes(b for t in tuples for b in t) + struct.pack("<3H", 4, 1, 65535))
    put("parameter_files", "table.ptb", table)
    for degree, terms in ((0, 4), (1, 3), (2, 6)):
        row = [0.5 + k for k in range(terms)]
        col = [1.5 - k for k in range(terms)]
        put("parameter_files", "geo%d.par" % degree,
            b"GOERECHD" + struct.pack("<4d2i", 100, 200, 3, 4, terms, degree) +
            struct.pack("<%dd" % (2 * terms), *(row + col)))


def texts():
    for i, t in enumerate(["y = a * x + b", "x = 7; y = x / 2;", "y = {1 + 2} * (3 - -c) ^ 2",
                           "z = sin(a) + max(b, 2.5E+3)", "y = 1,5 * 2; q = y / 0"]):
        put("etran_expr", "expr%d.txt" % i, t)
    for i, t in enumerate(["full 3 3 1 2 1 2 4 2 1 2 1", "sep 3 3 1,2,1;1,2,1", "dynamic 5 5",
                           "median 3 3", "full 1 1\n0.5"]):
        put("kernel_text", "kernel%d.txt" % i, t)
    for i, t in enumerate(["1,3-5", "1-3:4-6;2:1", "5-1", "0.5,1e3,-7,,8", "-i in.img -o out.img -b 1,2",
                           "7-7:1 2,3:4-5"]):
        put("text_lists", "list%d.txt" % i, t)


def shapes_and_data():
    for i, t in enumerate(["rc {1 2 30 40}", "pl {0 0 10 0 10 10 0 10}", "ov {5 5 25 15}",
                           "rc {0 0 8 8} ov {2 2 40 60} pl {1 1 9 1 5 9}",
                           "set rc {0 0 20 20} xor ov {5 5 15 15} and pl {0 0 30 0 0 30}",
                           "current", "or rc {-10 -10 3.5 2.5}"]):
        put("shapes", "shape%d.txt" % i, t)
    for i, t in enumerate(["BSQ 1 2 0 0 3 2 1 2 3 4 5 6 7 8 9 10 11 12", "BIL 1 1 1 1 2 2 0.5 250 -3 7",
                           "BIP 2 2 0 0 2 1 5 6 7 8", "BSQ 1 1 0 4 9 9 3", "BIL 1 3 0 0 4 1\n9 8 7 6 5 4 3 2 1 0"]):
        put("ascii_data", "data%d.txt" % i, t)


def containers():
    script = b"set a 1\nproc p {x} {return [expr {$x * 2}]}\n"
    packed = zlib.compress(script + b"\0")

    def field(n):
        return str(n).encode().ljust(12, b"\0")

    def head(mode):
        return b"SCRBCOMP" + bytes([mode]) + field(len(packed)) + field(len(script) + 1)

    scrambled = bytes((b * 167 + 89) & 0xFF for b in packed)
    put("calc_container", "plain.tcl", script)
    put("calc_container", "scrambled.cmp", head(1) + scrambled)
    put("calc_container", "unscrambled.cmp", head(2) + packed)


def copy_fixtures():
    for name in sorted(os.listdir(os.path.join(DATA, "formats"))):
        if not name.endswith((".expect", ".py", ".tcl")) and not name.startswith("large"):
            put_copy("image_open", os.path.join(DATA, "formats", name))
    for name in sorted(os.listdir(os.path.join(DATA, "own"))):
        if name.endswith(".img"):
            put_copy("image_open", os.path.join(DATA, "own", name))
    for name in sorted(os.listdir(os.path.join(DATA, "mpeg"))):
        path = os.path.join(DATA, "mpeg", name)
        if name.endswith((".m1v", ".m2v", ".mpg", ".vob")) and os.path.getsize(path) <= 4096:
            put_copy("mpeg_stream", path)
            put_copy("image_open", path)
    # A recording cut at its start: it begins inside a picture.
    with open(os.path.join(DATA, "mpeg", "gops.m1v"), "rb") as f:
        put("mpeg_stream", "cut.m1v", f.read()[1000:])


def copy_fonts():
    for name in sorted(os.listdir(os.path.join(DATA, "grass"))):
        if name.endswith((".jhf", ".idx")):
            put_copy("font_files", os.path.join(DATA, "grass", name))


def put_copy(target, path):
    os.makedirs(os.path.join(HERE, target), exist_ok=True)
    shutil.copy(path, os.path.join(HERE, target, os.path.basename(path)))


def outside_seeds():
    """The seeds made by the outside tools (ImageMagick, Pillow, GDAL, pydicom, ffmpeg), written
    only when they are installed: python3 make_seeds.py --outside (Debian's python3)."""
    import subprocess
    import tempfile
    import numpy as np
    import pydicom
    from PIL import Image
    from osgeo import gdal
    from pydicom.dataset import Dataset
    from pydicom.sequence import Sequence

    tmp = tempfile.mkdtemp()

    def at(name):
        return os.path.join(tmp, name)

    def run(*words):
        subprocess.run(words, check=True, capture_output=True)

    def copy(target, name, source=None):
        put_copy(target, at(source or name))
        if source:
            os.replace(os.path.join(HERE, target, source), os.path.join(HERE, target, name))

    run("convert", "-size", "12x10", "gradient:red-blue", "-set", "comment", "seed comment",
        "-transparent", "red", at("g1.gif"))
    run("convert", "-delay", "10", "-size", "16x12", "xc:white", "-fill", "black", "-draw", "rectangle 2,2 6,6",
        "(", "-size", "16x12", "xc:white", "-fill", "red", "-draw", "rectangle 4,4 9,9", ")",
        "(", "-size", "16x12", "xc:white", "-fill", "green", "-draw", "rectangle 8,3 12,8", ")",
        "-loop", "0", "-layers", "OptimizeFrame", at("anim_opt.gif"))
    run("convert", "-size", "20x8", "pattern:checkerboard", "-interlace", "GIF", at("inter.gif"))
    index = Image.new("P", (9, 7))
    index.putpalette([i % 256 for i in range(768)])
    for y in range(7):
        for x in range(9):
            index.putpixel((x, y), (x * y * 7) % 256)
    index.save(at("pil.gif"), save_all=True, append_images=[index.rotate(90)], comment=b"made by pil",
               duration=[50, 70], loop=2, transparency=3, disposal=2)
    Image.new("L", (5, 5), 77).save(at("pil_grey.gif"))
    grey = open(at("pil_grey.gif"), "rb").read()
    cut = grey.index(b"\x2c", 13)  # a plain-text extension before the image
    open(at("plaintext.gif"), "wb").write(grey[:cut] + b"\x21\x01\x0c" + bytes([0, 0, 0, 0, 5, 0, 5, 0, 1, 1, 1, 0]) +
                                          b"\x05hello\x00" + grey[cut:])
    for name in ("g1.gif", "anim_opt.gif", "inter.gif", "pil.gif", "plaintext.gif"):
        copy("gif_api", name)
    copy("image_open", "optimised.gif", "anim_opt.gif")
    copy("image_open", "pil_anim.gif", "pil.gif")

    a = (np.arange(12 * 9).reshape(9, 12) * 3 % 256).astype(np.uint8)
    Image.fromarray(a).save(at("pil_l.tif"), compression="tiff_lzw")
    Image.fromarray(a > 100).save(at("pil_1bit.tif"))
    rgb = np.dstack([a, 255 - a, a // 2])
    Image.fromarray(rgb).save(at("pil_rgb.png"))
    Image.fromarray(rgb).save(at("pil_prog.jpg"), progressive=True, quality=60)
    run("gdal_translate", "-q", "-co", "TILED=YES", "-co", "BLOCKXSIZE=16", "-co", "BLOCKYSIZE=16", "-a_ullr",
        "100", "200", "112", "191", "-a_srs", "EPSG:32633", "-mo", "AREA_OR_POINT=Point", at("pil_l.tif"),
        at("gdal_point.tif"))
    run("gdal_translate", "-q", "-of", "ENVI", at("pil_l.tif"), at("gdal_envi.bil"))
    run("convert", at("pil_rgb.png"), "-compress", "RLE", at("im_rle.bmp"))
    run("convert", at("pil_rgb.png"), "-define", "bmp:format=bmp3", at("im_rgb.bmp"))
    run("convert", at("pil_rgb.png"), "-compress", "none", at("im_plain.ppm"))
    run("convert", at("pil_rgb.png"), "-depth", "16", at("im16.pgm"))
    run("convert", at("pil_rgb.png"), "-compress", "JPEG", at("im_jpeg.tif"))
    run("convert", at("pil_rgb.png"), at("im.xbm"))
    open(at("im_plain_cut.ppm"), "wb").write(open(at("im_plain.ppm"), "rb").read()[:300])
    run("ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=32x16:rate=5", "-frames:v", "3",
        "-c:v", "mpeg2video", "-g", "3", "-bf", "1", "-y", at("ff.m2v"))
    run("ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=32x16:rate=25", "-frames:v", "2",
        "-c:v", "mpeg1video", "-f", "mpeg", "-y", at("ff.mpg"))

    def dicom(name, **fields):
        ds = Dataset()
        ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
        for key, value in fields.items():
            setattr(ds, key, value)
        ds.is_little_endian = True
        ds.is_implicit_VR = True
        pydicom.dcmwrite(at(name), ds, write_like_original=True)

    dicom("signed.dcm", Rows=6, Columns=5, BitsAllocated=16, BitsStored=12, HighBit=11, PixelRepresentation=1,
          SamplesPerPixel=1, PhotometricInterpretation="MONOCHROME2", RescaleSlope=2, RescaleIntercept=-100,
          PixelData=(np.arange(30, dtype=np.int16) - 15).tobytes())
    inner = Dataset()
    inner.CodeValue = "A1"
    inner.CodeMeaning = "nested"
    item = Dataset()
    item.ReferencedSOPClassUID = "1.2.3"
    item.ReferencedSOPInstanceUID = "1.2.3.4"
    item.ConceptNameCodeSequence = Sequence([inner])
    dicom("seq.dcm", PatientName="Seq^Seed", ReferencedImageSequence=Sequence([item, item]), Rows=4, Columns=3,
          BitsAllocated=8, BitsStored=8, HighBit=7, PixelRepresentation=0, SamplesPerPixel=1,
          PhotometricInterpretation="MONOCHROME2", PixelData=bytes(range(12)))
    for name in ("gdal_point.tif", "gdal_envi.bil", "im_rgb.bmp", "im_rle.bmp", "im.xbm", "im16.pgm",
                 "im_jpeg.tif", "im_plain_cut.ppm", "pil_1bit.tif", "pil_l.tif", "pil_prog.jpg", "ff.m2v",
                 "ff.mpg", "signed.dcm", "seq.dcm"):
        copy("image_open", name)
    for name in ("seq.dcm", "signed.dcm", "gdal_point.tif", "pil_1bit.tif", "im_jpeg.tif"):
        copy("tag_dumps", name)

    # Control points as GDAL keeps them, fitted with the degree of the first byte.
    run("gdal_translate", "-q", "-of", "VRT", "-gcp", "0", "0", "500000", "4200000", "-gcp", "40", "0", "500400",
        "4200010", "-gcp", "0", "30", "499990", "4199700", "-gcp", "40", "30", "500395", "4199705", "-gcp", "20",
        "15", "500200", "4199855", at("pil_l.tif"), at("gcp.vrt"))
    points = ["1 %d %.3f %.3f %.3f %.3f" % (i + 1, g.GCPX, g.GCPY, g.GCPPixel, g.GCPLine)
              for i, g in enumerate(gdal.Open(at("gcp.vrt")).GetGCPs())]
    for degree, name in ((1, "affine"), (2, "quadratic"), (0, "bilinear")):
        put("control_points", name + ".txt", chr(48 + degree) + "\n".join(points) + "\n")
    put("control_points", "unselected.txt", "1" + "\n".join(points[:3] + ["0 9 1 2 3 4", "bad record"]) + "\n")


if __name__ == "__main__":
    parameter_files()
    texts()
    containers()
    shapes_and_data()
    copy_fixtures()
    copy_fonts()
    if "--outside" in sys.argv:
        outside_seeds()
