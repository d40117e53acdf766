#!/usr/bin/python3
# Freezes the expected values of the statistics and classification tests: a 3-band byte
# image of three noisy regions, its region mask, the statistics of each region as gstat stores
# them (population covariance, float32) and the labels of each discriminant.
import numpy as np

rows, cols = 10, 12
rng = np.random.RandomState(7)
means = np.array([[50, 80, 120], [150, 60, 90], [90, 170, 40]], float)
region = np.repeat(np.arange(3), 4)[None, :].repeat(rows, 0)
region[0, 0] = 1  # a stray pixel
img = np.clip(means[region] + rng.randint(-12, 13, (rows, cols, 3)), 0, 255).astype(np.uint8)
img[5, 5] = (100, 120, 100)  # between the classes
img[9, 11] = (255, 255, 255)  # far from every class

def cstr(a):
    return ", ".join(str(int(v)) for v in a)

print("image (band-sequential):", cstr(img.transpose(2, 0, 1).ravel()))
print("mask:", cstr((region + 1).ravel()))
stats = []
for k in range(3):
    x = img[region == k].astype(float)
    m = x.mean(0)
    c = np.cov(x.T, bias=True)
    stats.append((len(x), m.astype(np.float32), c.astype(np.float32)))
    print("class", k, "n", len(x), "mean", m, "cov", c[np.tril_indices(3)])

x = img.reshape(-1, 3).astype(np.float32)
def labels(kind, t=100.0):
    out = []
    for p in x:
        e = []
        for n, m, c in stats:
            d = p - m
            if kind == "E": e.append((d * d).sum())
            elif kind == "P": e.append(np.abs(d).sum())
            else:
                inv = np.linalg.inv(c.astype(float))
                e.append(np.log(np.linalg.det(c.astype(float))) + d @ inv @ d)
        e = np.array(e)
        if kind == "B":
            hits = np.bincount([np.argmin(np.abs(q - np.array([s[1] for s in stats])).sum(1)) for q in x], minlength=3)
            pri = 2 * np.log(np.maximum(hits, 1) / hits.sum())
            g = pri - e
            i = int(np.argmax(g))
            out.append(3 if -g[i] >= t else i)
        else:
            i = int(np.argmin(e))
            v = e[i] / 3 if kind in "EP" else e[i]
            out.append(3 if v >= t else i)
    return out

for kind in "EPMB":
    print(kind, cstr(labels(kind)))
