#!/usr/bin/python3
"""Expected results of the object-command arithmetic in tests/rimage/object.test.

Worked out with NumPy in single precision, pixel by pixel in the documented order, independently
of the package. Run it to print the frozen values the test holds."""
import numpy as np

f32 = np.float32
C, R, B = 6, 4, 2


def image_a():
    i = np.arange(C * R, dtype=np.int64)
    band1 = ((i * 7) % 23 - 5 + 0.25 * (i % 4)).astype(f32)
    band2 = (i * 1.5 - 10).astype(f32)
    return np.stack([band1, band2]).reshape(B, R, C)


def image_b():
    i = np.arange(C * R, dtype=np.int64)
    band1 = ((i * 5) % 11 - 3).astype(f32)
    band2 = (2 - i * 0.5).astype(f32)
    return np.stack([band1, band2]).reshape(B, R, C)


def text(a):
    return " ".join(f"{v:.4f}" for v in a.reshape(-1))


def main():
    a, b = image_a(), image_b()
    print("A", text(a))
    print("B", text(b))

    x = a.copy()  # region 1 1 0 0 3 2 of band 1, + 2.5
    x[0, 1:3, 1:4] = x[0, 1:3, 1:4] + f32(2.5)
    print("roi+", text(x))

    x = a.copy()  # * 2 1 over everything: v * 2 rounded, then + 1
    x = (x * f32(2)) + f32(1)
    print("muladd", text(x))

    x = a.copy()  # lini -5 10 0 100
    lo, hi, c, d = f32(-5), f32(10), f32(0), f32(100)
    w = hi - lo
    t = (x - lo) / w
    y = c * (f32(1) - t) + d * t
    y = np.where(x < lo, c, np.where(x > hi, d, y)).astype(f32)
    print("lini", text(y))

    print("minusB", text(a - b))

    x = a.copy()  # bands 1:2 2:1, A * B
    x[0] = a[0] * b[1]
    x[1] = a[1] * b[0]
    print("crossB", text(x))

    x = a.copy()  # region 0 1 0 0 6 3, band 1, A + A: operand row r read after rows above were written
    for r in range(3):
        x[0, 1 + r] = x[0, 1 + r] + x[0, r]
    print("self", text(x))

    x = a.copy()  # @0:5,0,0 = B @0:1,0,0 and @5:0,1,0 = B @0:1,0,0
    x[0, 0, :] = [b[0, 0, k % 2] for k in range(C)]
    for k, col in enumerate(range(C - 1, -1, -1)):
        x[0, 1, col] = b[0, 0, k % 2]
    print("ranges", text(x))

    v = a[0].astype(np.int64)  # trunc toward zero, as the values are small
    print("idiv3", text((np.sign(v) * (np.abs(v) // 3)).astype(f32)))
    print("mod3", text(np.fmod(v, 3).astype(f32)))
    print("lt", text(np.where(a[0] < 0, f32(-1), f32(1))))

    rho_ring = []  # ring of a 10 x 6 image whose pixels are 3
    W, H = f32(10), f32(6)
    for y in range(6):
        for xx in range(10):
            dx = f32(xx) - W / f32(2)
            dy = f32(y) - H / f32(2)
            dist = dx * dx + dy * dy
            corner = (W * W + H * H) / f32(4)
            rho = np.sqrt(f32(dist / corner), dtype=f32)
            rho_ring.append(f32(127.5 * np.sin(2.0 * 3.141592653589793 * float(rho) * 3.0) + 127.5))
    print("ring", text(np.array(rho_ring, dtype=f32)))

    v = np.arange(256, dtype=f32)  # a byte image of every value; stores round half up and saturate

    def store_byte(x):
        x = np.nan_to_num(np.asarray(x, dtype=np.float64), nan=0.0)
        return np.clip(np.floor(x + 0.5), 0, 255).astype(np.int64)

    lo, hi, c, d = f32(50), f32(100), f32(0), f32(255)
    t = (v - lo) / (hi - lo)
    lini = np.where(v < lo, c, np.where(v > hi, d, c * (f32(1) - t) + d * t)).astype(f32)
    with np.errstate(divide="ignore"):
        div0 = np.where(v == 0, f32(0), (v.astype(np.float64) / 1e-30).astype(f32))
    sqrt = np.power(np.abs(v).astype(np.float64), 0.5).astype(f32)
    for name, values in [("bmuladd", (v * f32(0.5)) + f32(10)), ("blini", lini), ("bdiv0", div0),
                         ("bminus", v - f32(300)), ("bpow", sqrt), ("bnot", (~v.astype(np.int64)) & 255)]:
        print(name, " ".join(str(int(x)) for x in store_byte(values)))


if __name__ == "__main__":
    main()
