#!/usr/bin/env python3
"""Writes round_trip_cases.json: documents for every placement class and what
reading and writing each must give, computed here from the member tables by
an independent model of the reading and writing rules.

    python3 make_round_trip_cases.py > round_trip_cases.json

Each case holds the input text, and either the error code reading must
raise, or the written object expected (members in order; nested unknown
members compared by value) and the top-level unknown members with their
exact texts. Every input and every expected document is checked with
json.loads here; the C++ test checks the written text with our own reader.
"""
import json
import math
import re
import sys

B, I, D, T, E, O, L = "bool", "int32", "double", "text", "enum", "object", "list"

UNIT = ["Map", "MM", "Inch", "Point", "Percentage"]

# class: (type name, [(key, kind, default, extra)]); extra is the literal
# list of an enumeration or the class of a nested object or list.
CLASSES = {}


def cls(name, type_name, members):
    CLASSES[name] = (type_name, members)


ext_defaults = [4, 2, 1, 3, 5, 7, 8, 6]
zone_keys = ["aboveLeft", "aboveCenter", "aboveRight", "centerRight", "belowRight",
             "belowCenter", "belowLeft", "centerLeft"]
cls("external", "CIMQuorinExternalZonePriorities",
    [(k, I, d, None) for k, d in zip(zone_keys, ext_defaults)])
cls("internal", "CIMQuorinInternalZonePriorities",
    [(k, I, 0, None) for k in zone_keys] + [("center", I, 1, None)])
cls("strategy", "CIMQuorinStrategyPriorities",
    [("stacking", I, 1, None), ("overrun", I, 2, None), ("fontCompression", I, 3, None),
     ("fontReduction", I, 4, None), ("abbreviation", I, 5, None)])
cls("offset", "CIMQuorinOffsetAlongLineProperties",
    [("placementMethod", E, 0, ["BestPositionAlongLine", "BeforeStartOfLine",
                                "AlongLineFromStart", "AlongLineFromEnd", "AfterEndOfLine"]),
     ("labelAnchorPoint", E, 0, ["CenterOfLabel", "NearestSideOfLabel", "FurthestSideOfLabel"]),
     ("distance", D, 0.0, None), ("tolerance", D, 0.0, None),
     ("distanceUnit", E, 4, UNIT), ("useLineDirection", B, True, None)])
cls("rotation", "CIMQuorinRotationProperties",
    [("enable", B, False, None),
     ("rotationType", E, 1, ["Geographic", "Arithmetic", "Radians", "BX3"]),
     ("rotationField", T, "", None), ("perpendicularToAngle", B, False, None),
     ("alignLabelToAngle", B, False, None),
     ("alignmentType", E, 0, ["Straight", "Horizontal", "Perpendicular"]),
     ("additionalAngle", I, 0, None)])
cls("separator", "CIMQuorinStackingSeparator",
    [("separator", T, "", None), ("visible", B, False, None), ("splitForced", B, False, None),
     ("splitAfter", B, True, None)])
cls("stacking", "CIMQuorinLabelStackingProperties",
    [("stackAlignment", E, 0, ["ChooseBest", "ConstrainLeftOrRight", "ConstrainLeft",
                               "ConstrainRight", "ConstrainCenter"]),
     ("maximumNumberOfLines", I, 3, None), ("minimumNumberOfCharsPerLine", I, 3, None),
     ("maximumNumberOfCharsPerLine", I, 24, None), ("separators", L, None, "separator")])


def enum(literals, default):
    return (E, default, literals)


