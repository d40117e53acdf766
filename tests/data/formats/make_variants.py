#!/usr/bin/python3
"""Makes the fixtures of variants that other programs write (absent tags, signed bytes, GeoTIFF
points, header white space, unsupported layouts) and of headers that claim more than their file
holds, with Pillow, GDAL, libtiff's tools, netpbm, ImageMagick and pydicom, and the pixels those
tools decode beside them (NAME.expect, as make_fixtures.py writes them). Run from this folder
after make_fixtures.py; the tests need none of the tools."""
import struct
import subprocess

import numpy as np
import pydicom
from osgeo import gdal
from PIL import Image
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

from make_fixtures import element, expect, pattern, run, write_raw_tiff

gdal.UseExceptions()


def tiffs():
    # Pillow leaves BitsPerSample and SamplesPerPixel out of bilevel files.
    bits = (pattern(5, 13, 1, seed=100) % 2).astype(bool)[:, :, 0]
    Image.fromarray(bits).save('nobits.tif')
    expect('nobits', np.array(Image.open('nobits.tif'), np.uint8))
    # Signed bytes (SampleFormat 2).
    signed = pattern(4, 6, 1, np.int8, seed=101)
    ds = write_raw_tiff('sbyte.tif', signed.view(np.uint8), PIXELTYPE='SIGNEDBYTE')
    ds = None
    expect('sbyte', signed)
    # A tie point at the first pixel's centre.
    ds = write_raw_tiff('point.tif', pattern(3, 4, 1, seed=102))
    ds.SetMetadataItem('AREA_OR_POINT', 'Point')
    ds.SetGeoTransform([300.0, 30.0, 0.0, 930.0, 0.0, -30.0])
    ds = None
    run('tiffcp', '-8', 'strips.tif', 'big.tif')
    # PackBits strips after the directory, so that a file cut short still has its directory.
    gdal.Translate('packbits_ifd_first.tif', 'strips.tif', creationOptions=['COMPRESS=PACKBITS', 'BLOCKYSIZE=3'])
    # Claims of 100000 × 100000 pixels over a few hundred bytes.
    liar = bytearray(open('strips.tif', 'rb').read())
    ifd, = struct.unpack_from('<I', liar, 4)
    count, = struct.unpack_from('<H', liar, ifd)
    for at in range(ifd + 2, ifd + 2 + 12 * count, 12):
        if struct.unpack_from('<H', liar, at)[0] in (256, 257, 278):
            struct.pack_into('<HII', liar, at + 2, 4, 1, 100000)  # LONG 100000
    open('liar.tif', 'wb').write(bytes(liar))


def netpbm():
    grey = pattern(2, 3, 1, seed=103)
    open('crlf.pgm', 'wb').write(b'P5\r\n3 2\r\n255\r' + grey.tobytes())
    expect('crlf', np.array(Image.open('crlf.pgm')))
    rgb = pattern(2, 3, 3, seed=104)
    open('tabs.ppm', 'wb').write(b'P6\t3\t2\n# made by hand\r\n255\t' + rgb.tobytes())
    expect('tabs', np.array(Image.open('tabs.ppm')))
    subprocess.run(['pnmtoplainpnm', 'grey.pgm'], check=True, stdout=open('text.pgm', 'wb'))
    # Bitmaps have no maximum in their header.
    subprocess.run(['pgmtopbm', '-threshold', 'grey.pgm'], check=True, stdout=open('bits.pbm', 'wb'))
    subprocess.run(['pnmtoplainpnm', 'bits.pbm'], check=True, stdout=open('bits-text.pbm', 'wb'))
    open('liar.pgm', 'wb').write(b'P5\n60000 60000\n255\n' + bytes(1000))


def bmps():
    rgb = pattern(5, 7, 3, seed=50)
    rgb.tofile('b.rgb')
    run('convert', '-size', '7x5', '-depth', '8', 'rgb:b.rgb', 'BMP2:os2.bmp')
    # With an alpha channel ImageMagick writes 32-bit pixels with bit field masks and a V5 header.
    run('convert', '-size', '7x5', '-depth', '8', 'rgb:b.rgb', '-alpha', 'set', 'BMP:alpha.bmp')
    run('rm', 'b.rgb')
    liar = bytearray(open('rgb24.bmp', 'rb').read())
    struct.pack_into('<ii', liar, 18, 50000, 50000)
    open('liar.bmp', 'wb').write(bytes(liar))


def dicoms():
    ds = Dataset()
    ds.file_meta = FileMetaDataset()
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.file_meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7'
    ds.file_meta.MediaStorageSOPInstanceUID = generate_uid()
    ds.SOPClassUID = ds.file_meta.MediaStorageSOPClassUID
    ds.Rows, ds.Columns, ds.BitsAllocated, ds.BitsStored, ds.HighBit = 2, 3, 8, 8, 7
    ds.SamplesPerPixel, ds.PixelRepresentation, ds.PhotometricInterpretation = 1, 0, 'MONOCHROME2'
    ds.PixelData = bytes(range(6))
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as('explicit.dcm', write_like_original=False)
    ds.file_meta = FileMetaDataset()
    del ds.file_meta
    pydicom.dcmwrite('bare.dcm', ds, write_like_original=True)
    pixels = bytes(64)
    body = (element(0x0008, 0x0060, b'OT') + element(0x0028, 0x0002, struct.pack('<H', 1)) +
            element(0x0028, 0x0010, struct.pack('<H', 60000)) + element(0x0028, 0x0011, struct.pack('<H', 60000)) +
            element(0x0028, 0x0100, struct.pack('<H', 8)) + element(0x7fe0, 0x0010, pixels))
    open('liar.dcm', 'wb').write(bytes(128) + b'DICM' + body)


def erdas():
    liar = bytearray(open('e74.lan', 'rb').read())
    struct.pack_into('<ii', liar, 16, 100000, 100000)
    open('liar.lan', 'wb').write(bytes(liar))


for make in (tiffs, netpbm, bmps, dicoms, erdas):
    make()
