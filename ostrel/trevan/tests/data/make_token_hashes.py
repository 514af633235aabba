#!/usr/bin/env python3
"""Writes token_hashes.tsv: the hashes of 1,000 random template tokens
(kind, text as hex bytes, hash as a signed decimal) by the template
tokenizer's FNV-1a variant, reimplemented here from its definition.

Run from this folder:  python3 make_token_hashes.py > token_hashes.tsv
"""
import random

M = 2**64

def token_hash(kind, data):
    h = ((0xcbf29ce484222325 ^ kind) * 0x100000001b3) % M
    for b in data:
        h = ((h ^ b) * 0x100000001b3) % M
    s = h - M if h >= 2**63 else h
    return s ^ (s >> 32)

assert token_hash(0, b"abc") == 0x2ed9327ed55d7d8f
rng = random.Random(20261230)
print("kind\ttext_hex\thash")
for _ in range(1000):
    kind = rng.choice([0, 1, 2, 3, 4, 5, 6, 7, 9])
    data = bytes(rng.randrange(256) for _ in range(rng.randrange(0, 24)))
    print(f"{kind}\t{data.hex()}\t{token_hash(kind, data)}")