P = [
    ("alignLabelToLineDirection", B, False), ("allowAsymmetricOverrun", B, False),
    ("allowStraddleStacking", B, False), ("avoidPolygonHoles", B, True),
    ("backgroundLabel", B, False), ("boundaryLabelingAllowHoles", B, False),
    ("boundaryLabelingAllowSingleSided", B, False),
    ("boundaryLabelingSingleSidedOnLine", B, False), ("canAbbreviateLabel", B, False),
    ("canFlipStackedStreetLabel", B, False), ("canKeyNumberLabel", B, False),
    ("canOverrunFeature", B, True), ("canPlaceLabelOnTopOfFeature", B, False),
    ("canPlaceLabelOutsidePolygon", B, True), ("canReduceFontSize", B, False),
    ("canReduceLeading", B, False), ("canRemoveOverlappingLabel", B, True),
    ("canShiftPointLabel", B, False), ("canStackLabel", B, True), ("canTruncateLabel", B, False),
    ("connectionType", E, 1, ["MinimizeLabels", "Unambiguous"]),
    ("constrainOffset", E, 0, ["NoConstraint", "AboveLine", "BelowLine", "LeftOfLine",
                               "RightOfLine"]),
    ("contourAlignmentType", E, 1, ["Uphill", "Page"]),
    ("contourLadderType", E, 1, ["None", "Straight", "Curved"]),
    ("contourMaximumAngle", I, 90), ("dictionaryName", T, ""), ("enableConnection", B, True),
    ("enablePointPlacementPriorities", B, False), ("enablePolygonFixedPosition", B, False),
    ("enableSecondaryOffset", B, False),
    ("featureType", E, 1, ["Point", "Line", "Polygon"]),
    ("featureWeight", I, 100), ("fontHeightReductionLimit", D, 4.0),
    ("fontHeightReductionStep", D, 0.5), ("fontWidthReductionLimit", D, 90.0),
    ("fontWidthReductionStep", D, 5.0), ("graticuleAlignment", B, False),
    ("graticuleAlignmentType", E, 0, ["Straight", "StraightNoFlip", "Curved", "CurvedNoFlip"]),
    ("isLabelBufferHardConstraint", B, False), ("isMinimumSizeBasedOnArea", B, False),
    ("isOffsetFromFeatureGeometry", B, False), ("keyNumberGroupName", T, ""),
    ("labelBuffer", I, 15), ("labelLargestPolygon", B, True), ("labelPriority", I, -1),
    ("labelStackingProperties", O, "stacking"),
    ("lineFeatureType", E, 0, ["General", "Street", "StreetAddressRange", "Contour", "River"]),
    ("linePlacementMethod", E, 6, ["CenteredHorizontalOnLine", "CenteredStraightOnLine",
                                   "CenteredCurvedOnLine", "CenteredPerpendicularOnLine",
                                   "OffsetHorizontalFromLine", "OffsetStraightFromLine",
                                   "OffsetCurvedFromLine", "OffsetPerpendicularFromLine"]),
    ("maximumCharacterSpacing", D, 0.0), ("maximumLabelOverrun", D, 36.0),
    ("maximumLabelOverrunUnit", E, 3, UNIT), ("maximumWordSpacing", D, 0.0),
    ("minimumEndOfStreetClearance", D, 0.0), ("minimumFeatureSizeUnit", E, 0, UNIT),
    ("minimumRepetitionInterval", D, 0.0), ("minimumSizeForLabeling", D, 0.0),
    ("multiPartOption", E, 1, ["OneLabelPerFeature", "OneLabelPerPart", "OneLabelPerSegment"]),
    ("neverRemoveLabel", B, False), ("offsetAlongLineProperties", O, "offset"),
    ("pointExternalZonePriorities", O, "external"),
    ("pointPlacementMethod", E, 0, ["AroundPoint", "CenteredOnPoint", "NorthOfPoint",
                                    "NorthEastOfPoint", "EastOfPoint", "SouthEastOfPoint",
                                    "SouthOfPoint", "SouthWestOfPoint", "WestOfPoint",
                                    "NorthWestOfPoint"]),
    ("polygonAnchorPointType", E, 0, ["GeometricCenter", "ErodedCenter", "Perimeter",
                                      "UnclippedGeometricCenter"]),
    ("polygonBoundaryWeight", I, 200), ("polygonExternalZones", O, "external"),
    ("polygonFeatureType", E, 0, ["General", "LandParcel", "River", "Boundary"]),
    ("polygonInternalZones", O, "internal"),
    ("polygonPlacementMethod", E, 2, ["HorizontalInPolygon", "StraightInPolygon",
                                      "CurvedInPolygon", "HorizontalAroundPolygon",
                                      "RepeatAlongBoundary", "CurvedAroundPolygon"]),
    ("preferHorizontalPlacement", B, False), ("preferLabelNearJunction", B, False),
    ("preferLabelNearJunctionClearance", D, 0.0), ("preferLabelNearMapBorder", B, False),
    ("preferLabelNearMapBorderClearance", D, 0.0), ("preferredEndOfStreetClearance", D, 0.0),
    ("primaryOffset", D, 1.0), ("primaryOffsetUnit", E, 3, UNIT),
    ("removeExtraLineBreaks", B, False), ("removeExtraWhiteSpace", B, True),
    ("repeatLabel", B, False), ("repetitionIntervalUnit", E, 0, UNIT),
    ("rotationProperties", O, "rotation"), ("secondaryOffset", D, 100.0),
    ("secondaryOffsetMaximum", D, 0.0), ("secondaryOffsetMinimum", D, 0.0),
    ("spreadCharacters", B, False), ("spreadWords", B, False),
    ("strategyPriorities", O, "strategy"), ("thinDuplicateLabels", B, False),
    ("thinningDistance", D, 0.0), ("thinningDistanceUnit", E, 0, UNIT),
    ("truncationMarkerCharacter", T, "."), ("truncationMinimumLength", I, 1),
    ("truncationPreferredCharacters", T, "aeiou"), ("useExactSymbolOutline", B, False),
]
assert len(P) == 93
cls("placement", "CIMQuorinLabelPlacementProperties",
    [(m[0], m[1], None if m[1] == O else m[2], m[3] if m[1] == E else
      (m[2] if m[1] == O else None)) for m in P])


