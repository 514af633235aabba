#!/usr/bin/env python3
"""Writes the generated military symbol dictionaries of the tests.

Each file has the tables a dictionary reader needs: ITEMS (ID, NAME, Key,
CATEGORY, CLASS, TAGS, CONTENT, LabelRules), CLASSES (ID, NAME), LabelRules
(ID, Symbol, Expression, Placement) and DatabaseVersion (Version). The rows
are made here from small tables of our own: symbol model JSON texts written
for the tests, names and tags holding "'", "%", "_" and ";", symbol parts
with empty and NULL keys, a label rule identifier given twice, and hostile
texts that searches must take literally.

    make_dictionary.py dictionary OUT   the few hundred items of the tests
    make_dictionary.py noversion OUT    the same without DatabaseVersion
    make_dictionary.py bench OUT        20,000 items for the benchmark
    make_dictionary.py symbols OUT      the symbol table of the rule engines

The test build writes them into its own folder; tests copy them into
scratch folders under the standards' file names (mil2525c.dat, app6b.dat).
"""
import os
import sqlite3
import sys

VERSION = "2026.12.1"

CLASSES = [(1, "Point Symbol"), (2, "Line Symbol"), (3, "Polygon Symbol")]

# Symbol functions: name, tag words, category, class.
FUNCTIONS = [
    ("Infantry", "Infantry;Land", "Land Unit", 1),
    ("Armour", "Armour;Tracked;Land", "Land Unit", 1),
    ("Mechanized Infantry", "Infantry;Mechanized;Land", "Land Unit", 1),
    ("Artillery", "Artillery;Fires", "Land Unit", 1),
    ("Air Defence", "Air;Defence", "Land Unit", 1),
    ("Reconnaissance", "Recon;Cavalry", "Land Unit", 1),
    ("Engineer", "Engineer;Mobility", "Land Unit", 1),
    ("Signal", "Signal;Communications", "Land Unit", 1),
    ("Fighter", "Air;Fighter;Fixed wing", "Air", 1),
    ("Bomber", "Air;Bomber;Fixed wing", "Air", 1),
    ("Helicopter", "Air;Rotary wing", "Air", 1),
    ("Surface Combatant", "Sea;Combatant", "Sea Surface", 1),
    ("Submarine", "Sea;Submarine", "Subsurface", 1),
    ("Boundary", "Boundary;Line", "Control Measure", 2),
    ("Phase Line", "Phase;Line", "Control Measure", 2),
    ("Axis of Advance", "Axis;Advance;Attack", "Maneuver", 2),
    ("Main Attack", "Attack;Main", "Maneuver", 2),
    ("Assembly Area", "Assembly;Area", "Control Measure", 3),
    ("Engagement Area", "Engagement;Area;Fires", "Fires", 3),
    ("Minefield", "Mine;Obstacle;Area", "Mobility", 3),
    ("Restricted Zone", "Restricted;Zone;Area", "Control Measure", 3),
]
AFFILIATIONS = [("Friend", "F"), ("Hostile", "H"), ("Neutral", "N"), ("Unknown", "U")]
STATUSES = [("Present", "P"), ("Planned", "A"), ("Damaged", "D")]

LABEL_EXPRESSIONS = ["[uniqueDesignation]", "[higherFormation]", "[staffComment] x",
                     "[additionalInformation]", "Alt [altitudeDepth]"]


def symbol_json(geometry, size):
    if geometry == 1:
        return ('{"type":"CIMPointSymbol","symbolLayers":[{"type":"CIMVectorMarker","size":%d,'
                '"markerGraphics":[]}]}' % size)
    if geometry == 2:
        return '{"type":"CIMLineSymbol","symbolLayers":[{"type":"CIMSolidStroke","width":%d}]}' % size
    return ('{"type":"CIMPolygonSymbol","symbolLayers":[{"type":"CIMSolidFill",'
            '"color":[%d,0,0,255]}]}' % (size % 256))


def text_symbol_json(size):
    return '{"type":"CIMTextSymbol","height":%d,"fontFamilyName":"DejaVu Sans"}' % size


def placement_json(offset):
    return '{"type":"CIMLabelPlacement","offsetX":%d,"offsetY":0}' % offset


def key_of(coding, affiliation, status, serial):
    return ("%s%s%s%s%06d" % (coding, affiliation, "G", status, serial))[:15].ljust(15, "-")


def standard_items(functions, affiliations, statuses, first_id, label_ids):
    """The symbols: every function in every affiliation and status. The
    last tag of each is its key, as the dictionaries keep it."""
    items = []
    serial = 0
    for name, words, category, geometry in functions:
        for affiliation, a in affiliations:
            for status, s in statuses:
                serial += 1
                key = key_of("S" if geometry == 1 else "G", a, s, serial)
                labels = ";".join(str(i) for i in label_ids[: 1 + serial % len(label_ids)]) if geometry == 1 else ""
                items.append((first_id + len(items), "%s %s %s" % (name, affiliation, status), key, category,
                              geometry, "%s;%s;%s;%s" % (words, affiliation, status, key),
                              symbol_json(geometry, 8 + serial % 40), labels))
    return items


