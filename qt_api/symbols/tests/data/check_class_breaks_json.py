#!/usr/bin/env python3
"""Checks the committed class-breaks renderer text with Python's json reader.

Run: python3 check_class_breaks_json.py class_breaks_renderer.json
The text is what the renderer writes in the test
labels_with_control_characters_stay_json; this script parses it
independently and checks the escaped label and the 17-digit numbers.
"""
import json
import sys

with open(sys.argv[1], encoding="utf-8") as f:
    doc = json.loads(f.read().strip())
assert doc["type"] == "classBreaks"
assert doc["field"] == "POP"
assert doc["defaultLabel"] == 'line\nnext\ttab\x01"quoted"\\'
assert doc["minValue"] == 0
info = doc["classBreakInfos"][0]
assert info["classMinValue"] == 0
assert info["classMaxValue"] == 0.1
assert info["symbol"]["type"] == "wexoSLS"
print("ok")
