#!/usr/bin/env python3
"""Checks each renderer fixture against the text the renderer writes for it
(<name>.expected.json), using Python's json reader as the oracle: every
member the fixture gives a value (not null, not empty text) is written with
an equal value, numbers compared as Python floats, unique values as a set
(the writer orders them by value); the writer may add only the defaults
listed below, and writes the rotation's convention only with an
expression. Run from this folder:  python3 check_expected.py
"""
import json
import pathlib
import sys

# Members the writer adds with their defaults when the fixture leaves them out.
ADDED_DEFAULTS = {"description": "", "type": "wexoSLS", "style": "wexoSLSSolid"}


def same(fixture, written, where):
    if isinstance(fixture, dict):
        if not isinstance(written, dict):
            return [f"{where}: object expected"]
        problems = []
        for key, value in fixture.items():
            if value is None or value == "":
                continue
            # The rotation's convention is written only with an expression.
            if key == "rotationType" and not fixture.get("rotationExpression"):
                continue
            if key not in written:
                problems.append(f"{where}.{key}: missing")
                continue
            if key == "uniqueValueInfos":
                by_value = {info["value"]: info for info in written[key]}
                for info in value:
                    problems += same(info, by_value.get(info["value"]), f"{where}.{key}[{info['value']}]")
                continue
            problems += same(value, written[key], f"{where}.{key}")
        for key, value in written.items():
            if key not in fixture or fixture[key] is None:
                if ADDED_DEFAULTS.get(key, object()) != value:
                    problems.append(f"{where}.{key}: added {value!r}")
        return problems
    if isinstance(fixture, list):
        if not isinstance(written, list) or len(written) != len(fixture):
            return [f"{where}: list differs"]
        problems = []
        for i, (a, b) in enumerate(zip(fixture, written)):
            problems += same(a, b, f"{where}[{i}]")
        return problems
    if isinstance(fixture, (int, float)) and not isinstance(fixture, bool):
        return [] if float(fixture) == float(written) else [f"{where}: {fixture} != {written}"]
    return [] if fixture == written else [f"{where}: {fixture!r} != {written!r}"]


def main():
    folder = pathlib.Path(__file__).parent
    failures = 0
    for expected in sorted(folder.glob("*.expected.json")):
        fixture = folder / expected.name.replace(".expected.json", ".json")
        problems = same(json.loads(fixture.read_text()), json.loads(expected.read_text()), fixture.stem)
        for p in problems:
            print(p)
        failures += len(problems)
    print("ok" if not failures else f"{failures} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
