#!/usr/bin/env python3
"""Independent results of the geometry converter for its oracle test.

Every construction of the control-point converter is computed again here
from its formulas alone, with numpy for the arithmetic, numpy.linalg.solve
for the affine map of the freehand templates, shapely for the distances
recorded as widths and for the validity of areas, and the spherical Web
Mercator formulas for the 4326 to 3857 cases. Recorded widths and azimuths
are stored by the converter as single-precision floats; the back texts
here use the same rounded values.

    cd ostrel/cim_rule_engine_plugin/tests
    /usr/bin/python3 support/converter_oracle.py > data/converter_oracle.txt

(numpy and python3-shapely come with tools/install-deps.sh --oracles.)
Each output line: name|type|mode|points|attributes|vertices|path sizes|
texture-1D|texture-2D|valid|back text. mode "same" has the map's spatial
reference object as control reference (3857); "wgs84" gives control points
in 4326 for a 3857 map. An empty vertex field means no geometry.
"""
import math

import numpy as np
from shapely.geometry import LineString, MultiLineString, Point, Polygon

R = 6378137.0
DEG = 57.29577951308232
RAD = 0.017453292519943295

ARROW = '182.565900474787,-45.7867995202541;168.518322499998,-46.1645130152941;161.540829544091,-47.0210697043302;154.631768975544,-48.3187520119201;147.819000503632,-50.0523272365324;141.129995554764,-52.2148050064255;134.591726498242,-54.7974654672313;128.230557884394,-57.7898944434084;122.072140133628,-61.1800254317804;116.141306105117,-64.9541882578288;110.461970962165,-69.0971641985393;105.057035738043,-73.5922473495293;104.525900483, -74.066499501;99.9482949911404,-78.4213119890022;95.1563489218094,-83.5648856668933;90.7005203052691,-89.0022277244884;86.598776575528,-94.7114129278953;82.867657374508,-100.669419878131;79.5222078585182,-106.85222384132;76.5759180310078,-113.234893624693;74.0406683462315,-119.791692107727;71.9266818031702,-126.496180023073;70.242482722882,-133.321322568781;68.9948623755068,-140.239598421917;68.1888515955285,-147.223110714011;67.8277004957199,-154.243699520826'
LINE = '265.688300490379,-53.9525995254517;270.041630654845,-51.512119283598;274.584339688534,-49.4454257971433;279.284404496268,-47.767087888729;284.108692728699,-46.4889367309414;289.023196343466,-45.6199824443662;293.993271339414,-45.1663505821966;298.98388197389,-45.1312389491324;303.959847741568,-45.5148950589722;308.88609137375,-46.3146143898038;313.727886109918,-47.524759449096;318.451100498438,-49.1367995142937;321.756705585398,-50.3879299133613;324.870021536053,-52.0611352378231;327.737436040759,-54.1276023497343;330.309571292464,-56.5517460157207;332.542134288549,-59.29182169623;334.396679570686,-62.3006444000319;335.841271268089,-65.5264012250581;336.85103304356,-68.9135435933687;337.408576472081,-72.4037438156656;337.504300475121,-75.9368995130062;337.315400481,-123.046299517;337.08570048213,-180.206299513578;337.318828619647,-183.803531300584;337.072563770632,-187.399887634721;336.351261356194,-190.931763635499;335.167678275151,-194.336694816626;333.542747286502,-197.554461828092;331.50520679427,-200.528155490939;329.091092582302,-203.205183288614;326.343100488186,-205.538199514151;322.281433978857,-207.86169170046;318.025583666157,-209.80681094841;313.610705697576,-211.357489282359;309.073269894557,-212.50091707034;304.450758487579,-213.22764884012;299.78135648806,-213.531681305068;295.103636254828,-213.410502955289;290.456238860837,-212.865114804358;285.877554892272,-211.900022120284;281.405407316828,-210.523197209012;277.076739040904,-208.746013557879;272.92730773668,-206.583151883067;268.991390460021,-204.052478857142;265.301500499249,-201.17489951849'
ARROW_REF = [(182.565900474, -45.7867995202), (104.525900483, -74.066499501), (67.8277004957, -154.24369952)]
LINE_REF = [(265.68830049, -53.952599525), (337.315400481, -123.046299517), (265.301500499, -201.174899518)]


