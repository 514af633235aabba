#!/usr/bin/env python3
"""A model of the fuzzy cost model, written out from its rules, and the
cases it gives.

The model rebuilds a strategy from equivalency tables at a spelling
sensitivity (equivalents and skip flags, built-in look-alike groups when
there is no search table, double and word-end characters, penalty limits,
substitution keys, edit costs) and makes the search vector of every key
position. A brute-force matcher then follows every name of a list on its
own through the dictionary search's edits: accepted characters (one
penalty unless a case form of the input character), skips, one inserted
character before an input character, substitutions (which start a new
count of penalties and let their remaining input characters pass), a
missing last character at a word end, and the penalty limit of each
position.

The tables come from equivalency_tables.json in the folder given. From
ostrel/geocoding/tests/:

    python3 tools/strategy_model.py vectors data | gzip -9n > data/strategy_vectors.txt.gz
    python3 tools/strategy_model.py matches data | gzip -9n > data/strategy_matches.txt.gz

Case mapping is one character to one character: ASCII by the table, any
other character through Python's mapping where it gives one character
(the engine's fixed UTF-8 mapping agrees with it on every character used
here; both outputs list the mapping they used, and the tests check it).
"""

import json
import os
import random
import sys

SENSITIVITIES = (60, 80, 95)

BUILT_IN_GROUPS = [
    ("AOao", "AOaoÀÁÄÅÓÔÕÖØàáâãäåðòóôõöøĀāăĄąŐő"),
    ("EIei", "EIeiÈÉÍèéêëìíîïĒēĖėęěĪīĮįİıЁё"),
    ("Uu", "AIUaiuÀÁÄÅÍÚÜàáâãäåìíîïùúûüĀāăĄąĪīĮįİıŪūůűų"),
    ("Yy", "IYiyÍìíîïýÿĪīĮįİı"),
    ("BFPVbfpv", "BFPVbfpvß"),
    ("Cc", "CGKScgksÇçĆćČčğĢģĶķŚśŞşŠš"),
    ("Gg", "CGJcgjÇçĆćČčğĢģ"),
    ("Hh", "Hhћ"),
    ("Jj", "GJgjğĢģ"),
    ("Kk", "CKckÇçĆćČčĶķ"),
    ("Qq", "Qq"),
    ("Ss", "CScsÇçĆćČčŚśŞşŠš"),
    ("Xx", "Xx"),
    ("Zz", "ZzŹźŻżŽž"),
    ("DTdt", "DTdtĎďĐđŢţŤť"),
    ("Ll", "1LlĻļĽľŁł"),
    ("MNmn", "MNmnÑñńŅņŇň"),
    ("Rr", "RrŕŘř"),
    ("Ww", "Ww"),
]
BUILT_IN_SKIPPABLE = " AOEIUYaoeiuy"
BUILT_IN_PENALTIES = [0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5]

# Characters of the generated keys and names beside ASCII.
WIDE = "éÉöÖøØßıçÇ"


def upper(c):
    if ord(c) < 128:
        return c.upper()
    u = c.upper()
    return u if len(u) == 1 else c


def lower(c):
    if ord(c) < 128:
        return c.lower()
    lo = c.lower()
    return lo if len(lo) == 1 else c


def unique(text):
    return "".join(sorted(set(text)))


def case_pair(c):
    return unique(lower(c) + upper(c))


def split(text, delimiters=" ,"):
    tokens, token = [], ""
    for c in text:
        if c in delimiters:
            if token:
                tokens.append(token)
            token = ""
        else:
            token += c
    if token:
        tokens.append(token)
    return tokens


def collect(items, level):
    out = ""
    for item in items:
        if item["level"] >= level:
            chars = item["characters"]
            out += chars if item["case_sensitive"] else "".join(map(lower, chars)) + "".join(map(upper, chars))
    return unique(out)


class Vector:
    def __init__(self, characters, skip, insert, substitutions):
        self.characters = characters
        self.skip = skip
        self.insert = insert
        self.substitutions = substitutions


