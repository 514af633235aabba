#!/usr/bin/env python3
"""Writes guid_hex.csv: GUID texts and byte hex texts the name tests compare
with, made by Python's uuid and binascii. Run: python3 make_guid_hex.py > guid_hex.csv"""
import binascii
import uuid

print("kind,input_hex,braced,digits")
for text in ["00000000-0000-0000-0000-000000000000",
             "0123abcd-ef01-4567-89ab-cdef01234567",
             "ffffffff-ffff-4fff-bfff-ffffffffffff",
             "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d"]:
    u = uuid.UUID(text)
    print("guid,%s,{%s},%s" % (binascii.hexlify(u.bytes).decode(), str(u).upper(), u.hex.upper()))
for data in [b"", b"\x00", b"\x0a\xff", b"\x01\x23\x45\x67\x89\xab\xcd\xef", bytes(range(0, 256, 17))]:
    print("bytes,%s,,%s" % (binascii.hexlify(data).decode(), binascii.hexlify(data).decode().upper()))