def parse(text):
    values = [float(t) for t in text.replace(";", ",").split(",") if t.strip() != ""]
    return [(values[i], values[i + 1]) for i in range(0, len(values) - 1, 2)]


class Mode:
    def __init__(self, name):
        self.name = name

    def to_map(self, p):
        if self.name == "same":
            return (p[0], p[1])
        lon, lat = p
        return (R * lon * RAD, R * math.log(math.tan(math.pi / 4 + lat * RAD / 2)))

    def from_map(self, p):
        if self.name == "same":
            return (p[0], p[1])
        x, y = p
        return (x / R * DEG, (2 * math.atan(math.exp(y / R)) - math.pi / 2) * DEG)


def mid(a, b):
    return ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)


def azimuth(a, b):
    v = math.atan2(b[0] - a[0], b[1] - a[1]) * DEG
    return v + 360 if v < 0 else v


def direction(a):
    return (math.sin(a * RAD), math.cos(a * RAD))


def add(p, s, v):
    return (p[0] + s * v[0], p[1] + s * v[1])


def left(d):
    n = math.hypot(d[0], d[1])
    return (-d[1] / n, d[0] / n)


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def f32(v):
    return float(np.float32(v))


def dist(a, b):
    return Point(a).distance(Point(b))


def side(a, b, c):
    cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
    return (cross > 0) - (cross < 0)


class Result:
    def __init__(self, paths, t1=0.0, t2=0.0, area=False):
        self.paths = paths
        self.t1 = t1
        self.t2 = t2
        self.area = area


