#!/usr/bin/env python3
"""Checks that the concurrency suites stand apart from the other tests.

The ThreadSanitizer tree builds only the test files named
*_concurrency_test.cpp. A suite whose name ends in "_concurrency" anywhere
else would run without the sanitizer that it is written for, and any other
suite in such a file would never run under AddressSanitizer. Prints each
misplaced suite and exits 1 when there is one.

    check_concurrency_suites.py SOURCE_DIR
"""

import os
import re
import subprocess
import sys

SUITE = re.compile(r"^\s*(?:TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\(\s*(\w+)\s*,", re.MULTILINE)


def test_files(root):
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files", "*_test.cpp"], check=True,
                                capture_output=True, text=True).stdout.split()
        return [os.path.join(root, name) for name in listed]
    except (OSError, subprocess.CalledProcessError):
        found = []
        for folder, subfolders, files in os.walk(root):
            subfolders[:] = [s for s in subfolders if not s.startswith(".") and s != "build"]
            found += [os.path.join(folder, f) for f in files if f.endswith("_test.cpp")]
        return found


def misplaced(path, text):
    concurrency_file = path.endswith("_concurrency_test.cpp")
    for suite in sorted(set(SUITE.findall(text))):
        if suite.endswith("_concurrency") != concurrency_file:
            yield suite


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    faults = 0
    for path in sorted(test_files(root)):
        with open(path, encoding="utf-8", errors="replace") as source:
            text = source.read()
        for suite in misplaced(path, text):
            where = "a concurrency file" if path.endswith("_concurrency_test.cpp") else "a file of other tests"
            print(f"{os.path.relpath(path, root)}: suite {suite} in {where}")
            faults += 1
    if faults:
        print(f"{faults} suites misplaced: suites named *_concurrency go in *_concurrency_test.cpp files, "
              "and only they")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
