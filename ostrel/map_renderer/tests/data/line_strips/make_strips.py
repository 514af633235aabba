# Writes strips.txt: the expected alpha of every pixel of three line-style
# strips (selection size 4), the coverage of the round-capped pattern
# segments by 16 x 16 = 256 samples a pixel, over the base line (alpha 1,
# not anti-aliased) where the style has one. Pixels reaching into a round
# cap (past a segment's ends) are marked "c": the 2D kit flattens the cap's
# arc into an inscribed polygon, which covers them a few levels less.
#   python3 tests/data/line_strips/make_strips.py > tests/data/line_strips/strips.txt
import math

S = 4


def strip(name, width, segments, strip_width, base):
    c = math.ceil(width)
    H = int(c + 2 * S + 2)
    y0 = H / 2
    rows = []
    for py in range(H):
        row = []
        for px in range(strip_width):
            inside = 0
            for sy in range(16):
                for sx in range(16):
                    x = px + (sx + 0.5) / 16
                    y = py + (sy + 0.5) / 16
                    for a, b in segments:
                        t = min(max(x, a), b)
                        if (x - t) ** 2 + (y - y0) ** 2 <= (width / 2) ** 2:
                            inside += 1
                            break
            cov = inside / 256
            alpha = 255 * cov
            # The base line: pixel centres within its width, not anti-aliased.
            if base and abs(py + 0.5 - y0) < c / 2:
                alpha = alpha + 1 * (1 - cov)
            cap = cov > 0 and any(px < a or px + 1 > b for a, b in segments)
            row.append(str(int(round(alpha))) + ("c" if cap else ""))
        rows.append(" ".join(row))
    print(name, width, strip_width, H)
    for r in rows:
        print(r)


print("# name width strip_width height, then one row of alphas a line")
strip("dash", 3.0, [(1.5, 7.5)], 12, True)  # u = 3: 0.5u to 2.5u in a strip of 4u
strip("dot", 1.0, [(1.0, 2.0)], 4, True)  # u = 2, dot length 0.5u
strip("solid", 3.0, [(0.0, 2.0)], 2, False)
