#!/usr/bin/env python3
# Expected levels of tiled_service.json for scale bounds written to 17
# significant digits: a level is inside when low <= scale <= high, either
# bound counting as met within a relative tolerance of 1e-9.
# Run: python3 level_matching.py > level_matching.csv
import json, math, os

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "tiled_service.json")) as f:
    lods = json.load(f)["tileInfo"]["lods"]
scales = [lod["scale"] for lod in lods]

def inside(scale, low, high):
    return (scale >= low or math.isclose(scale, low, rel_tol=1e-9)) and \
           (scale <= high or math.isclose(scale, high, rel_tol=1e-9))

cases = [
    (scales[7], scales[0]),            # both ends on a level
    (scales[3], scales[3]),            # one level exactly
    (scales[3] * (1 + 5e-10), scales[1] * (1 - 5e-10)),  # just inside the tolerance
    (scales[3] * (1 + 5e-8), scales[1] * (1 - 5e-8)),    # beyond it
    (1e6, 1e7),                        # round bounds around levels 6 and 7
    (scales[0], scales[7]),            # first bound larger: none
]
print("low,high,levels")
for low, high in cases:
    levels = [lod["level"] for lod in lods if inside(lod["scale"], low, high)]
    print("%.17g,%.17g,%s" % (low, high, ";".join(str(l) for l in levels)))
