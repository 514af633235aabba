#!/usr/bin/env python3
"""Writes unit_conversions.csv: lengths and times converted between the
network attribute units and the output distance units, from the units'
definitions (a foot is 1/5280 mile, a mile 1609.344 m, a nautical mile
1852 m, a degree of latitude 111120 m; a minute 60 s, an hour 3600 s),
in exact rational arithmetic.

Usage: make_unit_conversions.py > unit_conversions.csv

Rows:
  A,<from unit>,<value>,<to unit>,<expected>   a value in an attribute
      unit read back in another attribute unit (numbers as the network
      definition's Attribute_units)
  D,<from unit>,<value>,<to distance unit>,<expected>   the same read in
      an output distance unit (0 feet, 1 miles, 2 meters, 3 kilometers)
  X,<from unit>,<value>,<to unit>,   a conversion that must be refused
      (the other dimension or an unknown unit); D rows likewise as Y
"""
from fractions import Fraction as F

METRE = 1 / F("1609.344")  # miles per metre
MILES = {
    1: F(1, 5280),
    2: F(1),
    3: METRE,
    4: 1000 * METRE,
    5: 1852 * METRE,
    6: 111120 * METRE,
}
SECONDS = {7: F(60), 8: F(3600)}
DISTANCE = {0: 1, 1: 2, 2: 3, 3: 4}
VALUES = [F(1), F("1609.344"), F("0.25"), F(5280), F("123.456")]


def main():
    units = range(0, 9)
    for source in units:
        for value in VALUES:
            for target in units:
                if source in MILES and target in MILES:
                    out = value * MILES[source] / MILES[target]
                    print(f"A,{source},{float(value)!r},{target},{float(out)!r}")
                elif source in SECONDS and target in SECONDS:
                    out = value * SECONDS[source] / SECONDS[target]
                    print(f"A,{source},{float(value)!r},{target},{float(out)!r}")
                else:
                    print(f"X,{source},{float(value)!r},{target},")
            for distance, target in DISTANCE.items():
                if source in MILES:
                    out = value * MILES[source] / MILES[target]
                    print(f"D,{source},{float(value)!r},{distance},{float(out)!r}")
                else:
                    print(f"Y,{source},{float(value)!r},{distance},")


if __name__ == "__main__":
    main()
