#!/usr/bin/env python3
"""Writes the binary locator configurations the configuration tests read.

Every file is built here with struct.pack from the layout the reader
follows (little-endian numbers; a text is a uint16 byte count and UTF-8;
the header "KQXM" and version 1; a directory of uint8 ids and uint64
offsets; the sections by id). Beside the file that holds every section,
a JSON document says what was encoded, with the values the reader must
make of it (field types after the type-code table, weights after
normalisation, enabled output fields, transition directions), so that the
test compares the configuration it reads field by field.

    python3 make_locb.py OUTDIR
    python3 make_locb.py --check DIR   (fails when DIR differs from what
                                        this script writes)
"""

import json
import os
import struct
import sys

# ------------------------------------------------------------ primitives


def u8(v):
    return struct.pack("<B", v)


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v)


def u64(v):
    return struct.pack("<Q", v)


def f32(v):
    return struct.pack("<f", v)


def text(s):
    b = s.encode("utf-8")
    return u16(len(b)) + b


def flag(v):
    return u8(1 if v else 0)


def f32_value(v):
    """What a float32 holds of v, widened again."""
    return struct.unpack("<f", struct.pack("<f", v))[0]


# ------------------------------------------------------------ records


def properties_block(props):
    """props: list of (name, [values])."""
    out = u16(len(props))
    for name, values in props:
        out += text(name) + u16(len(values))
        for v in values:
            out += text(v)
    return out


# Virtual values: ("variant", t, v), ("field", f), ("method", method),
# ("input",), ("component", name, t, v), ("search", name, flag).
def virtual_value(v):
    kind = v[0]
    if kind == "variant":
        return u8(0) + u8(v[1]) + text(v[2])
    if kind == "field":
        return u8(1) + u16(v[1])
    if kind == "method":
        return u8(2) + method_record(v[1])
    if kind == "input":
        return u8(3)
    if kind == "component":
        return u8(4) + text(v[1]) + u8(v[2]) + text(v[3])
    if kind == "search":
        return u8(5) + text(v[1]) + flag(v[2])
    if kind == "raw":
        return v[1]
    raise ValueError(kind)


def method_record(m):
    """m: None or {"plugin", "properties", "params"}."""
    if m is None:
        return flag(False)
    out = flag(True) + text(m["plugin"]) + properties_block(m.get("properties", []))
    out += u16(len(m.get("params", [])))
    for p in m.get("params", []):
        out += virtual_value(p)
    return out


FIELD_TYPES = {0: 1, 1: 2, 2: 2, 8: 2, 3: 4, 4: 3, 5: 5, 6: 6, 7: 7}


def field_type(code):
    return FIELD_TYPES.get(code, 0)


def output_fields_block(fields):
    out = u16(len(fields))
    for f in fields:
        out += u8(f["code"]) + u8(f["source"]) + text(f["name"]) + text(f["alias"])
        out += text(f.get("enable", "")) + u16(f.get("aux", 0)) + u16(f.get("length", 0))
        out += flag(f.get("reverse_visible", True)) + flag(f.get("candidate_visible", True))
        if f["source"] == 1:
            out += text(f["component"])
        else:
            out += u16(f["index"])
        if field_type(f["code"]) == 7:
            out += text(f.get("reference", "")) + u8(0) + u8(0)
    return out


def equivalency_table(t):
    out = text(t["name"])
    for key in ("insignificant", "double", "last_skip"):
        items = t.get(key, [])
        out += u16(len(items))
        for chars, cost, level, case in items:
            out += text(chars) + f32(cost) + f32(level) + flag(case)
    pens = t.get("penalties", [])
    out += u16(len(pens))
    for codes, level in pens:
        out += u16(len(codes)) + b"".join(u16(c) for c in codes) + f32(level)
    trans = t.get("transitions", [])
    out += u16(len(trans))
    for frm, to, direction, cost, level, g, f in trans:
        out += text(frm) + text(to) + u8(direction) + f32(cost) + f32(level) + flag(g) + flag(f)
    return out


def address_input(i):
    out = u8(1 if i["multi"] else 0) + text(i["name"]) + u16(0) + text(i.get("alias", ""))
    out += u16(i.get("symbol", 0)) + flag(i.get("required", False))
    names = i.get("names", [])
    out += u16(len(names)) + b"".join(text(n) for n in names)
    return out


