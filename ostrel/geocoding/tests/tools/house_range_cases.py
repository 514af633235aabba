#!/usr/bin/env python3
"""Expected parses and validations of house-number ranges over 5,000
random ranges, from a plain reimplementation of the grouping and
validation rules (written apart from the C++ code).

    /usr/bin/python3 tools/house_range_cases.py | gzip -9n > data/house_range_cases.txt.gz

Lines (UTF-8): from|to|parity|strict|penalty|parse of from|parse of to|ok|count|score
A parse is "ok;num;den;letter;T:text,T:text" (T: S separator, A letter,
N number; letter 0 when none) or "fail".
"""
import random
import sys

FRACTIONS = {"\u00bc": (1, 4), "\u00bd": (1, 2), "\u00be": (3, 4), "\u2153": (1, 3), "\u2154": (2, 3),
             "\u2155": (1, 5), "\u2156": (2, 5), "\u2157": (3, 5), "\u2158": (4, 5), "\u2159": (1, 6),
             "\u215a": (5, 6), "\u215b": (1, 8), "\u215c": (3, 8), "\u215d": (5, 8), "\u215e": (7, 8)}
SPACE = " \t\n\v\f\r"


def is_letter(c):
    return ("A" <= c <= "Z") or ("a" <= c <= "z") or c == "_" if ord(c) < 128 else c.isalpha()


def is_digit(c):
    return "0" <= c <= "9"


def int32(v):
    """The C++ parse keeps numerators and denominators in 32 bits."""
    return v - (1 << 32) if v >= (1 << 31) else v


def parse_fraction(s, i, out):
    while i < len(s) and s[i] in SPACE:
        i += 1
    if i < len(s) and s[i] in FRACTIONS:
        out["num"], out["den"] = FRACTIONS[s[i]]
        i += 1
    else:
        num = 0
        while i < len(s) and s[i] != "/":
            if not is_digit(s[i]):
                return False
            num = (num * 10 + int(s[i])) & 0xFFFFFFFF
            i += 1
        out["num"] = int32(num)
        if i == len(s):
            return True
        i += 1
        den = 0
        while i < len(s) and is_digit(s[i]):
            den = (den * 10 + int(s[i])) & 0xFFFFFFFF
            i += 1
        out["den"] = int32(den)
    if i == len(s):
        return True
    if is_letter(s[i]) and i + 1 == len(s):
        out["letter"] = s[i].upper()
        return True
    return False


def parse(text):
    out = {"num": 0, "den": 0, "letter": "", "groups": []}
    s = list(text.strip(SPACE))
    if len(s) > 1 and s[1] == "/":
        return parse_fraction(s, 0, out), out
    groups = out["groups"]
    start = None
    cur = "S"
    dash = dot = False

    def close(at):
        nonlocal start
        if start is not None:
            groups.append([cur, "".join(s[start:at])])
            start = None

    i = 0
    while i < len(s):
        c = s[i]
        if c == " ":
            j = i + 1
            while j < len(s) and s[j] in SPACE:
                j += 1
            if j < len(s) and is_digit(s[j]) and (start is not None or groups):
                close(j)
                return parse_fraction(s, j, out), out
            i = j
            continue
        c = c.upper() if ord(c) < 128 else c
        s[i] = c
        if is_letter(c):
            kind = "A"
        elif is_digit(c):
            kind = "N"
        elif c == "/":
            kind = "S"
        elif c == "-":
            if dash:
                close(i)
                return False, out
            dash = True
            if i == 0:
                s[i] = "0"
                kind = "N"
            else:
                kind = "S"
        elif c == ".":
            if dot:
                close(i)
                return False, out
            dot = True
            kind = "S"
        else:
            close(i)
            return parse_fraction(s, i, out), out
        if kind != cur:
            close(i)
            cur = kind
            if kind != "S" or groups:
                start = i
        i += 1
    close(len(s))
    return True, out


def validate(f, t, parity, strict, penalty):
    score = 1.0
    fc, tc = len(f["groups"]), len(t["groups"])
    count = fc
    fd = f["num"] != t["num"] or f["den"] != t["den"]
    ld = f["letter"] != t["letter"]
    one = fd != ld
    sided = parity in (1, 2)
    relaxed = False
    if strict:
        if fc != tc or (fd and ld):
            return False, count, score
        if one:
            if parity != 3:
                return False, count, score
            relaxed = True
        n = fc
    else:
        n = min(fc, tc)
        if fc != tc:
            larger = max(fc, tc)
            count = n
            score = n / larger if penalty <= -1 else max(0.0, 1 - (larger - n) * penalty)
        if one and sided:
            score *= n / (n + 1)
    if n == 0:
        return True, 0, score
    k = 0
    d = None
    dtype = None
    a = 0
    for i in range(n - 1, -1, -1):
        (ft, fx), (tt, tx) = f["groups"][i], t["groups"][i]
        stop = False
        if ft != tt:
            stop = True
        elif fx == tx:
            if ft == "A":
                a += 1
            k += 1
            continue
        elif relaxed or ft == "S":
            stop = True
        else:
            check = False
            if d is not None:
                if ft == "N" and dtype == "N" and d == i + 2 and f["groups"][i + 1][0] == "S" and parity == 3:
                    relaxed = True
                    check = True
                else:
                    stop = True
            elif ft == "A":
                bad = (parity != 3 or a != 0) if strict else (a != 0 or sided)
                if bad:
                    stop = True
                else:
                    relaxed = True
                    a += 1
                    d, dtype = i, "A"
            else:
                check = True
            if not stop and check:
                fo = int(fx[-1]) % 2 == 1 if is_digit(fx[-1]) else False
                to = int(tx[-1]) % 2 == 1 if is_digit(tx[-1]) else False
                if parity == 2 and (fo or to):
                    stop = True
                elif parity == 1 and not (fo and to):
                    stop = True
                else:
                    d, dtype = i, "N"
        if stop:
            return False, k, score * (k + 5) / (n + 5)
        k += 1
    return True, n, score


def encode(ok, p):
    if not ok:
        return "fail"
    groups = ",".join("%s:%s" % (t, x) for t, x in p["groups"])
    return "ok;%d;%d;%s;%s" % (p["num"], p["den"], p["letter"] or "0", groups)


PIECES = ["1", "12", "100", "198", "101", "2", "0", "A", "B", "n", "W", "-", "/", ".", " ", "\u00bd", " 1/2",
          "3/4", "#", "  ", "E", "7"]


def house(rng):
    return "".join(rng.choice(PIECES) for _ in range(rng.randint(0, 4)))


def main():
    rng = random.Random(141)
    out = sys.stdout
    for _ in range(5000):
        a = house(rng)
        if rng.random() < 0.5:
            # The other end often shares the pattern and changes one number.
            b = a.replace("100", rng.choice(["198", "199", "102"])).replace("A", rng.choice(["A", "C"]))
        else:
            b = house(rng)
        parity = rng.randint(0, 3)
        strict = rng.random() < 0.3
        penalty = rng.choice([-1.0, 0.0, 0.25, 0.5, 1.0])
        fa, pa = parse(a)
        fb, pb = parse(b)
        if fa and fb:
            ok, count, score = validate(pa, pb, parity, strict, penalty)
            tail = "%d|%d|%.17g" % (ok, count, score)
        else:
            tail = "-|-|-"
        out.write("%s|%s|%d|%d|%g|%s|%s|%s\n" % (a, b, parity, strict, penalty, encode(fa, pa),
                                                   encode(fb, pb), tail))


if __name__ == "__main__":
    main()
