#!/usr/bin/env python3
"""Writes the query-filter fixture of the storage tests:

  filter_points.sql  the sqlite3 script that makes the test file: a
                     geodatabase marker table, 10,000 grid points with an
                     R*Tree index and NULL shapes, a view over the current
                     rows, and a table with a column of every kind.
                     (sqlite3 points.db < filter_points.sql makes the file.)
  filter_cases.tsv   one query filter per line and the ids (or first-column
                     values) a brute-force filter over the same rows finds.

Run from this folder:  python3 make_filter_fixture.py
The rows are made by the script itself, run here through Python's sqlite3
(the system's SQLite 3.40); the expected rows come from plain Python tests on
the x and y columns, never from the R*Tree or any SQL spatial condition.

Points: OBJECTID = 100 * y + x + 1 for the integer grid x, y in 0..99.
A point's shape is NULL when OBJECTID % 97 = 0; rows with OBJECTID % 10 = 3
are old versions (gdb_to_date in the past), left out of the view.
"""
import sqlite3
import struct

GRID = 100


def null_shape(oid):
    return oid % 97 == 0


def archived(oid):
    return oid % 10 == 3


def coordinate_rows():
    # Little-endian doubles of the grid values: SQLite 3.40 has no function
    # that turns a number into its bytes, so the script joins this table.
    return ",\n".join("(%d, X'%s')" % (v, struct.pack("<d", float(v)).hex().upper())
                      for v in range(GRID))


SCRIPT = """-- Made by make_filter_fixture.py; run: sqlite3 points.db < filter_points.sql
PRAGMA page_size = 4096;
BEGIN;
-- A geodatabase: dates are stored as Julian day numbers.
CREATE TABLE GDB_Items(ObjectID integer primary key, Name text);
CREATE TEMP TABLE coordinate_bytes(v integer primary key, le blob);
INSERT INTO coordinate_bytes VALUES
%(coordinates)s;
CREATE TABLE points(OBJECTID integer primary key, x integer, y integer,
  gdb_from_date realdate, gdb_to_date realdate, shape geometryblob);
-- GeoPackage blobs: "GP", version 0, little-endian flags without envelope,
-- srs 0, then WKB of a point.
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999)
INSERT INTO points
SELECT i + 1, i %% 100, i / 100, 2459000.5,
  CASE WHEN (i + 1) %% 10 = 3 THEN 2459001.5 ELSE julianday('9999-12-31 23:59:59') END,
  CASE WHEN (i + 1) %% 97 = 0 THEN NULL
       ELSE CAST(X'4750000100000000' || X'0101000000' || bx.le || bb.le AS blob) END
FROM n JOIN coordinate_bytes bx ON bx.v = i %% 100 JOIN coordinate_bytes bb ON bb.v = i / 100;
CREATE VIRTUAL TABLE rtree_points_shape USING rtree(id, minx, maxx, miny, maxy);
INSERT INTO rtree_points_shape SELECT OBJECTID, x, x, y, y FROM points WHERE shape IS NOT NULL;
CREATE VIEW points_evw AS SELECT * FROM points
  WHERE gdb_to_date = julianday('9999-12-31 23:59:59');
-- One column of every kind, and a row of NULLs.
CREATE TABLE typed(OBJECTID integer primary key, i16 smallint, i32 int32, i64 integer,
  guid uuidtext, f32 float, f64 double, d realdate, t text, doc xmltext, b blob,
  shape geometryblob, r rasterblob, gid globalidblob);
INSERT INTO typed VALUES (1, -7, 70000, 1099511627776,
  '{0123ABCD-EF01-4567-89AB-CDEF01234567}', 0.5, 0.1, 2440588.0, 'text', '<a/>', X'00FF',
  CAST(X'4750000100000000' || X'0101000000' || X'0000000000000840' || X'0000000000001040' AS blob),
  X'01', '{A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D}');
INSERT INTO typed(OBJECTID) VALUES (2);
COMMIT;
"""

# Search areas. R: x from 10.5 to 20.5 (off the grid), y from 30 to 35 (on
# grid lines), so it has interior points and points on its boundary.
R = (10.5, 30, 20.5, 35)
P = (42, 17)
NEAR_R = "x between 9 and 22 and y between 28 and 37"
ROWS_OF_R = "y between 29 and 36"


def in_closed(p, box):
    return box[0] <= p[0] <= box[2] and box[1] <= p[1] <= box[3]


def in_interior(p, box):
    return box[0] < p[0] < box[2] and box[1] < p[1] < box[3]