def mapping_schema(s):
    out = u8(s.get("geometry", 1))
    fields = s.get("fields", [])
    out += u16(len(fields))
    for f in fields:
        out += text(f["name"]) + flag(f.get("flag", False)) + u16(f.get("symbol", 0))
        out += method_record(f.get("method"))
    computed = s.get("computed", [])
    out += u16(len(computed))
    for index, m in computed:
        out += u16(index) + method_record(m)
    out += output_fields_block(s.get("outputs", []))
    out += method_record(s.get("geometry_method"))
    dicts = s.get("dictionaries", [])
    out += u16(len(dicts))
    for index, x, y, t1, t2, mode in dicts:
        out += u16(index) + u8(x) + u8(y) + text(t1) + text(t2) + u8(mode)
    for key in ("groups_a", "groups_b"):
        groups = s.get(key, [])
        out += u16(len(groups))
        for g in groups:
            out += u16(len(g)) + b"".join(u16(v) for v in g)
    ranking = s.get("ranking")
    out += flag(ranking is not None)
    if ranking is not None:
        out += u16(ranking["field"]) + flag(ranking["order"]) + flag(ranking["third"])
        out += u16(len(ranking["pairs"]))
        for value, rank in ranking["pairs"]:
            out += text(value) + text(rank)
    modes = s.get("reverse", [])
    out += u16(len(modes))
    for m in modes:
        out += text(m["name"]) + flag(m.get("flag", False)) + output_fields_block(m.get("outputs", []))
        plugin = m.get("plugin")
        out += flag(plugin is not None)
        if plugin is not None:
            out += text(plugin["plugin"]) + properties_block(plugin.get("properties", []))
    return out


def formatters_section(formatters):
    out = u16(len(formatters))
    for entries in formatters:
        out += u16(len(entries))
        for sep, null_text, path, value in entries:
            out += text(sep) + text(null_text) + u16(len(path)) + b"".join(u16(p) for p in path)
            out += virtual_value(value)
    return out


# Grammar: symbols {"flags", "name", "table", "link", "alias", "alternatives"};
# alternatives {"flags", "single", "charset", "state_name", "weight", "name",
# "limit", "evaluator", "states"}; states {"flags", "x", "charset", "name",
# "weight", "link", "literal"}.
def grammar_section(g):
    out = u16(g["start"]) + u16(len(g["symbols"]))
    for s in g["symbols"]:
        c = s["flags"]
        out += u8(c) + text(s["name"])
        if c & 0x06 == 0x06:
            out += u16(s["table"])
        if c & 0x08:
            out += u16(s["link"])
        if c & 0x10:
            out += u16(s["alias"])
        alts = s.get("alternatives", [])
        out += u16(len(alts))
        for a in alts:
            A = a["flags"]
            out += u16(A)
            if A & 0x0001:
                out += u16(a["single"])
            if A & 0x0020:
                out += text(a["charset"])
            if A & 0x0040:
                out += text(a["state_name"])
            if A & 0x0080:
                out += f32(a["weight"])
            if A & 0x0100:
                out += text(a["name"])
            if A & 0x0400:
                out += f32(a["limit"])
            if A & 0x1000:
                e = a["evaluator"]
                out += u8(e["flags"])
                if e["flags"] & 0x02:
                    out += text(e["name"])
                if e["flags"] & 0x01:
                    out += u16(e["formatter"])
                out += virtual_value(e["value"])
            if not A & 0x0001:
                states = a.get("states", [])
                out += u16(len(states))
                for st in states:
                    E = st["flags"]
                    out += u16(E)
                    if E & 0x0001:
                        out += u16(st["x"])
                    if E & 0x0020:
                        out += text(st["charset"])
                    if E & 0x0040:
                        out += text(st["name"])
                    if E & 0x0080:
                        out += f32(st["weight"])
                    if E & 0x0200:
                        out += u16(st["link"])
                    if E & 0x0400:
                        out += text(st["literal"])
    return out


def aliases_section(dicts):
    out = u16(len(dicts))
    for d in dicts:
        out += u8(d["flags"])
        if d["flags"] & 0x02:
            out += u16(d["table"])
        out += u16(len(d["groups"]))
        for group in d["groups"]:
            out += u16(len(group))
            for h, x, l in group:
                out += u8(h)
                if h & 0x01:
                    out += u16(x)
                if h & 0x02:
                    out += text(l)
    return out


def container(sections, directory=None, magic=b"KQXM", version=1):
    """sections: list of (id, bytes). directory: list of (id, offset or
    section position) overriding the natural one."""
    if directory is None:
        directory = [(sid, ("at", k)) for k, (sid, _) in enumerate(sections)]
    header = magic + u32(version)
    size_dir = 2 + 9 * len(directory)
    body = b""
    positions = []
    for sid, data in sections:
        positions.append(len(header) + size_dir + len(body))
        body += data
    out = header + u16(len(directory))
    for sid, where in directory:
        offset = positions[where[1]] if isinstance(where, tuple) else where
        out += u8(sid) + u64(offset)
    return out + body


