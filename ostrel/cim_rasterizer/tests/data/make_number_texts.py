#!/usr/bin/env python3
# Writes number_texts.tsv: doubles (as exact hexadecimal floats) and the
# text printf's "%.15g" gives them, the form numbers of property sets are
# written in, or "%.17g" where the 15-digit text lies past every double and
# reads back as infinite (the largest doubles). Run from this folder:
# python3 make_number_texts.py > number_texts.tsv
import sys

values = [
    0.0, -0.0, 1.0, -1.0, 0.5, 2.5, 5.0, 3.0, 0.1, 1.0 / 3.0, 2.0 / 3.0,
    1e-5, 1.5e-5, 0.0001, 0.00012345, 0.001, 123.456, 1234567.0,
    1e14, 99999999999999.9, 999999999999999.0, 1e15, 1.5e15, 1e16,
    123456789012345678.0, 1e21, 1e100, -1e-300, 1.7976931348623157e308,
    2.2250738585072014e-308, 5e-324, 2.5e-320, 0.30000000000000004,
    9.999999999999995e-5, 0.1 + 0.2, 100.0, 1e-4 * 3, 12345678901234.5,
]
sys.stdout.write("# made by: python3 make_number_texts.py > number_texts.tsv\n")
sys.stdout.write("# hexadecimal double<TAB>'%.15g' text, '%.17g' where that reads as infinite\n")
for v in values:
    text = "%.15g" % v
    if float(text) in (float("inf"), float("-inf")):
        text = "%.17g" % v
    sys.stdout.write("%s\t%s\n" % (v.hex(), text))
