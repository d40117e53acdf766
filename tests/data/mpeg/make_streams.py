#!/usr/bin/env python3
"""Writes the hand-built video streams that exercise what an encoder does not produce: field
pictures with field, 16x8 and dual-prime prediction, 4:4:4, concealment vectors, loaded matrices,
macroblock stuffing, D pictures, data partitioning, SNR and spatial scalability. Every macroblock
sits in a slice of its own, so that predictors start from their reset values, and every vector
stays inside the reference (outside it decoders may differ). Run from this
folder; make_fixtures.sh then decodes the streams ffmpeg can decode."""
import random

MBA = {1: '1', 2: '011', 3: '010', 4: '0011', 5: '0010', 6: '00011', 7: '00010', 8: '0000111'}
MOTION = ['1', '01', '001', '0001', '000011', '0000101', '0000100', '0000011']
LUMA_DC = ['100', '00', '01', '101', '110', '1110', '11110', '111110', '1111110']
CHROMA_DC = ['00', '01', '10', '110', '1110', '11110', '111110', '1111110', '11111110']
CBP = {60: '111', 4: '1101', 8: '1100', 16: '1011', 32: '1010', 63: '001100', 1: '01011', 2: '01001'}
ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27,
          20, 13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58,
          59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63]


class Bits:
    def __init__(self):
        self.bits = []

    def put(self, value, n):
        for i in range(n - 1, -1, -1):
            self.bits.append((value >> i) & 1)

    def code(self, text):
        self.bits.extend(int(c) for c in text if c in '01')

    def extend(self, other):
        self.bits.extend(other.bits)

    def align(self):
        while len(self.bits) % 8:
            self.bits.append(0)

    def start(self, code):
        self.align()
        self.put(0x100 | code, 32)

    def bytes(self):
        self.align()
        out = bytearray()
        for i in range(0, len(self.bits), 8):
            v = 0
            for b in self.bits[i:i + 8]:
                v = (v << 1) | b
            out.append(v)
        return bytes(out)


def sequence(b, width, height, chroma=1, progressive=1, mpeg2=True, intra_matrix=None, scalable=None):
    b.start(0xB3)
    b.put(width, 12); b.put(height, 12); b.put(1, 4); b.put(3, 4)
    b.put(1000, 18); b.put(1, 1); b.put(20, 10); b.put(0, 1)
    b.put(0, 1); b.put(0, 1)
    if mpeg2:
        b.start(0xB5)
        b.put(1, 4); b.put(0x48, 8); b.put(progressive, 1); b.put(chroma, 2)
        b.put(0, 2); b.put(0, 2); b.put(0, 12); b.put(1, 1); b.put(0, 8); b.put(0, 1); b.put(0, 2); b.put(0, 5)
        if scalable is not None:
            b.start(0xB5)
            b.put(5, 4); b.put(scalable[0], 2); b.put(scalable[1], 4)
            if scalable[0] == 1:  # spatial: lower size and 1:1 factors
                b.put(width, 14); b.put(1, 1); b.put(height, 14)
                b.put(1, 5); b.put(1, 5); b.put(1, 5); b.put(1, 5)
    b.start(0xB8)
    b.put(0, 1); b.put(0, 5); b.put(0, 6); b.put(1, 1); b.put(0, 6); b.put(0, 6); b.put(1, 1); b.put(0, 1)


def picture(b, tref, ptype, structure=3, fpfd=1, concealment=0, qst=0, tff=1, progressive=1, mpeg2=True,
            matrix=None, spatial=False, ivlc=0, dcp=0, fullpel=0):
    b.start(0x00)
    b.put(tref, 10); b.put(ptype, 3); b.put(0xFFFF, 16)
    if ptype in (2, 3):
        b.put(fullpel, 1); b.put(7 if mpeg2 else 1, 3)
    if ptype == 3:
        b.put(0, 1); b.put(7 if mpeg2 else 1, 3)
    b.put(0, 1)
    if not mpeg2:
        return
    b.start(0xB5)
    b.put(8, 4)
    for f in (1, 1, 1, 1):
        b.put(f, 4)
    b.put(dcp, 2); b.put(structure, 2); b.put(tff, 1); b.put(fpfd, 1); b.put(concealment, 1)
    b.put(qst, 1); b.put(ivlc, 1); b.put(0, 1); b.put(0, 1); b.put(0, 1); b.put(progressive, 1); b.put(0, 1)
    if matrix is not None:
        b.start(0xB5)
        b.put(3, 4)
        b.put(1, 1)
        for i in range(64):
            b.put(matrix[ZIGZAG[i]], 8)
        b.put(0, 1); b.put(0, 1); b.put(0, 1)
    if spatial:
        b.start(0xB5)
        b.put(9, 4); b.put(0, 10); b.put(1, 1); b.put(0, 15); b.put(1, 1); b.put(0, 15)
        b.put(0, 2); b.put(1, 1); b.put(0, 1)