def plain_locator_with_data():
    """The plain locator with the datasource fields of the search town and
    an output field reading its streets: it needs its index."""
    names = ["Street", "City", "Zip", "Shape", "Alias", "Side"]
    return plain_locator(fields=[{"name": n, "flag": True, "symbol": 0} for n in names],
                         extra_outputs=[{"code": 0, "source": 2, "name": "Street", "alias": "Street",
                                         "index": 0}])


def plain_locator(fields=(), extra_outputs=()):
    """A locator without reference data: a single-line and two multi-line
    inputs, the usual output fields (score, match address, a WGS 84 shape,
    status, a side, a hidden and a disabled field) and a reverse mode for
    addresses."""
    inputs = [
        {"multi": True, "name": "Street", "alias": "Street Address", "required": True},
        {"multi": True, "name": "City", "alias": "City Name"},
        {"multi": False, "name": "SingleLine", "alias": "Full Address"},
    ]
    outputs = [
        {"code": 0, "source": 1, "name": "Score", "alias": "Score", "component": "Score"},
        {"code": 0, "source": 1, "name": "Match_addr", "alias": "Match address", "component": "Match_addr",
         "length": 120},
        {"code": 7, "source": 1, "name": "Shape", "alias": "Shape", "component": "Shape", "reference": WGS84},
        {"code": 0, "source": 1, "name": "Status", "alias": "Status", "component": "Status"},
        {"code": 0, "source": 1, "name": "Side", "alias": "Side", "component": "Side", "length": 1},
        {"code": 4, "source": 1, "name": "X", "alias": "X", "component": "X"},
        {"code": 0, "source": 1, "name": "Hidden", "alias": "Hidden", "component": "Hidden",
         "candidate_visible": False, "reverse_visible": False},
        {"code": 0, "source": 1, "name": "Off", "alias": "Off", "component": "Off", "enable": "ShowOff"},
    ] + list(extra_outputs)
    reverse = [{"name": "Address", "flag": False,
                "outputs": [{"code": 0, "source": 1, "name": "Match_addr", "alias": "Match address",
                             "component": "Match_addr"},
                            {"code": 0, "source": 1, "name": "Side", "alias": "Side", "component": "Side",
                             "candidate_visible": False}]}]
    properties = properties_block([("Description", ["Plain test locator"]), ("SideOffset", ["10"]),
                                   ("SideOffsetUnits", ["Meters"])])
    return container([(1, properties), (2, u16(len(inputs)) + b"".join(address_input(i) for i in inputs)),
                      (3, mapping_schema({"fields": list(fields), "outputs": outputs, "reverse": reverse}))])


# ------------------------------------------------------------ the model


def modes(bits):
    return {0: 3, 1: 1, 2: 2, 3: 0}[bits & 3]


WGS84 = ('GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],'
         'PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]]')

PROBE = "Probe"


