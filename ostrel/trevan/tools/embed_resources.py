#!/usr/bin/env python3
"""Writes the directions documents under the resource folder into one C++
source as byte arrays, so the library carries them without reading files.

    embed_resources.py RESOURCES_DIR OUTPUT.cpp

Each language document resources/tn/<folder>/<code>.json is keyed by
":/routing/res/tn/<folder>/<code>.json", the path the routing layer asks
for; each style document resources/styles/<name>.json by
":/routing/res/styles/<name>.json". The bytes are written as they are in
the file, so what the readers see is exactly what is committed. The table
is sorted by key, so the output is the same on every machine.
"""
import os
import sys


def documents(root):
    found = []
    for folder, _, files in os.walk(root):
        for name in files:
            if name.endswith(".json"):
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                found.append((":/routing/res/" + relative, path))
    return sorted(found)


def byte_rows(data):
    for start in range(0, len(data), 20):
        yield ",".join(str(b) for b in data[start:start + 20])


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: embed_resources.py RESOURCES_DIR OUTPUT.cpp")
    root, output = sys.argv[1], sys.argv[2]
    entries = documents(root)
    if not entries:
        sys.exit("no documents under " + root)
    lines = ["// Written by ostrel/trevan/tools/embed_resources.py: do not edit.",
             '#include "embedded_resources.h"', "",
             "namespace Wexo_ostrel {", "namespace Trevan {", "namespace {", ""]
    for index, (_, path) in enumerate(entries):
        with open(path, "rb") as f:
            data = f.read()
        lines.append("const unsigned char document_%d[] = {" % index)
        lines.append(",\n".join(byte_rows(data)))
        lines.append("};")
    lines += ["", "} // namespace", "",
              "const std::vector<Embedded_resource>& embedded_resources()", "{",
              "  static const std::vector<Embedded_resource> table{"]
    for index, (key, _) in enumerate(entries):
        lines.append('      {"%s", {reinterpret_cast<const char*>(document_%d), sizeof(document_%d)}},'
                     % (key, index, index))
    lines += ["  };", "  return table;", "}", "", "} // namespace Trevan",
              "} // namespace Wexo_ostrel", ""]
    text = "\n".join(lines)
    # Written only when it changes, so an unchanged build does not recompile.
    if os.path.exists(output):
        with open(output, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
