#!/usr/bin/env python3
"""Derives the expected search results of the dictionary tests.

The rows of each dictionary are read once with a plain SELECT; every case
is then decided in Python from the rules of the search alone (substring
tests with ASCII case folded, filter values checked against the values on
offer, paging, keywords by frequency, all keywords), never by SQL, so the
committed names do not depend on the statements the library builds.

    cd ostrel/cim_rule_engine/tests/data
    python3 make_expected.py

writes dictionary_expected.txt (over dictionary.sql) and
generated_expected.txt (over the file ../support/make_dictionary.py writes
as "dictionary").
"""
import os
import sqlite3
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import make_dictionary  # noqa: E402

WHITE = " \t\n\v\f\r"


def fold(text):
    """ASCII letters in lower case, as SQLite's LIKE compares them."""
    return "".join(chr(ord(c) + 32) if "A" <= c <= "Z" else c for c in text)


def holds(haystack, needle):
    return haystack is not None and fold(needle) in fold(haystack)


def split(text, delimiter=";"):
    """Tokens as a line reader gives them: no token after a final delimiter."""
    if not text:
        return []
    parts = text.split(delimiter)
    if text.endswith(delimiter):
        parts.pop()
    return parts


class Dictionary:
    def __init__(self, db):
        self.items = db.execute("SELECT ID, NAME, Key, CATEGORY, CLASS, TAGS FROM ITEMS ORDER BY ID").fetchall()
        self.classes = db.execute("SELECT ID, NAME FROM CLASSES ORDER BY ID").fetchall()

    def valid_values(self, filter_name):
        values = []
        if "CLASS" in filter_name:
            source = [name for _, name in self.classes]
        elif "CATEGORY" in filter_name:
            source = [row[3] for row in self.items]
        else:
            return values
        for value in source:
            value = "" if value is None else value
            if value not in values:
                values.append(value)
        return values

    def applied(self, filters):
        """The filters as the search keeps them after add_filter."""
        kept = {}
        for name, value in filters:
            if value and name in ("CATEGORY", "CLASS") and value in self.valid_values(name):
                kept.setdefault(name, []).append(value)
        return kept

    def class_id(self, name):
        for cid, cname in self.classes:
            if cname == name:
                return cid
        return None

    def meets(self, row, kept, keywords):
        _, _, _, category, cls, tags = row
        for name in sorted(kept):
            if name == "CATEGORY" and category not in kept[name]:
                return False
            if name == "CLASS" and (cls is None or cls not in [self.class_id(v) for v in kept[name]]):
                return False
        return all(holds(tags, k) for k in set(keywords))

    def search(self, keywords, filters, text):
        kept = self.applied(filters)
        return [row[1] for row in self.items
                if row[2] and self.meets(row, kept, keywords) and (not text or holds(row[1], text))]

    def top_keywords(self, keywords, filters):
        kept = self.applied(filters)
        distinct = []
        for row in self.items:
            if self.meets(row, kept, keywords):
                tags = "" if row[5] is None else row[5]
                if tags not in distinct:
                    distinct.append(tags)
        tokens = [t.lstrip(WHITE) for tags in distinct for t in split(tags)]
        if len(tokens) < 2:
            return tokens
        counts = {}
        for t in tokens:
            if t:
                counts[t] = counts.get(t, 0) + 1
        return sorted(counts, key=lambda t: (-counts[t], t.encode()))

    def all_keywords(self):
        keywords = set()
        for tags in {row[5] for row in self.items if row[5]}:
            tokens = split(tags)
            if len(tokens) >= 2:
                keywords.update(t.lstrip(WHITE) for t in tokens[:-1])
        keywords.discard("")
        return sorted(keywords, key=lambda t: t.encode())


def page(names, start, count):
    """The paged search's page and answer."""
    if not names or start >= len(names):
        return [], False
    if count <= 0:
        return [], True
    if start < 0:
        return [], False
    chosen = names[start:start + count]
    return chosen, len(chosen) == count