def build(kind, p, attrs, mode):
    m = mode.to_map
    n = len(p)
    proj = lambda pts: [m(q) for q in pts]
    if kind == "GCT_Point":
        return Result([[m(p[0])]])
    if kind in ("GCT_Polyline",):
        return Result([proj(p)])
    if kind == "GCT_Polygon":
        return Result([proj(p)], area=True)
    if kind == "GCT_Arrow":
        return Result([proj(p[::-1])])
    if kind == "GCT_ArrowWithOffset":
        q = m(p[-1])
        body = proj(p[:-1][::-1])
        return Result([body], LineString(body[-2:]).distance(Point(q)))
    if kind == "GCT_UOrTShape":
        mm = mid(p[0], p[1])
        return Result([proj([p[2], mm])], dist(m(p[0]), m(mm)))
    if kind == "GCT_ArrowWithTail":
        mm = mid(p[1], p[2])
        return Result([proj([mm, p[0]])], dist(m(p[1]), m(mm)), azimuth(m(mm), m(p[1])))
    if kind == "GCT_TripleArrow":
        p0, p1, p2 = p[0], p[1], p[2]
        mm = mid(p0, p1)
        seg = LineString([p0, p1])
        f = seg.interpolate(seg.project(Point(p2)))
        d = f.distance(Point(p2))
        dv = sub(p1, p0)
        s = side(p0, p1, p2)
        nv = (dv[1], -dv[0]) if s < 0 else (-dv[1], dv[0])
        ln = math.hypot(*nv)
        e = add(mm, d / ln, nv)
        return Result([proj([mm, e])], dist(m(p0), m(mm)))
    if kind in ("GCT_ParallelLines", "GCT_ParallelLinesMidline", "GCT_T", "GCT_Hook"):
        q = m(p[-1])
        line = proj([p[1], p[0]] if kind == "GCT_Hook" else [p[0], p[1]])
        return Result([line], LineString(line).distance(Point(q)))
    if kind == "GCT_ParallelLinesWithTicks":
        line = proj([mid(p[0], p[2]), mid(p[1], p[3])])
        return Result([line], LineString(line).distance(Point(m(p[0]))))
    if kind == "GCT_Horns":
        line = proj([mid(p[0], p[1]), mid(p[2], p[3])])
        return Result([line], dist(m(p[0]), m(p[1])), dist(m(p[2]), m(p[3])))
    if kind == "GCT_TwoLine3Or4Pt":
        a, b, h = (p[0], p[1], p[2]) if n == 3 else (mid(p[1], p[2]), p[0], p[3])
        r = Result([proj([a, b]), proj([a, h])])
        if n == 4:
            r.t2 = azimuth(m(a), m(p[2]))
            r.t1 = dist(m(a), m(p[2]))
        return r
    if kind == "GCT_Circle":
        c, q = m(p[0]), m(p[1])
        r = dist(c, q)
        a0 = azimuth(c, q)
        return Result([[add(c, r, direction(a0 + 10 * k)) for k in range(33)]])
    if kind == "GCT_Circular":
        radius = attrs.get("Radius", 200.0)
        if radius <= 0:
            return None
        c = m(p[0])
        return Result([[add(c, radius, direction(20 * k)) for k in range(18)]], radius, area=True)
    if kind == "GCT_Rectangular":
        w = attrs.get("width", 200.0)
        if w <= 0:
            return None
        h = w / 2
        p0, p1 = m(p[0]), m(p[1])
        a = azimuth(p0, p1)
        ring = [add(p0, h, direction(a - 90)), add(p1, h, direction(a - 90)), add(p1, h, direction(a + 90)),
                add(p0, h, direction(a + 90))]
        return Result([ring], w, area=True)
    if kind == "GCT_Rectangular1Pt":
        w = max(attrs.get("width", 200.0), 0.0)
        ln = max(attrs.get("length", 200.0), 0.0)
        t = attrs.get("Orientation", 0.0) * RAD
        c = m(p[0])
        corner = lambda u, v: (c[0] + u * math.cos(t) - v * math.sin(t), c[1] + u * math.sin(t) + v * math.cos(t))
        return Result([[corner(-ln / 2, w / 2), corner(ln / 2, w / 2), corner(ln / 2, -w / 2),
                        corner(-ln / 2, -w / 2)]], area=True)
    if kind == "GCT_OpenTriangle":
        return Result([proj([p[1], p[0], p[2]])])
    if kind == "GCT_TwoLine":
        return Result([proj([p[0], p[1]]), proj([p[0], p[2]])])
    if kind == "GCT_FreehandU":
        mm = mid(p[1], p[2])
        r = dist(mm, p[2])
        a2 = azimuth(mm, p[2])
        a1 = azimuth(mm, p[1])
        if a2 > a1:
            a1 += 360
        pts = [p[3], p[2]]
        a = a2
        while a < a1:
            pts.append(add(mm, r, direction(a)))
            a += 10
        pts += [p[1], p[0]]
        # Simplifying drops the arc's first point, which repeats p2.
        projected = proj(pts)
        kept = [projected[0]]
        for q in projected[1:]:
            if math.hypot(q[0] - kept[-1][0], q[1] - kept[-1][1]) > 1e-6:
                kept.append(q)
        return Result([kept])
    if kind in ("GCT_FreehandLine", "GCT_FreehandArrow", "GCT_FreehandReverseArrow"):
        if kind == "GCT_FreehandLine" and n > 3:
            return Result([proj([p[0]] + p[2:] + [p[1]])])
        text, ref = (LINE, LINE_REF) if kind == "GCT_FreehandLine" else (ARROW, ARROW_REF)
        order = (1, 2, 0) if kind == "GCT_FreehandReverseArrow" else (0, 2, 1)
        targets = [m(p[i]) for i in order]
        a = np.array([[x, y, 1.0] for x, y in ref])
        bx = np.linalg.solve(a, np.array([t[0] for t in targets]))
        by = np.linalg.solve(a, np.array([t[1] for t in targets]))
        pts = [(bx[0] * x + bx[1] * y + bx[2], by[0] * x + by[1] * y + by[2]) for x, y in parse(text)]
        return Result([pts])
    raise ValueError(kind)


