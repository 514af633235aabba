# Expected one-tile textures of the layers in texture_cases.txt: the tile's
# frame, its identifier, the texture angle, the effects left on the result
# and drawn inside the tile, and where the tile's graphics sit (marker
# points, the dash, wave or hatch segment). Numbers are written with repr,
# so a C++ reader gets the same doubles. From ostrel/cim_rasterizer:
#   /usr/bin/python3 tests/tools/make_texture_tiles.py tests/data/texture_cases.txt > tests/data/texture_tiles.tsv
#
# The rules this follows:
# - A dash template of odd length is doubled; its period is the sum. A
#   dash before other effects: the tile draws the layer from that dash on
#   and is as high as those effects reach (offsets move, waves widen by half
#   the amplitude's size, arrows by their width, then half the stroke
#   width); the effects before the dash stay on the result. A dash last:
#   the tile is the period by the stroke width and draws that dash alone.
#   A full-pattern ending becomes no constraint; a full-gap ending becomes
#   no constraint with an offset along the line of minus the first dash.
# - A wave last (not a random one) tiles two periods, from -2P to 4P along
#   the line, as high as the stroke width (halved unless joins are mitred)
#   plus half the amplitude's size on each side (a wave of a negative
#   amplitude draws as the positive one does).
# - Markers along a line: the tile is the template's sum long and as high
#   as the marker's box; markers at fmod(offset along, period) and then one
#   step of the template after the other, plus two more: the first one
#   period on (the last x) and the last one period back, so that a marker
#   cut by either end of the tile is whole across it; with half-gap endings
#   they start at half the last step and there are no extra ones.
# - Markers inside a polygon: each offset is brought to within half its
#   step by adding or subtracting whole steps until its size is at most
#   half the step, so an offset of one and a half steps ends at +half a
#   step and one of minus one and a half at -half a step. The tile is one
#   step wide and one step high round the marker's box (two steps when odd
#   rows are shifted), moved by the offsets. The row at the offset is an
#   unshifted row whatever number of steps was taken off the y offset:
#   markers at (bx, by) and, with shifted odd rows, (bx - stepX/2, by + stepY)
#   and (bx + stepX/2, by + stepY): the shifted marker sits on both sides of
#   the tile, so each side holds it whole.
# - Hatches: one separation long, half a separation above and below the
#   line; the texture turns by the hatch's rotation as given.
# - A simple marker's box: the half size (with the outline) square turned
#   by its rotation (clockwise when it says so), then moved by its offsets.
import math
import sys
from fractions import Fraction

import numpy as np


def num(v):
    return repr(float(v))


def marker_box(text):
    size, outline, rotation, clockwise, ox, oy = (float(v) for v in text.split())
    h = (size + outline) * 0.5
    a = math.radians(rotation) * (-1.0 if clockwise else 1.0)
    turn = np.array([[math.cos(a), -math.sin(a)], [math.sin(a), math.cos(a)]])
    corners = turn @ np.array([[-h, h, h, -h], [-h, -h, h, h]])
    lo, hi = corners.min(axis=1), corners.max(axis=1)
    return np.array([lo[0] + ox, lo[1] + oy, hi[0] + ox, hi[1] + oy])


def within_half_step(value, step):
    # The whole steps the adding or subtracting takes, worked out exactly.
    v, s = Fraction(value), Fraction(step)
    if v > s / 2:
        v -= math.ceil((v - s / 2) / s) * s
    elif v < -s / 2:
        v += math.ceil((-s / 2 - v) / s) * s
    return float(v)


def parse_effects(text):
    if text == "-":
        return []
    out = []
    for item in text.split(";"):
        words = item.split()
        out.append((words[0], [float(w) for w in words[1:]]))
    return out


def effect_text(effect):
    kind, values = effect
    if kind == "dashes":
        return "dashes %s %s" % (int(values[0]), num(values[1]))
    return kind


def dash_period(values):
    template = values[2:]
    if len(template) % 2 == 1:
        template = template + template
    return template, float(np.sum(template)) if template else 0.0


def adjusted(effect, template):
    kind, values = effect
    ending, along = int(values[0]), values[1]
    if ending == 2:
        ending = 0
    elif ending == 4:
        ending, along = 0, -template[0]
    return (kind, [ending, along] + values[2:])


def layer_reach(effects, width):
    lo = hi = 0.0
    for kind, values in effects:
        if kind == "offset":
            lo += values[0]
            hi += values[0]
        elif kind == "wave":
            lo -= abs(values[1]) / 2
            hi += abs(values[1]) / 2
        elif kind == "arrow":
            lo -= values[0]
            hi += values[0]
    return lo - width / 2, hi + width / 2


