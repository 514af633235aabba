#!/usr/bin/env python3
"""Writes the expected readings of text values as bool, int and double.

The prefix rules are written out here on their own, without the engine's
code: leading white space (tab, line feed, vertical tab, form feed,
carriage return, space), an optional sign, then the longest decimal number.
An integer saturates at the 64-bit limits and keeps its low 32 bits; a text
reads as true when it is "true" in any case, "1" or "-1".

    python3 tools/variant_text_conversions.py > data/variant_text_conversions.txt

Each output line: the text's UTF-8 bytes in hexadecimal ("-" for the empty
text), the int, the double (repr) and the bool (0 or 1), tab-separated.
"""
import re

TEXTS = [
    "", "12abc", "abc", " TRUE", "TRUE", "TrUe", "true ", "1", "-1", "-1.0", "+7",
    "  -42x", "\t15", "\n\v\f\r8", "3 meters", "3.75 meters", "-0.5", "-0.9", ".5", "5.",
    "1e3", "1e", "1e+", "2.5e-3z", "-", "+", "--5", "12 345", "1,5", "007",
    "2147483647", "2147483648", "-2147483648", "-2147483649", "9999999999",
    "99999999999999999999", "-99999999999999999999", "\u0661\u0662", "\u00a012",
    "12\u00e9", "e5", ". 5",
]

SPACE = "[\t\n\v\f\r ]*"
INT = re.compile(SPACE + r"([+-]?[0-9]+)")
REAL = re.compile(SPACE + r"([+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)")


def to_int(text):
    m = INT.match(text)
    if not m:
        return 0
    value = max(-2**63, min(2**63 - 1, int(m.group(1))))
    low = value & 0xFFFFFFFF
    return low - 2**32 if low >= 2**31 else low


def to_double(text):
    m = REAL.match(text)
    return float(m.group(1)) if m else 0.0


def to_bool(text):
    return text.lower() == "true" or text in ("1", "-1")


for text in TEXTS:
    code = text.encode("utf-8").hex() or "-"
    print(f"{code}\t{to_int(text)}\t{to_double(text)!r}\t{int(to_bool(text))}")
