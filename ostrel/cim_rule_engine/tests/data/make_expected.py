#!/usr/bin/env python3
"""Derives dictionary_expected.txt from dictionary.sql.

Each search case is run through Python's sqlite3 module as plain SQL that
matches literally (instr over lower-cased text, IN lists for filters), so
the committed names do not depend on the LIKE patterns the library builds.
Run from this folder:  python3 make_expected.py > dictionary_expected.txt
"""
import sqlite3

CASES = [
    # label, keywords, filters [(name, value)], text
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
    ("unknown_category_value", [], [("CATEGORY", "Nope")], ""),
    ("percent_category_value_is_literal", [], [("CATEGORY", "%")], ""),
    ("class_values_are_exact", [], [("CLASS", "point symbol")], ""),
    ("parts_without_identifier_never_found", ["Part"], [], ""),
    ("name_text", [], [], "point"),
    ("underscore_in_text_is_literal", [], [], "y_P"),
    ("percent_in_text_is_literal", [], [], "100%"),
    ("quote_in_text", [], [], "Quote's"),
    ("text_keyword_and_filter", ["Supply"], [("CLASS", "Point Symbol")], "point"),
]


def search(db, keywords, filters, text):
    sql = "SELECT NAME FROM ITEMS WHERE Key IS NOT NULL AND Key <> ''"
    args = []
    by_name = {}
    for name, value in filters:
        by_name.setdefault(name, []).append(value)
    for name, values in sorted(by_name.items()):
        marks = ",".join("?" * len(values))
        if name == "CATEGORY":
            sql += " AND CATEGORY IN (%s)" % marks
        else:
            sql += " AND CLASS IN (SELECT ID FROM CLASSES WHERE NAME IN (%s))" % marks
        args += values
    for keyword in keywords:
        sql += " AND instr(lower(TAGS), lower(?)) > 0"
        args.append(keyword)
    if text:
        sql += " AND instr(lower(NAME), lower(?)) > 0"
        args.append(text)
    return [row[0] for row in db.execute(sql + " ORDER BY ID", args)]


def main():
    db = sqlite3.connect(":memory:")
    with open("dictionary.sql") as script:
        db.executescript(script.read())
    print("# label\tkeywords\tfilters\ttext\tnames (lists joined by |)")
    for label, keywords, filters, text in CASES:
        names = search(db, keywords, filters, text)
        print("\t".join([label, "|".join(keywords), "|".join("%s=%s" % f for f in filters), text,
                         "|".join(names)]))
    keywords = set()
    for (tags,) in db.execute("SELECT TAGS FROM ITEMS WHERE TAGS IS NOT NULL"):
        keywords.update(part.strip() for part in tags.split(";") if part.strip())
    print("keywords\t" + "|".join(sorted(keywords)))
    categories = [r[0] for r in db.execute("SELECT DISTINCT CATEGORY FROM ITEMS WHERE CATEGORY IS NOT NULL")]
    print("CATEGORY\t" + "|".join(sorted(categories)))
    classes = [r[0] for r in db.execute("SELECT NAME FROM CLASSES")]
    print("CLASS\t" + "|".join(sorted(classes)))


main()