def every_section():
    """A configuration with every section, and what the reader makes of it."""
    tables = [
        {"name": "Default",
         "insignificant": [("-'", 0.25, 0.5, False)],
         "double": [("LS", 0.75, 0.125, True)],
         "last_skip": [("S", 0.5, 0.875, False)],
         "penalties": [([0, 1, 1, 2], 0.5), ([3], 0.25)],
         "transitions": [("A", "E", 0, 0.5, 0.25, True, False),
                         ("ST", "STREET", 1, 0.75, 0.5, False, True),
                         ("O", "0", 2, 0.125, 1.0, True, True)]},
        {"name": "Scoring"},
    ]
    properties = [("Color", ["red"]), ("Empty", []), ("Pair", ["a", "b"]), ("Override", ["file"]),
                  ("ShowZone", ["false"]), ("ShowCity", ["true"]), ("Town", ["Zürich", "東京"])]
    inputs = [
        {"multi": True, "name": "Street", "alias": "Street or Intersection", "required": True,
         "names": ["Address", "Addr"]},
        {"multi": False, "name": "SingleLine", "alias": "Full Address", "symbol": 1},
        {"multi": True, "name": "Zone", "alias": "ZIP Code", "names": []},
    ]
    probe_method = {"plugin": PROBE, "properties": [("Scale", ["2"]), ("Color", ["plugin"])],
                    "params": [("variant", 1, "42"), ("field", 0), ("field", 2), ("input",),
                               ("component", "Side", 2, "true"), ("search", "streets", True),
                               ("variant", 4, "2.5"), ("variant", 0, "text")]}
    schema = {
        "geometry": 2,
        "fields": [
            {"name": "Street", "flag": True, "symbol": 2, "method": probe_method},
            {"name": "Zone", "flag": False, "symbol": 0},
            {"name": "Street", "flag": True, "symbol": 4},
            {"name": "City", "flag": False, "symbol": 0},
        ],
        "computed": [(3, {"plugin": PROBE, "params": [("field", 1)]})],
        "outputs": [
            {"code": 0, "source": 1, "name": "Match_addr", "alias": "Match address", "component": "Addr",
             "aux": 7, "length": 120},
            {"code": 4, "source": 2, "name": "Score", "alias": "Score", "index": 1, "enable": "ShowZone",
             "reverse_visible": False},
            {"code": 3, "source": 2, "name": "When", "alias": "When", "index": 0, "enable": "Missing"},
            {"code": 8, "source": 3, "name": "Text", "alias": "Text", "index": 1, "enable": "ShowCity",
             "candidate_visible": False},
            {"code": 7, "source": 2, "name": "Shape", "alias": "Shape", "index": 0, "reference": WGS84},
            {"code": 12, "source": 1, "name": "Odd", "alias": "Odd", "component": "X"},
        ],
        "geometry_method": {"plugin": PROBE, "params": [("field", 0)]},
        "dictionaries": [(0, 1, 1, "Street", " -", 1), (1, 0, 0, "", "/", 2), (2, 2, 1, "x", "", 0)],
        "groups_a": [[0, 1], [2]],
        "groups_b": [[1, 0, 3]],
        "ranking": {"field": 3, "order": False, "third": True, "pairs": [("A", "1"), ("B", "2")]},
        "reverse": [
            {"name": "Address", "flag": True,
             "outputs": [{"code": 0, "source": 9, "name": "First", "alias": "First", "index": 2}]},
            {"name": "Intersection", "flag": False, "outputs": [],
             "plugin": {"plugin": PROBE, "properties": [("Kind", ["cross"])]}},
            {"name": "Address", "flag": False,
             "outputs": [{"code": 1, "source": 3, "name": "Second", "alias": "Second", "index": 1},
                         {"code": 6, "source": 1, "name": "Third", "alias": "Third", "component": "C"},
                         {"code": 7, "source": 1, "name": "Where", "alias": "Where", "component": "P",
                          "reference": ""}]},
        ],
    }
    formatters = [
        [(", ", "", [], ("field", 1)), (" ", "NONE", [1, 2], ("component", "Side", 0, "L"))],
        [("", "", [], ("variant", 0, "fixed"))],
    ]
    # Symbols 1-6 of the file. Symbol 1: Address (start) over Street Type with
    # weights 2, 1, 1 and a literal; symbol 2: Name, optimized over the
    # literals MAIN and OAK with table 1; 3: Type (aliases list 1); 4: Zip,
    # value symbol, linked to 2; 5: Direction with a pattern, a two-backquote
    # literal and a linked literal; 6: Any, one-state form.
    symbols = [
        {"flags": 0x00, "name": "Address", "alternatives": [
            {"flags": 0x0100 | 0x0400 | 0x1000, "name": "UseZone", "limit": 85.0,
             "evaluator": {"flags": 0x03, "name": "StreetAddress", "formatter": 2,
                           "value": ("method", {"plugin": PROBE, "params": [("input",)]})},
             "states": [
                 {"flags": 0x0001 | 0x0080 | 0x0040 | 0x0002 | 0x0010, "x": 2, "weight": 2.0, "name": "name"},
                 {"flags": 0x0001 | 0x0080 | 0x0020, "x": 3, "weight": 1.0, "charset": "a-c"},
                 {"flags": 0x0001, "x": 4},
                 {"flags": 0x0400 | 0x0080, "literal": "AND", "weight": 3.0},
                 {"flags": 0x0100 | 0x0001, "x": 3},
             ]},
            {"flags": 0x0200 | 0x0800, "states": [
                {"flags": 0x0001 | 0x0200, "x": 3, "link": 2},
                {"flags": 0x0001 | 0x0006, "x": 6},
            ]},
        ]},
        {"flags": 0x02 | 0x04, "table": 1, "name": "Name", "alternatives": [
            {"flags": 0, "states": [{"flags": 0x0400, "literal": "MAIN"}]},
            {"flags": 0, "states": [{"flags": 0x0400, "literal": "OAK"}, {"flags": 0x0400, "literal": "HILL"}]},
        ]},
        {"flags": 0x10, "alias": 1, "name": "Type", "alternatives": [
            {"flags": 0, "states": [{"flags": 0x0400, "literal": "ST"}]},
            {"flags": 0, "states": [{"flags": 0x0400, "literal": "AVE"}]},
        ]},
        {"flags": 0x01 | 0x08, "link": 2, "name": "Zip", "alternatives": [
            {"flags": 0, "states": [{"flags": 0x0400 | 0x0080, "literal": "`[0-9]+$`", "weight": 0.5}]},
        ]},
        {"flags": 0x00, "name": "Direction", "alternatives": [
            {"flags": 0, "states": [{"flags": 0x0400, "literal": "``"},
                                    {"flags": 0x0400 | 0x0200, "literal": "N", "link": 5}]},
        ]},
        {"flags": 0x00, "name": "Any", "alternatives": [
            {"flags": 0x0001 | 0x0080 | 0x0040 | 0x0020 | 0x0002 | 0x0018, "single": 2, "weight": 0.75,
             "state_name": "free", "charset": "^-"},
        ]},
    ]
    grammar = {"start": 1, "symbols": symbols}
    aliases = [
        {"flags": 0x01 | 0x02, "table": 2, "groups": [
            [(0x02, 0, "STREET"), (0x02, 0, "ST"), (0x02, 0, "STR")],
            [(0x01 | 0x02, 2, "ignored"), (0x02, 0, "HILLS")],
        ]},
        {"flags": 0x00, "groups": [[(0x02, 0, "AVENUE"), (0x00, 0, "")]]},
    ]
    sections = [
        (7, b"".join([u16(len(tables))] + [equivalency_table(t) for t in tables])),
        (1, properties_block(properties)),
        (2, u16(len(inputs)) + b"".join(address_input(i) for i in inputs)),
        (3, mapping_schema(schema)),
        (6, formatters_section(formatters)),
        (5, grammar_section(grammar)),
        (4, aliases_section(aliases)),
    ]
    data = container(sections)

    # What the reader must make of it.
    enabled_props = {"ShowZone": False, "ShowCity": True}

    def outputs_expected(fields):
        out = []
        for f in fields:
            enable = f.get("enable", "")
            out.append({
                "type": field_type(f["code"]), "name": f["name"], "alias": f["alias"], "enable": enable,
                "aux": f.get("aux", 0), "length": f.get("length", 0),
                "reverse_visible": f.get("reverse_visible", True),
                "candidate_visible": f.get("candidate_visible", True),
                "source_field": f["index"] if f["source"] == 2 else -1,
                "value": {1: "component", 2: "db"}.get(f["source"], "none"),
                "formatter": f["index"] if f["source"] not in (1, 2) else 0,
                "enabled": enable == "" or enabled_props.get(enable, False),
            })
        return out

    expected = {
        "tables": [{
            "name": t["name"],
            "lists": [[{"characters": c, "level": f32_value(a), "cost": f32_value(b), "case_sensitive": f}
                       for c, b, a, f in t.get(key, [])] for key in ("insignificant", "double", "last_skip")],
            "penalties": [{"codes": codes, "level": f32_value(v)} for codes, v in t.get("penalties", [])],
            "transitions": [{"from": fr, "to": to, "type": 2 if d == 1 else 1, "cost": f32_value(b),
                             "level": f32_value(a), "both_directions": f, "reserved_flag": g}
                            for fr, to, d, b, a, g, f in t.get("transitions", [])],
        } for t in tables],
        # Override is given by the description file as "description".
        "properties": {"Color": ["red"], "Empty": [], "Pair": ["a", "b"], "Override": ["description"],
                       "ShowZone": ["false"], "ShowCity": ["true"], "Town": ["Zürich", "東京"]},
        "inputs": [{"name": i["name"], "alias": i.get("alias", ""), "required": i.get("required", False),
                    "names": i.get("names", [])} for i in inputs if i["multi"]],
        "single_line": {"name": "SingleLine", "alias": "Full Address", "symbol": 1},
        "schema": {
            "shape_type": 25607,
            "fields": [{"name": f["name"], "flag": f.get("flag", False), "symbol": f.get("symbol", 0),
                        "method": f.get("method") is not None} for f in schema["fields"]],
            "name_map": {"Street": 2, "Zone": 1, "City": 3},
            "computed": ["City"],
            "outputs": outputs_expected(schema["outputs"]),
            "dictionaries": [{"field": i, "flag_a": x == 1, "indexed": y != 0, "input_name": t1,
                              "separators": t2, "mode_b": m == 1, "mode_a": m == 2}
                             for i, x, y, t1, t2, m in schema["dictionaries"]],
            "groups_a": schema["groups_a"], "groups_b": schema["groups_b"],
            "ranking": {"field": 3, "order": False},
            "reverse": {
                "Address": {"flag": False, "outputs": outputs_expected(schema["reverse"][2]["outputs"]),
                            "plugin": False},
                "Intersection": {"flag": False, "outputs": [], "plugin": True},
            },
            # Parameter kinds of the Street field's method, in file order.
            "street_method": ["variant:integer:42", "db:0", "db:2", "input", "component", "search",
                              "variant:real:2.5", "variant:text:text"],
            "search_modes": [2, 1, 0, 0],
            "word_separators": [" -", "/", "", ""],
            "indexed_true": ["Name", "Zip"],
            "indexed_false": [],
        },
        "formatters": [[{"separator": s, "null_text": n, "path": p} for s, n, p, _ in entries]
                       for entries in formatters],
        # Plugins in reading order: Street's method, City's computed
        # method, the geometry method, the Intersection mode's plugin, the
        # grammar evaluator's method.
        "plugins": 5,
        "grammar": grammar_expected(symbols),
        "aliases": [
            {"whole_words": True, "strategy": True,
             "groups": [["STREET", "STR", "ST"], ["MAIN", "HILLS", "OAK HILL"]]},
            {"whole_words": False, "strategy": False, "groups": [["AVENUE", ""]]},
        ],
    }
    return data, expected