class ReadError(Exception):
    def __init__(self, code):
        self.code = code


INT32 = (-2**31, 2**31 - 1)


def is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


class Pairs(list):
    """An ordered JSON object: a list of (name, value)."""


class Raw(str):
    """A member's JSON text exactly as it stood in the input."""


def loads(text):
    return json.loads(text, object_pairs_hook=Pairs)


NUMBER = re.compile(r"-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][-+]?[0-9]+)?\Z")


def default_object(name):
    out = {}
    for key, kind, default, extra in CLASSES[name][1]:
        if kind == O:
            out[key] = default_object(extra)
        elif kind == L:
            out[key] = []
        else:
            out[key] = default
    out["\0unknown"] = {}
    return out


def read_value(kind, extra, value):
    if kind == B:
        if not isinstance(value, bool):
            raise ReadError(6001)
        return value
    if kind == I:
        if isinstance(value, str):
            try:
                value = int(value, 10) if value.strip() == value else None
            except ValueError:
                raise ReadError(6001)
        if not isinstance(value, int) or isinstance(value, bool) or not (
                INT32[0] <= value <= INT32[1]):
            raise ReadError(6001)
        return value
    if kind == D:
        if isinstance(value, str):
            # Only texts the parser surely reads as numbers are generated.
            assert NUMBER.match(value), value
            return float(value)
        if not is_number(value):
            raise ReadError(6001)
        return float(value)
    if kind == T:
        if isinstance(value, str):
            return value
        if isinstance(value, bool):
            return "true" if value else "false"
        raise ReadError(6001)
    if kind == E:
        if isinstance(value, (dict, list)):
            raise ReadError(6001)
        return extra.index(value) if isinstance(value, str) and value in extra else 0
    if kind == O:
        if not isinstance(value, Pairs):
            raise ReadError(6020)
        return read_object(extra, value)
    if kind == L:
        if not isinstance(value, list) or isinstance(value, Pairs):
            raise ReadError(6021)
        items = []
        for element in value:
            if element is None:
                continue
            if not isinstance(element, Pairs):
                raise ReadError(6020)
            items.append(read_object(extra, element))
        return items or None
    raise AssertionError(kind)


def read_object(name, pairs, raw_unknown=None):
    """pairs: the parsed object as Pairs, so that repeated keys stay;
    raw_unknown: the members' texts as written, for the top level."""
    members = {m[0]: m for m in CLASSES[name][1]}
    result = default_object(name)
    for position, (key, value) in enumerate(pairs):
        if key == "type":
            continue
        if key in members:
            if value is None:
                continue
            _, kind, _, extra = members[key]
            read = read_value(kind, extra, value)
            if read is not None:
                result[key] = read
        else:
            result["\0unknown"][key] = (Raw(raw_unknown[position]) if raw_unknown is not None
                                        else value)
    return result


def written(name, obj):
    """The written object as an ordered list of pairs."""
    type_name, members = CLASSES[name]
    out = [("type", type_name)]
    for key, kind, default, extra in members:
        value = obj[key]
        if kind in (B, I, D):
            if value != default:
                out.append((key, value))
        elif kind == T:
            if value != "" or default != "":
                out.append((key, value))
        elif kind == E:
            out.append((key, extra[value]))
        elif kind == O:
            out.append((key, written(extra, value)))
        elif kind == L:
            if value:
                out.append((key, [written(extra, v) for v in value]))
    for key in sorted(obj["\0unknown"], key=lambda k: k.encode("utf-8")):
        value = obj["\0unknown"][key]
        out.append((key, loads(value) if isinstance(value, Raw) else value))
    return Pairs(out)


def to_json(value):
    if isinstance(value, Pairs):
        return "{" + ",".join(json.dumps(k) + ":" + to_json(v) for k, v in value) + "}"
    if isinstance(value, list):
        return "[" + ",".join(to_json(v) for v in value) + "]"
    if isinstance(value, float) and math.isnan(value):
        return "null"
    return json.dumps(value, ensure_ascii=False)


def non_default(name, variant=0):
    """Raw member texts setting every member off its default."""
    pairs = []
    for key, kind, default, extra in CLASSES[name][1]:
        if kind == B:
            pairs.append((key, json.dumps(not default)))
        elif kind == I:
            pairs.append((key, json.dumps(default + 7 + variant)))
        elif kind == D:
            pairs.append((key, repr(default + 2.25 + 0.1 * variant)))
        elif kind == T:
            pairs.append((key, json.dumps("t\u00e9\"\\/\n" + str(variant), ensure_ascii=False)))
        elif kind == E:
            pairs.append((key, json.dumps(extra[(default + 1 + variant) % len(extra)])))
        elif kind == O:
            pairs.append((key, document(non_default(extra, variant))))
        elif kind == L:
            pairs.append((key, "[" + document(non_default(extra, 0)) + ",null," +
                          document(non_default(extra, 1)) + "]"))
    return pairs


