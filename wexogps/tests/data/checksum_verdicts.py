#!/usr/bin/env python3
"""Writes checksums.tsv: the checksum verdict of every line of the logs.

    python3 checksum_verdicts.py *.nmea > checksums.tsv

Columns: log file, line number (from 1), verdict. A sentence is the text
from "$" to "*" followed by two hexadecimal digits, the XOR of the
characters between them: "ok" when they match, "bad" when they differ or
the two digits do not read as hexadecimal, "none" for a line without "*".
Lines that do not begin with "$" are "none" too when they have no "*", and
"bad" when they have one (their sum is taken from their first character).
"""
import os
import sys


def verdict(line):
    star = line.find("*")
    if star < 0:
        return "none"
    body = line[1:star]
    digits = line[star + 1:star + 3]
    try:
        expected = int(digits, 16) if len(digits) == 2 and all(
            c in "0123456789abcdefABCDEF" for c in digits) else None
    except ValueError:
        expected = None
    if expected is None or not line.startswith("$"):
        return "bad"
    value = 0
    for ch in body:
        value ^= ord(ch)
    return "ok" if value == expected else "bad"


def main():
    print("log\tline\tverdict")
    for path in sys.argv[1:]:
        with open(path, newline="") as f:
            for number, line in enumerate(f.read().split("\n")[:-1], start=1):
                print("%s\t%d\t%s" % (os.path.basename(path), number, verdict(line.rstrip("\r"))))


if __name__ == "__main__":
    main()