def back(kind, result, mode):
    v = [mode.from_map(q) for path in result.paths for q in path]
    first = [mode.from_map(q) for q in result.paths[0]]
    w, a = f32(result.t1), f32(result.t2)
    if kind == "GCT_Point":
        return v
    if kind == "GCT_Polyline":
        return v
    if kind == "GCT_Polygon":
        return v + [v[0]] if len(v) > 2 and v[-1] != v[0] else v
    if kind == "GCT_Arrow":
        return v[::-1]
    if kind == "GCT_ArrowWithOffset":
        s, e = first[-2], first[-1]
        return v[::-1] + [add(e, w, left(sub(e, s)))]
    if kind == "GCT_UOrTShape":
        l = left(sub(v[1], v[0]))
        return [add(v[1], w, l), add(v[1], -w, l), v[0]]
    if kind == "GCT_ArrowWithTail":
        return [v[1], add(v[0], w, direction(a)), add(v[0], w, direction(a - 180))]
    if kind == "GCT_TripleArrow":
        l = left(sub(v[0], v[1]))
        return [add(v[0], w, l), add(v[0], -w, l), v[1]]
    if kind == "GCT_ParallelLines":
        return [v[0], v[1], add(v[1], w, left(sub(v[1], v[0])))]
    if kind == "GCT_ParallelLinesMidline":
        return [v[0], v[1], add(v[1], w, left(sub(v[0], v[1])))]
    if kind == "GCT_T":
        return [v[0], v[1], add(v[0], w, left(sub(v[1], v[0])))]
    if kind == "GCT_Hook":
        return [v[1], v[0], add(v[0], w, left(sub(v[0], v[1])))]
    if kind == "GCT_ParallelLinesWithTicks":
        l = left(sub(v[1], v[0]))
        return [add(v[0], w, l), add(v[1], w, l), add(v[0], -w, l), add(v[1], -w, l)]
    if kind == "GCT_Horns":
        l = left(sub(v[1], v[0]))
        return [add(v[0], w / 2, l), add(v[0], -w / 2, l), add(v[1], a / 2, l), add(v[1], -a / 2, l)]
    if kind == "GCT_TwoLine3Or4Pt":
        if w > 0:
            return [v[1], add(v[0], w, direction(a - 180)), add(v[0], w, direction(a)), v[3]]
        return [v[0], v[1], v[3]]
    if kind == "GCT_Circle":
        return [mid(v[0], v[18]), v[0]]
    if kind == "GCT_Circular":
        return [mid(v[0], v[9])]
    if kind == "GCT_Rectangular":
        return [mid(v[0], v[3]), mid(v[1], v[2])]
    if kind == "GCT_Rectangular1Pt":
        return [mid(mid(v[1], v[2]), mid(v[0], v[3]))]
    if kind == "GCT_OpenTriangle":
        return [v[1], v[0], v[2]]
    if kind == "GCT_TwoLine":
        return [v[0], v[1], v[3]] if len(v) > 3 else []
    if kind == "GCT_FreehandU":
        return [v[-1], v[-2], v[1], v[0]]
    if kind == "GCT_FreehandLine":
        return [v[0], v[-1], v[22]] if len(v) >= 46 else []
    if kind == "GCT_FreehandArrow":
        return [v[0], v[-1], v[12]] if len(v) >= 26 else []
    if kind == "GCT_FreehandReverseArrow":
        return [v[-1], v[0], v[12]] if len(v) >= 26 else []
    raise ValueError(kind)


def text(points, fmt="%.17g"):
    return ";".join((fmt % x) + "," + (fmt % y) for x, y in points)


