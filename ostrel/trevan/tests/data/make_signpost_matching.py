#!/usr/bin/env python3
"""Signpost matching cases and the sign expected at each route record.

Each case is a route over street features (whole edges either way, a
partial first and last edge) and the rows of a signpost streets table:
signs laid along stretches of the route, some followed to their end, some
left early, run past the route's end, given a foreign edge table, a part
of an edge that no route end meets, or a decoy definition first at a
position. Cases 0-3 number the sign edges from 1, cases 4-7 from 0 (the
last edge at position 0, looked for within the ten records after the first
edge).

The expected sign of record i is worked out here from the matching rule
alone: the sign's first edge (position 1) is record i - 1's part; numbered
from 1, positions 2, 3, ... follow on records i, i + 1, ... without a gap
and without running past the route; numbered from 0, position 0 is one of
records i .. i + 9. A position is met by the first of its definitions on
the record's source, when that definition's feature is the record's and
the two parts share an end in a way that keeps their directions together.
Of the signs that apply, the one with the earliest row on record i - 1's
feature wins. Record 0 never has a sign.

Output rows:
  edge,case,signpost_id,sequence,fid,from,to,foreign
  record,case,index,fid,from,to,expected_signpost_id
"""
import random

TOLERANCE = 1e-6
STREETS = 1
FOREIGN = -1


def sign(x):
    return (x > 0) - (x < 0)


def same(a, b):
    return abs(a - b) < TOLERANCE


def directions_agree(rf, rt, df, dt):
    if same(rt, df) or same(rf, dt):
        s = sign(df - dt)
    elif same(rt, dt) or same(rf, df):
        s = sign(dt - df)
    else:
        return False
    return s == sign(rt - rf)


def position_met(record, definitions):
    on_source = [d for d in definitions if d["source"] == STREETS]
    if not on_source:
        return False
    d = on_source[0]
    return d["fid"] == record["fid"] and directions_agree(record["from"], record["to"], d["from"], d["to"])


def expected_signs(route, rows):
    from_zero = min(r["sequence"] for r in rows) == 0
    signs = {}
    for r in rows:
        positions = signs.setdefault(r["signpost_id"], {})
        positions.setdefault(r["sequence"], []).append(
            {"source": FOREIGN if r["foreign"] else STREETS, "fid": r["fid"], "from": r["from"], "to": r["to"]})
    result = [-1]
    for i in range(1, len(route)):
        previous = route[i - 1]
        order = []
        for r in rows:
            if r["fid"] == previous["fid"] and r["signpost_id"] not in order:
                order.append(r["signpost_id"])
        found = -1
        for sign_id in order:
            positions = signs[sign_id]
            if 1 not in positions or not position_met(previous, positions[1]):
                continue
            if from_zero:
                if 0 not in positions:
                    continue
                window = route[i:min(i + 10, len(route))]
                applies = any(position_met(record, positions[0]) for record in window)
            else:
                last = max(positions)
                if last < 2 or i - 1 + last > len(route):
                    continue
                applies = all(position_met(route[i - 2 + k], positions.get(k, []))
                              for k in range(2, last + 1))
            if applies:
                found = sign_id
                break
        result.append(found)
    return result


def make_route(rng, count):
    route = []
    for _ in range(count):
        fid = rng.randint(1, 40)
        if rng.random() < 0.5:
            route.append({"fid": fid, "from": 0.0, "to": 1.0})
        else:
            route.append({"fid": fid, "from": 1.0, "to": 0.0})
    route[0]["from"] = 0.25 if route[0]["to"] == 1.0 else 0.75
    route[-1]["to"] = 0.6 if route[-1]["from"] == 0.0 else 0.4
    return route


def definition_of(rng, record):
    """A definition the record meets, in one of the forms that meet it."""
    choice = rng.random()
    if choice < 0.4:
        return record["fid"], record["from"], record["to"]
    if choice < 0.7:
        return record["fid"], 0.0, 1.0
    return record["fid"], 1.0, 0.0


def make_rows(rng, route, from_zero, sign_count):
    rows = []
    for sign_id in range(1, sign_count + 1):
        start = rng.randrange(0, len(route) - 1)
        path = []
        if from_zero:
            gap = rng.randint(1, 13)
            path.append((1, start))
            path.append((0, start + gap))
        else:
            for k in range(1, rng.randint(2, 5) + 1):
                path.append((k, start + k - 1))
        for sequence, index in path:
            if index < len(route):
                fid, f, t = definition_of(rng, route[index])
            else:
                fid, f, t = rng.randint(1, 40), 0.0, 1.0
            fault = rng.random()
            foreign = False
            if fault < 0.06:
                fid = rng.randint(41, 60)
            elif fault < 0.12:
                f, t = 0.2, 0.7
            elif fault < 0.18:
                foreign = True
            elif fault < 0.24:
                # A decoy first: only the first definition on the source counts.
                rows.append({"signpost_id": sign_id, "sequence": sequence, "fid": rng.randint(41, 60),
                             "from": 0.0, "to": 1.0, "foreign": False})
            elif fault < 0.30:
                # A foreign definition first is passed over.
                rows.append({"signpost_id": sign_id, "sequence": sequence, "fid": rng.randint(41, 60),
                             "from": 0.0, "to": 1.0, "foreign": True})
            rows.append({"signpost_id": sign_id, "sequence": sequence, "fid": fid, "from": f, "to": t,
                         "foreign": foreign})
    # Rows of different signs interleave, so the row order decides between
    # signs sharing a first edge.
    rng.shuffle(rows)
    return rows


def main():
    rng = random.Random(194)
    print("kind,case,a,b,c,d,e,f")
    for case in range(8):
        from_zero = case >= 4
        route = make_route(rng, 45)
        rows = make_rows(rng, route, from_zero, 30)
        if from_zero and min(r["sequence"] for r in rows) != 0:
            raise SystemExit("a case numbered from 0 without position 0")
        for r in rows:
            print("edge,%d,%d,%d,%d,%.17g,%.17g,%d" % (case, r["signpost_id"], r["sequence"], r["fid"],
                                                     r["from"], r["to"], int(r["foreign"])))
        for index, (record, expected) in enumerate(zip(route, expected_signs(route, rows))):
            print("record,%d,%d,%d,%.17g,%.17g,%d" % (case, index, record["fid"], record["from"],
                                                    record["to"], expected))


if __name__ == "__main__":
    main()
