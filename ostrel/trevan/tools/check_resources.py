#!/usr/bin/env python3
"""Checks the directions style and language documents apart from the C++
readers, so that a broken document fails here and not as a reader's error.

    check_resources.py RESOURCES_DIR [--template-check COMMAND]

For the three style documents: the shape and the number of facts,
recognizers, evaluators and instructions, conflict rules by priority,
network attributes, plugins, landmarks, tokens by kind, units and groups.
For the 51 language documents: the members and their order, the language
code, description and style id, the set of string ids of each style (the
English set with each language's own additions and omissions), no repeated
id, the exit-number lookup, that every string id the style names exists,
that every @ or @@ reference names a string or lookup of the same document
and that references nest at most three deep, that literals and groups are
balanced, and that a translated template keeps the English template's
syntax: its tokens, references, fields, groups and number of literals,
whose order a language may change. --template-check runs COMMAND
with each language document's path and fails when it exits non-zero (the
tokenizer's own check of every template, once there is one).

Hand checks with jq, for example:
    jq '.directions.settings[0].style.language.strings | length' tn/desktop/ar.json
    jq -r '.directions.settings[0].style.language.strings[].id' tn/desktop/nl.json | sort | uniq -d
    jq '[.directions.settings.styles[0].conflictResolver[] | .priority] | group_by(.) | map(length)' styles/desktop.json
    jq '.directions.settings[0].style.language.lookupMapping[0].value | map(.key)' tn/navigation/de.json
"""
import json
import os
import re
import subprocess
import sys

STYLES = {
    "desktop": {"id": "TN Desktop", "default": "yes", "facts": 8, "recognition": 12, "evaluators": 17,
                "instructions": 30, "priorities": [17, 11, 6], "attributes": 19, "plugins": ["FixUnnamed"],
                "landmarks": 0, "tokens": [11, 5, 19, 2], "strings": 183, "lookup": True},
    "navigation": {"id": "TN Navigation", "default": None, "facts": 9, "recognition": 9, "evaluators": 15,
                   "instructions": 30, "priorities": [15, 6, 7], "attributes": 18, "plugins": ["FixUnnamed"],
                   "landmarks": 0, "tokens": [11, 5, 16, 0], "strings": 180, "lookup": True},
    "campus": {"id": "TN Campus", "default": None, "facts": 5, "recognition": 8, "evaluators": 13,
               "instructions": 35, "priorities": [10, 2, 0], "attributes": 20, "plugins": [],
               "landmarks": 2, "tokens": [18, 10, 20, 4], "strings": 249, "lookup": False},
}

LANGUAGES = {
    "ar": "العربية", "de": "Deutsch", "en": "English", "es": "español", "fr": "français",
    "he": "עברית", "it": "italiano", "ja": "日本語", "ko": "한국어", "lt": "Lietuvių",
    "nl": "Nederlands", "pl": "Polski", "pt-BR": "Português (Brasil)", "pt-PT": "Português",
    "ru": "русский", "sv": "Svenska", "zh-CN": "简体中文",
}

# How a language's set of ids differs from English: (added, removed).
DIFFERENCES = {
    ("desktop", "ar"): ({"RoundaboutToBranchDestination", "StopArrivalFinish"}, set()),
    ("desktop", "ru"): ({"PoBranchDestination"}, set()),
    ("desktop", "nl"): (set(), {"ToProceed"}),
    ("navigation", "nl"): ({"OnBranchDestination"}, set()),
}
for code in ["es", "fr", "it", "ja", "ko", "nl", "pl", "pt-BR", "pt-PT", "ru", "zh-CN"]:
    DIFFERENCES[("campus", code)] = (set(), {"Names"})

# Templates that a language words with another structure than English,
# because it names its own added ids or lacks an English one.
OWN_STRUCTURE = {
    ("desktop", "ar"): {"ManeuverFooter", "ManeuverSkipRoundaboutRamp"},
    ("desktop", "ru"): {"ManeuverOntoHighway"},
    ("desktop", "nl"): {"ManeuverSkipRoundabout"},
    ("navigation", "nl"): {"mobManeuverOntoHighway"},
}

ENGLISH_ORDINALS = ["{first}", "{second}", "{third}", "{fourth}", "{fifth}", "{sixth}", "{seventh}",
                    "{eighth}", "{ninth}", "{tenth}"]
MAX_REFERENCE_DEPTH = 3

errors = []


def fail(where, message):
    errors.append("%s: %s" % (where, message))


def load(path):
    # Pairs, so that member order and repeated members are seen.
    with open(path, encoding="utf-8") as f:
        return json.load(f, object_pairs_hook=lambda pairs: pairs)


def members(pairs):
    return [k for k, _ in pairs] if isinstance(pairs, list) and all(
        isinstance(p, tuple) for p in pairs) else None


def get(pairs, key):
    for k, v in pairs:
        if k == key:
            return v
    return None