def stroke_tile(params, effects):
    width, join = float(params[0]), int(params[1])
    if not effects:
        return None
    for i, effect in enumerate(effects[:-1]):
        if effect[0] == "dashes":
            template, p = dash_period(effect[1])
            if p <= 0:
                return None
            inner = [adjusted(effect, template)] + effects[i + 1:]
            lo, hi = layer_reach(inner, width)
            return dict(frame=[0, lo, p, hi], carried=effects[:i], inner=inner, graphics=[[0, 0, p, 0]])
    kind, values = effects[-1]
    if kind == "dashes":
        template, p = dash_period(values)
        if p <= 0:
            return None
        return dict(frame=[0, -width / 2, p, width / 2], carried=effects[:-1],
                    inner=[adjusted(effects[-1], template)], graphics=[[0, 0, p, 0]])
    if kind == "wave" and int(values[2]) <= 2:
        period, amplitude = values[0], values[1]
        w = width if join == 0 else width / 2
        reach = w + abs(amplitude) / 2
        return dict(frame=[0, -reach, 2 * period, reach], carried=effects[:-1], inner=[effects[-1]],
                    graphics=[[-2 * period, 0, 4 * period, 0]])
    return None


def along_tile(params, marker):
    endings, along = int(params[0]), float(params[1])
    template = [float(v) for v in params[2:]]
    p = float(np.sum(template))
    box = marker_box(marker)
    half_gap = endings == 2
    start = math.fmod(along, p)
    x = template[-1] / 2 if half_gap else start
    xs = []
    for step in template:
        xs.append(x)
        x += step
    if not half_gap:
        xs.append(x)
        xs.append(x - template[-1] - p)
    return dict(frame=[0, box[1], p, box[3]], carried=[], inner=[], graphics=[[v, 0] for v in xs])


def inside_tile(params, marker):
    step_x, step_y, offset_x, offset_y, odd, angle = (float(v) for v in params)
    sx, sy = abs(step_x), abs(step_y)
    bx, by = within_half_step(offset_x, sx), within_half_step(offset_y, sy)
    box = marker_box(marker)
    fx = (sx - (box[2] - box[0])) / 2
    fy = (sy - (box[3] - box[1])) / 2
    frame = np.array([box[0] - fx, box[1] - fy, box[2] + fx, box[3] + fy + (sy if odd else 0.0)])
    frame += np.array([bx, by, bx, by])
    points = [[bx, by]]
    if odd:
        points.append([bx - sx / 2, by + sy])
        points.append([bx + sx / 2, by + sy])
    return dict(frame=list(frame), angle=angle, carried=[], inner=[], graphics=points)


def hatch_tile(params):
    separation, rotation = float(params[0]), float(params[1])
    s = abs(separation)
    return dict(frame=[0, -s / 2, s, s / 2], angle=rotation, carried=[], inner=[], graphics=[[0, 0, s, 0]])


def main():
    print("# Made by /usr/bin/python3 tests/tools/make_texture_tiles.py tests/data/texture_cases.txt"
          " > tests/data/texture_tiles.tsv (from ostrel/cim_rasterizer)")
    print("# name\tkind\tlayer index\tparameters\teffects\tmarker\tidentifier (none when not converted)\t"
          "frame xmin ymin xmax ymax\ttexture angle\teffects left on the result\teffects drawn in the tile\t"
          "graphics (points x y, segments x0 y0 x1 y1; separated by ;)")
    with open(sys.argv[1]) as cases:
        for line in cases:
            if line.startswith("#") or not line.strip():
                continue
            name, kind, index, params, effects, marker = line.rstrip("\n").split("\t")
            words = params.split()
            if kind == "stroke":
                tile = stroke_tile(words, parse_effects(effects))
            elif kind == "along":
                tile = along_tile(words, marker)
            elif kind == "inside":
                tile = inside_tile(words, marker)
            else:
                tile = hatch_tile(words)
            head = [name, kind, index, params, effects, marker]
            if tile is None:
                print("\t".join(head + ["none", "-", "-", "-", "-", "-"]))
                continue
            listed = lambda effects: ";".join(effect_text(e) for e in effects) or "-"
            print("\t".join(head + [
                index + "_0",
                " ".join(num(v) for v in tile["frame"]),
                num(tile["angle"]) if "angle" in tile else "-",
                listed(tile["carried"]),
                listed(tile["inner"]),
                ";".join(" ".join(num(v) for v in g) for g in tile["graphics"]),
            ]))


main()
