#!/usr/bin/env python3
"""Writes codes.m2v, a stream that uses every entry of the decoder's code tables once or more:
every address increment (the first increment of a slice places its macroblock), every coded
block pattern, every motion code, every DC size at 11-bit precision, and every coefficient code
of both tables. The codes are read from the decoder's own table sources, so ffmpeg's decoding of
this stream checks those tables. Run from this folder."""
import random
import re

from make_streams import Bits, sequence, picture, slice_start, write

SRC = '../../../src/mpeg/slices/'


def table(text, name):
    body = re.search(r'%s\[\] = \{(.*?)\n\};' % name, text, re.S).group(1)
    return [(bits, int(a), int(b)) for bits, a, b in re.findall(r'\{"([01 ]+)",\s*(-?\w+),\s*(-?\w+)\}',
                                                                body.replace('kEndOfBlock', '64')
                                                                .replace('kEscape', '65')
                                                                .replace('kMbaStuffing', '34')
                                                                .replace('kMbaEscape', '35'))]


vlc = open(SRC + 'vlc_tables.h').read()
dct = open(SRC + 'dct_tables.h').read()
MBA = {a: bits for bits, a, _ in table(vlc, 'kAddressIncrement')}
CBP = {a: bits for bits, a, _ in table(vlc, 'kCodedBlockPattern')}
ZERO = [e for e in table(dct, 'kDctZeroShort') + table(dct, 'kDctZeroLong') if e[1] < 64]
ONE = [e for e in table(dct, 'kDctOneShort') + table(dct, 'kDctOneLong') if e[1] < 64]
ONE += [e for e in table(dct, 'kDctZeroLong')[28:]]  # the long codes both tables share
EOB = {0: '10', 1: '0110'}
LUMA_DC = {a: bits for bits, a, _ in table(vlc, 'kLumaDcSize')}
CHROMA_DC = {a: bits for bits, a, _ in table(vlc, 'kChromaDcSize')}
MOTION = {a: bits for bits, a, _ in table(vlc, 'kMotionCode')}


def motion(b, code):
    b.code(MOTION[abs(code)])
    if code:
        b.put(1 if code < 0 else 0, 1)


def dc(b, diff, chroma):
    size = abs(diff).bit_length()
    b.code((CHROMA_DC if chroma else LUMA_DC)[size])
    if size:
        b.put(diff if diff > 0 else diff + (1 << size) - 1, size)
W, H, COLUMNS = 560, 32, 35


def increment(b, n):
    while n > 33:
        b.code(MBA[35])
        n -= 33
    b.code(MBA[n])


def intra_pictures(b, rng):
    """Two intra pictures: DC sizes 0 to 11 at 11-bit precision with table zero, then table one."""
    luma_diffs = [0, 1, -3, 5, -12, 20, -40, 100, -200, 400, -800, 1500]
    for vlc_format, codes in ((0, ZERO), (1, ONE)):
        picture(b, vlc_format, 1, ivlc=vlc_format, dcp=3 if vlc_format == 0 else 0)
        pending = list(codes)
        rng.shuffle(pending)
        for row in range(2):
            slice_start(b, row, 2)
            for col in range(COLUMNS):
                increment(b, 1)
                b.code('1')
                for blk in range(6):
                    k = col * 4 + blk if blk < 4 else col
                    if vlc_format == 0 and row == 0 and k < 12:
                        dc(b, luma_diffs[k], blk >= 4)
                    else:
                        dc(b, 0, blk >= 4)
                    pos = 0
                    while pending and pos + pending[-1][1] + 1 <= 63:
                        bits, run, level = pending.pop()
                        b.code(bits)
                        b.put(rng.randint(0, 1), 1)
                        pos += run + 1
                    b.code(EOB[vlc_format])


def placement_picture(b):
    """Row 0: one slice per macroblock, placed by its first increment (1 to 35, escapes included).
    Row 1: one slice per macroblock with forward vectors of every motion code."""
    picture(b, 2, 2)
    for col in range(COLUMNS):
        slice_start(b, 0, 4)
        increment(b, col + 1)
        b.code('00011')  # intra
        for blk in range(6):
            dc(b, (col * 7 + blk * 13) % 120 - 60, blk >= 4)
            b.code('10')
    for col in range(COLUMNS):
        slice_start(b, 1, 4)
        increment(b, col + 1)
        b.code('001')
        # Every horizontal code, each where its vector stays inside the reference.
        motion(b, -col if 1 <= col <= 16 else col - 16 if 17 <= col <= 32 else 0)
        motion(b, -(col % 17))


def pattern_picture(b, rng):
    """Every coded block pattern but 0 (which 4:2:0 never needs) once, each block one first coefficient."""
    picture(b, 3, 2)
    for mb in range(2 * COLUMNS):
        slice_start(b, mb // COLUMNS, 4)
        increment(b, mb % COLUMNS + 1)
        if 0 < mb < 64:
            b.code('01')
            b.code(CBP[mb])
            for blk in range(6):
                if mb & (1 << (5 - blk)):
                    b.code('1')  # (0, 1) as the first coefficient
                    b.put(rng.randint(0, 1), 1)
                    b.code('10')
        else:
            b.code('001')
            motion(b, 0)
            motion(b, 0)


def main():
    rng = random.Random(13)
    b = Bits()
    sequence(b, W, H)
    intra_pictures(b, rng)
    placement_picture(b)
    pattern_picture(b, rng)
    b.start(0xB7)
    write('codes.m2v', b.bytes())


if __name__ == '__main__':
    main()