def as_plain(value):
    if isinstance(value, list) and all(isinstance(p, tuple) for p in value) and value:
        return {k: as_plain(v) for k, v in value}
    if isinstance(value, list):
        return [as_plain(v) for v in value]
    return value


def style_string_ids(style):
    ids = set()
    for token in style.get("tokens", []):
        for part in token.get("sectors", []) + token.get("cases", []):
            for resource in part.get("resources", []):
                ids.add(resource["stringId"])
        for resource in token.get("resources", []):
            ids.add(resource["stringId"])
    formatting = style.get("formatting", {})
    for item in formatting.get("unit", []) + formatting.get("group", []):
        for resource in item.get("resources", []):
            ids.add(resource["stringId"])
    for evaluator in style.get("evaluators", []):
        for instruction in evaluator.get("instruction", []):
            for resource in instruction.get("resource", []):
                ids.add(resource["stringId"])
    for landmark in style.get("landmarks", []):
        for resource in landmark.get("resources", []):
            ids.add(resource["stringId"])
    return ids


def check_style(root, folder, expected):
    where = "styles/%s.json" % folder
    document = as_plain(load(os.path.join(root, "styles", folder + ".json")))
    styles = document["directions"]["settings"]["styles"]
    if len(styles) != 1:
        fail(where, "%d styles, expected one" % len(styles))
        return set()
    style = styles[0]
    evaluators = style.get("evaluators", [])
    conflicts = style.get("conflictResolver", [])
    tokens = style.get("tokens", [])
    formatting = style.get("formatting", {})
    found = {
        "id": style.get("id"),
        "default": style.get("default"),
        "facts": len(style.get("facts", [])),
        "recognition": len(style.get("recognition", [])),
        "evaluators": len(evaluators),
        "instructions": sum(len(e.get("instruction", [])) for e in evaluators),
        "priorities": [sum(1 for c in conflicts if c.get("priority") == p) for p in (1, 2, 3)],
        "attributes": len(style.get("network", {}).get("attributes", [])),
        "plugins": [p["id"] for p in style.get("network", {}).get("plugins", [])],
        "landmarks": len(style.get("landmarks", [])),
        "tokens": [sum(1 for t in tokens if t.get("type") == kind)
                   for kind in ("eTTSector", "eTTSelect", "eTTSystem", "eTTPosition")],
    }
    for key, value in found.items():
        if value != expected[key]:
            fail(where, "%s is %r, expected %r" % (key, value, expected[key]))
    if len(conflicts) != sum(expected["priorities"]):
        fail(where, "conflict rules of other priorities")
    if (len(formatting.get("unit", [])), len(formatting.get("group", []))) != (7, 2):
        fail(where, "formatting has other than 7 units and 2 groups")
    return style_string_ids(style)


def references(rule):
    # Literal texts may hold any character; references stand outside them.
    return re.findall(r"@@?([A-Za-z_][A-Za-z0-9_]*)", re.sub(r"\{[^{}]*\}", "", rule))


def atoms(rule):
    # The template's syntax without its literal texts: tokens, references,
    # field names, groups, argument commas and the number of literals, in
    # any order (a language may put a particle after its noun).
    # Literals of blanks only carry no text and are left out.
    bare = re.sub(r"\{[^{}]*\}", "{}", re.sub(r"\{\s*\}", "", rule))
    return sorted(re.findall(r"#\w+|@@?\w+|[A-Z_][A-Z0-9_]+|\{\}|[(),]", bare))


def balanced(rule):
    depth_literal = 0
    depth_group = 0
    for ch in rule:
        if ch == "{":
            if depth_literal:
                return False
            depth_literal = 1
        elif ch == "}":
            if not depth_literal:
                return False
            depth_literal = 0
        elif not depth_literal and ch == "(":
            depth_group += 1
        elif not depth_literal and ch == ")":
            depth_group -= 1
            if depth_group < 0:
                return False
    return depth_literal == 0 and depth_group == 0


def reference_depth(name, rules, lookups, seen):
    if name in lookups and name not in rules:
        return 1
    if name in seen:
        return None  # a cycle
    depths = [1]
    for ref in references(rules.get(name, "")):
        inner = reference_depth(ref, rules, lookups, seen | {name})
        if inner is None:
            return None
        depths.append(1 + inner)
    return max(depths)


