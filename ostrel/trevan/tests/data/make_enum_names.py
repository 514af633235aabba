#!/usr/bin/env python3
"""Writes enum_names.csv, the expected conversions of the directions
enumeration names, from the name tables written out below.

Run from this folder:  python3 make_enum_names.py > enum_names.csv

Rows: enumeration, kind, text, value, ok.
  to_value: converting text gives value (ok 1) or fails (ok 0, value empty).
  to_name:  converting value gives text (ok 1) or fails (ok 0, text empty).
Besides every name of every table, each name is also tried in lower case,
with a leading blank and without its last letter, and every value of a
table that is written back is tried from one below the smallest to one
above the largest. The script checks the round trips and the known
asymmetries before writing anything.
"""
import csv
import sys

# (enumeration, written back, [(name, value), ...] in table order,
#  value-to-name table when it differs)
TABLES = [
    ("Road_class", False, [
        ("wexoRCUnknown", 0), ("wexoRCStreet", 1), ("wexoRCHighway", 2), ("wexoRCRamp", 3),
        ("wexoRCFerry", 4), ("wexoRCRoundabout", 5), ("wexoRCMajorRoad", 6),
        ("wexoRCWalkway", 10), ("wexoRCTurningArc", 11), ("wexoRCStairs", 12),
        ("wexoRCEscalator", 13), ("wexoRCElevator", 14), ("wexoRCPedestrianRamp", 15)], None),
    ("Source_type", False, [
        ("eSTUnknown", 0), ("eSTStreets", 1), ("eSTWalkways", 2), ("eSTElevations", 3)], None),
    ("Direction_maneuver_type", True, [
        ("", 0), ("wexoDMTStop", 1), ("wexoDMTStraight", 2), ("wexoDMTBearLeft", 3),
        ("wexoDMTBearRight", 4), ("wexoDMTTurnLeft", 5), ("wexoDMTTurnRight", 6),
        ("wexoDMTSharpLeft", 7), ("wexoDMTSharpRight", 8), ("wexoDMTUTurn", 9),
        ("wexoDMTFerry", 10), ("wexoDMTRoundabout", 11), ("wexoDMTHighwayMerge", 12),
        ("wexoDMTHighwayExit", 13), ("wexoDMTHighwayChange", 14), ("wexoDMTForkCenter", 15),
        ("wexoDMTForkLeft", 16), ("wexoDMTForkRight", 17), ("wexoDMTDepart", 18),
        ("wexoDMTTripItem", 19), ("wexoDMTEndOfFerry", 20), ("wexoDMTRampRight", 21),
        ("wexoDMTRampLeft", 22), ("wexoDMTTurnLeftRight", 23), ("wexoDMTTurnRightLeft", 24),
        ("wexoDMTTurnLeftLeft", 26), ("wexoDMTTurnRightRight", 25),
        ("wexoDMTPedestrianRamp", 27), ("wexoDMTElevator", 28), ("wexoDMTEscalator", 29),
        ("wexoDMTStairs", 30), ("wexoDMTPassage", 31)], None),
    ("Direction_string_type", True, [
        ("Drive", 5), ("Length", 3), ("Time", 4), ("ETA", 10), ("CumulLength", 11),
        ("Branch", 14), ("Toward", 15), ("CrossStreet", 16), ("Exit", 17), ("Street", 12),
        ("AltNames", 13), ("DayEnd", 0), ("RestBreak", 0), ("AfterBreak", 0), ("General", 5),
        ("StayTime", 9), ("FullTime", 4), ("WaitTime", 8), ("ViolationTime", 7)],
     [("Drive", 5), ("Length", 3), ("Time", 4), ("ETA", 10), ("CumulLength", 11),
      ("Branch", 14), ("Toward", 15), ("CrossStreet", 16), ("Exit", 17), ("Street", 12),
      ("AltNames", 13), ("StayTime", 9), ("WaitTime", 8), ("ViolationTime", 7)]),
    ("Attribute_units", True, [
        ("Mile", 2), ("Kilometer", 4), ("Meter", 3), ("Foot", 1), ("Yard", 0),
        ("NauticalMile", 5), ("Second", 0)], None),
    ("Fork_side", False, [
        ("eCVTForkSideCenter", 3), ("eCVTForkSideLeft", 1), ("eCVTForkSideRight", 2)], None),
    ("Elevation_course", False, [("eECUp", 1), ("eECDown", 2)], None),
    ("Door_transition_type", False, [("eDTTEnter", 1), ("eDTTExit", 2), ("eDTTPass", 3)], None),
    ("Landmark_position", False, [
        ("eCVTLandmarkSideLeft", 1), ("eCVTLandmarkSideRight", 2),
        ("eCVTLandmarkFarCornerLeft", 5), ("eCVTLandmarkFarCornerRight", 6),
        ("eCVTLandmarkNearCornerLeft", 3), ("eCVTLandmarkNearCornerRight", 4)], None),
    ("Stop_type", False, [("Depart", 2), ("Arrive", 8), ("Header", 1), ("Footer", 4)], None),
    ("Department_type", False, [("Start", 1), ("Continue", 2)], None),
    ("Origin_type", False, [("eOTBegin", 0), ("eOTEnd", 1)], None),
    ("Position_type", False, [("ePTCurrent", 1), ("ePTPrevious", 0)], None),
    ("System_key", False, [
        ("eSKTDepartment", 0), ("eSKTDestination", 1), ("eSKTDoorPosition", 2)], None),
    ("Token_type", True, [
        ("eTTPosition", 3), ("eTTSector", 1), ("eTTSelect", 2), ("eTTSystem", 0)], None),
    ("Token_feed_type", True, [
        ("eTFTAzimuth", 0), ("eTFTClassValue", 4), ("eTFTDoorTransition", 5),
        ("eTFTElevationCourse", 6), ("eTFTForkSide", 2), ("eTFTLandmarkPosition", 3),
        ("eTFTTurnAngle", 1)],
     [("eTFTAzimuth", 0), ("eTFTTurnAngle", 1), ("eTFTForkSide", 2),
      ("eTFTLandmarkPosition", 3), ("eTFTClassValue", 4), ("eTFTDoorTransition", 5),
      ("eTFTElevationCourse", 6)]),
    ("Sector_type", True, [("eSSTRange", 0), ("eSSTNone", 1), ("eSSTOther", 2)], None),
    ("Token_parameter_type", True, [
        ("SignIDAttribute", 2), ("ElementType", 5), ("Origin", 3), ("Position", 4),
        ("SignID", 0), ("SystemKey", 6), ("Threshold", 1)], None),
    ("Token_resource_key", True, [
        ("", 0), ("BelowThreshold", 1), ("SideLeft", 3), ("SideRight", 4), ("Standard", 2)], None),
    ("Conflict_resolve_action", True, [
        ("eCATAbsorb", 5), ("eCATExtend", 3), ("eCATMerge", 4), ("eCATMergeBeginning", 8),
        ("eCATMergeEnding", 9), ("eCATReplacePrimary", 6), ("eCATReplaceSecondary", 7),
        ("eCATRestrict", 0), ("eCATRestrictBeginning", 1), ("eCATRestrictContinuation", 2)], None),
    ("Evaluator_type", True, [("eETMultiple", 1), ("eETSingle", 0)], None),
    ("Instruction_type", True, [
        ("eITArrive", 6), ("eITComplex", 11), ("eITDepart", 5), ("eITElevation", 12),
        ("eITEvent", 9), ("eITFerry", 2), ("eITFooter", 4), ("eITFork", 7), ("eITHeader", 3),
        ("eITPassage", 13), ("eITRamp", 8), ("eITRoundabout", 10), ("eITTurn", 0),
        ("eITUTurn", 1)], None),
    ("Recognizer_type", True, [
        ("eRTAreaPassage", 9), ("eRTComplex", 8), ("eRTDepart", 1), ("eRTElevation", 10),
        ("eRTEvent", 6), ("eRTFork", 4), ("eRTRestrictionViolation", 7), ("eRTSequence", 3),
        ("eRTSimple", 2), ("eRTStop", 0), ("eRTTimeZone", 12), ("eRTTurningArc", 11),
        ("eRTUTurn", 5)], None),
    ("Recognizer_parameter", True, [
        ("BuildingNameAttribute", 9), ("FactClassChange", 0), ("ClassValue", 1),
        ("ClosePointsThreshold", 10), ("FactConnectionRoad", 2), ("ConnectionThreshold", 6),
        ("DepartTowardThreshold", 5), ("DistanceThreshold", 4), ("FactIntersection", 3),
        ("Origin", 8), ("RoundaboutThreshold", 7)], None),
    ("Unit_style_type", True, [("Neutral", 2), ("Plural", 1), ("Singular", 0)], None),
    ("Output_group_type", True, [("Summary", 0), ("Maneuver", 1), ("Stop", 2)], None),
    ("Landmark_recognizer_type", True, [("eLRTGuidance", 0), ("eLRTPassage", 1)], None),
    ("Attribute_origin_type", True, [("", 0), ("network", 1), ("source", 2)], None),
]

