#!/usr/bin/env python3
"""Reads the numbers of the Direct3D names that the back-end tables use out of
the published Direct3D headers, so that the tests can check the tables'
own numbers without the headers (they exist only for Windows builds).

    direct3d_constants.py HEADER_DIR NAMES_FILE > direct3d_constants.csv

HEADER_DIR holds d3d9types.h, d3d9caps.h, dxgiformat.h, d3d11.h and
d3dcommon.h (Debian: mingw-w64-x86-64-dev, /usr/share/mingw-w64/include).
NAMES_FILE lists one name a line; the output is "name,value" for each, in
that order. A name the headers do not define stops the script.
"""
import re
import sys

HEADERS = ["d3d9types.h", "d3d9caps.h", "dxgiformat.h", "d3dcommon.h", "d3d11.h"]


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", " ", text)


def evaluate(expression, known):
    expression = expression.strip()
    expression = re.sub(r"__MSABI_LONG\(([^()]*)\)", r"(\1)", expression)
    expression = re.sub(r"MAKEFOURCC\(\s*'(.)'\s*,\s*'(.)'\s*,\s*'(.)'\s*,\s*'(.)'\s*\)",
                        lambda m: str(sum(ord(c) << (8 * i) for i, c in enumerate(m.groups()))),
                        expression)
    expression = re.sub(r"\b(0x[0-9a-fA-F]+|\d+)[uUlL]+\b", r"\1", expression)
    expression = re.sub(r"\((?:DWORD|UINT|INT|D3DFORMAT|int|unsigned int|float)\)", "", expression)
    expression = re.sub(r"(\d+\.\d*(?:e[+-]?\d+)?)f\b", r"\1", expression)

    def name(m):
        word = m.group(0)
        if word in known:
            return "(%r)" % known[word]
        raise KeyError(word)

    expression = re.sub(r"\b[A-Za-z_][A-Za-z0-9_]*\b", name, expression)
    if not re.fullmatch(r"[0-9a-fA-FxX.eE+\-*/|&<>()~ ]*", expression):
        raise ValueError(expression)
    value = eval(expression, {"__builtins__": {}})  # only numbers and operators are left
    return value


def split_entries(body):
    """Splits an enum body at the commas outside parentheses."""
    entries, depth, start = [], 0, 0
    for i, c in enumerate(body):
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        elif c == "," and depth == 0:
            entries.append(body[start:i])
            start = i + 1
    entries.append(body[start:])
    return entries


def read_headers(folder):
    known = {}
    for header in HEADERS:
        text = strip_comments(open(f"{folder}/{header}", encoding="latin-1").read())
        text = re.sub(r"\\\n", " ", text)
        for m in re.finditer(r"^\s*#\s*define\s+([A-Z][A-Z0-9_]*)\s+(.+)$", text, flags=re.M):
            try:
                known.setdefault(m.group(1), evaluate(m.group(2), known))
            except (KeyError, ValueError, SyntaxError, TypeError):
                pass
        for body in re.findall(r"\benum\s+\w*\s*\{(.*?)\}", text, flags=re.S):
            following = 0
            body = re.sub(r"^\s*#[^\n]*", " ", body, flags=re.M)
            for entry in split_entries(body):
                entry = entry.strip()
                if not entry:
                    continue
                name, _, expression = entry.partition("=")
                name = name.strip()
                if not re.fullmatch(r"[A-Za-z_]\w*", name):
                    break
                try:
                    value = evaluate(expression, known) if expression else following
                except (KeyError, ValueError, SyntaxError, TypeError):
                    break
                known.setdefault(name, value)
                following = value + 1
    return known


def main():
    folder, names_file = sys.argv[1], sys.argv[2]
    known = read_headers(folder)
    print("# made by: ostrel/hal/tools/direct3d_constants.py "
          "/usr/share/mingw-w64/include ostrel/hal/tests/data/direct3d_constant_names.txt")
    print("# from the mingw-w64-x86-64-dev 10.0.0 headers " + " ".join(HEADERS))
    for name in open(names_file).read().split():
        if name not in known:
            sys.exit(f"{name}: not defined in the headers")
        value = known[name]
        if isinstance(value, float):
            print(f"{name},{value!r}")
        else:
            print(f"{name},{int(value) & 0xFFFFFFFF if value < 0 else int(value)}")


if __name__ == "__main__":
    main()