def document(pairs):
    return "{" + ",".join(json.dumps(k, ensure_ascii=False) + ":" + v for k, v in pairs) + "}"


UNKNOWN_KINDS = [
    ("zObject", '{ "a" : [1, {"b":null}], "c":"\\u00e9" }'),
    ("anArray", '[ 1, 2.50, "x", [ ], { } ]'),
    ("mString", '"esc \\" \\\\ \\/ \\b\\f\\n\\r\\t \\u0041\\ud83d\\ude00 é"'),
    ("bNumber", "-12.500e+02"),
    ("Capital", "true"),
    ("nothing", "null"),
    ("\u00e9accent", "0"),
]


def cases():
    out = []

    def add(name, class_name, pairs):
        text = document(pairs)
        parsed = loads(text)
        assert isinstance(parsed, Pairs)
        raw = [v for _, v in pairs]
        try:
            obj = read_object(class_name, parsed, raw)
        except ReadError as e:
            out.append({"name": name, "class": CLASSES[class_name][0], "input": text,
                        "error": e.code})
            return
        expected = written(class_name, obj)
        expected_text = to_json(expected)
        json.loads(expected_text)  # the expected document is valid JSON
        unknown = {k: str(v) for k, v in obj["\0unknown"].items()}
        out.append({"name": name, "class": CLASSES[class_name][0], "input": text,
                    "written": json.loads(expected_text, object_pairs_hook=dict_in_order),
                    "unknown": unknown})

    for class_name, (type_name, members) in CLASSES.items():
        first = members[0]
        add(class_name + " every member off its default", class_name,
            [("type", json.dumps(type_name))] + non_default(class_name))
        add(class_name + " every member off its default, second values", class_name,
            non_default(class_name, 1))
        unknown = list(UNKNOWN_KINDS)
        mixed = unknown[:3] + non_default(class_name)[:2] + unknown[3:] + [
            ("zObject", '{"again":[true]}'), ("nothing", '"second"')]
        add(class_name + " unknown members of every kind, repeated", class_name, mixed)
        add(class_name + " every member null", class_name,
            [(m[0], "null") for m in members])
        add(class_name + " repeated known member keeps the last", class_name,
            non_default(class_name) + non_default(class_name, 2)[:1])
        add(class_name + " a type member holding another name", class_name,
            [("type", '"Something else"')] + non_default(class_name, 3)[-1:])
        for key, kind, default, extra in members:
            wrong = {B: ["1", '"true"', "[]"], I: ["1.5", "true", '"x"', "{}", "2147483648"],
                     D: ["true", "[1]", "{}"], T: ["{}", "[]"], E: ["{}", "[]"],
                     O: ["5", '"x"', "[]"], L: ["5", '"x"', "{}", "[7]"]}[kind]
            for value in wrong:
                add("%s %s given %s" % (class_name, key, value), class_name, [(key, value)])
            if kind == E:
                for value in ['"%s"' % extra[-1].lower(), '"%s"' % extra[-1].upper(), "1",
                              "true", '"unknown"']:
                    add("%s %s given %s" % (class_name, key, value), class_name, [(key, value)])
            if kind == I:
                add("%s %s given a whole number as text" % (class_name, key), class_name,
                    [(key, '"-42"')])
            if kind == D:
                for value in ["-0.0", "1e-300", "123456789012", '"2.5"', "0.1"]:
                    add("%s %s given %s" % (class_name, key, value), class_name, [(key, value)])
        if class_name == "stacking":
            add("stacking separators with nulls", class_name,
                [("separators", '[null, {"separator":";","q":{"r":1}}, null]')])
            add("stacking separators empty", class_name, [("separators", "[]")])
            add("stacking separators replaced by a later array", class_name,
                [("separators", '[{"separator":"a"}]'), ("separators", '[{"separator":"b"}]')])
            add("stacking separators not replaced by a later empty array", class_name,
                [("separators", '[{"separator":"a"}]'), ("separators", "[null]")])
    return out


def dict_in_order(pairs):
    # Repeated keys cannot occur in a written document.
    keys = [k for k, _ in pairs]
    assert len(keys) == len(set(keys)), keys
    return dict(pairs)


def main():
    all_cases = cases()
    text = json.dumps({"command": "python3 make_round_trip_cases.py > round_trip_cases.json",
                       "cases": all_cases}, ensure_ascii=False, indent=1)
    json.loads(text)
    sys.stdout.write(text + "\n")


if __name__ == "__main__":
    main()
