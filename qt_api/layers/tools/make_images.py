#!/usr/bin/env python3
"""Writes the compiled-in images of the map (plain shapes, one file per
size word) with the standard library only. Run from this folder:
python3 tools/make_images.py"""
import struct
import zlib
from pathlib import Path


def png(path, width, height, pixel):
    rows = b"".join(
        b"\x00" + b"".join(bytes(pixel(x, y, width, height)) for x in range(width))
        for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                           chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def disc(colour):
    def pixel(x, y, w, h):
        dx, dy = x + 0.5 - w / 2, y + 0.5 - h / 2
        return colour if dx * dx + dy * dy <= (w / 2) ** 2 else (0, 0, 0, 0)
    return pixel


def ring(colour):
    def pixel(x, y, w, h):
        dx, dy = x + 0.5 - w / 2, y + 0.5 - h / 2
        r2 = dx * dx + dy * dy
        return colour if (w / 2 - 3) ** 2 <= r2 <= (w / 2) ** 2 else (0, 0, 0, 0)
    return pixel


def logo(x, y, w, h):
    # An opaque dark blue plate with a white bar, so its corner is easy to find.
    return (255, 255, 255, 255) if h // 3 <= y < 2 * h // 3 and w // 6 <= x < 5 * w // 6 \
        else (16, 32, 96, 255)


SIZES = {"small": 1, "medium": 2, "large": 3}
root = Path("res/images/res")
for word, k in SIZES.items():
    png(root / f"wexo-{word}.png", 24 * k, 8 * k, logo)
    png(root / "magnifier" / f"magnifier_mask-{word}.png", 40 * k, 40 * k, disc((255, 255, 255, 255)))
    png(root / "magnifier" / f"magnifier-{word}.png", 40 * k, 40 * k, ring((60, 60, 60, 255)))
    for name, colour in (("sdk_gps_navigation", (0, 127, 255, 255)),
                         ("sdk_gps_compass", (0, 200, 120, 255)),
                         ("sdk_gps_location", (0, 90, 220, 255))):
        png(root / "gps" / f"{name}-{word}.png", 16 * k, 16 * k, disc(colour))