def filters_text(filters):
    return "|".join("%s=%s" % f for f in filters)


SMALL_CASES = [
    # label, keywords, filters [(name, value)] in the order added, text
    ("everything", [], [], ""),
    ("one_keyword", ["infantry"], [], ""),
    ("two_keywords_both_hold", ["Friend", "Land"], [], ""),
    ("keyword_case_ignored", ["armour"], [], ""),
    ("percent_in_keyword_is_literal", ["100%"], [], ""),
    ("underscore_in_keyword_is_literal", ["50_50"], [], ""),
    ("lone_percent_keyword", ["%"], [], ""),
    ("lone_underscore_keyword", ["_"], [], ""),
    ("quote_in_keyword", ["It's"], [], ""),
    ("one_category", [], [("CATEGORY", "Air")], ""),
    ("two_categories_are_alternatives", [], [("CATEGORY", "Air"), ("CATEGORY", "Sea Surface")], ""),
    ("two_classes_are_alternatives", [], [("CLASS", "Line Symbol"), ("CLASS", "Polygon Symbol")], ""),
    ("category_and_class_both_hold", [], [("CATEGORY", "Land Unit"), ("CLASS", "Point Symbol")], ""),
    ("class_and_category_both_hold", [], [("CLASS", "Line Symbol"), ("CATEGORY", "Maneuver")], ""),
    ("keyword_and_class", ["Attack"], [("CLASS", "Line Symbol")], ""),
    ("keyword_and_category", ["friend"], [("CATEGORY", "Air")], ""),
    ("unknown_category_value_applies_no_filter", [], [("CATEGORY", "Nope")], ""),
    ("percent_category_value_applies_no_filter", [], [("CATEGORY", "%")], ""),
    ("class_values_are_exact", [], [("CLASS", "point symbol"), ("CLASS", "Line Symbol")], ""),
    ("other_filter_names_apply_nothing", [], [("COLOUR", "Red"), ("Category", "Air")], ""),
    ("parts_without_identifier_never_found", ["Part"], [], ""),
    ("name_text", [], [], "point"),
    ("underscore_in_text_is_literal", [], [], "y_P"),
    ("percent_in_text_is_literal", [], [], "100%"),
    ("quote_in_text", [], [], "Quote's"),
    ("text_keyword_and_filter", ["Supply"], [("CLASS", "Point Symbol")], "point"),
]

GENERATED_SEARCHES = [
    ("everything", [], [], ""),
    ("keyword_inside_longer_word", ["arm"], [], ""),
    ("keywords_all_hold", ["air", "fixed wing", "hostile"], [], ""),
    ("class_and_category", ["planned"], [("CLASS", "Point Symbol"), ("CATEGORY", "Air")], ""),
    ("class_alternatives", ["belt"], [("CLASS", "Line Symbol"), ("CLASS", "Polygon Symbol")], ""),
    ("value_added_twice", [], [("CATEGORY", "Sustainment"), ("CATEGORY", "Sustainment")], ""),
    ("invalid_values_dropped", [], [("CATEGORY", "Nope"), ("CLASS", "Text Symbol"), ("CATEGORY", "Fires")], ""),
    ("percent_keyword", ["0%"], [], ""),
    ("underscore_keyword", ["0_5"], [], ""),
    ("underscore_text", [], [], "y_p"),
    ("quote_text", [], [], "e's p"),
    ("semicolon_text", [], [], "i;c"),
    ("backslash_keyword", ["k\\s"], [], ""),
    ("backslash_text", [], [], "\\"),
    ("hostile_text", [], [], "x' OR 1=1 --"),
    ("hostile_keyword", ["x' OR 1=1 --"], [], ""),
    ("hostile_drop_keyword", ["a';DROP TABLE ITEMS;--"], [], ""),
    ("hostile_drop_text", [], [], "a';DROP TABLE ITEMS;--"),
    ("text_and_filter", ["zone 1"], [("CLASS", "Polygon Symbol")], "belt"),
    ("keyless_parts_never_found", ["frame"], [], ""),
]