def grammar_expected(symbols):
    """The file's symbols as the reader fills them (the symbols it makes for
    states follow in the list; the test finds them through the states)."""
    out = []
    for s in symbols:
        alts = []
        for a in s.get("alternatives", []):
            A = a["flags"]
            states = []
            if A & 0x0001:
                states.append({"kind": "symbol", "symbol": a["single"], "weight": f32_value(a.get("weight", 1.0)),
                               "name": a.get("state_name", ""), "mode1": modes(A >> 1), "mode2": modes(A >> 3),
                               "charset": a.get("charset", "")})
            else:
                for st in a["states"]:
                    E = st["flags"]
                    entry = {"weight": f32_value(st.get("weight", 1.0)) if E & 0x0080 else 1.0,
                             "name": st.get("name", ""), "mode1": modes(E >> 1), "mode2": modes(E >> 3),
                             "charset": st.get("charset", "")}
                    link = st.get("link", 0) if E & 0x0200 else 0
                    if E & 0x0100:
                        entry.update({"kind": "input", "input": 1, "weight": 0.0})
                    elif E & 0x0001:
                        if link:
                            entry.update({"kind": "linked", "symbol": st["x"], "link": link})
                        else:
                            entry.update({"kind": "symbol", "symbol": st["x"]})
                    else:
                        lit = st["literal"]
                        if len(lit) > 2 and lit[0] == "`" and lit[-1] == "`":
                            entry.update({"kind": "pattern", "pattern": lit[1:-1]})
                        else:
                            entry.update({"kind": "literal", "literal": lit})
                        entry["link"] = link
                        if not link:
                            entry["weight"] = 0.0
                    states.append(entry)
            # Weights of states over grammar symbols become shares of 1:
            # "symbol" states refer to file symbols (kind 1), and so do the
            # symbols made for links.
            grammar_kind = [st["kind"] in ("symbol", "linked") for st in states]
            total = sum(st["weight"] for st, g in zip(states, grammar_kind) if g)
            if total > 0:
                for st, g in zip(states, grammar_kind):
                    if g:
                        st["weight"] = st["weight"] / total
            limit = f32_value(a["limit"]) if A & 0x0400 else 0.0
            alts.append({
                "name": a.get("name", "") if A & 0x0100 else "",
                "skip": bool(A & 0x0800),
                "conditional": limit > 0 or bool(A & 0x0200),
                "threshold": limit / 100.0 if limit > 0 else (-1.0 if A & 0x0200 else 0.0),
                "evaluator": a["evaluator"].get("name", "") if A & 0x1000 else None,
                "states": states,
            })
        out.append({"name": s["name"], "value_symbol": bool(s["flags"] & 0x01),
                    "optimized": bool(s["flags"] & 0x02),
                    "link": s.get("link", 0) if s["flags"] & 0x08 else 0,
                    "alias": s.get("alias", 0) if s["flags"] & 0x10 else 0,
                    "alternatives": alts})
    return out


