#!/usr/bin/env python3
"""Expected scores of the weighted edit-distance calculator.

Unit costs: the distance of python3-levenshtein (Debian's package, an
independent implementation) over 100,000 random pairs; the calculator with
nothing configured must give D = 100 x that distance. Weighted cases: a
plain dynamic program over the same cost rules (normalised pair,
insertion, deletion and doubled-character costs, substitutions tried
exhaustively), written apart from the C++ code.

    /usr/bin/python3 tools/score_calculator_cases.py | gzip -9n > data/score_calculator_cases.txt.gz

Lines: "U|text|target|distance" and "W<config>|text|target|score" (score
with 17 digits); the configurations are listed in CONFIGS and rebuilt by
the test. Configurations 4 and 5 have no pair costs of their own beside
the default in part, so that every form of the distance is met.
"""
import random
import sys

import Levenshtein

CONFIGS = {
    # name: (pair items, insignificant (chars, cost), double (chars, cost), substitutions)
    "1": ([("A", "E", 0.5), ("O", "U", 0.3), ("C", "KS", 0.6)], (" -", 0.2), ("LST", 0.4), []),
    "2": ([("A", "E", 2.0)], (" ", 0.0), ("L", 0.5),
          [("ST", "STREET", 1.0), ("AVE", "AVENUE", 1.0), ("N", "NORTH", 0.5), ("ST", "SAINT", 2.0)]),
    "3": ([], (" ", 0.0), (" ", 0.0), [("RD", "ROAD", 0.5), ("R", "RR", 3.0), ("E", "EAST", 1.0)]),
    # Costs that are no whole multiples of a power of two after normalising.
    "4": ([("A", "E", 3.0), ("S", "Z", 0.7)], (" ", 0.1), ("LS", 0.7), []),
    # Double characters dearer than anything else.
    "5": ([], ("-", 0.5), ("EL", 4.0), []),
}


def normalise(config):
    items, insignificant, double, _ = config
    m = 1.0
    for _, _, k in items:
        m = max(m, k)
    if insignificant[0]:
        m = max(m, insignificant[1])
    scale = 100.0 / m
    pairs = {}
    for a, s, k in items:
        for b in s:
            pairs[(a, b)] = 0.0 if a == b else k * scale
    chars = {c: insignificant[1] * scale for c in insignificant[0]}
    return pairs, chars, set(double[0]), double[1] * scale, 1.0 * scale


def distance_score(text, target, norm):
    pairs, chars, doubles, double_cost, default = norm
    n, m = len(text), len(target)
    if n == 0 and m == 0:
        return 1.0

    def pair(a, b):
        if a == b:
            return 0.0
        return pairs.get((a, b), default)

    def one(c):
        return chars.get(c, 100.0)

    def dbl(c):
        return double_cost if c in doubles else default * 0.5

    def doubled(s, i):
        return (i > 0 and s[i - 1] == s[i]) or (i + 1 < len(s) and s[i + 1] == s[i])

    d = [[0.0] * (m + 1) for _ in range(n + 1)]
    for j in range(m + 1):
        d[0][j] = j * 100.0
    for i in range(1, n + 1):
        d[i][0] = i * 100.0
        a = text[i - 1]
        for j in range(1, m + 1):
            b = target[j - 1]
            dele = dbl(a) if a == b and doubled(text, i - 1) else one(a)
            ins = dbl(b) if a == b and doubled(target, j - 1) else one(b)
            d[i][j] = min(d[i - 1][j] + dele, d[i][j - 1] + ins, d[i - 1][j - 1] + pair(a, b))
    return 1.0 - d[n][m] / ((max(n, m) + 1) * 100.0)


def grouped(subs):
    out = []
    for p, r, w in subs:
        for entry in out:
            if entry[0].upper() == p.upper():
                entry[1].append(r)
                break
        else:
            out.append([p, [r], w])
    return out


def max_score(text, target, start, subs, norm, done):
    c = distance_score(text, target, norm)
    if c == 1.0 or not subs:
        return c
    if start == 0:
        for k in range(len(done)):
            done[k] = False
    for k, (pattern, replacements, weight) in enumerate(subs):
        if done[k]:
            continue
        p = text.find(pattern, start)
        if p < 0:
            if start == 0:
                done[k] = True
            continue
        for r in replacements:
            changed = text[:p] + r + text[p + len(pattern):]
            h = max_score(changed, target, p + len(r), subs, norm, done) - weight / max(len(target), len(changed))
            if h > c:
                c = h
                if h == 1.0:
                    break
    return c


WORDS = ["MAIN", "ST", "STREET", "AVE", "AVENUE", "N", "NORTH", "OAK", "MILL", "HILL", "RD", "ROAD",
         "E", "EAST", "SAINT", "LEE", "CREEK", "KS", "ELM", "PARK"]


def main():
    rng = random.Random(140)
    out = sys.stdout
    for _ in range(100000):
        a = "".join(rng.choice("ABCDE ") for _ in range(rng.randint(0, 12)))
        b = "".join(rng.choice("ABCDE ") for _ in range(rng.randint(0, 12)))
        out.write("U|%s|%s|%d\n" % (a, b, Levenshtein.distance(a, b)))
    for name, config in CONFIGS.items():
        norm = normalise(config)
        subs = grouped(config[3])
        for _ in range(1500):
            def phrase():
                sep = rng.choice([" ", " ", "-", ""])
                return sep.join(rng.choice(WORDS) for _ in range(rng.randint(1, 3)))
            a, b = phrase(), phrase()
            if rng.random() < 0.3:
                b = a.replace("STREET", "ST").replace("AVENUE", "AVE")
            done = [False] * len(subs)
            score = max_score(a, b, 0, subs, norm, done) if a != b else 1.0
            out.write("W%s|%s|%s|%.17g\n" % (name, a, b, score))


if __name__ == "__main__":
    main()
