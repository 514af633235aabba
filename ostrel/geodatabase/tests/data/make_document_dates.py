#!/usr/bin/env python3
"""Writes document_dates.csv: moments with whole milliseconds as Python's
datetime gives them: the text of typed dates ("%Y-%m-%dT%H:%M:%S.%f"),
milliseconds since the Unix epoch, and the day count since 1899-12-30 with
the time of day as its fraction (repr, so it reads back exactly).

Run: python3 make_document_dates.py > document_dates.csv"""
import datetime
import random

rng = random.Random(104)
epoch = datetime.datetime(1970, 1, 1)
ole_epoch = datetime.datetime(1899, 12, 30)
moments = [datetime.datetime(1970, 1, 1), datetime.datetime(1899, 12, 30),
           datetime.datetime(2000, 2, 29, 23, 59, 59, 999000),
           datetime.datetime(9999, 12, 31, 23, 59, 59), datetime.datetime(1582, 10, 15),
           datetime.datetime(2026, 12, 27, 12, 0, 0, 1000)]
for _ in range(40):
    ms = rng.randint(-2208988800000, 4102444800000)
    moments.append(epoch + datetime.timedelta(milliseconds=ms))
print("text,unix_ms,ole_days")
for m in moments:
    delta = m - epoch
    ms = (delta.days * 86400 + delta.seconds) * 1000 + delta.microseconds // 1000
    ole = m - ole_epoch
    days = ole.days + (ole.seconds * 1000 + ole.microseconds // 1000) / 86400000.0
    # Day counts only from 1899-12-30 on: before it the stored fraction
    # counts the other way.
    text = "%04d-%s" % (m.year, m.strftime("%m-%dT%H:%M:%S.%f"))
    print("%s,%d,%s" % (text, ms, repr(days) if ole.days >= 0 else ""))
