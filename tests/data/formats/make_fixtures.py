#!/usr/bin/python3
"""Makes the small format fixtures of this folder with GDAL, libtiff's tools, netpbm and
ImageMagick, and writes beside each the pixels those tools decode (NAME.expect: raw bytes, rows
top to bottom, bands interleaved by pixel, samples little-endian) and facts (fixtures.tcl).
Run from this folder; the tests need none of the tools."""
import os
import struct
import subprocess
import sys

import numpy as np
from osgeo import gdal

gdal.UseExceptions()
facts = []


def run(*cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def pattern(rows, cols, bands, dtype=np.uint8, seed=1):
    rng = np.random.default_rng(seed)
    info = np.iinfo(dtype) if np.issubdtype(dtype, np.integer) else None
    if info:
        return rng.integers(info.min, info.max, size=(rows, cols, bands), endpoint=True).astype(dtype)
    return (rng.standard_normal((rows, cols, bands)) * 100).astype(dtype)


def gdal_pixels(path, band_list=None):
    ds = gdal.Open(path)
    arr = ds.ReadAsArray()
    if arr.ndim == 2:
        arr = arr[:, :, None]
    else:
        arr = np.transpose(arr, (1, 2, 0))
    return arr


def expect(name, arr):
    arr = np.ascontiguousarray(arr)
    if arr.dtype.itemsize > 1:
        arr = arr.astype(arr.dtype.newbyteorder('<'))
    arr.tofile(name + '.expect')


def fact(name, **values):
    items = ' '.join(f'{k} {{{v}}}' for k, v in values.items())
    facts.append(f'set fixture({name}) {{{items}}}')


def write_raw_tiff(path, arr, **opts):
    rows, cols, bands = arr.shape
    types = {np.uint8: gdal.GDT_Byte, np.uint16: gdal.GDT_UInt16, np.int16: gdal.GDT_Int16,
             np.float32: gdal.GDT_Float32, np.int32: gdal.GDT_Int32}
    co = [f'{k}={v}' for k, v in opts.items()]
    ds = gdal.GetDriverByName('GTiff').Create(path, cols, rows, bands, types[arr.dtype.type], co)
    for b in range(bands):
        ds.GetRasterBand(b + 1).WriteArray(arr[:, :, b])
    return ds


def tiffs():
    rgb = pattern(7, 13, 3)
    ds = write_raw_tiff('strips.tif', rgb, BLOCKYSIZE=3, PHOTOMETRIC='RGB')
    ds = None
    expect('strips', gdal_pixels('strips.tif'))
    run('tiffcp', '-B', '-r', '2', 'strips.tif', 'strips_be.tif')
    run('tiffcp', '-c', 'packbits', '-r', '3', 'strips.tif', 'packbits.tif')
    run('tiffcp', '-c', 'packbits', '-r', '7', 'strips.tif', 'packbits1.tif')
    u16 = pattern(21, 37, 3, np.uint16, seed=2)
    ds = write_raw_tiff('tiled16.tif', u16, TILED='YES', BLOCKXSIZE=16, BLOCKYSIZE=16)
    ds = None
    expect('tiled16', gdal_pixels('tiled16.tif'))
    run('tiffcp', '-B', 'tiled16.tif', 'tiled16_be.tif')
    s16 = pattern(5, 9, 1, np.int16, seed=3)
    ds = write_raw_tiff('short_be_src.tif', s16)
    ds = None
    run('tiffcp', '-B', 'short_be_src.tif', 'short_be.tif')
    os.remove('short_be_src.tif')
    expect('short_be', s16)
    f32 = pattern(4, 6, 1, np.float32, seed=4)
    ds = write_raw_tiff('float.tif', f32)
    ds = None
    expect('float', f32)
    # Palette, GeoTIFF position.
    pal = pattern(6, 10, 1, seed=5) % 16
    ds = write_raw_tiff('palette.tif', pal)
    ct = gdal.ColorTable()
    for i in range(256):
        ct.SetColorEntry(i, (i, 255 - i, (i * 7) % 256, 255))
    ds.GetRasterBand(1).SetColorTable(ct)
    ds.SetGeoTransform([300.0, 30.0, 0.0, 930.0, 0.0, -30.0])
    ds = None
    expect('palette', pal)
    gt = gdal.Open('palette.tif').GetGeoTransform()
    fact('palette.tif', x0=gt[0], y0=gt[3], dx=gt[1], dy=-gt[5], entry5='5 250 35')
    # Pages of different sizes.
    for i, (r, c) in enumerate([(4, 5), (3, 8), (6, 2)]):
        ds = write_raw_tiff(f'page{i}.tif', pattern(r, c, 1, seed=10 + i))
        ds = None
        expect(f'page{i + 1}', gdal_pixels(f'page{i}.tif'))
    run('tiffcp', 'page0.tif', 'page1.tif', 'page2.tif', 'pages.tif')
    for i in range(3):
        os.remove(f'page{i}.tif')
    # One bit per pixel, with PhotometricInterpretation 0 (white is zero).
    bits = (pattern(5, 11, 1, seed=6) % 2).astype(np.uint8)
    ds = write_raw_tiff('bilevel.tif', bits, NBITS=1)
    ds = None
    expect('bilevel', gdal_pixels('bilevel.tif'))
    # Refused variants.
    ds = write_raw_tiff('planar.tif', rgb, INTERLEAVE='BAND')
    ds = None
    ds = write_raw_tiff('lzw.tif', rgb, COMPRESS='LZW')
    ds = None
    ds = write_raw_tiff('bits12.tif', pattern(3, 4, 1, np.uint16) % 4096, NBITS=12)
    ds = None


def gifs():
    # A still image, an interlaced one, and three frames with transparency and offsets.
    img = pattern(9, 14, 1, seed=20) % 8
    colors = np.array([[i * 30, 255 - i * 30, (i * 70) % 256] for i in range(8)], np.uint8)
    rgb = colors[img[:, :, 0]]
    rgb.tofile('still.rgb')
    run('convert', '-size', '14x9', '-depth', '8', 'rgb:still.rgb', 'still.gif')
    run('convert', '-size', '14x9', '-depth', '8', 'rgb:still.rgb', '-interlace', 'GIF', 'interlaced.gif')
    run('convert', '-size', '14x9', '-depth', '8', 'rgb:still.rgb', 'GIF87:still87.gif')
    os.remove('still.rgb')
    for name in ('still', 'interlaced'):
        subprocess.run(['convert', name + '.gif', '-depth', '8', 'rgb:' + name + '.expect'], check=True)
    frames = []
    for i in range(3):
        f = colors[(pattern(9, 14, 1, seed=30 + i) % 8)[:, :, 0]]
        f.tofile(f'frame{i}.rgb')
        frames += ['-size', '14x9', '-depth', '8', f'rgb:frame{i}.rgb']
    # Past the size believed without data behind it, backed by a real image block.
    run('convert', '-size', '4100x4100', 'xc:#070707', 'large-screen.gif')
    run('convert', '-delay', '5', '-dispose', 'None', *frames, '-layers', 'Optimize', 'anim.gif')
    for i in range(3):
        os.remove(f'frame{i}.rgb')
    out = subprocess.run(['convert', 'anim.gif', '-coalesce', '-depth', '8', 'rgb:-'], check=True, capture_output=True).stdout
    for i in range(3):
        size = 14 * 9 * 3
        open(f'anim{i + 1}.expect', 'wb').write(out[i * size:(i + 1) * size])


def jpegs():
    rgb = pattern(16, 24, 3, seed=40)
    smooth = np.clip(np.cumsum(rgb.astype(int), axis=1) // 8 % 256, 0, 255).astype(np.uint8)
    ds = write_raw_tiff('jsrc.tif', smooth)
    ds = None
    gdal.Translate('rgb.jpg', 'jsrc.tif', format='JPEG', creationOptions=['QUALITY=80'])
    gdal.Translate('gray.jpg', 'jsrc.tif', format='JPEG', bandList=[2])
    os.remove('jsrc.tif')
    expect('rgb', gdal_pixels('rgb.jpg'))
    expect('gray', gdal_pixels('gray.jpg'))
    for f in os.listdir('.'):
        if f.endswith('.aux.xml'):
            os.remove(f)


def optimised_gifs():
    # Animations as most tools write them: after a full first frame, each frame redraws only the
    # rectangle that changed, with a colour table of its own (ImageMagick's frame optimisation),
    # or with the unchanged pixels of the rectangle transparent over the global table. In
    # optimised-many the frames show more than 256 colours at once. Beside each, every frame as
    # Pillow composes it.
    from PIL import Image, ImageDraw
    y, x = np.mgrid[0:18, 0:24]
    backgrounds = {'optimised': np.stack([x * 10, (y // 2) * 28, np.full_like(x, 100)], -1),
                   'optimised-many': np.stack([x * 10, y * 14, np.full_like(x, 100)], -1)}
    for name, background in backgrounds.items():
        pngs = []
        for k in range(4):
            im = Image.fromarray(background.astype(np.uint8))
            d = ImageDraw.Draw(im)
            d.rectangle([3 + 3 * k, 3 + 2 * k, 9 + 3 * k, 9 + 2 * k], fill=(250 - 50 * k, 40 * k, 200))
            d.rectangle([1, 1, 2, 2], fill=(60 * k, 255, 60 * k))
            im.save(f'opt{k}.png')
            pngs.append(f'opt{k}.png')
        run('convert', '-delay', '10', *pngs, '-layers', 'OptimizeFrame', name + '.gif')
        if name == 'optimised':
            run('convert', '-delay', '10', *pngs, '-layers', 'Optimize', 'optimised-clear.gif')
        for png in pngs:
            os.remove(png)
    for name in ('optimised', 'optimised-many', 'optimised-clear'):
        im = Image.open(name + '.gif')
        for k in range(im.n_frames):
            im.seek(k)
            np.asarray(im.convert('RGB')).tofile(f'{name}{k + 1}.expect')


def disposed_gifs():
    # Frames of other disposal methods: a red rectangle given back to the background after it was
    # shown, a blue one that restores what it covered, then a green one; each frame as
    # ImageMagick composes it, with alpha (0 where nothing shows).
    run('convert', '-delay', '10', '-size', '12x8', 'xc:yellow', '-dispose', 'Background',
        '(', '-size', '4x3', 'xc:red', '-set', 'page', '+1+1', ')', '-dispose', 'Previous',
        '(', '-size', '4x3', 'xc:blue', '-set', 'page', '+6+3', ')', '-dispose', 'None',
        '(', '-size', '2x2', 'xc:lime', '-set', 'page', '+2+5', ')', '-loop', '0', 'disposal.gif')
    out = subprocess.run(['convert', 'disposal.gif', '-coalesce', '-depth', '8', 'rgba:-'],
                         check=True, capture_output=True).stdout
    size = 12 * 8 * 4
    for i in range(len(out) // size):
        open(f'disposal{i + 1}.expect', 'wb').write(out[i * size:(i + 1) * size])


def cut_jpegs():
    # A JPEG whole, and as Pillow decodes it cut at half (the rows that arrived, the rest as
    # libjpeg fills what is missing); without its end marker it decodes whole.
    from PIL import Image, ImageFile
    rng = np.random.default_rng(3)
    y, x = np.mgrid[0:64, 0:96]
    rgb = np.stack([(x * 4) % 256, (y * 5) % 256, ((x + y) * 3) % 256], -1) + rng.integers(0, 40, (64, 96, 3))
    Image.fromarray(np.clip(rgb, 0, 255).astype(np.uint8)).save('cut.jpg', quality=90)
    data = open('cut.jpg', 'rb').read()
    ImageFile.LOAD_TRUNCATED_IMAGES = True
    np.asarray(Image.open('cut.jpg').convert('RGB')).tofile('cut.expect')
    open('half.jpg', 'wb').write(data[:len(data) // 2])
    np.asarray(Image.open('half.jpg').convert('RGB')).tofile('cut-half.expect')
    os.remove('half.jpg')


def bmps():
    rgb = pattern(5, 7, 3, seed=50)
    rgb.tofile('b.rgb')
    run('convert', '-size', '7x5', '-depth', '8', 'rgb:b.rgb', 'BMP3:rgb24.bmp')
    run('convert', '-size', '7x5', '-depth', '8', 'rgb:b.rgb', '-colors', '16', '-type', 'Palette', 'pal4.bmp')
    run('convert', '-size', '7x5', '-depth', '8', 'rgb:b.rgb', '-colors', '16', '-type', 'Palette',
        '-compress', 'RLE', 'BMP3:rle8.bmp')
    os.remove('b.rgb')
    for name in ('rgb24', 'pal4'):
        subprocess.run(['convert', name + '.bmp', '-depth', '8', 'rgb:' + name + '.expect'], check=True)
    run('convert', '-size', '7x5', 'pattern:checkerboard', '-monochrome', 'BMP3:mono.bmp')
    subprocess.run(['convert', 'mono.bmp', '-depth', '8', 'rgb:mono.expect'], check=True)


def netpbm():
    rgb = pattern(4, 5, 3, seed=60)
    with open('comment.ppm', 'wb') as f:
        f.write(b'P6\n# a comment\n5 4\n255\n' + rgb.tobytes())
    expect('comment', rgb)
    grey = pattern(3, 6, 1, seed=61)
    with open('grey.pgm', 'wb') as f:
        f.write(b'P5 6 3 255\n' + grey.tobytes())
    expect('grey', grey)
    with open('deep.pgm', 'wb') as f:
        f.write(b'P5\n2 2\n65535\n' + bytes(8))
    run('convert', '-size', '10x3', 'pattern:gray50', 'bitmap.xbm')
    subprocess.run(['convert', 'bitmap.xbm', '-depth', '8', 'gray:bitmap.expect'], check=True)


def erdas_elas():
    s16 = pattern(6, 8, 2, np.int16, seed=70)
    ds = write_raw_tiff('esrc.tif', s16)
    ds.SetGeoTransform([1000.0, 2.0, 0.0, 5000.0, 0.0, -3.0])
    ds = None
    gdal.Translate('e74.lan', 'esrc.tif', format='LAN')
    os.remove('esrc.tif')
    expect('e74', gdal_pixels('e74.lan'))
    gt = gdal.Open('e74.lan').GetGeoTransform()
    fact('e74.lan', x0=gt[0], y0=gt[3], dx=gt[1], dy=-gt[5])
    # Erdas 7.3: sizes as floats; byte samples.
    b = pattern(3, 5, 1, seed=71)
    head = bytearray(128)
    head[0:6] = b'HEADER'
    struct.pack_into('<hh', head, 6, 0, 1)
    struct.pack_into('<ff', head, 16, 5.7, 3.0)
    struct.pack_into('<ii', head, 24, 10, 20)
    struct.pack_into('<ffff', head, 112, 1.5, 2.5, 10.0, 20.0)
    open('e73.lan', 'wb').write(bytes(head) + b.tobytes())
    expect('e73', b)
    # ELAS in this host's (little-endian) order.
    e = pattern(4, 6, 2, seed=72)
    head = bytearray(1024)
    struct.pack_into('<iiiiiiii', head, 0, 1024, 6, 1, 4, 1, 6, 2, 4321)
    struct.pack_into('<i', head, 36, 700)
    struct.pack_into('<i', head, 44, 300)
    struct.pack_into('<ff', head, 48, 5.0, 4.0)
    lines = b''.join(e[r, :, band].tobytes() for r in range(4) for band in range(2))
    open('elas.img', 'wb').write(bytes(head) + lines)
    expect('elas', e)


def element(group, elem, value):
    if len(value) % 2:
        value += b' ' if isinstance(value, bytes) else b'\0'
    return struct.pack('<HHI', group, elem, len(value)) + value


def dicoms():
    pixels = pattern(2 * 4, 5, 1, np.int16, seed=80)
    body = (element(0x0008, 0x0016, b'1.2.840.10008.5.1.4.1.1.7') + element(0x0008, 0x0060, b'OT') +
            element(0x0010, 0x0010, b'Doe^Jane 100%') +
            # A sequence of undefined length with two items, one holding a nested pixel data.
            struct.pack('<HHI', 0x0040, 0x0275, 0xffffffff) +
            struct.pack('<HHI', 0xfffe, 0xe000, 0xffffffff) + element(0x0040, 0x0009, b'A1') +
            element(0x7fe0, 0x0010, b'\x01\x02') + struct.pack('<HHI', 0xfffe, 0xe00d, 0) +
            struct.pack('<HHI', 0xfffe, 0xe000, 0xffffffff) + element(0x0040, 0x0009, b'B2') +
            struct.pack('<HHI', 0xfffe, 0xe00d, 0) + struct.pack('<HHI', 0xfffe, 0xe0dd, 0) +
            element(0x0028, 0x0002, struct.pack('<H', 1)) + element(0x0028, 0x0008, b'2 ') +
            element(0x0028, 0x0010, struct.pack('<H', 4)) + element(0x0028, 0x0011, struct.pack('<H', 5)) +
            element(0x0028, 0x0030, b'0.5\\0.25') + element(0x0028, 0x0100, struct.pack('<H', 16)) +
            element(0x0028, 0x0101, struct.pack('<H', 16)) + element(0x0028, 0x0102, struct.pack('<H', 15)) +
            element(0x0028, 0x0103, struct.pack('<H', 1)) + element(0x7fe0, 0x0010, pixels.tobytes()))
    open('frames.dcm', 'wb').write(bytes(128) + b'DICM' + body)
    expect('frames', pixels)
    open('plain.dcm', 'wb').write(body)
    open('meta.dcm', 'wb').write(bytes(128) + b'DICM' + element(0x0002, 0x0010, b'1.2.840.10008.1.2') + body)
    compressed = body.replace(element(0x0028, 0x0002, struct.pack('<H', 1)),
                              element(0x0028, 0x0002, struct.pack('<H', 1)) + element(0x0028, 0x0060, b'RLE '))
    open('compressed.dcm', 'wb').write(compressed)


def fft():
    rows, cols = 4, 8
    data = pattern(rows, cols, 2, np.float32, seed=90)
    head = bytearray(1024)
    head[0:15] = b'FFT IMAGE FILE\0'
    head[16:24] = b'src.img\0'
    struct.pack_into('<iiiiii', head, 80, 1, rows, cols, 3, 7, 1)
    re, im = data[:, :, 0].astype(float), data[:, :, 1].astype(float)
    struct.pack_into('<9d', head, 104, rows * cols, re.max(), re.min(), im.max(), im.min(), re.mean(), im.mean(),
                     re.std(), im.std())
    open('spectrum.fft', 'wb').write(bytes(head) + data.tobytes())
    expect('spectrum', data)


if __name__ == '__main__':
    # With names (make_fixtures.py cut_jpegs) only those are made again, and the facts stay as they are.
    makers = (tiffs, gifs, optimised_gifs, disposed_gifs, jpegs, cut_jpegs, bmps, netpbm, erdas_elas, dicoms, fft)
    chosen = [m for m in makers if m.__name__ in sys.argv[1:]] if len(sys.argv) > 1 else makers
    for make in chosen:
        make()
    for f in os.listdir('.'):
        if f.endswith('.aux.xml'):
            os.remove(f)
    if chosen is makers:
        open('fixtures.tcl', 'w').write('# Facts the tools report about the fixtures.\n' + '\n'.join(facts) + '\n')