def on_boundary(p, box):
    return in_closed(p, box) and not in_interior(p, box)


def rect_wkt(box):
    x0, y0, x1, y1 = box
    return "POLYGON ((%g %g, %g %g, %g %g, %g %g, %g %g))" % (x0, y0, x0, y1, x1, y1, x1, y0, x0, y0)


def point_wkt(p):
    return "POINT (%g %g)" % p


# Where clauses as SQL for the statement and as Python for the oracle.
WHERE = {
    "": lambda p, oid: True,
    NEAR_R: lambda p, oid: 9 <= p[0] <= 22 and 28 <= p[1] <= 37,
    ROWS_OF_R: lambda p, oid: 29 <= p[1] <= 36,
    "OBJECTID <= 20": lambda p, oid: oid <= 20,
    "x > 95": lambda p, oid: p[0] > 95,
}

# Relation tests of a point row against the search geometry.
def relation_test(code, relate, search):
    if search[0] == "R":
        box = search[1]
        tests = {
            1: {"T********": lambda p: in_interior(p, box),
                "*T*******": lambda p: on_boundary(p, box),
                "FF*FF****": lambda p: not in_closed(p, box)}.get(relate),
            2: lambda p: False,
            3: lambda p: not in_closed(p, box),
            4: lambda p: in_closed(p, box),
            5: lambda p: on_boundary(p, box),
            6: lambda p: False,
            7: lambda p: in_interior(p, box),
            8: lambda p: False,
            9: lambda p: False,
            10: lambda p: in_closed(p, box),
            11: lambda p: in_closed(p, box),
        }
    else:
        q = search[1]
        same = lambda p: p == q
        tests = {2: same, 4: same, 7: same, 8: same, 10: same, 11: same}
    return tests[code]


def envelopes_test(envelopes):
    return lambda p: any(in_closed(p, e) for e in envelopes)


THREE = [R, (50, 50, 52, 52), (-5, -5, 0.5, 0.5)]
# 250 tiny boxes, one around each of 250 grid points (some NULL shapes).
MANY = [((k % GRID) - 0.25, ((k * 7) % GRID) - 0.25, (k % GRID) + 0.25, ((k * 7) % GRID) + 0.25)
        for k in range(250)]

# name, table, subfields, where, relation, relate text, search, envelopes,
# index, extras (distinct, statistic, group by, having, order by, limit),
# result kind ("ids" through the object id, "values" of the first column).
CASES = [
    ("relate_interior_index", "points", "OBJECTID", "", 1, "T********", ("R", R), [], 1, {}),
    ("relate_boundary_no_index", "points", "OBJECTID", ROWS_OF_R, 1, "*T*******", ("R", R), [], 0, {}),
    ("relate_not_indexable", "points", "OBJECTID", NEAR_R, 1, "FF*FF****", ("R", R), [], 1, {}),
    ("equals_point_index", "points", "OBJECTID", "", 2, "", ("P", P), [], 1, {}),
    ("disjoint_index", "points", "OBJECTID", NEAR_R, 3, "", ("R", R), [], 1, {}),
    ("intersects_index", "points", "OBJECTID", "", 4, "", ("R", R), [], 1, {}),
    ("intersects_no_index", "points", "x,y", ROWS_OF_R, 4, "", ("R", R), [], 0, {}),
    ("touches_index", "points", "OBJECTID", "", 5, "", ("R", R), [], 1, {}),
    ("crosses_index", "points", "OBJECTID", "", 6, "", ("R", R), [], 1, {}),
    ("within_index", "points", "OBJECTID", "", 7, "", ("R", R), [], 1, {}),
    ("contains_point_index", "points", "OBJECTID", "", 8, "", ("P", P), [], 1, {}),
    ("overlaps_index", "points", "OBJECTID", "", 9, "", ("R", R), [], 1, {}),
    ("envelope_index", "points", "OBJECTID", "", 10, "", ("R", R), [], 1, {}),
    ("envelope_no_index", "points", "OBJECTID", ROWS_OF_R, 10, "", ("R", R), [], 0, {}),
    ("index_only_index", "points", "x", "", 11, "", ("R", R), [], 1, {}),
    # No index and no row test: the where clause alone, NULL shapes too.
    ("index_only_no_index", "points", "OBJECTID", "y between 29 and 36", 11, "", ("R", R), [], 0, {}),
    ("three_envelopes_index", "points", "OBJECTID", "", 10, "", None, THREE, 1, {}),
    ("three_envelopes_no_index", "points", "OBJECTID", ROWS_OF_R + " or y < 3 or y > 48", 10, "",
     None, THREE, 0, {}),
    ("many_envelopes_index", "points", "OBJECTID", "", 10, "", None, MANY, 1, {}),
    ("view_envelope_index", "points_evw", "OBJECTID", "", 10, "", ("R", R), [], 1, {}),
    ("view_three_envelopes_index", "points_evw", "OBJECTID", "", 10, "", None, THREE, 1, {}),
    ("view_intersects_where_index", "points_evw", "*", "x < 15", 4, "", ("R", R), [], 1, {}),
    ("count_statistic_index", "points", "", "", 10, "", ("R", R), [], 1,
     {"statistic": "count", "kind": "values"}),
    ("distinct_y_index", "points", "y", "", 10, "", ("R", R), [], 1,
     {"distinct": 1, "kind": "values"}),
    ("grouped_y_index", "points", "y,count(*)", "", 10, "", ("R", R), [], 1,
     {"group_by": "y", "having": "y > 31", "kind": "values"}),
    ("ordered_limit", "points", "x,y", "x > 95", 0, "", None, [], 0,
     {"order_by": "OBJECTID", "limit": 10}),
]
WHERE["x < 15"] = lambda p, oid: p[0] < 15
WHERE[ROWS_OF_R + " or y < 3 or y > 48"] = lambda p, oid: 29 <= p[1] <= 36 or p[1] < 3 or p[1] > 48