# ------------------------------------------------------------ small files


def only_schema():
    return container([(3, mapping_schema({"geometry": 1}))])


def duplicate_directory():
    """Section 1 listed twice (the second wins) and an unknown id 9 that
    points past the end of the file."""
    first = properties_block([("Which", ["first"])])
    second = properties_block([("Which", ["second"])])
    sections = [(1, first), (1, second), (3, mapping_schema({"geometry": 3}))]
    directory = [(1, ("at", 0)), (9, 1 << 40), (3, ("at", 2)), (1, ("at", 1))]
    return container(sections, directory)


def cyclic_grammar():
    """An optimized symbol whose texts run through itself: A = "X" A."""
    symbols = [{"flags": 0x02, "name": "A", "alternatives": [
        {"flags": 0, "states": [{"flags": 0x0400, "literal": "X"}, {"flags": 0x0001, "x": 1}]}]}]
    return container([(3, mapping_schema({})), (5, grammar_section({"start": 1, "symbols": symbols}))])


def grammar_with(symbols, start=1, aliases=None, inputs=None):
    sections = [(3, mapping_schema({}))]
    if inputs is not None:
        sections.append((2, u16(len(inputs)) + b"".join(address_input(i) for i in inputs)))
    sections.append((5, grammar_section({"start": start, "symbols": symbols})))
    if aliases is not None:
        sections.append((4, aliases_section(aliases)))
    return container(sections)