def special_items(first_id):
    """Rows whose texts hold the characters a statement could trip over,
    symbol parts without a key, and the rows of the paging cases."""
    rows = [
        ("Fuel 100% Point", "GFSPPF%--------", "Sustainment", 1, "Fuel;100%;Point;GFSPPF%"),
        ("Fuel 1000 Point", "GFSPPF0--------", "Sustainment", 1, "Fuel;1000;Point;GFSPPF0"),
        ("Supply_Point", "GFSPPS_--------", "Sustainment", 1, "Supply;50_50;Point;GFSPPS_"),
        ("SupplyXPoint", "GFSPPSX--------", "Sustainment", 1, "Supply;50X50;Point;GFSPPSX"),
        ("Quote's Point", "GFSPPQ'--------", "Other", 1, "It's;Quote;Point;GFSPPQ'"),
        ("Semi;colon Point", "GFSPPSC--------", "Other", 1, "Semi;colon;Point;GFSPPSC"),
        ("Back\\slash Point", "GFSPPBS--------", "Other", 1, "Back\\slash;Point;GFSPPBS"),
        ("Gate x' OR 1=1 -- marker", "GFSPPXO--------", "Other", 1, "x' OR 1=1 --;Gate;GFSPPXO"),
        ("Dropped table marker", "GFSPPDT--------", "Other", 1, "Drop;a';DROP TABLE ITEMS;--;GFSPPDT"),
        ("  Padded  Tags", "GFSPPPT--------", "Other", 1, "  Padded ;\tTags ;;GFSPPPT"),
        ("Single tag", "GFSPPST--------", "Other", 1, "Lonely"),
        ("No tags", "GFSPPNT--------", "Other", 2, ""),
        ("Null tags", "GFSPPNU--------", None, None, None),
        ("Frame Friend Part", "", "Land Unit", 1, "Frame;Friend;Part;"),
        ("Frame Hostile Part", None, "Land Unit", 1, "Frame;Hostile;Part;"),
    ]
    for i in range(1, 26):
        rows.append(("Obstacle Belt %02d" % i, "GFMPOB%02d-------" % i, "Mobility", 2 + i % 2,
                     "Obstacle;Belt;Zone %d;GFMPOB%02d" % (i % 3, i)))
    return [(first_id + i, name, key, category, geometry, tags, symbol_json(geometry or 1, 5 + i), "")
            for i, (name, key, category, geometry, tags) in enumerate(rows)]


def label_rows(first_item_id):
    """Label content items (text symbols and placements, without keys) and
    the label rules that point at them; rule 7 is given twice."""
    items, rules = [], []
    for i, expression in enumerate(LABEL_EXPRESSIONS):
        text_id = first_item_id + 2 * i
        place_id = text_id + 1
        items.append((text_id, "Label text %d" % (i + 1), None, "Label", None, None, text_symbol_json(8 + i), ""))
        items.append((place_id, "Label placement %d" % (i + 1), None, "Label", None, None, placement_json(i), ""))
        rules.append((i + 1, text_id, expression, place_id))
    rules.append((7, first_item_id, "[first copy]", first_item_id + 1))
    rules.append((7, first_item_id + 2, "[second copy]", first_item_id + 3))
    return items, rules


def rows_of(kind):
    if kind == "bench":
        functions = [("Function %03d" % f, "Word%d;Group%d;Kind%d" % (f % 97, f % 13, f % 5),
                      "Category %d" % (f % 11), 1 + f % 3) for f in range(417)]
        statuses = STATUSES + [("Suspect", "S")]
        items = standard_items(functions, AFFILIATIONS * 3, statuses, 1, [1, 2, 3])[:20000 - 50]
    else:
        items = standard_items(FUNCTIONS, AFFILIATIONS, STATUSES, 1, [1, 2, 3, 4, 5])
    items += special_items(len(items) + 1)
    label_items, rules = label_rows(len(items) + 1)
    return items + label_items, rules


# The rule engines' symbol table: central icons (ten-character keys) in the
# point, line and polygon classes, the frame and modifier layers, and label
# rules. Identifiers of the tests are built on these icons; an icon that is
# missing here (the hostile armour, the planned infantry) is what the
# engines' fallbacks are tested with.
POINT_ICONS = ["SFGPUCI---", "SHGPUCI---", "SNGPUCI---", "SUGPUCI---", "SFGPUCA---", "SFAPMFF---",
               "SHAPMFF---", "SFSPCL----", "SUGPU-----", "OFGPA-----", "EFGPAB----", "IFGPSCC---",
               "WAS-PHT---", "GUGPGPP---", "GFGPGPRI--", "GFGPGPP---", "GFGPGLP---"]
