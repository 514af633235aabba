#!/usr/bin/env python3
# Writes the codec test fixtures with nothing but zlib, so the PNG files do
# not come from the decoder they test. Run from this folder:
#   python3 make_fixtures.py
#   cjpeg -quality 90 gradient.ppm > gradient.jpg
#   djpeg -pnm gradient.jpg > gradient_djpeg.ppm
# encoded_q75.jpg and its djpeg output come from encode_fixture.cc.
import struct
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(name, width, height, depth, color_type, rows, extra=b""):
    raw = b"".join(b"\x00" + row for row in rows)
    ihdr = struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 0)
    with open(name, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


# 3 x 2 straight RGBA: opaque, half, clear and a few between.
png("rgba8.png", 3, 2, 8, 6, [
    bytes([255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0]),
    bytes([200, 100, 50, 64, 10, 20, 30, 255, 255, 255, 255, 1]),
])
# 2 x 2 palette with transparency of its second entry.
palette = chunk(b"PLTE", bytes([10, 20, 30, 200, 100, 0])) + chunk(b"tRNS", bytes([255, 102]))
png("palette_trns.png", 2, 2, 8, 3, [bytes([0, 1]), bytes([1, 0])], palette)
# 2 x 1 grey with alpha, 16 bits per sample: the high bytes count.
png("gray_alpha16.png", 2, 1, 16, 4, [bytes([0x80, 0x11, 0xFF, 0x22, 0x40, 0x33, 0x80, 0x44])])
# 8 x 1 grey, 1 bit per pixel: 10110010.
png("gray1.png", 8, 1, 1, 0, [bytes([0b10110010])])

# The source of the JPEG fixture: a 16 x 8 colour gradient.
with open("gradient.ppm", "wb") as f:
    f.write(b"P6\n16 8\n255\n")
    for y in range(8):
        for x in range(16):
            f.write(bytes([x * 16, y * 32, 255 - x * 8]))
