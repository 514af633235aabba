#!/usr/bin/env python3
"""A model of the grammar dictionaries, written out from their rules, and
the answers it gives for 10,000 lookups.

Exact lookups are answered by a Python dict of upper-cased texts: a find
gives the items of the whole text (newest first, each item once), the
match enumeration every stored text that is a prefix of the input,
shortest first, then the empty text when it is stored.

Fuzzy lookups follow the depth-first walk over a dict word tree: each
level reports its word end first (the top level never reports the empty
text), then tries the candidates of its key position in order against
the level's characters in ascending order, with one position that only
moves forward, so an equal candidate walks the same subtree again and a
candidate below the one before it finds nothing. The candidates are the
accepted characters of the position's search vector sorted by upper
case; when it accepts none, the characters of its first substitution
text as they stand. The search vectors come from the model of the cost
rules (strategy_model.py) at sensitivities 60 and 80 over the "default"
table and with the built-in groups, and from a table strategy of random
vectors listed in the output (some accepting nothing, with substitution
texts).

From ostrel/geocoding/tests/:

    python3 tools/grammar_dictionary_model.py data | gzip -9n > data/grammar_dictionary_cases.txt.gz
"""

import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from strategy_model import Strategy, Vector, lower, read_tables, upper  # noqa: E402

LETTERS = "ABEIMNOSTabeimnost éÉöÖßı1-"
WORDS = ["M", "S", "O", "MAIN", "main", "MAIN ST", "ST", "STREET", "SAINT", "OAK", "Oak", "BEE", "BE", "É", "ÉTÉ", "ÖST",
         "STRASSE", "STRAßE", "ı", "I", "NOON", "MOON", "1ST", "A-B", "SAM", "SAMBA", "TEA"]
# Configurations of the fuzzy lookups: a name, then the search table and
# the sensitivity of the strategy (the table strategy is listed apart).
CONFIGURATIONS = [("tables:60", "default", 60), ("tables:80", "default", 80), ("built-in:80", None, 80)]
TABLE = "table"
ITEMS = 40
# Enumerations are compared up to this many matches, and then whether
# there are more ("+" after the list).
MATCH_LIMIT = 50


def fold(c):
    return upper(c)


def random_text(rnd, max_length):
    if rnd.random() < 0.002:
        return ""
    if rnd.random() < 0.4:
        text = rnd.choice(WORDS)
        if rnd.random() < 0.3:
            text += rnd.choice(["", " ", "S", "E"]) + rnd.choice(WORDS)
        return text
    return "".join(rnd.choice(LETTERS) for _ in range(rnd.randint(min(2, max_length), max_length)))


def recase(rnd, text):
    return "".join(upper(c) if rnd.random() < 0.5 else lower(c) for c in text)


def stored_texts(rnd):
    out = []
    for _ in range(3000):
        text = random_text(rnd, 6)
        # Words and short texts come back often: a few items each keep
        # their lists short.
        common = len(text) < 4 or any(w in text for w in WORDS if len(w) > 2)
        out.append((text, rnd.randrange(4 if common else ITEMS)))
    # Repeats in other cases, with the same item or another.
    for _ in range(300):
        text, item = rnd.choice(out)
        out.append((recase(rnd, text), item if rnd.random() < 0.5 else rnd.randrange(ITEMS)))
    rnd.shuffle(out)
    return out


def queries(rnd, stored):
    out = []
    for i in range(10000):
        kind = i % 4
        if kind == 0:
            out.append(recase(rnd, rnd.choice(stored)[0]))
        elif kind == 1:
            out.append(recase(rnd, rnd.choice(stored)[0] + random_text(rnd, 4)))
        elif kind == 2:
            text = rnd.choice(stored)[0]
            out.append(recase(rnd, text[:rnd.randint(0, len(text))]))
        else:
            out.append(random_text(rnd, 8))
    return out


def table_vectors(rnd):
    """Per key character: accepted characters (unsorted, may repeat a
    case form) and substitution texts."""
    table = {}
    for c in LETTERS:
        if rnd.random() < 0.15:
            continue  # accepts nothing
        if rnd.random() < 0.3:
            # Over the letters the texts use most, so that every text
            # offered leads somewhere.
            texts = ["".join(rnd.choice("MAINSTEO") for _ in range(rnd.randint(0, 3)))
                     for _ in range(rnd.randint(1, 3))]
            table[c] = Vector("", False, False, [(t, 1) for t in texts])
        else:
            chars = [c, upper(c), lower(c)] + [rnd.choice(LETTERS) for _ in range(rnd.randint(0, 2))]
            rnd.shuffle(chars)
            table[c] = Vector("".join(chars), False, False, [])
    return table