class Strategy:
    """The strategy rebuilt for one sensitivity."""

    def __init__(self, search, scoring, sensitivity):
        self.equivalents = {}  # character -> [text, skip]
        self.max_penalties = []
        self.double = ""
        self.last_skip = ""
        self.substitutions = []  # [key, [texts]]
        self.exact_prefix = 0
        self.vector_cache = {}
        if search is not None:
            self._apply_search_table(search, sensitivity)
        else:
            for characters, equivalents in BUILT_IN_GROUPS:
                for c in characters:
                    self._entry(c)[0] += equivalents
            for c in BUILT_IN_SKIPPABLE:
                self._entry(c)[1] = True
        for entry in self.equivalents.values():
            entry[0] = unique(entry[0])
        self._costs(scoring, sensitivity)
        self.sorted_keys = sorted(range(len(self.substitutions)), key=lambda k: self.substitutions[k][0])

    def _entry(self, c):
        return self.equivalents.setdefault(c, ["", False])

    def _apply_search_table(self, t, s):
        self.double = collect(t["double_characters"], s)
        self.last_skip = collect(t["last_skip_characters"], s)
        chosen = None
        for item in t["penalties"]:
            if item["level"] >= s and (chosen is None or item["level"] < chosen["level"]):
                chosen = item
        if chosen is not None:
            self.max_penalties = list(chosen["max_penalties"])
        elif t["penalties"]:
            self.max_penalties = list(BUILT_IN_PENALTIES)
        if not t["penalties"]:
            self.exact_prefix = 0
        else:
            nonzero = [i for i, p in enumerate(self.max_penalties) if p != 0]
            self.exact_prefix = nonzero[0] if nonzero else len(self.max_penalties)
        for c in collect(t["insignificant_characters"], s):
            self._entry(c)[1] = True
        for tr in t["transitions"]:
            if tr["level"] < s:
                continue
            one = len(tr["from"]) == 1 and len(tr["to"]) == 1
            if tr["type"] == 2 or (tr["type"] == 1 and one):
                f, g = unique(tr["from"]), unique(tr["to"])
                for c in f:
                    self._entry(c)[0] += g
                if tr["both_directions"]:
                    for c in g:
                        self._entry(c)[0] += f
            elif tr["type"] == 1:
                self._add_group(tr["from"], tr["to"])
                if tr["both_directions"]:
                    self._add_group(tr["to"], tr["from"])
            else:
                raise ValueError("Unsupported transition type")

    def _add_group(self, source, target):
        texts = split(target)
        for key in split(source):
            for entry in self.substitutions:
                if entry[0] == key:
                    entry[1] = sorted(set(entry[1] + texts))
                    break
            else:
                self.substitutions.append([key, list(texts)])

    def _costs(self, scoring, s):
        self.pair_costs, self.char_costs, self.double_costs = {}, {}, {}
        self.has_scoring = scoring is not None
        if scoring is None:
            return
        for tr in scoring["transitions"]:
            for f in tr["from"]:
                for g in tr["to"]:
                    if f != g:
                        self.pair_costs[(f, g)] = tr["cost"]
                        if tr["both_directions"]:
                            self.pair_costs[(g, f)] = tr["cost"]
        for items, costs in ((scoring["insignificant_characters"], self.char_costs),
                             (scoring["double_characters"], self.double_costs)):
            for item in items:
                if item["level"] >= s:
                    for c in collect([dict(item, level=s)], s):
                        costs[c] = item["cost"]

    def pair_cost(self, a, b):
        if not self.has_scoring:
            return 1.0
        return 0.0 if a == b else self.pair_costs.get((a, b), 1.0)

    def max_penalty(self, index):
        if not self.max_penalties:
            return 0
        return self.max_penalties[min(index, len(self.max_penalties) - 1)]

    def vector(self, key, key_length, position):
        """The search vector; key is the whole text, of which the first
        key_length characters are the key."""
        assert position < key_length
        c = key[position]
        skip = insert = False
        if position < self.exact_prefix:
            characters = case_pair(c)
        else:
            if position > 0 and key[position - 1] != " ":
                insert = True
            text, skip = self.equivalents.get(c, ("", False))
            characters = unique(text + case_pair(c))
            if position > 0 and position > self.exact_prefix:
                p = key[position - 1]
                n = key[position + 1] if position + 1 < len(key) else "\0"
                if p == " ":
                    skip = False
                if n in ("\0", " "):
                    skip = c in self.last_skip
                if p in self.double:
                    characters = unique(characters + case_pair(p))
                    if upper(p) == upper(c):
                        skip = True
                if n != "\0" and n in self.double:
                    characters = unique(characters + case_pair(n))
        return Vector(characters, skip, insert, self.substitutions_at(key, key_length, position))

    def substitutions_at(self, key, key_length, position):
        """The substitution keys matching the text from position: key
        character by key character through their case forms (the key
        search allows no penalised edit), never ending on a space; by
        longest first (the order of the dictionary's match results), then
        by key order."""
        out = []
        for m in range(key_length - position, 0, -1):
            if key[position + m - 1] == " ":
                continue
            part = key[position:position + m]
            for index in self.sorted_keys:
                k, texts = self.substitutions[index]
                if len(k) == m and all(k[i] in case_pair(part[i]) for i in range(m)):
                    out.extend((text, m) for text in texts)
        return out

    def vectors(self, text):
        cached = self.vector_cache.get(text)
        if cached is None:
            cached = [self.vector(text, len(text), i) for i in range(len(text))]
            self.vector_cache[text] = cached
        return cached


