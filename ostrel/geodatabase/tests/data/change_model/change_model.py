#!/usr/bin/env python3
"""Independent model of the change queries over row versions.

Each row is a list of versions (begin, end), end None for the current
version. Edits follow the edit view's rules: an insert adds a current
version; an update closes the current version and adds a new one, unless
the current version began in the same transaction, which it then simply
overwrites; a delete first drops the versions begun in the same
transaction, then closes the current one. A moment m then gives:

  inserted: a current version begun after m, and no archived version begun
            at or before m;
  updated:  a version in force at m (begun at or before m, ended after m)
            and a current version begun after m;
  deleted:  no current version, latest end after m, first begin at or
            before m.

A row counts as edited after m when a version began after m or was closed
after it. Reverting to m keeps the versions begun at or before m and makes
those closed after m current again. Removing the unedited rows at the last
acknowledged upload t drops the versions begun at or before t that ended by
t or are current (the rows that lost one are listed); trimming at t keeps
the versions current or ended at or after t.

Run from this folder:  python3 change_model.py
It reads scenarios.csv and writes versions.csv (every version each edit
history leaves), expected.csv (the objects of every kind per replica and
reference moment; "edited" for the edited-row check, "removed" for the
unedited-row removal) and after.csv (every version left by each whole-table
operation).
"""
import csv

ACKNOWLEDGED, UPLOAD, GIVEN = 12, 13, 15
NO_REPLICA = -1  # 1970, before every edit


def histories():
    rows = {}
    with open("scenarios.csv") as f:
        lines = [line for line in f if not line.startswith("#")]
    for record in csv.DictReader(lines):
        versions = []
        for edit in record["edits"].split():
            kind, hour = edit[0], int(edit[1:])
            current = [v for v in versions if v[1] is None]
            if kind == "i":
                versions.append([hour, None])
            elif kind == "u":
                if current[0][0] != hour:
                    current[0][1] = hour
                    versions.append([hour, None])
            elif kind == "d":
                versions = [v for v in versions if v[0] != hour]
                for v in versions:
                    if v[1] is None:
                        v[1] = hour
        rows[int(record["object"])] = versions
    return rows


def kinds(versions, m):
    current = [v for v in versions if v[1] is None]
    archived = [v for v in versions if v[1] is not None]
    inserted = bool(current) and current[0][0] > m and not any(v[0] <= m for v in archived)
    updated = bool(current) and current[0][0] > m and any(
        v[0] <= m and (v[1] is None or v[1] > m) for v in versions)
    deleted = (not current and bool(versions) and max(v[1] for v in versions) > m
               and min(v[0] for v in versions) <= m)
    return inserted, updated, deleted


def edited(versions, m):
    return any(v[0] > m or (v[1] is not None and v[1] > m) for v in versions)


def reverted(versions, m):
    return [[b, None if e is not None and e > m else e] for b, e in versions if b <= m]


def unedited_removed(versions, t):
    kept = [[b, e] for b, e in versions if not (b <= t and (e is None or e <= t))]
    return kept, len(kept) != len(versions)


def trimmed(versions, t):
    return [[b, e] for b, e in versions if e is None or e >= t]


def write_versions(out, label, rows):
    for number, versions in sorted(rows.items()):
        for begin, end in sorted(versions):
            out.writerow([label, number, begin, "INF" if end is None else end])


def main():
    rows = histories()
    with open("versions.csv", "w", newline="") as f:
        out = csv.writer(f, lineterminator="\n")
        out.writerow(["object", "begin", "end"])
        for number, versions in sorted(rows.items()):
            for begin, end in sorted(versions):
                out.writerow([number, begin, "INF" if end is None else end])
    # The reference moment of each Difference_from per replica.
    setups = {
        "none": {0: NO_REPLICA, 1: NO_REPLICA, 2: NO_REPLICA, 3: GIVEN},
        "field": {0: ACKNOWLEDGED, 1: UPLOAD, 2: ACKNOWLEDGED, 3: GIVEN},
        "local": {0: UPLOAD, 1: UPLOAD, 2: ACKNOWLEDGED, 3: GIVEN},
    }
    with open("expected.csv", "w", newline="") as f:
        out = csv.writer(f, lineterminator="\n")
        out.writerow(["replica", "from", "kind", "objects"])
        for setup, moments in setups.items():
            for reference, m in moments.items():
                found = {"inserted": [], "updated": [], "deleted": []}
                for number, versions in sorted(rows.items()):
                    for name, hit in zip(found, kinds(versions, m)):
                        if hit:
                            found[name].append(str(number))
                for name, objects in found.items():
                    out.writerow([setup, reference, name, " ".join(objects)])
            changed = [str(n) for n, v in sorted(rows.items()) if edited(v, moments[0])]
            out.writerow([setup, 0, "edited", " ".join(changed)])
            removed = [str(n) for n, v in sorted(rows.items())
                       if unedited_removed(v, moments[2])[1]]
            out.writerow([setup, 2, "removed", " ".join(removed)])
    with open("after.csv", "w", newline="") as f:
        out = csv.writer(f, lineterminator="\n")
        out.writerow(["operation", "object", "begin", "end"])
        for m in (ACKNOWLEDGED, GIVEN):
            write_versions(out, "revert_%d" % m,
                           {n: reverted(v, m) for n, v in rows.items()})
        write_versions(out, "remove_unedited_%d" % ACKNOWLEDGED,
                       {n: unedited_removed(v, ACKNOWLEDGED)[0] for n, v in rows.items()})
        write_versions(out, "trim_%d" % ACKNOWLEDGED,
                       {n: trimmed(v, ACKNOWLEDGED) for n, v in rows.items()})


if __name__ == "__main__":
    main()