def rows(table):
    for oid in range(1, GRID * GRID + 1):
        if table == "points_evw" and archived(oid):
            continue
        yield oid, ((oid - 1) % GRID, (oid - 1) // GRID)


def expected(case):
    name, table, subfields, where, code, relate, search, envelopes, index, extras = case
    found = []
    for oid, p in rows(table):
        if not WHERE[where](p, oid):
            continue
        if code == 0:
            found.append((oid, p))
            continue
        if null_shape(oid):
            continue  # no geometry: no index entry, no relation holds
        test = envelopes_test(envelopes) if envelopes else relation_test(code, relate, search)
        if test(p):
            found.append((oid, p))
    kind = extras.get("kind", "ids")
    if kind == "ids":
        ids = [oid for oid, _ in found]
        if "limit" in extras:
            ids = ids[:extras["limit"]]
        return ranges(ids)
    if extras.get("statistic") == "count":
        return str(len(found))
    ys = sorted({p[1] for _, p in found})
    if "having" in extras:
        ys = [y for y in ys if y > 31]
    return " ".join(str(y) for y in ys)


def ranges(ids):
    out = []
    i = 0
    while i < len(ids):
        j = i
        while j + 1 < len(ids) and ids[j + 1] == ids[j] + 1:
            j += 1
        out.append(str(ids[i]) if i == j else "%d-%d" % (ids[i], ids[j]))
        i = j + 1
    return " ".join(out)


def search_text(search):
    if search is None:
        return ""
    return rect_wkt(search[1]) if search[0] == "R" else point_wkt(search[1])


def main():
    script = SCRIPT % {"coordinates": coordinate_rows()}
    with open("filter_points.sql", "w") as f:
        f.write(script)
    # The script must make a working file: run it as the tests will.
    db = sqlite3.connect(":memory:")
    db.executescript(script)
    assert db.execute("select count(*) from points").fetchone()[0] == GRID * GRID
    assert db.execute("select count(*) from rtree_points_shape").fetchone()[0] == \
        sum(1 for oid in range(1, GRID * GRID + 1) if not null_shape(oid))
    with open("filter_cases.tsv", "w") as f:
        f.write("# Made by make_filter_fixture.py (brute force over x and y); tab-separated:\n")
        f.write("# name table subfields where relation relate search envelopes index distinct "
                "statistic group_by having order_by limit kind expected\n")
        for case in CASES:
            name, table, subfields, where, code, relate, search, envelopes, index, extras = case
            fields = [name, table, subfields, where, str(code), relate, search_text(search),
                      ";".join("%g %g %g %g" % e for e in envelopes), str(index),
                      str(extras.get("distinct", 0)), extras.get("statistic", ""),
                      extras.get("group_by", ""), extras.get("having", ""),
                      extras.get("order_by", ""), str(extras.get("limit", 0)),
                      extras.get("kind", "ids"), expected(case)]
            assert all("\t" not in x for x in fields)
            f.write("\t".join(fields) + "\n")


if __name__ == "__main__":
    main()
