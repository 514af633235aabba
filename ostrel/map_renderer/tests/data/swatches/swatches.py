#!/usr/bin/python3
"""Decodes the swatch PNGs of a folder with PIL and writes pixels.txt there.

For every PNG (sorted by name) pixels.txt holds a line "<file> <width> <height>"
and then one line per row: the row's pixels as RGBA hex, eight digits a
pixel, straight (not premultiplied) alpha as the PNG stores it.

With --picture it first writes picture.png, the small picture the picture
marker swatch carries inline, so that the pixels inside the marker come from
an encoder other than ours.
"""
import os
import sys

from PIL import Image


def write_picture(path):
    width, height = 12, 8
    image = Image.new("RGBA", (width, height))
    for y in range(height):
        for x in range(width):
            alpha = 255 if x < 6 else 64 + 24 * y
            if (x, y) in ((0, 0), (width - 1, height - 1)):
                alpha = 0
            image.putpixel((x, y), (20 * x + 15, 30 * y + 10, 200 - 10 * x, alpha))
    image.save(path, format="PNG")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 1:
        sys.exit("usage: swatches.py [--picture] DATA_FOLDER")
    folder = args[0]
    if "--picture" in sys.argv:
        write_picture(os.path.join(folder, "picture.png"))
    lines = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".png"):
            continue
        with Image.open(os.path.join(folder, name)) as image:
            rgba = image.convert("RGBA")
            width, height = rgba.size
            lines.append("%s %d %d" % (name, width, height))
            data = rgba.tobytes()
            stride = width * 4
            for y in range(height):
                lines.append(data[y * stride:(y + 1) * stride].hex())
    with open(os.path.join(folder, "pixels.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
