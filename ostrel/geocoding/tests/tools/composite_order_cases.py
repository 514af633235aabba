#!/usr/bin/env python3
"""Candidate lists of three participants and the order a composite locator
that sorts its candidates gives them: Python's sorted with key=-score,
which is stable, over the lists joined in participant order.

Each line: the three score lists separated by "|" (scores separated by
blanks, a list may be empty), then " => " and the expected order as
participant:index pairs.

    python3 tools/composite_order_cases.py > data/composite_order_cases.txt
"""
import random


def main():
    rng = random.Random(142)
    for _ in range(300):
        lists = []
        for _ in range(3):
            count = rng.randint(0, 6)
            # Few distinct scores, so that ties are common.
            lists.append([rng.choice([100, 95, 95.5, 90, 80, 80, 71.25, 10]) for _ in range(count)])
        joined = [(score, p, i) for p, scores in enumerate(lists) for i, score in enumerate(scores)]
        ordered = sorted(joined, key=lambda c: -c[0])
        text = "|".join(" ".join(repr(s) for s in scores) for scores in lists)
        order = " ".join("%d:%d" % (p, i) for _, p, i in ordered)
        print("%s => %s" % (text, order))


if __name__ == "__main__":
    main()