LINE_ICONS = ["GUGPGLB---", "GFGPGLB---", "GFGPGLP---", "WOS-HDS---",
              # one line of each conversion type of both standards
              "GFGPOLKA--", "GFGPOLAA--", "GFMPBDD---", "GFGPOAF---", "GFMPOED---", "GFGPOLI---",
              "GFMPBCD---", "GFMPBCA---", "GFGPOAS---", "GFTPL-----", "GFMPOT----", "GFTPE-----",
              "GFGPSLB---", "GFMPOET---", "GFTPZ-----", "GFTPR-----", "GFGPPD----", "GFGPGAS---",
              "GFTPUC----", "GFCPMOLDF-", "GFCPMOLAA-", "GFCPBYOD--", "GFCPMOOP--", "GFCPBOAED-",
              "GFCPMOLI--", "GFCPBYCD--", "GFCPBYCA--", "GFCPMOOS--", "GFTPGL----", "GFCPBOAP--",
              "GFTPGE----", "GFCPMSLB--", "GFCPMOAET-", "GFTPGZ----", "GFTPGR----", "GFCPMDD---",
              "GFCPMGASS-", "GFTPGSC---",
              # no appendix engine claims scheme X: the fallback's line
              "XFGPLINE--"]
AREA_ICONS = ["GUGPGAG---", "GFGPGAA---", "WAS-WSR---", "GFFPACSR--", "GFFPATR---", "GFFPACSC--",
              "GFCPFAP---"]
MODIFIER_KEYS = ["EX_F", "JOKER", "FAKER", "SC", "SD", "SX", "SF", "SF-", "SE", "HQ_F", "HQ_H",
                 "HQ_N", "HQ_U", "SMO", "SMP", "SNS", "SNL", "SINSTALLF", "SINSTALLH", "SINSTALLN",
                 "SINSTALLU", "SA", "SB", "SC-", "SD-", "SE-", "SFF", "SG", "SH", "SI", "SJ", "SK",
                 "SL", "SM", "SN", "SA/L", "SC-/L", "SFF/L", "SN/L", "SA/A", "SC-/A", "SN/A"]
# Label rules by key; "-1" stands for the generic key of the geometry.
SYMBOL_LABELS = {"SFGPUCI---": "1;2", "SHGPUCI---": "1;;3", "SFGPUCA---": "2;", "SUGPU-----": "5",
                 "GFGPGLB---": "-1", "GUGPGLB---": "4", "GFGPGAA---": "-1", "GUGPGAG---": "",
                 "SFAPMFF---": "7", "SNGPUCI---": "-1", "SUGPUCI---": "-1;2", "SF-": "-1"}
SYMBOL_RULES = [(1, "[uniqueDesignation]"), (2, "[higherFormation] x"), (3, "[Speed]"),
                (4, "Line [uniqueDesignation]"), (5, "[a] [b]"), (6, "unclosed [x")]


def symbol_rows():
    items, rules = [], []
    classes = [(POINT_ICONS, 1), (LINE_ICONS, 2), (AREA_ICONS, 3)]
    for icons, geometry in classes:
        for key in icons:
            items.append((len(items) + 1, "Icon %s" % key, key, "Icon", geometry, key,
                          '{"type":"test","key":"%s"}' % key, SYMBOL_LABELS.get(key, "")))
    for key in MODIFIER_KEYS:
        items.append((len(items) + 1, "Modifier %s" % key, key, "Modifier", None, key,
                      '{"type":"test","key":"%s"}' % key, SYMBOL_LABELS.get(key, "")))
    for rule_id, expression in SYMBOL_RULES + [(7, "[first copy]"), (7, "[second copy]")]:
        text_id = len(items) + 1
        items.append((text_id, "Label text %d" % rule_id, None, "Label", None, None,
                      '{"type":"text","rule":%d}' % rule_id, ""))
        items.append((text_id + 1, "Label placement %d" % rule_id, None, "Label", None, None,
                      '{"type":"placement","rule":%d}' % rule_id, ""))
        rules.append((rule_id, text_id, expression, text_id + 1))
    return items, rules


def write(kind, path):
    items, rules = symbol_rows() if kind == "symbols" else rows_of(kind)
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.executescript("""
        CREATE TABLE CLASSES (ID INTEGER PRIMARY KEY, NAME TEXT);
        CREATE TABLE ITEMS (ID INTEGER PRIMARY KEY, NAME TEXT, Key TEXT, CATEGORY TEXT, CLASS INTEGER,
                            TAGS TEXT, CONTENT TEXT, LabelRules TEXT);
        CREATE INDEX ItemsKey ON ITEMS (Key);
        CREATE TABLE LabelRules (ID INTEGER, Symbol INTEGER, Expression TEXT, Placement INTEGER);
    """)
    db.executemany("INSERT INTO CLASSES VALUES (?, ?)", CLASSES)
    db.executemany("INSERT INTO ITEMS VALUES (?, ?, ?, ?, ?, ?, ?, ?)", items)
    db.executemany("INSERT INTO LabelRules VALUES (?, ?, ?, ?)", rules)
    if kind != "noversion":
        db.execute("CREATE TABLE DatabaseVersion (Version TEXT)")
        db.execute("INSERT INTO DatabaseVersion VALUES (?)", (VERSION,))
    db.commit()
    db.close()


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("dictionary", "noversion", "bench", "symbols"):
        sys.exit("usage: make_dictionary.py dictionary|noversion|bench|symbols OUT")
    write(sys.argv[1], sys.argv[2])