def read_tables(folder):
    with open(os.path.join(folder, "equivalency_tables.json"), encoding="utf-8") as f:
        tables = json.load(f)["tables"]
    return {t["name"]: t for t in tables}


# Configurations: a name, then the search and the scoring table by name
# (None: no table).
CONFIGURATIONS = [("tables", "default", "scoring"), ("built-in", None, None)]


def strategies(tables):
    for name, search, scoring in CONFIGURATIONS:
        for s in SENSITIVITIES:
            yield name, s, Strategy(tables.get(search), tables.get(scoring), s)


def alphabet(tables):
    chars = set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -'" + WIDE)
    for t in tables.values():
        for tr in t["transitions"]:
            chars |= set(tr["from"] + tr["to"])
        for kind in ("insignificant_characters", "double_characters", "last_skip_characters"):
            for item in t[kind]:
                chars |= set(item["characters"])
    chars.discard(" ")
    chars.discard(",")
    return "".join(sorted(chars))


def header(lines, mode, tables):
    lines.append("# Generated by tools/strategy_model.py; do not edit.")
    lines.append("#     python3 tools/strategy_model.py %s data | gzip -9n > data/strategy_%s.txt.gz" % (mode, mode))
    lines.append("C\t" + "\t".join("%x:%x:%x" % (ord(c), ord(upper(c)), ord(lower(c))) for c in alphabet(tables)))


WORDS = ["MAIN", "Main", "st", "ST", "Str", "street", "AVE", "ave", "mt", "MT", "ß", "Straße", "PHILL", "Phil",
         "Oak", "ALLE", "Allee", "bell", "Hill", "ROSE", "Rue", "café", "CAFÉ", "Öster", "Søren", "kıl", "Çay",
         "yard", "YARD", "o'neil", "Saint-Jean", "PP", "apple", "ss", "Ss", "f", "leaves", "Road", "dd", "D",
         "mountain", "X", "e", "12", "3rd"]


def random_word(rnd, letters):
    if rnd.random() < 0.6:
        return rnd.choice(WORDS)
    return "".join(rnd.choice(letters) for _ in range(rnd.randint(1, 7)))


def vector_keys(tables):
    rnd = random.Random(1351)
    letters = "AaBbCcDdEeFfHhIiLlMmNnOoPpRrSsTtUuVvWwYyZz-'" + WIDE
    keys = []
    while len(keys) < 500:
        words = [random_word(rnd, letters) for _ in range(rnd.randint(1, 4))]
        text = ""
        for w in words:
            if text:
                text += "  " if rnd.random() < 0.05 else " "
            text += w
        if rnd.random() < 0.05:
            text = " " + text
        length = len(text)
        if length > 2 and rnd.random() < 0.15:
            length -= rnd.randint(1, min(3, length - 1))
        keys.append((text, length))
    return keys


def flags(v):
    return ("S" if v.skip else "-") + ("I" if v.insert else "-")


def subs_text(subs):
    return "|".join("%s:%d" % s for s in subs)


def write_vectors(tables):
    lines = []
    header(lines, "vectors", tables)
    letters = alphabet(tables)
    keys = vector_keys(tables)
    for name, s, st in strategies(tables):
        lines.append("T\t%s\t%d\t%d\t%s" % (name, s, st.exact_prefix, ",".join(map(str, st.max_penalties))))
        lines.append("D\t%s\t%s" % (st.double, st.last_skip))
        # Costs that differ from 1.0 over the alphabet.
        if st.has_scoring:
            pairs = ["%x:%x:%r" % (ord(a), ord(b), st.pair_cost(a, b))
                     for a in letters for b in letters if a != b and st.pair_cost(a, b) != 1.0]
            lines.append("P\t" + "\t".join(pairs))
            lines.append("X\t" + "\t".join("%x:%r" % (ord(c), st.char_costs[c])
                                           for c in letters if c in st.char_costs))
            lines.append("2\t" + "\t".join("%x:%r" % (ord(c), st.double_costs[c])
                                           for c in letters if c in st.double_costs))
        for text, length in keys:
            lines.append("K\t%d\t%s" % (length, text))
            for p in range(length):
                v = st.vector(text, length, p)
                lines.append("V\t%s\t%s\t%s" % (v.characters, flags(v), subs_text(v.substitutions)))
    return lines


# ---- names and the brute-force matcher

SYLLABLES = ["MA", "IN", "OAK", "EL", "NOR", "TH", "PAR", "K", "HIL", "L", "RO", "SE", "BR", "OOK", "LA", "KE",
             "VIE", "W", "CE", "DAR", "PI", "NE", "RID", "GE", "S", "É", "Ö", "ØS", "TER", "ÇA", "BE", "ST", "AVE"]