PAGES = [
    # label, keywords, filters, text, start, count
    ("tail_page", ["belt"], [], "", 20, 10),
    ("full_page", ["belt"], [], "", 10, 10),
    ("start_at_end", ["belt"], [], "", 25, 10),
    ("zero_count", ["belt"], [], "", 3, 0),
    ("negative_count", ["belt"], [], "", 3, -4),
    ("negative_start", ["belt"], [], "", -1, 5),
    ("negative_start_zero_count", ["belt"], [], "", -1, 0),
    ("exact_end", ["belt"], [], "", 15, 10),
    ("first_name_text", [], [], "friend present", 0, 3),
    ("nothing_found", ["no such keyword"], [], "", 0, 5),
]

TOPS = [
    # label, keywords, filters, start, count
    ("whole_file", [], [], 0, 12),
    ("filtered", ["belt"], [("CLASS", "Line Symbol")], 0, 8),
    ("second_page", ["air"], [], 4, 5),
    ("negative_start", [], [], -2, 5),
    ("past_the_end", ["belt"], [], 500, 5),
]


def write_small():
    db = sqlite3.connect(":memory:")
    with open(os.path.join(HERE, "dictionary.sql")) as script:
        db.executescript(script.read())
    d = Dictionary(db)
    with open(os.path.join(HERE, "dictionary_expected.txt"), "w") as out:
        out.write("# label\tkeywords\tfilters\ttext\tnames (lists joined by |)\n")
        for label, keywords, filters, text in SMALL_CASES:
            out.write("\t".join([label, "|".join(keywords), filters_text(filters), text,
                                 "|".join(d.search(keywords, filters, text))]) + "\n")
        out.write("keywords\t" + "|".join(d.all_keywords()) + "\n")
        out.write("CATEGORY\t" + "|".join(d.valid_values("CATEGORY")) + "\n")
        out.write("CLASS\t" + "|".join(d.valid_values("CLASS")) + "\n")


def write_generated():
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "mil2525c.dat")
        make_dictionary.write("dictionary", path)
        db = sqlite3.connect(path)
        d = Dictionary(db)
        db.close()
    with open(os.path.join(HERE, "generated_expected.txt"), "w") as out:
        out.write("# search\tlabel\tkeywords\tfilters\ttext\tnames\n")
        out.write("# page\tlabel\tkeywords\tfilters\ttext\tstart\tcount\tanswer\tnames\n")
        out.write("# top\tlabel\tkeywords\tfilters\tstart\tcount\tkeywords by frequency\n")
        out.write("# lists are joined by |\n")
        for label, keywords, filters, text in GENERATED_SEARCHES:
            out.write("\t".join(["search", label, "|".join(keywords), filters_text(filters), text,
                                 "|".join(d.search(keywords, filters, text))]) + "\n")
        for label, keywords, filters, text, start, count in PAGES:
            names, answer = page(d.search(keywords, filters, text), start, count)
            out.write("\t".join(["page", label, "|".join(keywords), filters_text(filters), text, str(start),
                                 str(count), "true" if answer else "false", "|".join(names)]) + "\n")
        for label, keywords, filters, start, count in TOPS:
            ranked = d.top_keywords(keywords, filters)
            chosen = ranked[start:start + count] if start >= 0 and count > 0 else []
            out.write("\t".join(["top", label, "|".join(keywords), filters_text(filters), str(start), str(count),
                                 "|".join(chosen)]) + "\n")
        out.write("all\t" + "|".join(d.all_keywords()) + "\n")
        out.write("CATEGORY\t" + "|".join(d.valid_values("CATEGORY")) + "\n")
        out.write("CLASS\t" + "|".join(d.valid_values("CLASS")) + "\n")


write_small()
write_generated()
