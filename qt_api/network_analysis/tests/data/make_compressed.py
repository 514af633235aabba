#!/usr/bin/env python3
"""Writes compressed_polylines.tsv: random polylines in the services'
compressed geometry text, with the vertices they stand for.

The encoder works from the text format alone: signed base-32 numbers
("+"/"-", digits 0-9 then a-v, most significant first), an xy factor and
running (dx, dy) sums; the second layout starts 0, version 1, a flags
number (bit 0 z, bit 1 m) and the xy factor, with z and m sections after
"|". The expected vertices are the integers the encoder started from,
divided by their factor; the script decodes every text again and stops on
any difference before writing.

Usage: python3 make_compressed.py [--seed 203] [--count 200] > compressed_polylines.tsv
"""
import argparse
import random

DIGITS = "0123456789abcdefghijklmnopqrstuv"


def encode_number(value):
    sign = "-" if value < 0 else "+"
    value = abs(value)
    digits = ""
    while True:
        digits = DIGITS[value % 32] + digits
        value //= 32
        if value == 0:
            break
    return sign + digits


def read_numbers(section):
    numbers = []
    i = 0
    while i < len(section):
        assert section[i] in "+-"
        j = i + 1
        value = 0
        while j < len(section) and section[j] not in "+-":
            value = value * 32 + DIGITS.index(section[j])
            j += 1
        assert j > i + 1
        numbers.append(-value if section[i] == "-" else value)
        i = j
    return numbers


def decode(text):
    sections = text.split("|")
    head = read_numbers(sections[0])
    flags = 0
    if head[0] != 0:
        factor, pairs = head[0], head[1:]
    else:
        assert head[1] == 1
        flags, factor, pairs = head[2], head[3], head[4:]
    xs, ys = [], []
    x = y = 0
    for k in range(0, len(pairs), 2):
        x += pairs[k]
        y += pairs[k + 1]
        xs.append(x / factor)
        ys.append(y / factor)
    extra = []
    next_section = 1
    for bit in (1, 2):
        if flags & bit:
            numbers = read_numbers(sections[next_section])
            next_section += 1
            total, values = 0, []
            for step in numbers[1:len(xs) + 1]:
                total += step
                values.append(total / numbers[0])
            extra.append(values)
    return [tuple([xs[i], ys[i]] + [e[i] for e in extra]) for i in range(len(xs))]


def encode(factor, ints, flags, zfactor, zs, mfactor, ms, second_layout):
    if flags == 0 and not second_layout:
        out = encode_number(factor)
    else:
        out = encode_number(0) + encode_number(1) + encode_number(flags) + encode_number(factor)
    px = py = 0
    for x, y in ints:
        out += encode_number(x - px) + encode_number(y - py)
        px, py = x, y
    for bit, f, values in ((1, zfactor, zs), (2, mfactor, ms)):
        if flags & bit:
            out += "|" + encode_number(f)
            prev = 0
            for v in values:
                out += encode_number(v - prev)
                prev = v
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=203)
    parser.add_argument("--count", type=int, default=200)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    print("# python3 make_compressed.py --seed %d --count %d" % (args.seed, args.count))
    print("# text\tvertices (x,y[,z][,m] joined by ;)")
    for case in range(args.count):
        flags = case % 4
        second_layout = flags != 0 or rng.random() < 0.5
        factor = rng.choice([1, 10, 1000, 55585, 100000, 1 << 20])
        zfactor = rng.choice([1, 10, 1000])
        mfactor = rng.choice([1, 100, 10000])
        n = rng.randint(1, 40)
        scale = rng.choice([10, 10 ** 4, 10 ** 9, 2 ** 50])
        ints = [(rng.randint(-scale, scale), rng.randint(-scale, scale)) for _ in range(n)]
        zs = [rng.randint(-10 ** 6, 10 ** 6) for _ in range(n)]
        ms = [rng.randint(-10 ** 6, 10 ** 6) for _ in range(n)]
        text = encode(factor, ints, flags, zfactor, zs, mfactor, ms, second_layout)
        expected = []
        for i, (x, y) in enumerate(ints):
            vertex = [x / factor, y / factor]
            if flags & 1:
                vertex.append(zs[i] / zfactor)
            if flags & 2:
                vertex.append(ms[i] / mfactor)
            expected.append(tuple(vertex))
        assert decode(text) == expected, text
        print(text + "\t" + ";".join(",".join(repr(v) for v in vertex) for vertex in expected))


if __name__ == "__main__":
    main()