def slice_start(b, row, qcode, extra=None):
    b.start(0x01 + row)
    if extra is not None:
        b.put(extra, 7)  # priority_breakpoint
    b.put(qcode, 5); b.put(0, 1)


def escape(b, run, level, mpeg2=True):
    b.code('000001'); b.put(run, 6)
    b.put(level & 0xFFF, 12)


def dc(b, diff, chroma):
    size = abs(diff).bit_length()
    b.code((CHROMA_DC if chroma else LUMA_DC)[size])
    if size:
        b.put(diff if diff > 0 else diff + (1 << size) - 1, size)


def block_events(rng, count):
    events, pos = [], 0
    for _ in range(count):
        run = rng.randint(0, 6)
        if pos + run >= 63:
            break
        pos += run + 1
        events.append((run, rng.choice([-1, 1]) * rng.randint(1, 12)))
    return events


def intra_block(rng, chroma, nac):
    """Returns a list of (Bits, event index) for one intra block."""
    out = []
    d = Bits(); dc(d, rng.randint(-60, 60), chroma); out.append(d)
    for run, level in block_events(rng, nac):
        e = Bits(); escape(e, run, level); out.append(e)
    e = Bits(); e.code('10'); out.append(e)
    return out


def inter_block(rng, nac):
    out = []
    for run, level in block_events(rng, max(1, nac)):
        e = Bits(); escape(e, run, level); out.append(e)
    e = Bits(); e.code('10'); out.append(e)
    return out


def motion(b, v):
    b.code(MOTION[abs(v)])
    if v:
        b.put(1 if v < 0 else 0, 1)


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


