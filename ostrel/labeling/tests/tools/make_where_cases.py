#!/usr/bin/env python3
"""Writes where clause and LIKE cases with SQLite's answers as the oracle.

    python3 make_where_cases.py ../data

where_cases.tsv: random numeric clauses (comparisons, BETWEEN, IN, NOT,
AND, OR, + - * /) over the REAL columns A, B, C of a few rows, each row's
truth as SQLite evaluates the same WHERE (`sqlite3 :memory:`). Every
comparison and postfix test is parenthesised, so the two grammars' different
precedences play no part; literals carry a decimal point (REAL, not integer
arithmetic); divisors are non-zero literals (SQLite gives NULL, we give an
infinity).

like_cases.tsv: random ASCII texts and patterns, with SQLite's LIKE under
PRAGMA case_sensitive_like=ON, plain and with ESCAPE '!'; patterns with sets
are answered by GLOB (the same pattern with % as * and _ as ?), on texts
without * ? [ ]. Left out, as known differences: text on the left of a
comparison (SQLite compares by column affinity, we by the left operand's
kind), `_` on multi-byte text (a code point there, a byte here), a
trailing escape character (an error in SQLite, no match here).
"""
import random
import subprocess
import sys

rng = random.Random(82)


def lit():
    return "%d.%d" % (rng.randint(0, 9), rng.choice([0, 0, 5, 25]))


def operand(depth):
    r = rng.random()
    if depth <= 0 or r < 0.45:
        return rng.choice(["A", "B", "C"]) if rng.random() < 0.6 else lit()
    op = rng.choice(["+", "-", "*", "/"])
    right = (str(rng.randint(1, 4)) + ".0") if op == "/" else operand(depth - 1)
    return "(%s %s %s)" % (operand(depth - 1), op, right)


def test():
    r = rng.random()
    if r < 0.5:
        return "(%s %s %s)" % (operand(2), rng.choice(["=", "<>", "<", ">", "<=", ">="]), operand(2))
    if r < 0.75:
        neg = "NOT " if rng.random() < 0.3 else ""
        return "(%s %sBETWEEN %s AND %s)" % (operand(1), neg, operand(1), operand(1))
    neg = "NOT " if rng.random() < 0.3 else ""
    items = ", ".join(rng.choice([lit(), "A", "B", "(A + 1.0)"]) for _ in range(rng.randint(1, 4)))
    return "(%s %sIN (%s))" % (operand(1), neg, items)


def clause(depth):
    if depth <= 0 or rng.random() < 0.4:
        t = test()
        return "NOT " + t if rng.random() < 0.15 else t
    return "(%s %s %s)" % (clause(depth - 1), rng.choice(["AND", "OR"]), clause(depth - 1))


def sqlite(script):
    out = subprocess.run(["sqlite3", ":memory:"], input=script, capture_output=True, text=True,
                         check=True)
    return out.stdout.splitlines()


def where_cases(path):
    rows = [tuple(rng.choice([float(rng.randint(-3, 6)), rng.randint(-40, 60) / 4.0])
                  for _ in range(3)) for _ in range(6)]
    clauses = [clause(3) for _ in range(400)]
    script = "CREATE TABLE t(id INTEGER, A REAL, B REAL, C REAL);\n"
    for i, (a, b, c) in enumerate(rows):
        script += "INSERT INTO t VALUES(%d, %r, %r, %r);\n" % (i, a, b, c)
    for cl in clauses:
        script += ("SELECT group_concat(CASE WHEN %s THEN '1' ELSE '0' END, '') "
                   "FROM (SELECT * FROM t ORDER BY id);\n" % cl)
    answers = sqlite(script)
    with open(path, "w") as f:
        f.write("# made by tests/tools/make_where_cases.py (sqlite3 :memory:); rows A B C:\n")
        f.write("rows\t" + "\t".join("%r,%r,%r" % r for r in rows) + "\n")
        for cl, ans in zip(clauses, answers):
            f.write("%s\t%s\n" % (cl, ans))


def like_cases(path):
    cases = []
    for _ in range(600):
        text = "".join(rng.choice("aab!%_xy") for _ in range(rng.randint(0, 6)))
        pattern = "".join(rng.choice(["a", "b", "x", "%", "%", "_", "!%", "!_", "!!", "!a"])
                          for _ in range(rng.randint(0, 4)))
        esc = rng.random() < 0.5
        if not esc and "!" in pattern:
            pattern = pattern.replace("!", "")
        cases.append(("like", text, pattern, esc))
    for _ in range(200):
        text = "".join(rng.choice("abcdxy") for _ in range(rng.randint(0, 5)))
        pattern = "".join(rng.choice(["a", "c", "%", "_", "[a-c]", "[bd]", "[x-y]", "[ab-d]"])
                          for _ in range(rng.randint(1, 4)))
        cases.append(("glob", text, pattern, False))
    script = "PRAGMA case_sensitive_like=ON;\n"
    for kind, text, pattern, esc in cases:
        if kind == "like":
            script += "SELECT '%s' LIKE '%s'%s;\n" % (text, pattern, " ESCAPE '!'" if esc else "")
        else:
            glob = pattern.replace("%", "*").replace("_", "?")
            script += "SELECT '%s' GLOB '%s';\n" % (text, glob)
    answers = sqlite(script)
    with open(path, "w") as f:
        f.write("# made by tests/tools/make_where_cases.py (sqlite3 :memory:, "
                "PRAGMA case_sensitive_like=ON; sets through GLOB)\n")
        f.write("# text\tpattern\tescape (! or -)\tmatch\n")
        for (kind, text, pattern, esc), ans in zip(cases, answers):
            f.write("%s\t%s\t%s\t%s\n" % (text, pattern, "!" if esc else "-", ans))


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "../data"
    where_cases(out + "/where_cases.tsv")
    like_cases(out + "/like_cases.tsv")
