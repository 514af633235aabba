#!/usr/bin/env python3
"""Coordinate texts in degrees, minutes and seconds with their values.

    python3 tools/coordinate_text_cases.py > data/coordinate_text_cases.txt

Each line is a value the text was made from (17 significant digits), a tab,
and the text (UTF-8). The values are drawn first (degrees up to 179,
minutes and seconds below 60, a hemisphere) and the texts written from them
in the forms people type: marks or spaces between the parts, the
hemisphere letter after the number or a leading E, a minus sign, decimal
minutes, lower case, blanks around.
"""
import random

rng = random.Random(152)


def number(v, places):
    text = f"{v:.{places}f}"
    return text.rstrip("0").rstrip(".") if "." in text else text


lines = []
for _ in range(1000):
    d = rng.randrange(0, 180)
    form = rng.randrange(0, 7)
    negative = rng.random() < 0.5
    m = rng.randrange(0, 60)
    s = rng.randrange(0, 6000) / 100.0
    if form == 0:  # 12°34'56.78"W
        text = f"{d}\u00b0{m}'{number(s, 2)}\"" + ("W" if negative else rng.choice(["N", "E", ""]))
        value = d + m / 60 + s / 3600
    elif form == 1:  # 12 34 56.78 S
        text = f"{d} {m} {number(s, 2)} " + ("S" if negative else "N")
        value = d + m / 60 + s / 3600
    elif form == 2:  # -12 34.5 (decimal minutes, sign in front)
        mm = m + rng.randrange(0, 100) / 100.0
        text = ("-" if negative else "") + f"{d} {number(mm, 2)}"
        value = d + mm / 60
    elif form == 3:  # 12.345678w, decimal degrees with a letter
        dd = d + rng.randrange(0, 1000000) / 1e6
        text = number(dd, 6) + ("w" if negative else "e")
        value = dd
    elif form == 4:  # E12°34' with a leading E (always positive)
        text = f"E{d}\u00b0 {m}'"
        value = d + m / 60
        negative = False
    elif form == 5:  # 12° 34' 56" with blanks between and around
        text = f"  {d}\u00b0 {m}' {int(s)}\" " + ("S" if negative else "")
        value = d + m / 60 + int(s) / 3600
    else:  # -12.5 plain decimal degrees
        dd = d + rng.randrange(0, 100000) / 1e5
        text = ("-" if negative else "") + number(dd, 5)
        value = dd
    if negative:
        value = -value
    lines.append(f"{value!r}\t{text}")
print("\n".join(lines))
