#!/usr/bin/python3
# Writes tests/data/halo.csv: the selection halo of a small mask, computed
# independently with numpy and scipy (grey dilation, then a Gaussian blur)
# for the highlighter test. Needs python3-numpy and python3-scipy (installed
# by tools/install-deps.sh --oracles); the tests only read the committed CSV.
#   /usr/bin/python3 tools/gen_halo_csv.py > tests/data/halo.csv
# The mask, on a 40 x 30 canvas: an opaque rectangle (10, 8)-(22, 20) and a
# half-transparent (alpha 128) square (30, 20)-(32, 22); halo colour
# (255, 0, 0, 200). Each row: halo width, x, y, alpha of the canvas pixel.
import math

import numpy as np
from scipy import ndimage

W, H = 40, 30
COLOR_ALPHA = 200


def halo(width):
    pad = math.ceil(width)
    mask = np.zeros((H + 2 * pad, W + 2 * pad))
    mask[8 + pad:20 + pad, 10 + pad:22 + pad] = 255
    mask[20 + pad:22 + pad, 30 + pad:32 + pad] = 128
    left, top, right, bottom = 10, 8, 32, 22
    x0 = max(pad + math.floor(left - width), 0)
    y0 = max(pad + math.floor(top - width), 0)
    x1 = min(pad + math.ceil(right + width), mask.shape[1])
    y1 = min(pad + math.ceil(bottom + width), mask.shape[0])
    m = mask[y0:y1, x0:x1]
    v = COLOR_ALPHA * m
    work = np.where(v // 256 == 0, 0, v // 256)
    r = width * 0.5
    radius = int(math.floor(r + 0.5))
    grown = ndimage.grey_dilation(work, size=(2 * radius + 1, 2 * radius + 1), mode="constant",
                                  cval=0)
    blurred = ndimage.gaussian_filter(grown, sigma=r, mode="constant", cval=0, truncate=3.0)
    blurred = np.clip(np.floor(blurred + 0.5), 0, 255)
    u = blurred * (255 - m)
    knocked = np.where(m == 0, blurred, np.where(u // 256 == 0, 0, u // 256))
    out = np.zeros((H, W))
    out[y0 - pad:y1 - pad, x0 - pad:x1 - pad] = knocked
    return out


print("width,x,y,alpha")
for width in (4.0, 3.0):
    a = halo(width)
    for y in range(H):
        for x in range(W):
            print("%g,%d,%d,%d" % (width, x, y, int(a[y, x])))
