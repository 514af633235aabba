#!/usr/bin/env python3
"""Writes label expression cases with Python and date(1) as the oracles.

    python3 make_expression_cases.py ../data

expression_cases.tsv: random arithmetic over decimal literals (+ - * /,
parentheses, prefix signs, which apply to the operand that follows them)
printed as a label prints a number: a whole double within 32 bits as an
integer, any other with 6 significant digits (Python's '%g'); ROUND(x, n)
with Python's '%.*f' (n < 0: 6 digits).

date_cases.tsv: FORMATDATETIME patterns and dates (milliseconds since 1970)
with `TZ=UTC LC_ALL=C date -d @<seconds> +<C format>`; the tests fix TZ=UTC.
"""
import random
import subprocess
import sys

rng = random.Random(8211)


def lit():
    return rng.choice(["%d" % rng.randint(0, 20), "%d.%d" % (rng.randint(0, 9), rng.randint(0, 99))])


def expr(depth):
    r = rng.random()
    if depth <= 0 or r < 0.3:
        return lit()
    if r < 0.4:
        return rng.choice(["-", "+"]) + expr(depth - 1)
    if r < 0.5:
        return "(" + expr(depth - 1) + ")"
    return "%s %s %s" % (expr(depth - 1), rng.choice(["+", "-", "*", "/"]), expr(depth - 1))


def label_number(v):
    if v == int(v) and -2**31 <= v < 2**31:
        return "%d" % int(v)
    return "%g" % v


def expression_cases(path):
    lines = []
    while len(lines) < 300:
        e = expr(3)
        try:
            v = float(eval(e))
        except ZeroDivisionError:
            continue
        lines.append((e, label_number(v)))
    for _ in range(100):
        x = rng.choice([rng.uniform(-1000, 1000), rng.randint(0, 99) + 0.5, rng.randint(0, 999) / 8])
        n = rng.choice([-1, 0, 1, 2, 3, 6, 9])
        text = repr(abs(x))
        e = "ROUND(%s%s, %d)" % ("-" if x < 0 else "", text, n)
        lines.append((e.replace("ROUND(-", "ROUND(0 - ") if n >= 0 else e.replace("ROUND(-", "ROUND(0 - "),
                      "%.*f" % (6 if n < 0 else n, float(text) * (-1 if x < 0 else 1))))
    with open(path, "w") as f:
        f.write("# made by tests/tools/make_expression_cases.py (Python float arithmetic, '%g', '%.*f')\n")
        for e, r in lines:
            f.write("%s\t%s\n" % (e, r))


def date_cases(path):
    patterns = [("d/M/yyyy", "%d/%m/%Y"), ("dddd, MMMM d", "%A, %B %d"), ("H:m:s", "%H:%M:%S"),
                ("h:m", "%I:%M"), ("dd", "%d%d"), ("ddd MMM yy", "%a %b %y%y"),
                ("yyyy-MM-dd HH:mm:ss", "%Y-%m%m-%d%d %H%H:%M%M:%S%S"), ("%Y/%j", "%Y/%%j")]
    seconds = [0, 86399, 951782400, 2147483648, 4102444800, -86400, -2208988800, 4294967296,
               1234567890, 1700000000]
    lines = []
    for pattern, c_format in patterns:
        for s in seconds:
            out = subprocess.run(["date", "-d", "@%d" % s, "+" + c_format], capture_output=True,
                                 text=True, check=True, env={"TZ": "UTC", "LC_ALL": "C"})
            lines.append((pattern, s * 1000, out.stdout.rstrip("\n")))
    with open(path, "w") as f:
        f.write("# made by tests/tools/make_expression_cases.py: "
                "TZ=UTC LC_ALL=C date -d @<seconds> +<C format>\n")
        f.write("# pattern\tmilliseconds\ttext\n")
        for p, ms, t in lines:
            f.write("%s\t%d\t%s\n" % (p, ms, t))


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "../data"
    expression_cases(out + "/expression_cases.tsv")
    date_cases(out + "/date_cases.tsv")
