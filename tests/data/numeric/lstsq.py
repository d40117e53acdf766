# Makes the reference fits frozen into tests/numeric/lsq_test.cpp (printed as C++ initialisers).
import numpy as np

n = 20
x = np.array([i * 0.7 - 2 for i in range(n)])
y = np.array([((i * i * 37) % 101) / 10 for i in range(n)])
A = np.vander(x, 4, increasing=True)
c, res, *_ = np.linalg.lstsq(A, y, rcond=None)
print("1-D order 3:", ", ".join(repr(v) for v in c), "residual", repr(float(res[0]) / n))

m = 15
px = np.array([((i * 7) % 11) - 5.0 for i in range(m)])
py = np.array([((i * 5) % 13) - 6.0 for i in range(m)])
u = np.array([100 + 2 * a - 0.5 * b + ((i * 3) % 7) * 0.1 for i, (a, b) in enumerate(zip(px, py))])
v = np.array([50 - a + 3 * b + 0.01 * a * a + ((i * 4) % 5) * 0.2 for i, (a, b) in enumerate(zip(px, py))])
T = np.stack([np.ones(m), px, py, px * px, px * py, py * py], axis=1)
for name, r in (("u", u), ("v", v)):
    c, *_ = np.linalg.lstsq(T, r, rcond=None)
    print("2-D degree 2", name + ":", ", ".join(repr(float(k)) for k in c))
