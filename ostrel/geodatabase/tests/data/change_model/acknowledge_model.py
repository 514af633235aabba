#!/usr/bin/env python3
"""Independent model of acknowledging an upload with row ids to keep pending.

The edit histories of scenarios.csv (built by change_model.py) are
acknowledged at generation G, the 13:00 upload. Every listed row is
re-dated so that its latest edits lie after G, at T = G + 90 ms:

  - a deleted row (its newest version ended): that version ends at T;
  - otherwise F, the newest version begun before G (none: the row stays):
    when F ends after T it begins at T, else F goes; either way the
    version older than F, if any, ends at T.

The kinds of change are then those of change_model.kinds at G, the new
last acknowledged upload. Run from this folder:

    python3 acknowledge_model.py

It writes acknowledged.csv: the listed objects, then the objects inserted,
updated and deleted after G.
"""
import csv

from change_model import UPLOAD, histories, kinds

G = UPLOAD
T = G + 90 / 3600000  # hours
LISTED = range(1, 17)


def redated(versions):
    newest_first = sorted(([b, e] for b, e in versions), key=lambda v: v[0], reverse=True)
    if not newest_first:
        return newest_first
    if newest_first[0][1] is not None:
        newest_first[0][1] = T
        return newest_first
    found = next((i for i, v in enumerate(newest_first) if v[0] < G), None)
    if found is None:
        return newest_first
    older = newest_first[found + 1] if found + 1 < len(newest_first) else None
    f = newest_first[found]
    if f[1] is None or T < f[1]:
        f[0] = T
    else:
        newest_first.remove(f)
    if older is not None:
        older[1] = T
    return newest_first


def main():
    rows = histories()
    after = {n: redated(v) if n in LISTED else v for n, v in rows.items()}
    with open("acknowledged.csv", "w", newline="") as f:
        out = csv.writer(f, lineterminator="\n")
        out.writerow(["kind", "objects"])
        out.writerow(["listed", " ".join(str(n) for n in LISTED)])
        found = {"inserted": [], "updated": [], "deleted": []}
        for number, versions in sorted(after.items()):
            for name, hit in zip(found, kinds(versions, G)):
                if hit:
                    found[name].append(str(number))
        for name, objects in found.items():
            out.writerow([name, " ".join(objects)])


if __name__ == "__main__":
    main()