def plain_symbol(name="S"):
    return {"flags": 0, "name": name, "alternatives": [{"flags": 0, "states": [{"flags": 0x0400, "literal": "W"}]}]}


def refusals():
    """Each file the reader must refuse, named after its fault."""
    files = {}
    schema = mapping_schema({"geometry": 1})
    files["bad_magic"] = container([(3, schema)], magic=b"KQXN")
    files["bad_version"] = container([(3, schema)], version=2)
    files["no_schema_section"] = container([(1, properties_block([]))])
    files["empty_file"] = b""
    files["geometry_kind_4"] = container([(3, mapping_schema({"geometry": 4}))])
    files["value_kind_6"] = container([(3, mapping_schema(
        {"fields": [{"name": "A", "method": {"plugin": PROBE, "params": [("raw", u8(6))]}}]}))])
    files["method_value_without_method"] = container([(3, mapping_schema(
        {"fields": [{"name": "A", "method": {"plugin": PROBE, "params": [("raw", u8(2) + flag(False))]}}]}))])
    files["computed_index_past"] = container([(3, mapping_schema(
        {"fields": [{"name": "A"}], "computed": [(1, None)]}))])
    files["output_index_past"] = container([(3, mapping_schema(
        {"fields": [{"name": "A"}], "outputs": [{"code": 0, "source": 2, "name": "O", "alias": "", "index": 1}]}))])
    files["dictionary_index_past"] = container([(3, mapping_schema(
        {"dictionaries": [(0, 0, 0, "", "", 0)]}))])
    files["empty_index_group"] = container([(3, mapping_schema({"groups_b": [[]]}))])
    files["index_group_ffff"] = container([(3, mapping_schema({"groups_a": [[1, 0xFFFF]]}))])
    files["ranking_field_ffff"] = container([(3, mapping_schema(
        {"ranking": {"field": 0xFFFF, "order": True, "third": False, "pairs": []}}))])
    files["formatter_index_0"] = container([(3, mapping_schema(
        {"outputs": [{"code": 0, "source": 5, "name": "O", "alias": "", "index": 0}]}))])
    files["formatter_index_past"] = container([(3, mapping_schema(
        {"outputs": [{"code": 0, "source": 5, "name": "O", "alias": "", "index": 2}]})),
        (6, formatters_section([[("", "", [], ("input",))]]))])
    files["field_symbol_past"] = container([(3, mapping_schema({"fields": [{"name": "A", "symbol": 1}]}))])
    # One symbol of the file and one made for its literal.
    files["single_line_symbol_past"] = container([
        (2, u16(1) + address_input({"multi": False, "name": "S", "symbol": 3})),
        (3, schema), (5, grammar_section({"start": 0, "symbols": [plain_symbol()]}))])
    files["unknown_plugin"] = container([(3, mapping_schema(
        {"geometry_method": {"plugin": "LoadLibrary", "params": []}}))])
    files["offset_high_bits"] = container([(3, schema)], [(3, (1 << 32) + 10)])
    files["offset_past_end"] = container([(3, schema)], [(3, 10000)])
    # A count of 1000 datasource fields with the bytes of two.
    body = mapping_schema({"fields": [{"name": "A"}, {"name": "B"}]})
    files["count_past_end"] = container([(3, body[:1] + u16(1000) + body[3:])])
    files["truncated_schema"] = container([(3, schema[:-3])])
    files["start_past_count"] = grammar_with([plain_symbol()], start=2)
    files["symbol_flags_0_1"] = grammar_with([dict(plain_symbol(), flags=0x03)])
    files["symbol_link_past"] = grammar_with([dict(plain_symbol(), flags=0x08, link=2)])
    files["symbol_table_past"] = grammar_with([dict(plain_symbol(), flags=0x06, table=1)])
    files["alias_index_past"] = grammar_with([dict(plain_symbol(), flags=0x10, alias=1)])
    files["alias_index_0"] = grammar_with([dict(plain_symbol(), flags=0x10, alias=0)])
    files["state_symbol_past"] = grammar_with([{"flags": 0, "name": "S", "alternatives": [
        {"flags": 0, "states": [{"flags": 0x0001, "x": 2}]}]}])
    files["one_state_symbol_past"] = grammar_with([{"flags": 0, "name": "S", "alternatives": [
        {"flags": 0x0001, "single": 2}]}])
    files["empty_literal"] = grammar_with([{"flags": 0, "name": "S", "alternatives": [
        {"flags": 0, "states": [{"flags": 0}]}]}])
    files["input_state_single_line"] = grammar_with([{"flags": 0, "name": "S", "alternatives": [
        {"flags": 0, "states": [{"flags": 0x0100 | 0x0001, "x": 1}]}]}],
        inputs=[{"multi": False, "name": "One"}])
    files["input_state_past"] = grammar_with([{"flags": 0, "name": "S", "alternatives": [
        {"flags": 0, "states": [{"flags": 0x0100 | 0x0001, "x": 2}]}]}],
        inputs=[{"multi": True, "name": "One"}])
    files["evaluator_formatter_past"] = grammar_with([{"flags": 0, "name": "S", "alternatives": [
        {"flags": 0x1000, "evaluator": {"flags": 0x01, "formatter": 1, "value": ("input",)},
         "states": [{"flags": 0x0400, "literal": "W"}]}]}])
    files["alias_symbol_past"] = grammar_with([plain_symbol()], aliases=[
        {"flags": 0, "groups": [[(0x01, 3, "")]]}])
    files["alias_table_past"] = grammar_with([plain_symbol()], aliases=[{"flags": 0x02, "table": 1, "groups": []}])
    files["bad_pattern"] = grammar_with([{"flags": 0, "name": "S", "alternatives": [
        {"flags": 0, "states": [{"flags": 0x0400, "literal": "`[abc`"}]}]}])
    files["pattern_in_dictionary"] = grammar_with([{"flags": 0x02, "name": "S", "alternatives": [
        {"flags": 0, "states": [{"flags": 0x0400, "literal": "`a+`"}]}]}])
    files["cyclic_grammar"] = cyclic_grammar()
    # A grammar whose dictionary would hold 2^20 texts: 20 symbols each of
    # two words, chained.
    chain = []
    for k in range(20):
        states = [{"flags": 0x0400, "literal": "A"}]
        if k + 2 <= 20:
            states.append({"flags": 0x0001, "x": k + 2})
        chain.append({"flags": 0x02 if k == 0 else 0, "name": "S%d" % k, "alternatives": [
            {"flags": 0, "states": states}, {"flags": 0, "states": [{"flags": 0x0400, "literal": "B"}] + states[1:]}]})
    files["exponential_grammar"] = grammar_with(chain)
    # Symbols nested 300 deep under a dictionary symbol.
    deep = []
    for k in range(300):
        states = [{"flags": 0x0001, "x": k + 2}] if k + 1 < 300 else [{"flags": 0x0400, "literal": "END"}]
        deep.append({"flags": 0x02 if k == 0 else 0, "name": "D%d" % k, "alternatives": [{"flags": 0, "states": states}]})
    files["deep_grammar"] = grammar_with(deep)
    return files


