#!/usr/bin/env python3
"""Writes the expected results of the arithmetic and logical expression
plugins over parameter lists of mixed kinds.

The rules are modelled here on their own, without the engine's code:
a text counts as a number when, trimmed of blanks (tab, line feed, vertical
tab, form feed, carriage return, space), the whole of it is a decimal
integer (saturated to 32 bits) or a decimal number; any other text, a
boolean and an empty value count as 0 (empty as integer 0). The numeric
fold stays in 32-bit integers until a double appears or the exact integer
result leaves the 32-bit range, then goes on in doubles; an integer
division truncates toward zero and by zero is an error. Truth values: a
number above zero, a boolean itself, a text that is not empty after
trimming (with IgnoreSpaces, the default) or at all (without).

    python3 tools/expression_fold_cases.py > data/expression_fold_cases.txt

Each line: the plugin name, "|", the parameters separated by ";" (e empty,
b:0/1, i:N, d:repr, t:text), "|", the result (i:N, d:repr, b:0/1, or
"error").
"""
import math
import random
import re

BLANK = " \t\n\v\f\r"
INT = re.compile(r"[+-]?[0-9]+")
REAL = re.compile(r"[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?")
I32_MIN, I32_MAX = -2**31, 2**31 - 1


def numeric(p):
    kind, value = p
    if kind in ("i", "d"):
        return p
    if kind == "t":
        s = value.strip(BLANK)
        if INT.fullmatch(s):
            return ("i", max(I32_MIN, min(I32_MAX, int(s))))
        if REAL.fullmatch(s):
            return ("d", float(s))
    return ("i", 0)


class Error(Exception):
    pass


def trunc_div(a, b):
    if b == 0:
        raise Error()
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def fdiv(a, b):
    if b == 0.0:
        if a == 0.0 or math.isnan(a):
            return math.nan
        return math.copysign(math.inf, a) * math.copysign(1.0, b)
    return a / b


OPS = {
    "OpAdd": (lambda a, b: a + b, lambda a, b: a + b),
    "OpSubtract": (lambda a, b: a - b, lambda a, b: a - b),
    "OpMultiply": (lambda a, b: a * b, lambda a, b: a * b),
    "OpDivide": (trunc_div, fdiv),
}


def fold(name, params):
    int_op, real_op = OPS[name]
    kind, acc = "i", 0
    for i, p in enumerate(params):
        vk, v = numeric(p)
        if kind == "i" and vk == "d":
            kind, acc = "d", float(acc)
        if vk == "i" and kind == "d":
            v = float(v)
        if i == 0:
            acc = v
        elif kind == "i":
            exact = int_op(acc, v)
            if I32_MIN <= exact <= I32_MAX:
                acc = exact
            else:
                kind, acc = "d", float(exact)
        else:
            acc = real_op(acc, v)
    return (kind, acc)


def truth(p, ignore_spaces=True):
    kind, value = p
    if kind == "e":
        return False
    if kind == "b":
        return value == 1
    if kind in ("i", "d"):
        return value > 0
    return len(value.strip(BLANK) if ignore_spaces else value) > 0


def logic(name, params):
    acc = False
    for i, p in enumerate(params):
        t = truth(p)
        if i == 0:
            acc = t
        elif name == "OpAnd":
            acc = acc and t
        elif name == "OpOr":
            acc = acc or t
        else:
            acc = acc != t
    return ("b", 1 if acc else 0)


def encode(p):
    kind, value = p
    if kind == "e":
        return "e"
    if kind == "d":
        return "d:" + repr(value)
    return "%s:%s" % (kind, value)


def encode_result(r):
    kind, value = r
    if kind == "d":
        if math.isinf(value):
            return "d:" + ("inf" if value > 0 else "-inf")
        if math.isnan(value):
            return "d:nan"
        return "d:" + repr(value)
    return "%s:%s" % (kind, value)


FIXED = [
    ("OpAdd", [("t", "12"), ("i", 3)]),
    ("OpAdd", [("t", " 2.5 "), ("i", 1)]),
    ("OpAdd", [("t", "abc"), ("i", 4)]),
    ("OpAdd", [("b", 1), ("i", 1)]),
    ("OpAdd", []),
    ("OpAdd", [("t", "7")]),
    ("OpAdd", [("i", I32_MAX), ("i", 1)]),
    ("OpAdd", [("i", I32_MAX), ("i", 1), ("i", -1)]),
    ("OpAdd", [("t", "99999999999"), ("i", 0)]),
    ("OpSubtract", [("i", 10), ("i", 3), ("i", 2)]),
    ("OpSubtract", [("i", I32_MIN), ("i", 1)]),
    ("OpMultiply", [("i", 65536), ("i", 65536)]),
    ("OpMultiply", [("i", 3), ("t", "1e3")]),
    ("OpDivide", [("i", 7), ("i", 2)]),
    ("OpDivide", [("i", -7), ("i", 2)]),
    ("OpDivide", [("i", 7), ("d", 2.0)]),
    ("OpDivide", [("i", 1), ("d", 0.0)]),
    ("OpDivide", [("i", -1), ("d", 0.0)]),
    ("OpDivide", [("i", 1), ("i", 0)]),
    ("OpDivide", [("i", 1), ("t", "x")]),
    ("OpDivide", [("i", I32_MIN), ("i", -1)]),
    ("OpAnd", [("i", 1), ("t", "x"), ("d", 2.5)]),
    ("OpAnd", [("i", 1), ("t", "  ")]),
    ("OpOr", []),
    ("OpXor", [("b", 1), ("b", 1), ("b", 1)]),
    ("OpXor", [("b", 1), ("b", 1)]),
    ("OpOr", [("e", None), ("i", -3), ("d", 0.0), ("t", "")]),
]

TEXTS = ["12", " 2.5 ", "abc", "", "  ", "-4", "1e3", "4 2", "+8", ".5", "5.", "0", "-0.25",
         "2147483647", "-2147483649"]


def random_param(rng):
    kind = rng.choice("ebidt")
    if kind == "e":
        return ("e", None)
    if kind == "b":
        return ("b", rng.randint(0, 1))
    if kind == "i":
        return ("i", rng.choice([0, 1, -1, 7, -13, 1000, 46341, I32_MAX, I32_MIN, rng.randint(-500, 500)]))
    if kind == "d":
        return ("d", rng.choice([0.5, -2.25, 3.0, 1e10, -0.125, round(rng.uniform(-100, 100), 3)]))
    return ("t", rng.choice(TEXTS))


def main():
    rng = random.Random(136)
    cases = list(FIXED)
    names = list(OPS) + ["OpAnd", "OpOr", "OpXor"]
    for _ in range(200):
        cases.append((rng.choice(names), [random_param(rng) for _ in range(rng.randint(0, 4))]))
    for name, params in cases:
        try:
            result = fold(name, params) if name in OPS else logic(name, params)
            text = encode_result(result)
        except Error:
            text = "error"
        print("%s|%s|%s" % (name, ";".join(encode(p) for p in params), text))


main()
