#!/usr/bin/python3
"""Expected values of the georef test: a degree-2 polynomial warp of a 7 x 9 byte ramp into an
8-column, 6-row pixel frame, computed independently in float64 with numpy (0 outside the input)."""
import numpy as np

rows, cols = 7, 9
image = ((np.arange(rows)[:, None] * 37 + np.arange(cols)[None, :] * 11) % 251).astype(np.float64)
# Coefficients in the order 1, x, y, x^2, xy, y^2; origins (3.5, 2.5).
row_coef = np.array([3, 0.1, 0.9, 0.02, 0.01, -0.03])
col_coef = np.array([4, 1.1, -0.2, 0.015, -0.02, 0.01])


def sample(y, x):
    return image[y, x] if 0 <= y < rows and 0 <= x < cols else 0.0


def warp(method):
    out = np.zeros((6, 8))
    for R in range(6):
        for C in range(8):
            X, Y = C - 3.5, R - 2.5
            terms = np.array([1, X, Y, X * X, X * Y, Y * Y])
            r, c = terms @ row_coef, terms @ col_coef
            if method == "NN":
                out[R, C] = sample(int(np.floor(r + 0.5)), int(np.floor(c + 0.5)))
                continue
            a, b = int(np.floor(c)), int(np.floor(r))
            fx, fy = c - a, r - b
            v = (sample(b, a) * (1 - fx) * (1 - fy) + sample(b, a + 1) * fx * (1 - fy)
                 + sample(b + 1, a) * (1 - fx) * fy + sample(b + 1, a + 1) * fx * fy)
            out[R, C] = np.floor(v + 0.5)
    return out


for method in ("NN", "BI"):
    print(method, ",".join(str(int(v)) for v in warp(method).flatten()))
