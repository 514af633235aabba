#!/usr/bin/env python3
"""Fails (exit 1) on a catch block with nothing in it, in the files given.

A handler with no statement and no comment is a place where a failure
disappears without anyone having decided that it may: it handles the
failure, reports it (a log under the module's category, or the caller's
error), or says in one line why nothing can be done. Test sources may catch
and drop on purpose (a fuzz loop, a throw that is the point of the case), so
files under a tests/ folder are not checked. clang-tidy's own check for this
came after the version this project builds with.

  tools/check_empty_catch.py FILE...
"""
import re
import sys

# catch (...) or catch (const T& e), then the opening brace.
CATCH = re.compile(r"\bcatch\s*\(([^()]|\([^()]*\))*\)\s*\{")
# Strings and character literals, so that a brace inside one does not count.
LITERAL = re.compile(r'R"([^(\s]*)\(.*?\)\1"|"(\\.|[^"\\\n])*"|\'(\\.|[^\'\\\n])*\'', re.S)
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def blank_literals(text):
    # Keep offsets (and so line numbers) while hiding the literals' contents.
    return LITERAL.sub(lambda m: '"' + re.sub(r"[^\n]", " ", m.group(0)[2:]) + '"', text)


def empty_catches(text):
    """Yields the line of each catch whose block holds only white space."""
    plain = blank_literals(text)
    for match in CATCH.finditer(plain):
        depth, end = 1, match.end()
        while depth and end < len(plain):
            depth += {"{": 1, "}": -1}.get(plain[end], 0)
            end += 1
        if plain[match.end():end - 1].strip() == "":
            yield plain.count("\n", 0, match.start()) + 1


def main(paths):
    found = 0
    for path in paths:
        if "/tests/" in "/" + path:
            continue
        try:
            with open(path, encoding="utf-8", errors="replace") as source:
                text = source.read()
        except OSError:
            continue
        for line in empty_catches(text):
            print(f"{path}:{line}: empty catch block: handle the failure, report it, "
                  "or say in a comment why nothing can be done")
            found += 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
