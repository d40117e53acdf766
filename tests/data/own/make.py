#!/usr/bin/python3
"""Writes the own-format fixtures with NumPy, independently of the package: a header in the byte
order its magic names, then the samples in the layout the header names."""
import struct
import numpy as np

ROWS, COLUMNS, BANDS = 5, 4, 3
TYPES = {"BSQ": 1, "BIL": 2, "BIP": 3}
PIXELS = {"BYTE": (3, "u1"), "SHORT": (4, "i2"), "FLOAT": (6, "f4")}


def values(dtype):
    b, l, c = np.meshgrid(np.arange(BANDS), np.arange(ROWS), np.arange(COLUMNS), indexing="ij")
    v = 100 * b + 10 * l + c
    if dtype == "i2":
        v = v * 7 - 1000
    if dtype == "f4":
        return (v * 0.5 - 60.25).astype(np.float32)
    return v.astype(dtype)


def write(name, layout, pixel, big_endian, swap):
    order = ">" if big_endian else "<"
    code, dtype = PIXELS[pixel]
    header = bytearray(860)
    header[0:13] = b"IMAGEDEF_MSBF" if big_endian else b"IMAGEDEF_MSBL"
    struct.pack_into(order + "10i", header, 16, swap, TYPES[layout], 1, 860, code, BANDS, ROWS, COLUMNS, 0, 0)
    struct.pack_into(order + "4d", header, 56, 10.0, 20.0, 1.0, 1.0)
    v = values(dtype)  # band, line, column
    if layout == "BIL":
        v = v.transpose(1, 0, 2)
    elif layout == "BIP":
        v = v.transpose(1, 2, 0)
    # Samples are in the file's order when swap says it differs from the reading (little-endian) host.
    sample_order = ">" if swap else "<"
    data = np.ascontiguousarray(v).astype(np.dtype(dtype).newbyteorder(sample_order)).tobytes()
    with open(name, "wb") as f:
        f.write(bytes(header) + data)


write("bil_short_msbf.img", "BIL", "SHORT", True, 1)
write("bsq_float_msbl.img", "BSQ", "FLOAT", False, 0)
write("bip_byte_msbf.img", "BIP", "BYTE", True, 0)
write("bip_short_msbl_swapped.img", "BIP", "SHORT", False, 1)