TYPES = ["ST", "STREET", "AVE", "AVENUE", "RD", "MOUNT", "SAINT", "STR", "SS", "PH", "F"]


def names():
    rnd = random.Random(1352)
    out = set()
    while len(out) < 50000:
        words = []
        for _ in range(rnd.choice((1, 1, 2, 2, 2, 3))):
            if words and rnd.random() < 0.4:
                words.append(rnd.choice(TYPES))
            else:
                words.append("".join(rnd.choice(SYLLABLES) for _ in range(rnd.randint(1, 3))))
        out.add(" ".join(words))
    return sorted(out)


def edited(rnd, name, letters):
    text = list(name)
    for _ in range(rnd.randint(0, 3)):
        at = rnd.randint(0, len(text))
        kind = rnd.randint(0, 5)
        if kind == 0:
            text.insert(at, rnd.choice(letters))
        elif kind == 1 and at < len(text) and len(text) > 1:
            del text[at]
        elif kind == 2 and at < len(text):
            text[at] = rnd.choice(letters)
        elif kind == 3 and at < len(text):
            text.insert(at, text[at])
        elif kind == 4 and at < len(text):
            text[at] = lower(text[at])
    result = "".join(text)
    if rnd.random() < 0.15:
        result = result.replace("STREET", "ST").replace("AVENUE", "AVE").replace("SS", "ß")
    if rnd.random() < 0.1:
        result += " " + rnd.choice(TYPES)
    return result


def match(st, text, names_list):
    """For every number of input characters, the names matched by it: a
    dict from end position to {name index: whether penalty-free}."""
    n = len(text)
    vectors = st.vectors(text)
    found = {}
    for index, word in enumerate(names_list):
        m = len(word)
        states = {(0, 0, 0)}
        for i in range(n):
            if not states:
                break
            v = vectors[i]
            w = text[i]
            forms = (lower(w), upper(w))
            top = st.max_penalty(i)
            nxt = set()
            for rep, count in v.substitutions:
                if not rep or count == 0:
                    continue
                rv = st.vectors(rep)
                r = len(rep)
                for j, p, wait in states:
                    if wait == 0 and j + r <= m and all(word[j + k] in rv[k].characters for k in range(r)):
                        nxt.add((j + r, 0, count - 1))
            for j, p, wait in states:
                if wait > 0:
                    nxt.add((j, p, wait - 1))
                    continue
                if p > top:
                    continue
                if v.skip and p + 1 <= top:
                    nxt.add((j, p + 1, 0))
                if j < m:
                    t = word[j]
                    q = p + (0 if t in forms else 1)
                    if q <= top and t in v.characters:
                        nxt.add((j + 1, q, 0))
                    if v.insert and j + 1 < m:
                        u = word[j + 1]
                        if u in v.characters:
                            q = p + (1 if u in forms else 2)
                            if q <= top:
                                nxt.add((j + 2, q, 0))
            states = nxt
            if not states or w == " ":
                continue
            word_end = i + 1 == n or text[i + 1] == " "
            for j, p, wait in states:
                if p > top:
                    continue
                hit = None
                if j > 0 and j == m:
                    hit = p == 0
                elif word_end and p < top and j + 1 == m and word[j] in st.last_skip:
                    hit = False
                if hit is not None:
                    at = found.setdefault(i + 1, {})
                    at[index] = at.get(index, False) or hit
    return found


def write_matches(tables):
    lines = []
    header(lines, "matches", tables)
    all_names = names()
    for name in all_names:
        lines.append("N\t" + name)
    rnd = random.Random(1353)
    letters = "AEIOUSTLMNRCKZÉÖØßeost"
    search, scoring = tables["default"], tables["scoring"]
    for s in SENSITIVITIES:
        st = Strategy(search, scoring, s)
        for _ in range(200):
            text = edited(rnd, rnd.choice(all_names), letters)
            lines.append("Q\t%d\t%s" % (s, text))
            found = match(st, text, all_names)
            for end in sorted(found, reverse=True):
                ids = found[end]
                lines.append("M\t%d\t%s" % (end, " ".join("%d%s" % (k, "*" if ids[k] else "") for k in sorted(ids))))
    return lines


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("vectors", "matches"):
        sys.exit("usage: strategy_model.py vectors|matches <folder with equivalency_tables.json>")
    tables = read_tables(sys.argv[2])
    lines = write_vectors(tables) if sys.argv[1] == "vectors" else write_matches(tables)
    sys.stdout.buffer.write(("\n".join(lines) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main()
