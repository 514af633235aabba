# Envelopes of rotated markers: the box of the marker's half-size square
# (or rectangle) turned about the origin, then offset. Written out with
# repr so the values are exact doubles. python3 make_marker_envelopes.py
import math

cases = [
    # kind, size, outline width, scale x, rotation, clockwise, offset x, offset y
    ("simple", 10, 2, 1, 45, 1, 1, 0),
    ("simple", 10, 2, 1, 45, 0, 0, 0),
    ("simple", 8, 0, 1, 30, 1, -2, 3),
    ("simple", 8, 0, 1, -120, 0, 0, 0),
    ("character", 8, 0, 0.5, 90, 1, 0, 0),
    ("character", 12, 0, 2, 15, 0, 1, 1),
    ("character", 12, 0, 2, 200, 1, 0, -4),
]

print("# kind\tsize\toutline\tscale_x\trotation\tclockwise\toffset_x\toffset_y\txmin\tymin\txmax\tymax")
for kind, size, outline, sx, rot, cw, ox, oy in cases:
    h = (size + outline) * 0.5 if kind == "simple" else size * 0.5
    w = h if kind == "simple" else h * sx
    a = rot * 0.017453292519943295
    if cw:
        a = -a
    c, s = math.cos(a), math.sin(a)
    xs, ys = [], []
    for x, y in ((-w, -h), (w, -h), (w, h), (-w, h)):
        xs.append(c * x - s * y)
        ys.append(s * x + c * y)
    box = (min(xs) + ox, min(ys) + oy, max(xs) + ox, max(ys) + oy)
    print("\t".join(str(v) for v in (kind, size, outline, sx, rot, cw, ox, oy)) + "\t" +
          "\t".join(repr(v) for v in box))