def check_language(root, folder, code, style_ids, english):
    where = "tn/%s/%s.json" % (folder, code)
    path = os.path.join(root, "tn", folder, code + ".json")
    if not os.path.exists(path):
        fail(where, "missing")
        return None
    pairs = load(path)
    if members(pairs) != ["directions"]:
        fail(where, "root members %r" % members(pairs))
        return None
    directions = get(pairs, "directions")
    if members(directions) != ["settings"]:
        fail(where, "directions members %r" % members(directions))
        return None
    settings = get(directions, "settings")
    if not isinstance(settings, list) or len(settings) != 1 or members(settings[0]) != ["style"]:
        fail(where, "settings is not one element holding a style")
        return None
    style = get(settings[0], "style")
    if members(style) != ["id", "language"]:
        fail(where, "style members %r" % members(style))
        return None
    if get(style, "id") != STYLES[folder]["id"]:
        fail(where, "style id %r" % get(style, "id"))
    language = get(style, "language")
    if members(language) != ["id", "description", "strings", "lookupMapping"]:
        fail(where, "language members %r" % members(language))
        return None
    if get(language, "id") != code:
        fail(where, "language id %r" % get(language, "id"))
    if get(language, "description") != LANGUAGES[code]:
        fail(where, "description %r" % get(language, "description"))

    strings = get(language, "strings")
    ids = []
    rules = {}
    for item in strings:
        if members(item) != ["id", "rule"] or not all(isinstance(v, str) for _, v in item):
            fail(where, "string entry %r is not exactly a string id and rule" % (item,))
            continue
        ids.append(get(item, "id"))
        rules[get(item, "id")] = get(item, "rule")
    repeated = sorted({i for i in ids if ids.count(i) > 1})
    if repeated:
        fail(where, "repeated ids %s" % repeated)

    lookups = {}
    mapping = get(language, "lookupMapping")
    for lookup in mapping:
        values = get(lookup, "value")
        lookups[get(lookup, "id")] = values
        for value in values:
            if members(value) != ["key", "value"]:
                fail(where, "lookup value %r" % (value,))
    if STYLES[folder]["lookup"]:
        exit_words = lookups.get("ExitNumberString")
        if len(mapping) != 1 or exit_words is None:
            fail(where, "lookups %r, expected ExitNumberString only" % list(lookups))
        elif [get(v, "key") for v in exit_words] != [str(k) for k in range(1, 11)]:
            fail(where, "ExitNumberString keys are not 1 to 10")
        elif code == "en" and [get(v, "value") for v in exit_words] != ENGLISH_ORDINALS:
            fail(where, "English exit words differ")
        elif any(not re.fullmatch(r"\{[^{}]+\}", get(v, "value")) for v in exit_words):
            fail(where, "an exit word is not one literal")
    elif mapping:
        fail(where, "lookups in a style that has none")

    if code == "en":
        if len(ids) != STYLES[folder]["strings"]:
            fail(where, "%d strings, expected %d" % (len(ids), STYLES[folder]["strings"]))
    else:
        added, removed = DIFFERENCES.get((folder, code), (set(), set()))
        expected = (set(english) | added) - removed
        if set(ids) != expected:
            fail(where, "ids differ from the expected set: extra %s, missing %s"
                 % (sorted(set(ids) - expected), sorted(expected - set(ids))))
        own = OWN_STRUCTURE.get((folder, code), set())
        for string_id, rule in rules.items():
            if string_id in english and string_id not in own and atoms(rule) != atoms(english[string_id]):
                fail(where, "%s does not keep the English template's syntax" % string_id)

    missing = sorted(style_ids - set(ids))
    if missing:
        fail(where, "string ids the style names are missing: %s" % missing)
    for string_id, rule in rules.items():
        if not balanced(rule):
            fail(where, "%s has unbalanced literals or groups" % string_id)
        for ref in references(rule):
            if ref not in rules and ref not in lookups:
                fail(where, "%s refers to %s, which the document lacks" % (string_id, ref))
        depth = reference_depth(string_id, rules, lookups, set())
        if depth is None:
            fail(where, "%s refers to itself" % string_id)
        elif depth - 1 > MAX_REFERENCE_DEPTH:
            fail(where, "%s nests references %d deep" % (string_id, depth - 1))
    return rules


def main():
    args = sys.argv[1:]
    template_check = None
    if "--template-check" in args:
        at = args.index("--template-check")
        template_check = args[at + 1]
        del args[at:at + 2]
    if len(args) != 1:
        sys.exit(__doc__)
    root = args[0]
    checked = 0
    for folder, expected in STYLES.items():
        style_ids = check_style(root, folder, expected)
        english = check_language(root, folder, "en", style_ids, {}) or {}
        for code in LANGUAGES:
            if code != "en":
                check_language(root, folder, code, style_ids, english)
        for code in LANGUAGES:
            checked += 1
            if template_check:
                path = os.path.join(root, "tn", folder, code + ".json")
                if subprocess.call([template_check, path]) != 0:
                    fail("tn/%s/%s.json" % (folder, code), "the template check failed")
    extra = sorted(set(os.listdir(os.path.join(root, "tn"))) - set(STYLES))
    if extra:
        fail("tn", "folders of no style: %s" % extra)
    for folder in STYLES:
        files = sorted(f[:-5] for f in os.listdir(os.path.join(root, "tn", folder)) if f.endswith(".json"))
        if files != sorted(LANGUAGES):
            fail("tn/" + folder, "languages %s" % sorted(set(files) ^ set(LANGUAGES)))
    for line in errors:
        print(line)
    if errors:
        print("%d problems in the directions documents" % len(errors))
        return 1
    print("3 style and %d language documents checked" % checked)
    return 0

if __name__ == "__main__":
    sys.exit(main())
