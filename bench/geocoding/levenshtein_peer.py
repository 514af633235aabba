#!/usr/bin/env python3
"""The Python peer of BM_score_calculator_street_names: python3-levenshtein
(Debian's package) over a million street-name pairs drawn like the
benchmark's own (5 to 30 characters from the same syllables, 70 % of them
a name and a misspelling of it). It lives in Python, so it cannot share the
benchmark's run; the figure includes the interpreter's loop.

    taskset -c 13 /usr/bin/python3 bench/geocoding/levenshtein_peer.py
"""
import random, time, Levenshtein
syl = ["MA","IN","EL","OAK","SPR","ING","FIE","LD","WA","SH","ING","TON"," ","LIN","CO","LN","HI","LL","RO","AD","ST","AVE","KE","NN"]
rng = random.Random(140)
def name():
    n = rng.randint(5, 30); s = ""
    while len(s) < n: s += rng.choice(syl)
    return s[:n]
def miss(s):
    s = list(s)
    for _ in range(rng.randint(1, 3)):
        if len(s) <= 2: break
        i = rng.randrange(len(s)); k = rng.randrange(3)
        if k == 0: s[i] = chr(65 + rng.randrange(26))
        elif k == 1: del s[i]
        else: s.insert(i, s[i])
    return "".join(s)
pairs = []
for _ in range(1000000):
    a = name(); pairs.append((a, miss(a) if rng.random() < 0.7 else name()))
d = Levenshtein.distance
best = 1e9
for _ in range(5):
    t = time.perf_counter(); s = 0
    for a, b in pairs: s += d(a, b)
    best = min(best, time.perf_counter() - t)
print("python3-levenshtein: %.0f ms per 1,000,000 pairs" % (best * 1000))
