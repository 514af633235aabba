#!/usr/bin/env python3
"""Writes the identifier table of the modifier tests (tests/data/military_identifiers.txt).

About three hundred 15-character identifiers built on the central icons of
the generated symbol table (make_dictionary.py symbols) in every coding
scheme the engines frame (S, O, E, I) plus tactical lines (G) and weather
(W), with every standard identity, the statuses and the modifier pairs of
positions 11 and 12. The choice is a fixed walk through the combinations,
so the table is the same on every run:

    make_identifiers.py OUT
"""
import sys

ICONS = ["SFGPUCI---", "SFAPMFF---", "SFSPCL----", "OFGPA-----", "EFGPAB----", "IFGPSCC---",
         "GFGPGLB---", "WAS-PHT---"]
IDENTITIES = "PUAFNSHGWMDLJK"
STATUSES = "PACDXF"
MODIFIERS = ["--", "A-", "AF", "BC", "CD", "DE", "EG", "FA", "GN", "HB", "HC", "H-", "MO", "MQ",
             "MU", "NS", "NL", "-A", "-B", "-H", "-L", "-M", "-N", "-O", "B-", "DK", "GJ", "CI"]


def identifiers():
    out = []
    step = 0
    for icon in ICONS:
        for i, identity in enumerate(IDENTITIES):
            for j in range(3):
                status = STATUSES[(i + j + step) % len(STATUSES)]
                modifier = MODIFIERS[(3 * i + 7 * j + step) % len(MODIFIERS)]
                if icon[0] == "W":  # weather keeps its own positions 2 and 4
                    identity, status = icon[1], icon[3]
                identifier = icon[0] + identity + icon[2] + status + icon[4:10] + modifier + "---"
                if identifier not in out:
                    out.append(identifier)
        step += 5
    return out


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_identifiers.py OUT")
    with open(sys.argv[1], "w") as f:
        f.write("".join(i + "\n" for i in identifiers()))