def check(folder):
    import filecmp
    import tempfile
    with tempfile.TemporaryDirectory() as fresh:
        write(fresh)
        names = sorted(os.listdir(fresh))
        _, mismatch, errors = filecmp.cmpfiles(folder, fresh, names, shallow=False)
        for name in mismatch + errors:
            print("differs from make_locb.py's output: %s" % name)
        return 1 if mismatch or errors else 0


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--check":
        sys.exit(check(sys.argv[2]))
    write(sys.argv[1] if len(sys.argv) > 1 else ".")


def write(out):
    data, expected = every_section()
    with open(os.path.join(out, "locb_every_section.locb"), "wb") as f:
        f.write(data)
    with open(os.path.join(out, "locb_every_section.json"), "w") as f:
        json.dump(expected, f, indent=1, sort_keys=True)
        f.write("\n")
    with open(os.path.join(out, "locb_only_schema.locb"), "wb") as f:
        f.write(only_schema())
    with open(os.path.join(out, "locb_plain_locator.locb"), "wb") as f:
        f.write(plain_locator())
    with open(os.path.join(out, "locb_plain_locator_with_data.locb"), "wb") as f:
        f.write(plain_locator_with_data())
    with open(os.path.join(out, "locb_duplicate_directory.locb"), "wb") as f:
        f.write(duplicate_directory())
    # Start indexes 0 (no start symbol) and N (the last symbol).
    with open(os.path.join(out, "locb_grammar_start_0.locb"), "wb") as f:
        f.write(grammar_with([plain_symbol("A"), plain_symbol("B")], start=0))
    with open(os.path.join(out, "locb_grammar_start_last.locb"), "wb") as f:
        f.write(grammar_with([plain_symbol("A"), plain_symbol("B")], start=2))
    # Plugins of the engine's own: a field whose method adds 2 and 3.
    with open(os.path.join(out, "locb_engine_plugins.locb"), "wb") as f:
        f.write(container([(3, mapping_schema({"fields": [{"name": "Sum", "method": {
            "plugin": "opadd", "params": [("variant", 1, "2"), ("variant", 1, "3")]}}]}))]))
    for name, data in refusals().items():
        with open(os.path.join(out, "locb_refused_%s.locb" % name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