# Every other text names a recognition result to start from.
ORIGIN_OTHER = 2


def first(table, key, index):
    for entry in table:
        if entry[index] == key:
            return entry
    return None


def to_value(enum, table, text):
    entry = first(table, text, 0)
    if entry:
        return entry[1]
    return ORIGIN_OTHER if enum == "Origin_type" else None


def rows():
    out = []
    for enum, both, table, back in TABLES:
        back = back or table
        texts = []
        for name, _ in table:
            texts += [name, name.lower(), " " + name, name[:-1]]
        texts.append("")
        if enum == "Origin_type":
            texts.append("SecondSimpleTurn")  # an origin of the built-in styles
        seen = set()
        for text in texts:
            if text in seen:
                continue
            seen.add(text)
            value = to_value(enum, table, text)
            out.append((enum, "to_value", text, "" if value is None else value,
                        0 if value is None else 1))
        if not both:
            continue
        values = [v for _, v in table]
        for value in range(min(values) - 1, max(values) + 2):
            entry = first(back, value, 1)
            out.append((enum, "to_name", entry[0] if entry else "", value, 1 if entry else 0))
    return out


def check(out):
    found = {(r[0], r[1], r[2] if r[1] == "to_value" else r[3]): r for r in out}

    def value(enum, text):
        row = found[(enum, "to_value", text)]
        return row[3] if row[4] else None

    def name(enum, value_):
        row = found[(enum, "to_name", value_)]
        return row[2] if row[4] else None

    # Round trips: a name written back reads as the same value.
    for enum, both, table, _ in TABLES:
        if not both:
            continue
        for text, v in table:
            back = name(enum, v)
            if back is not None:
                assert value(enum, back) == v, (enum, text)
    assert value("Road_class", "wexoRCFerry") == 4
    for text in ["wexorcferry", " wexoRCFerry", "wexoRCFerr"]:
        assert value("Road_class", text) is None
    for enum in ["Direction_maneuver_type", "Token_resource_key", "Attribute_origin_type"]:
        assert value(enum, "") == 0 and name(enum, 0) == ""
    assert value("Origin_type", "") == ORIGIN_OTHER
    assert value("Origin_type", "SecondSimpleTurn") == ORIGIN_OTHER
    empty_ok = {"Direction_maneuver_type", "Token_resource_key", "Attribute_origin_type",
                "Origin_type"}
    for enum, _, _, _ in TABLES:
        if enum not in empty_ok:
            assert value(enum, "") is None, enum
    for text in ["DayEnd", "RestBreak", "AfterBreak"]:
        assert value("Direction_string_type", text) == 0
    assert name("Direction_string_type", 0) is None
    assert value("Direction_string_type", "General") == 5
    assert name("Direction_string_type", 5) == "Drive"
    assert value("Direction_string_type", "FullTime") == 4
    assert name("Direction_string_type", 4) == "Time"
    for v in [1, 2, 6]:
        assert name("Direction_string_type", v) is None
    assert value("Attribute_units", "Second") == 0 and value("Attribute_units", "Yard") == 0
    assert name("Attribute_units", 0) == "Yard" and name("Attribute_units", 6) is None
    assert value("Direction_maneuver_type", "wexoDMTTurnLeftLeft") == 26
    assert value("Direction_maneuver_type", "wexoDMTTurnRightRight") == 25
    assert value("Origin_type", "eOTEnd") == 1
    assert value("Origin_type", "eOTEn") == ORIGIN_OTHER


def main():
    out = rows()
    try:
        check(out)
    except AssertionError as error:
        sys.exit("check failed: %s" % (error,))
    writer = csv.writer(sys.stdout, lineterminator="\n")
    writer.writerow(["enumeration", "kind", "text", "value", "ok"])
    writer.writerows(out)


if __name__ == "__main__":
    main()