# Control points in metres for "same"; the "wgs84" cases scale them to a
# few kilometres around 10 E 50 N.
CASES = [
    ("GCT_Point", [[(3, 4)], [(-7.5, 2), (1, 1)]], {}),
    ("GCT_Polyline", [[(0, 0), (10, 5)], [(0, 0), (10, 5), (20, 0), (30, 7)]], {}),
    ("GCT_Polygon", [[(0, 0), (0, 10), (10, 0)], [(0, 0), (0, 10), (10, 10), (10, 0)]], {}),
    ("GCT_Arrow", [[(0, 0), (10, 5)], [(0, 0), (10, 5), (20, 0)]], {}),
    ("GCT_ArrowWithOffset", [[(0, 0), (40, 0), (30, 6)], [(0, 0), (40, 0), (30, -6)],
                             [(0, 0), (20, 10), (40, 0), (35, 8)]], {}),
    ("GCT_UOrTShape", [[(0, 0), (4, 0), (2, 5)], [(0, 0), (4, 0), (2, -5)]], {}),
    ("GCT_ArrowWithTail", [[(50, 0), (0, -5), (0, 5)], [(50, 10), (0, 5), (3, -5)]], {}),
    ("GCT_TripleArrow", [[(0, 0), (10, 0), (5, 3)], [(0, 0), (10, 0), (5, -3)], [(0, 0), (10, 0), (14, 3)]], {}),
    ("GCT_ParallelLines", [[(0, 0), (10, 0), (5, 3)], [(0, 0), (10, 0), (5, -3)], [(0, 0), (10, 0), (1, 1), (5, 4)]], {}),
    ("GCT_ParallelLinesMidline", [[(0, 0), (10, 0), (5, 3)], [(0, 0), (10, 2), (5, -3)]], {}),
    ("GCT_ParallelLinesWithTicks", [[(0, 2), (10, 2), (0, -2), (10, -2)], [(0, 0), (10, 5), (1, -3), (12, 1)]], {}),
    ("GCT_Horns", [[(0, 2), (0, -2), (10, 3), (10, -3)], [(0, 1), (1, -2), (10, 4), (11, -4)]], {}),
    ("GCT_Hook", [[(0, 0), (10, 0), (5, 3)], [(0, 0), (10, 0), (5, -3)]], {}),
    ("GCT_T", [[(0, 0), (10, 0), (5, 3)], [(0, 0), (10, 0), (5, -3)]], {}),
    ("GCT_TwoLine3Or4Pt", [[(0, 0), (10, 0), (0, 10)], [(0, 0), (10, -5), (10, 5), (20, 0)],
                           [(0, 0), (10, -5), (10, 5), (20, 0), (30, 1)]], {}),
    ("GCT_Circle", [[(0, 0), (0, 10)], [(5, 5), (12, 9), (1, 1)]], {}),
    ("GCT_Circular", [[(0, 0)], [(30, -20), (1, 1)]], {}),
    ("GCT_Rectangular", [[(0, 0), (100, 0)], [(0, 0), (60, 80)]], {}),
    ("GCT_Rectangular1Pt", [[(0, 0)], [(40, 30)]], {}),
    ("GCT_OpenTriangle", [[(0, 0), (10, 5), (10, -5)], [(0, 0), (-3, 8), (4, 9)]], {}),
    ("GCT_TwoLine", [[(0, 0), (10, 5), (10, -5)], [(0, 0), (-3, 8), (4, 9)]], {}),
    ("GCT_FreehandU", [[(-10, 10), (-10, 0), (10, 0), (10, 10)], [(-8, 12), (-10, 0), (10, 3), (12, 14)]], {}),
    ("GCT_FreehandLine", [[(0, 0), (10, 0), (5, 5)], [(0, 0), (10, 0), (2, 1), (4, 2)],
                          [(0, 0), (30, 0), (5, 5), (15, 8), (25, 4)]], {}),
    ("GCT_FreehandArrow", [[(0, 0), (10, 0), (5, 5)], [(0, 0), (10, 0), (5, 0)], [(3, 1), (40, 20), (25, 2), (9, 9)]], {}),
    ("GCT_FreehandReverseArrow", [[(0, 0), (10, 0), (5, 5)], [(3, 1), (40, 20), (25, 2)]], {}),
]

ATTRIBUTE_CASES = {
    "GCT_Circular": [{}, {"Radius": 150.0}, {"Radius": 35.5}],
    "GCT_Rectangular": [{}, {"width": 20.0}],
    "GCT_Rectangular1Pt": [{}, {"width": 20.0, "length": 100.0, "Orientation": 90.0},
                           {"width": 15.0, "length": 40.0, "Orientation": -30.0}],
}


def scaled(points, mode):
    if mode.name == "same":
        return points
    return [(10 + x / 2000.0, 50 + y / 2000.0) for x, y in points]


def main():
    for mode in (Mode("same"), Mode("wgs84")):
        for kind, point_sets, _ in CASES:
            for index, points in enumerate(point_sets):
                for attrs_index, attrs in enumerate(ATTRIBUTE_CASES.get(kind, [{}])):
                    p = scaled(points, mode)
                    name = "%s_%s_%d_%d" % (kind[4:], mode.name, index, attrs_index)
                    result = build(kind, p, attrs, mode)
                    attr_text = ";".join("%s=%.17g" % kv for kv in sorted(attrs.items()))
                    if result is None:
                        print("|".join([name, kind, mode.name, text(p), attr_text, "", "", "0", "0", "", ""]))
                        continue
                    vertices = [q for path in result.paths for q in path]
                    sizes = ",".join(str(len(path)) for path in result.paths)
                    valid = ""
                    if result.area:
                        valid = "1" if Polygon(result.paths[0]).is_valid else "0"
                    print("|".join([name, kind, mode.name, text(p), attr_text, text(vertices), sizes,
                                    "%.17g" % result.t1, "%.17g" % result.t2, valid,
                                    text(back(kind, result, mode), "%.10f")]))


if __name__ == "__main__":
    main()