class Exact:
    def __init__(self):
        self.texts = {}

    def add(self, text, item):
        items = self.texts.setdefault("".join(map(fold, text)), [])
        if item not in items:
            items.insert(0, item)

    def find(self, text):
        return self.texts.get("".join(map(fold, text)))

    def matches(self, text):
        key = "".join(map(fold, text))
        out = [(n, self.texts[key[:n]]) for n in range(1, len(key) + 1) if key[:n] in self.texts]
        if "" in self.texts:
            out.append((0, self.texts[""]))
        return out


def word_tree(exact):
    """Nested dicts of folded characters; "" holds a text's items."""
    root = {}
    for text, items in exact.texts.items():
        level = root
        for c in text:
            level = level.setdefault(c, {})
        level[""] = items
    return root


def until_nul(text):
    end = text.find("\0")
    return text if end < 0 else text[:end]


def candidates(vector):
    accepted = until_nul(vector.characters)
    if accepted:
        return [fold(c) for c in sorted(accepted, key=fold)]
    if vector.substitutions:
        return [fold(c) for c in until_nul(vector.substitutions[0][0])]
    return []


def walk(level, text, p, vector_at, top):
    """(end position, items) of every word end the walk reaches, in order."""
    if "" in level and not top:
        yield p, level[""]
    characters = sorted(c for c in level if c != "")
    at = 0
    for k in candidates(vector_at(text, p)):
        while at < len(characters) and characters[at] < k:
            at += 1
        if at == len(characters):
            return
        if characters[at] == k:
            yield from walk(level[k], text, p + 1, vector_at, False)


def fuzzy(tree, text, vector_at):
    """The fuzzy find (first word end reached) and the enumeration."""
    out = []
    for hit in walk(tree, text, 0, vector_at, True):
        if len(out) == MATCH_LIMIT:
            return out[0], out, True
        out.append(hit)
    found = out[0] if out else None
    if "" in tree:
        if len(out) == MATCH_LIMIT:
            return found, out, True
        out.append((0, tree[""]))
    return found, out, False


def strategy_vector(strategy):
    # The dictionaries ask for the vector of one key position at a time:
    # the key is the character at the position, the text around it unseen.
    def vector_at(text, p):
        c = text[p] if p < len(text) else "\0"
        return strategy.vector(c, 1, 0)
    return vector_at


def table_vector(table):
    empty = Vector("", False, False, [])

    def vector_at(text, p):
        return table.get(text[p], empty) if p < len(text) else empty
    return vector_at


def items_text(items):
    return "-" if items is None else ",".join(map(str, items))


def matches_text(matches):
    return " ".join("%d:%s" % (end, items_text(items)) for end, items in matches)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: grammar_dictionary_model.py <folder with equivalency_tables.json>")
    tables = read_tables(sys.argv[1])
    rnd = random.Random(1355)
    stored = stored_texts(rnd)
    table = table_vectors(rnd)
    lines = ["# Generated by tools/grammar_dictionary_model.py; do not edit.",
             "#     python3 tools/grammar_dictionary_model.py data | gzip -9n > data/grammar_dictionary_cases.txt.gz",
             "C\t" + "\t".join("%x:%x:%x" % (ord(c), ord(upper(c)), ord(lower(c))) for c in sorted(set(LETTERS)))]
    lines.append("L\t%d" % MATCH_LIMIT)
    for c in sorted(table):
        v = table[c]
        lines.append("W\t%x\t%s\t%d\t%s" % (ord(c), v.characters, len(v.substitutions),
                                          "|".join(t for t, _ in v.substitutions)))
    exact = Exact()
    for i, (text, item) in enumerate(stored):
        if i == len(stored) // 2:
            lines.append("X")  # the compacted layout is laid out here
        lines.append("A\t%d\t%s" % (item, text))
        exact.add(text, item)
    tree = word_tree(exact)
    fuzzy_configurations = [(name, strategy_vector(Strategy(tables.get(search), None, s)))
                            for name, search, s in CONFIGURATIONS]
    fuzzy_configurations.append((TABLE, table_vector(table)))
    for q in queries(rnd, stored):
        lines.append("Q\t" + q)
        lines.append("E\t%s\t%s" % (items_text(exact.find(q)), matches_text(exact.matches(q))))
        for name, vector_at in fuzzy_configurations:
            found, matches, more = fuzzy(tree, q, vector_at)
            lines.append("Z\t%s\t%s\t%s%s" % (name, items_text(found and found[1]), matches_text(matches),
                                              " +" if more else ""))
    sys.stdout.buffer.write(("\n".join(lines) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main()
