# Writes ids.txt: the expected glyph ids of the sequence factory tests, MD5
# digests over the byte strings the picture and part ids hash, with bytes
# 0-1 replaced by the symbol type. Sizes assume 96 pixels per inch and 72
# points per inch (16 pt -> 21 px, 8 pt -> 10 px, truncated).
#   python3 tests/data/glyph_ids/make_ids.py > tests/data/glyph_ids/ids.txt
import hashlib
import struct


def typed(t, d):
    return struct.pack('<H', t) + d[2:]


print("# Glyph ids made with Python's hashlib.md5 over the byte strings below, bytes 0-1")
print("# replaced by the symbol type (little-endian). Made by:")
print("#   python3 tests/data/glyph_ids/make_ids.py > tests/data/glyph_ids/ids.txt")
print("# name hex")
print("picture_marker_nil", typed(259, hashlib.md5(struct.pack('<i', 259) + b"nil").digest()).hex())
u = b"http://127.0.0.1/pin.png"
print("picture_marker_url_16x8pt",
      typed(259, hashlib.md5(struct.pack('<i', 259) + b"url" + u + struct.pack('<ii', 21, 10)).digest()).hex())
print("picture_fill_url_16x8pt",
      typed(1026, hashlib.md5(struct.pack('<i', 1026) + u + struct.pack('<ii', 21, 10)).digest()).hex())
print("cim_part_road_arrow", typed(8448, hashlib.md5(struct.pack('<i', 8448) + b"road_arrow").digest()).hex())
