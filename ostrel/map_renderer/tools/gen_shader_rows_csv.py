#!/usr/bin/env python3
"""Expected centre pixels of the sequence shader rows, worked out from the
point, line and area programs' formulas (premultiplied colour, the alpha
steps, the halo's texture shift, the texture matrices), for the shader set
tests.

    python3 ostrel/map_renderer/tools/gen_shader_rows_csv.py \
        > ostrel/map_renderer/tests/data/shader_rows.csv

Each row draws one 4 x 4 pixel quad through one program into a 4 x 4 frame
(one map unit a pixel, the frame centred on the map's origin) and reads the
centre pixel back. The texture is 4 x 8 pixels of premultiplied grey: its
upper half (v at least 0.5) holds alpha A in every byte, its lower half
alpha B. Point and line quads place their corners by pixel offsets with
texture coordinates (0.5, t); area quads place them on the map with
(0, t). Halos draw in the selection colour, opaque red; pick rows draw the
id 0x030201, which reads back as (1, 2, 3, 255).

Columns: what, format (1 point, 2 line, 3 area), program (1 normal, 2 halo,
3 pick), A, B, the vertex colour's r, g, b, a, t, the line halo's texture
offset, the orientation mode, the map's rotation and the sequence's angle
in degrees, then the expected r, g, b, a.
"""
import math

SELECTION = (1.0, 0.0, 0.0, 1.0)
PICK_ID = (1, 2, 3, 255)
NOTHING = (0, 0, 0, 0)
LINE_CLEAR_BELOW = 0.005882  # 1.5 / 255
PICK_AT_LEAST = 1.0 / 256.0

# (what, format, program, A, B, colour, t, halo offset, mode, map rotation, angle)
WHITE = (255, 255, 255, 255)
ROWS = [
    ("point normal: texel times premultiplied colour", 1, 1, 128, 0, (255, 128, 0, 255), 0.75, 0, 0, 0, 0),
    ("point normal under vertex alpha 128", 1, 1, 128, 0, (255, 128, 0, 128), 0.75, 0, 0, 0, 0),
    ("point halo reads t - 0.5", 1, 2, 255, 64, WHITE, 0.75, 0, 0, 0, 0),
    # 0.5 x 1/255 = 0.00196 and 0.5 x 3/255 = 0.0059 against 1/256.
    ("point pick: texel 0.5 under vertex alpha 0.004 does not pick", 1, 3, 128, 0, (9, 9, 9, 1), 0.75, 0, 0, 0, 0),
    ("point pick: texel 0.5 under vertex alpha 0.012 picks", 1, 3, 128, 0, (9, 9, 9, 3), 0.75, 0, 0, 0, 0),
    # 1/255 = 0.0039 is below 0.005882 but not below 1/256.
    ("line normal: texel alpha 0.004 draws nothing", 2, 1, 1, 0, WHITE, 0.75, 0, 0, 0, 0),
    ("line normal: texel alpha 0.008 draws", 2, 1, 2, 0, WHITE, 0.75, 0, 0, 0, 0),
    ("line pick: texel alpha 0.004 picks", 2, 3, 1, 0, WHITE, 0.75, 0, 0, 0, 0),
    ("line pick: a transparent texel does not", 2, 3, 0, 0, WHITE, 0.75, 0, 0, 0, 0),
    ("line halo with offset 0.5 reads t - 0.5", 2, 2, 255, 64, WHITE, 0.75, 0.5, 0, 0, 0),
    ("line halo with offset 0 reads t", 2, 2, 255, 64, WHITE, 0.75, 0.0, 0, 0, 0),
    ("area normal shifts by half a unit", 3, 1, 255, 64, WHITE, 0.25, 0, 0, 0, 0),
    ("area halo does not", 3, 2, 255, 64, WHITE, 0.25, 0, 0, 0, 0),
    ("area pick covers a transparent pattern", 3, 3, 0, 0, WHITE, 0.25, 0, 0, 0, 0),
    # The texture matrix turns the pattern by the sequence's angle plus,
    # unless the sequence is aligned to the map (mode 1), the map's turn.
    ("area normal on a map turned half round turns its pattern", 3, 1, 255, 64, WHITE, 0.25, 0, 0, 180, 0),
    ("area normal aligned to the map leaves the map's turn out", 3, 1, 255, 64, WHITE, 0.25, 0, 1, 180, 0),
    ("area normal aligned to the map turns by its own angle", 3, 1, 255, 64, WHITE, 0.25, 0, 1, 180, 180),
    ("area normal: its own angle and the map's add up", 3, 1, 255, 64, WHITE, 0.25, 0, 0, 180, 180),
    ("area halo aligned to the map leaves the map's turn out", 3, 2, 255, 64, WHITE, 0.75, 0, 1, 180, 0),
    ("area halo on a map turned half round turns its pattern", 3, 2, 255, 64, WHITE, 0.75, 0, 0, 180, 0),
]


def texel(a, b, v):
    """Premultiplied grey texel at texture v, clamped to the texture."""
    v = min(max(v, 0.0), 1.0)
    alpha = (a if v >= 0.5 else b) / 255.0
    return (alpha, alpha, alpha, alpha)


def turned(angle_deg, s, t):
    """The area texture matrix at one map unit a pixel and tile aspect 1."""
    r = math.radians(angle_deg)
    c, n = math.cos(r), math.sin(r)
    return (c * s - n * t, n * s + c * t)


def premultiplied_tint(tex, colour):
    """texel.rgb *= colour.a; texel * colour."""
    rgb = [tex[k] * colour[3] * colour[k] for k in range(3)]
    return (*rgb, tex[3] * colour[3])


def expected(fmt, program, a, b, colour_bytes, t, halo_offset, mode, map_rotation, angle):
    colour = tuple(c / 255.0 for c in colour_bytes)
    if fmt == 3:
        if program == 3:
            return PICK_ID
        turn = angle + (0 if mode == 1 else map_rotation)
        s_t = turned(turn, 0.0, t)
        shift = 0.5 if program == 1 else 0.0
        tex = texel(a, b, s_t[1] + shift)
        out = premultiplied_tint(tex, colour) if program == 1 else tuple(tex[k] * colour[k] for k in range(4))
    elif program == 3:
        tex = texel(a, b, t)
        seen = tex[3] * (colour[3] if fmt == 1 else 1.0)
        return PICK_ID if seen >= PICK_AT_LEAST else NOTHING
    elif program == 2:
        tex = texel(a, b, t - (0.5 if fmt == 1 else halo_offset))
        out = tuple(tex[k] * SELECTION[k] for k in range(4))
    else:
        tex = texel(a, b, t)
        if fmt == 2 and tex[3] < LINE_CLEAR_BELOW:
            tex = (0.0, 0.0, 0.0, 0.0)
        out = premultiplied_tint(tex, colour)
    return tuple(int(math.floor(x * 255.0 + 0.5)) for x in out)


def main():
    print("# made by ostrel/map_renderer/tools/gen_shader_rows_csv.py")
    for what, fmt, program, a, b, colour, t, offset, mode, rotation, angle in ROWS:
        rgba = expected(fmt, program, a, b, colour, t, offset, mode, rotation, angle)
        fields = [what, fmt, program, a, b, *colour, t, offset, mode, rotation, angle, *rgba]
        print(",".join(str(f) for f in fields))


if __name__ == "__main__":
    main()
