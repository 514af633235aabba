#!/usr/bin/env python3
"""Writes the service definition fixtures of service_definition_test.cpp.

service_definitions/<case>.json: a service layer definition as a feature
service hands it out, written with Python's json module; members appear in
varied orders on purpose (the settings must not depend on where a member
stands), with members the reader passes over, nested objects among them.
service_definitions/expected.tsv: per case what the table takes from it:
default Z ("none" or the value), geometry updates allowed, the read-only
fields (sorted, letter case ignored), the three ownership switches
(update, delete, query), and the failure ("-" for none).

Run in this folder: python3 make_service_definitions.py
"""
import json
import os

ignored = {"advancedQueryCapabilities": {"supportsStatistics": True,
                                         "nested": {"fields": "not the fields", "id": 1}},
           "types": [{"id": 1, "fields": []}], "name": "Wells", "editFieldsInfo": None}

cases = {
    "full": {
        "types": ignored["types"],
        "fields": [
            {"name": "NAME", "type": "wexoFieldTypeString", "editable": False},
            {"editable": False, "alias": "no name"},
            {"name": "NOTE", "editable": True},
            {"editable": False, "domain": {"name": "x", "editable": True}, "name": "level"},
            {"name": "Code", "domain": None, "editable": "false"},
        ],
        "zDefault": 12.5,
        "relationships": [
            {"id": 3, "name": "to owners", "relatedTableId": 7,
             "role": "wexoRelRoleDestination", "keyField": "ownerid"},
            {"relatedTableId": 99, "id": 5, "role": "wexoRelRoleDestination",
             "keyField": "OwnerID"},
            {"keyField": "GLOBALID", "role": "wexoRelRoleOrigin", "id": 4,
             "relatedTableId": 8, "cardinality": "wexoRelCardinalityOneToMany"},
        ],
        "advancedQueryCapabilities": ignored["advancedQueryCapabilities"],
        "ownershipBasedAccessControlForFeatures": {
            "allowOthersToQuery": True, "allowOthersToDelete": False,
            "allowOthersToUpdate": False},
        "allowGeometryUpdates": False,
        "enableZDefaults": True,
    },
    "z_switch_only": {"name": "Wells", "enableZDefaults": True},
    "z_value_only": {"zDefault": 5, "editFieldsInfo": None},
    "geometry_text": {"allowGeometryUpdates": "false",
                      "ownershipBasedAccessControlForFeatures": {"allowOthersToDelete": True}},
    "only_delete_refused": {"ownershipBasedAccessControlForFeatures": {
        "allowOthersToDelete": False, "allowAnonymousToUpdate": True}},
    "bad_relationships": {"enableZDefaults": True, "relationships": {"id": 3}},
    "bad_fields": {"fields": "NAME", "allowGeometryUpdates": False},
    "bad_ownership": {"ownershipBasedAccessControlForFeatures": {"allowOthersToUpdate": "no"}},
}

expected = {
    "full": ("12.5", "0", "level,NAME", "0", "0", "1", "-"),
    "z_switch_only": ("0", "1", "", "1", "1", "1", "-"),
    "z_value_only": ("none", "1", "", "1", "1", "1", "-"),
    "geometry_text": ("none", "1", "", "1", "1", "1", "-"),
    "only_delete_refused": ("none", "1", "", "1", "0", "1", "-"),
    "bad_relationships": ("none", "1", "", "1", "1", "1", "Bad JSON in GDB_ServiceItems"),
    "bad_fields": ("none", "1", "", "1", "1", "1", "Bad JSON in GDB_ServiceItems"),
    "bad_ownership": ("none", "1", "", "1", "1", "1", "parser"),
}

os.makedirs("service_definitions", exist_ok=True)
for name, definition in cases.items():
    with open(os.path.join("service_definitions", name + ".json"), "w") as out:
        json.dump(definition, out, indent=1)
with open(os.path.join("service_definitions", "expected.tsv"), "w") as out:
    out.write("# case\tz default\tgeometry updates\tread-only fields\tupdate\tdelete\tquery"
              "\tfailure; see make_service_definitions.py\n")
    for name in cases:
        out.write("\t".join((name,) + expected[name]) + "\n")
