#!/usr/bin/env python3
"""Writes random lists of scored hits with the order the engine must give them.

The ordering rule is written out here on its own, with Python's sorted():
each id keeps its best item (highest score; an exact item before an inexact
one of the same score), then the items go by score descending, exact items
first among equal scores, then by id ascending.

    python3 tools/search_result_order_cases.py | gzip -9n > data/search_result_order.txt.gz

Each output line is one list: the input items, "|", the expected items. An
item is id:score:exact, the score as a decimal text that both sides read to
the same double. Most lists are short; one in 100 is long enough (256 items
or more) for the engine's radix passes. Scores are mostly eighths, so that
ties are common.
"""
import random

LISTS = 10000


def score(rng):
    if rng.random() < 0.7:
        return repr(rng.randrange(0, 9) / 8)
    return repr(round(rng.random(), 4))


def main():
    rng = random.Random(134)
    for n in range(LISTS):
        size = rng.randrange(256, 700) if n % 100 == 99 else rng.randrange(0, 17)
        id_span = max(1, size * 2 // 3)
        items = [(rng.randrange(0, id_span) * (1 if rng.random() < 0.9 else 65537) % 2**32, score(rng),
                  1 if rng.random() < 0.2 else 0) for _ in range(size)]
        best = {}
        for item in items:
            key = (float(item[1]), item[2])
            if item[0] not in best or key > (float(best[item[0]][1]), best[item[0]][2]):
                best[item[0]] = item
        expected = sorted(best.values(), key=lambda it: (-float(it[1]), -it[2], it[0]))
        text = lambda its: " ".join("%d:%s:%d" % it for it in its)
        print(text(items) + "|" + text(expected))


if __name__ == "__main__":
    main()