def fields_stream():
    rng = random.Random(7)
    b = Bits()
    sequence(b, 32, 32, progressive=0)
    # Frame 0: two intra fields; the first macroblock after a stuffing code.
    for field, tref in ((1, 0), (2, 0)):
        picture(b, tref, 1, structure=field, fpfd=0, progressive=0)
        for mb in range(2):
            slice_start(b, 0, 4)
            if mb == 0:
                b.code('00000001111')
            b.code(MBA[mb + 1]); b.code('1')
            for blk in range(6):
                for e in intra_block(rng, blk >= 4, 3):
                    b.extend(e)
    # Frame 1: P fields: field prediction from the other parity, 16x8, then for the second field
    # prediction from the first field of the same frame and dual prime.
    picture(b, 1, 2, structure=1, fpfd=0, progressive=0)
    slice_start(b, 0, 6)
    b.code(MBA[1]); b.code('1'); b.put(1, 2)  # MC coded, field motion
    b.put(1, 1); motion(b, 3); motion(b, 0)
    b.code(CBP[60])
    for blk in range(4):
        for e in inter_block(rng, 2):
            b.extend(e)
    slice_start(b, 0, 6)
    b.code(MBA[2]); b.code('001'); b.put(2, 2)  # MC not coded, 16x8
    b.put(0, 1); motion(b, -4); motion(b, 4)
    b.put(1, 1); motion(b, -2); motion(b, -3)
    picture(b, 1, 2, structure=2, fpfd=0, progressive=0)
    slice_start(b, 0, 6)
    b.code(MBA[1]); b.code('001'); b.put(1, 2)
    b.put(0, 1); motion(b, 5); motion(b, 0)
    slice_start(b, 0, 6)
    b.code(MBA[2]); b.code('1'); b.put(3, 2)  # dual prime, coded
    motion(b, -2); b.code('10'); motion(b, 0); b.code('11')
    b.code(CBP[4])
    for e in inter_block(rng, 3):
        b.extend(e)
    # Frame 2: a P frame picture with field motion and dual prime, field DCT.
    picture(b, 2, 2, structure=3, fpfd=0, progressive=0)
    slice_start(b, 0, 8)
    b.code(MBA[1]); b.code('1'); b.put(1, 2); b.put(1, 1)
    b.put(0, 1); motion(b, 3); motion(b, 2)
    b.put(1, 1); motion(b, 1); motion(b, 4)
    b.code(CBP[32])
    for e in inter_block(rng, 2):
        b.extend(e)
    slice_start(b, 0, 8)
    b.code(MBA[2]); b.code('001'); b.put(3, 2)
    motion(b, -2); b.code('11'); motion(b, 2); b.code('10')
    slice_start(b, 1, 8)
    b.code(MBA[1]); b.code('01'); b.put(1, 1)  # no MC, coded, field DCT
    b.code(CBP[63])
    for blk in range(6):
        for e in inter_block(rng, 2):
            b.extend(e)
    slice_start(b, 1, 8)
    b.code(MBA[2]); b.code('001'); b.put(2, 2)  # frame motion, not coded
    motion(b, -4); motion(b, -3)
    # Frame 3: an intra frame with concealment vectors and a loaded intra matrix.
    matrix = [8 + (i % 8) + (i // 8) for i in range(64)]
    picture(b, 3, 1, structure=3, fpfd=1, concealment=1, progressive=0, matrix=matrix)
    for mb in range(4):
        slice_start(b, mb // 2, 5)
        b.code(MBA[mb % 2 + 1]); b.code('1')
        motion(b, mb - 1); motion(b, 1 - mb)
        b.put(1, 1)  # marker after concealment vectors
        for blk in range(6):
            for e in intra_block(rng, blk >= 4, 4):
                b.extend(e)
    b.start(0xB7)
    write('fields.m2v', b.bytes())


def chroma444_stream():
    rng = random.Random(11)
    b = Bits()
    sequence(b, 32, 32, chroma=3, progressive=0)
    picture(b, 0, 1, fpfd=0)
    for mb in range(4):
        slice_start(b, mb // 2, 4)
        b.code(MBA[mb % 2 + 1]); b.code('1'); b.put(mb & 1, 1)  # dct_type: frame, then field
        for blk in range(12):
            for e in intra_block(rng, blk >= 4, 3):
                b.extend(e)
    picture(b, 1, 2, fpfd=0)
    slice_start(b, 0, 6)
    b.code(MBA[1]); b.code('1'); b.put(2, 2); b.put(1, 1)  # frame motion, field DCT
    motion(b, 3); motion(b, 1)
    b.code(CBP[60]); b.put(0b101101, 6)
    for blk in range(4 + 4):
        for e in inter_block(rng, 2):
            b.extend(e)
    for mb in range(1, 4):
        slice_start(b, mb // 2, 6)
        b.code(MBA[mb % 2 + 1]); b.code('001'); b.put(2, 2)  # MC not coded, frame motion
        motion(b, [-1, 2, -3][mb - 1]); motion(b, [1, -2, -3][mb - 1])
    b.start(0xB7)
    write('c444.m2v', b.bytes())


def d_stream():
    """MPEG-1 D pictures: one DC per block. Writes the expected planes as dpic.yuv."""
    rng = random.Random(3)
    b = Bits()
    sequence(b, 32, 16, mpeg2=False)
    frames = []
    for n in range(2):
        picture(b, n, 4, mpeg2=False)
        y = bytearray(32 * 16); u = bytearray(16 * 8); v = bytearray(16 * 8)
        for mb in range(2):
            slice_start(b, 0, 8)
            b.code(MBA[mb + 1]); b.code('1')
            pred = [128, 128, 128]
            for blk in range(6):
                cc = 0 if blk < 4 else blk - 3
                value = rng.randint(20, 235)
                dc(b, value - pred[cc], cc != 0)
                pred[cc] = value
                if blk < 4:
                    x0, y0 = 16 * mb + 8 * (blk & 1), 8 * (blk >> 1)
                    for yy in range(8):
                        for xx in range(8):
                            y[(y0 + yy) * 32 + x0 + xx] = value
                else:
                    plane = u if cc == 1 else v
                    for yy in range(8):
                        for xx in range(8):
                            plane[yy * 16 + 8 * mb + xx] = value
            b.put(1, 1)  # end_of_macroblock
        frames.append(bytes(y) + bytes(u) + bytes(v))
    b.start(0xB7)
    write('dpic.m1v', b.bytes())
    write('dpic.yuv', b''.join(frames))


def layered_macroblocks(rng, intra):
    """One intra frame of 32x16 as per-macroblock element lists: (kind, Bits)."""
    mbs = []
    for mb in range(2):
        items = [('mba', Bits()), ('modes', Bits())]
        items[0][1].code(MBA[mb + 1])
        items[1][1].code('1')
        for blk in range(6):
            for k, e in enumerate(intra_block(rng, blk >= 4, 4)):
                items.append((('coef', k), e))
        mbs.append(items)
    return mbs


def partition_streams(breakpoint):
    rng = random.Random(5)
    whole, base, enh = Bits(), Bits(), Bits()
    sequence(whole, 32, 16)
    sequence(base, 32, 16, scalable=(0, 0))
    sequence(enh, 32, 16, scalable=(0, 1))
    for n in range(2):
        for s in (whole, base, enh):
            picture(s, n, 1)
        for items in layered_macroblocks(rng, True):
            slice_start(whole, 0, 4)
            slice_start(base, 0, 4, breakpoint)
            slice_start(enh, 0, 4, breakpoint)
            for kind, bits in items:
                whole.extend(bits)
                if breakpoint <= 1:
                    part = enh
                elif kind in ('mba', 'modes'):
                    part = base
                elif breakpoint >= 64 and kind[1] < breakpoint - 63:
                    part = base
                else:
                    part = enh
                part.extend(bits)
    for s in (whole, base, enh):
        s.start(0xB7)
    write('dp_whole.m2v', whole.bytes())
    write('dp%d_base.m2v' % breakpoint, base.bytes())
    write('dp%d_enh.m2v' % breakpoint, enh.bytes())


def snr_streams():
    """Base intra DC only plus an enhancement refinement equals one stream with the sum."""
    rng = random.Random(9)
    single, base, enh = Bits(), Bits(), Bits()
    sequence(single, 32, 16)
    sequence(base, 32, 16)
    sequence(enh, 32, 16, scalable=(2, 1))
    picture(single, 0, 1, qst=1)
    picture(base, 0, 1, qst=1)
    picture(enh, 0, 1, qst=0)
    for mb in range(2):
        for s in (single, base, enh):
            slice_start(s, 0, 1)
            s.code(MBA[mb + 1])
        single.code('1'); base.code('1'); enh.code('1')  # intra; intra; SNR coded
        enh.code(CBP[63])
        for blk in range(6):
            d = rng.randint(-40, 40)
            dc(single, d, blk >= 4); dc(base, d, blk >= 4)
            # Position 1 of table zero's scan: intra 7 x 1 x 16 / 16 = 7; refinement (2 x 3 + 1) x 2 x 16 / 32 = 7.
            sign = rng.choice([-1, 1])
            escape(single, 0, 7 * sign)
            single.code('10'); base.code('10')
            escape(enh, 1, 3 * sign)
            enh.code('10')
    for s in (single, base, enh):
        s.start(0xB7)
    write('snr_single.m2v', single.bytes())
    write('snr_base.m2v', base.bytes())
    write('snr_enh.m2v', enh.bytes())


def spatial_stream():
    """A spatial enhancement picture of spatial-only macroblocks at 1:1 equals its lower frame."""
    b = Bits()
    sequence(b, 32, 16, scalable=(1, 0))
    picture(b, 0, 1, spatial=True)
    for mb in range(2):
        slice_start(b, 0, 4)
        b.code(MBA[mb + 1]); b.code('0001')  # spatial prediction alone, not coded
    b.start(0xB7)
    write('spatial.m2v', b.bytes())
    rng = random.Random(1)
    write('lower0.Y', bytes(rng.randint(0, 255) for _ in range(32 * 16)))
    write('lower0.U', bytes(rng.randint(0, 255) for _ in range(16 * 8)))
    write('lower0.V', bytes(rng.randint(0, 255) for _ in range(16 * 8)))


def fullpel_stream():
    """MPEG-1 with full-sample forward vectors."""
    rng = random.Random(17)
    b = Bits()
    sequence(b, 32, 32, mpeg2=False)
    picture(b, 0, 1, mpeg2=False)
    for mb in range(4):
        slice_start(b, mb // 2, 8)
        b.code(MBA[mb % 2 + 1]); b.code('1')
        for blk in range(6):
            dc(b, rng.randint(-90, 90), blk >= 4)
            b.code('10')
    picture(b, 1, 2, mpeg2=False, fullpel=1)
    for mb, (vx, vy) in enumerate([(3, 2), (-4, 5), (2, -6), (-5, -3)]):
        slice_start(b, mb // 2, 8)
        b.code(MBA[mb % 2 + 1]); b.code('001')
        motion(b, vx); motion(b, vy)
    b.start(0xB7)
    write('fullpel.m1v', b.bytes())


if __name__ == '__main__':
    fullpel_stream()
    fields_stream()
    chroma444_stream()
    d_stream()
    partition_streams(2)
    partition_streams(65)
    snr_streams()
    spatial_stream()
