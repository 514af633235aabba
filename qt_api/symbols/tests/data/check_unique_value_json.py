#!/usr/bin/env python3
"""Checks the committed unique-value renderer text with Python's json reader.

Run: python3 check_unique_value_json.py unique_value_renderer.json
The text is what the renderer writes for the labels of the test
labels_with_control_characters_and_failed_symbols_stay_json; this script
parses it independently and checks the values that need escaping.
"""
import json
import sys

with open(sys.argv[1], encoding="utf-8") as f:
    text = f.read().strip()
doc = json.loads(text)
assert doc["type"] == "uniqueValue"
assert doc["field1"] == "KIND"
assert doc["fieldDelimiter"] == ","
assert doc["defaultLabel"] == 'line\nnext\ttab\x01"quoted"\\'
infos = doc["uniqueValueInfos"]
assert [i["value"] for i in infos] == ['a"b', "none"]
assert infos[0]["label"] == "x\ny"
assert infos[0]["symbol"]["type"] == "wexoSLS"
assert infos[1]["symbol"] is None
print("ok")
