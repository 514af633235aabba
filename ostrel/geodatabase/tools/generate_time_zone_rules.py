#!/usr/bin/env python3
"""Writes src/time_zone_rules_generated.cpp: the compiled-in time-zone rules.

Usage: generate_time_zone_rules.py ZONEINFO_DIR [--out FILE] [--check]

--check writes nothing: it exits 1 when the committed file differs from
what the input gives, and 77 (skipped) when the input is missing or is
another tz release than the committed tables.

ZONEINFO_DIR holds tzdata.zi, the zic source text of the tz database (on
Debian /usr/share/zoneinfo). The zones and their order come from the zone
list in src/time_zone_names.cpp (the code of a zone is its position there),
plus the fixed-offset zones of its extra list that have codes of their own.

For every zone the generator writes its periods from 1970 on (the zone lines
in force then, each ending at its UNTIL instant in UTC) and for every rule
family a period uses, the rules of every year from 1967 on as records that
the run-time evaluator walks. The tables follow two conventions:

* Savings are never negative. Where the source keeps a winter saving below
  zero (Europe/Dublin, Morocco, Namibia), the part of the period from the
  first negative saving to the end of the last one gets a standard offset
  lowered by that amount and its savings raised by it: summer time is a
  positive saving over a lower standard time, as zic's "rearguard" form
  writes these zones. The local clock never changes.
* A zone line with a constant saving keeps it as its saving (a rule set
  without transitions); only a last line, which keeps summer time for good,
  folds it into the standard offset.
* A rule change that falls on a zone line's start when read on the clock of
  the line before (both name the same wall or standard time) takes effect
  at the start, as zic reads it.

Besides the periods and rule sets, the output holds one record per zone and
UTC year 1970 to 2037 for the years one period covers with at most two
changes of saving, worked out here from the same periods and rules, so that
most lookups read a single record.
"""

import argparse
import filecmp
import os
import re
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
MODULE = os.path.dirname(HERE)

MONTHS = ["January", "February", "March", "April", "May", "June", "July",
          "August", "September", "October", "November", "December"]
WEEKDAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
            "Saturday"]
FIRST_RULE_YEAR = 1967   # rule lines that end before it are left out
OPEN_YEAR = 32767        # "and every later year" in a year span
# Every span holds at least two records, padded with one that is never
# reached, so that the evaluator tests two records without a branch.
PAIR = 2
NEVER = dict(month0=11, kind=0, weekday=0, day=31, time=2147483647, base=1, base_saving=0, save=0)
FIRST_INDEX_YEAR, INDEX_YEARS = 1900, 200   # rule set year index
ZONE_INDEX_YEARS = 68                       # zone year index: 1970 to 2037
DAY = 86400

# Run-time record bases (src/time_zone_rule_tables.h).
BASE_UTC, BASE_STANDARD, BASE_DAYLIGHT = 0, 1, 2
# Day rule kinds.
DAY_FIXED, DAY_LAST, DAY_ON_OR_AFTER = 0, 1, 2


def by_prefix(word, names):
    hits = [i for i, n in enumerate(names) if n.lower().startswith(word.lower())]
    if len(hits) != 1:
        sys.exit(f"cannot read {word!r}")
    return hits[0]


def parse_hms(text):
    """Seconds of a [-]h[:m[:s]] field."""
    sign = -1 if text.startswith("-") else 1
    parts = [int(p) for p in text.lstrip("-").split(":")]
    while len(parts) < 3:
        parts.append(0)
    return sign * (parts[0] * 3600 + parts[1] * 60 + parts[2])


def parse_time(text):
    """(seconds, base) of an AT or UNTIL time with its optional suffix."""
    base = "w"
    if text and text[-1] in "wsugz":
        base = text[-1]
        text = text[:-1]
        if base in "gz":
            base = "u"
    return parse_hms(text) if text else 0, base


def is_leap(year):
    return year % 4 == 0 and (year % 100 != 0 or year % 400 == 0)


def month_length(year, month0):
    return [31, 29 if is_leap(year) else 28, 31, 30, 31, 30, 31, 31, 30, 31,
            30, 31][month0]


def days_from_civil(y, m0, d1):
    """Day number of a date (Gregorian), day 0 being 1970-01-01."""
    m = m0 + 1
    y -= m <= 2
    era = (y if y >= 0 else y - 399) // 400
    yoe = y - era * 400
    doy = (153 * (m + (-3 if m > 2 else 9)) + 2) // 5 + d1 - 1
    doe = yoe * 365 + yoe // 4 - yoe // 100 + doy
    return era * 146097 + doe - 719468


def civil_from_days(n):
    n += 719468
    era = (n if n >= 0 else n - 146096) // 146097
    doe = n - era * 146097
    yoe = (doe - doe // 1460 + doe // 36524 - doe // 146096) // 365
    y = yoe + era * 400
    doy = doe - (365 * yoe + yoe // 4 - yoe // 100)
    mp = (5 * doy + 2) // 153
    d = doy - (153 * mp + 2) // 5 + 1
    m = mp + 3 if mp < 10 else mp - 9
    return y + (m <= 2), m - 1, d


def weekday(n):
    return (n + 4) % 7


class Day_rule:
    """An ON field: a fixed day, the last weekday, or a weekday on/before/after a day."""

    def __init__(self, text):
        self.text = text
        if text.startswith("last"):
            self.kind, self.weekday, self.day = "last", by_prefix(text[4:], WEEKDAYS), 0
        elif ">=" in text or "<=" in text:
            op = ">=" if ">=" in text else "<="
            wd, day = text.split(op)
            self.kind = op
            self.weekday, self.day = by_prefix(wd, WEEKDAYS), int(day)
        else:
            self.kind, self.weekday, self.day = "fixed", 0, int(text)

    def day_number(self, year, month0):
        """Day number of the rule's day in that year and month."""
        first = days_from_civil(year, month0, 1)
        if self.kind == "fixed":
            return first + self.day - 1
        if self.kind == "last":
            n = first + month_length(year, month0) - 1
            return n - (weekday(n) - self.weekday) % 7
        n = first + self.day - 1
        if self.kind == ">=":
            return n + (self.weekday - weekday(n)) % 7
        return n - (weekday(n) - self.weekday) % 7

    def record_form(self, year, month0):
        """(month0, kind, weekday, day) as the run-time tables hold it for that
        year: the rule's own form where it stays inside its month, else the
        fixed date it falls on."""
        length = month_length(year, month0)
        if self.kind == "fixed":
            return month0, DAY_FIXED, 0, self.day
        if self.kind == "last":
            return month0, DAY_LAST, self.weekday, 0
        if self.kind == ">=" and self.day + 6 <= length:
            return month0, DAY_ON_OR_AFTER, self.weekday, self.day
        if self.kind == "<=" and self.day - 6 >= 1:
            return month0, DAY_ON_OR_AFTER, self.weekday, self.day - 6
        y, m0, d = civil_from_days(self.day_number(year, month0))
        if y != year:
            sys.exit(f"rule day {self.text} leaves its year")
        return m0, DAY_FIXED, 0, d


class Rule_line:
    def __init__(self, fields):
        _, self.name, first, last, _, month, on, at, save = fields[:9]
        self.first = int(first)
        self.last = self.first if last.startswith("o") else (
            OPEN_YEAR if last.startswith("ma") else int(last))
        self.month0 = by_prefix(month, MONTHS)
        self.on = Day_rule(on)
        self.at, self.at_base = parse_time(at)
        self.save = parse_hms(save)

    def shifted(self, amount):
        copy = object.__new__(Rule_line)
        copy.__dict__.update(self.__dict__)
        copy.save = self.save + amount
        return copy


class Zone_line:
    def __init__(self, fields):
        # STDOFF RULES FORMAT [UNTIL...]
        self.standard = parse_hms(fields[0])
        self.rules = fields[1]
        self.until = None
        if len(fields) > 3:
            u = fields[3:]
            year = int(u[0])
            month0 = by_prefix(u[1], MONTHS) if len(u) > 1 else 0
            day = Day_rule(u[2]).day_number(year, month0) if len(u) > 2 else \
                days_from_civil(year, month0, 1)
            seconds, base = parse_time(u[3]) if len(u) > 3 else (0, "w")
            self.until = (day * DAY + seconds, base)


def read_zi(path):
    rules, zones, links, version = {}, {}, {}, None
    current = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("# version"):
                version = line.split()[2]
            fields = line.split("#")[0].split()
            if not fields:
                continue
            if fields[0] == "R":
                rules.setdefault(fields[1], []).append(Rule_line(fields))
                current = None
            elif fields[0] == "Z":
                current = zones.setdefault(fields[1], [])
                current.append(Zone_line(fields[2:]))
            elif fields[0] == "L":
                links[fields[2]] = fields[1]
                current = None
            elif current is not None:
                current.append(Zone_line(fields))
    return rules, zones, links, version


def read_zone_names(path):
    """The zone list (code = position + 1) and the extra zones with their codes."""
    text = open(path, encoding="utf-8").read()
    listed = re.search(r"// zone list begins(.*)// zone list ends", text, re.S).group(1)
    extra = re.search(r"// extra zones begin(.*)// extra zones end", text, re.S).group(1)
    names = re.findall(r'"([^"]+)"', listed)
    extras = [(n, int(c)) for n, c in re.findall(r'\{"([^"]+)",\s*(\d+)\}', extra)]
    return names, [(n, c) for n, c in extras if c > len(names)]


# ---------------------------------------------------------------------------
# Rule families


class Rule_set:
    """One rule family (possibly with shifted savings), year by year."""

    def __init__(self, key, lines, constant=0):
        self.key = key
        self.constant = constant
        self.lines = [l for l in lines if l.last >= FIRST_RULE_YEAR]
        finite = [y for l in self.lines for y in (l.first, l.last) if y != OPEN_YEAR]
        self.first_year = min(l.first for l in self.lines) if self.lines else 0
        # Past this year every year has the same lines.
        self.steady_year = max(finite) + 1 if finite else 0
        self.years = {}
        saving = constant
        for year in range(self.first_year, self.steady_year + 2):
            records = self.records_of(year, saving)
            self.years[year] = (saving, records)
            if records:
                saving = records[-1]["save"]

    def records_of(self, year, saving):
        entries = []
        for l in self.lines:
            if l.first <= year <= l.last:
                day = l.on.day_number(year, l.month0)
                entries.append((day * DAY + l.at, l))
        entries.sort(key=lambda e: e[0])
        records = []
        for local, l in entries:
            if l.at_base == "u":
                base, base_saving = BASE_UTC, 0
            elif l.at_base == "s" or saving == 0:
                base, base_saving = BASE_STANDARD, 0
            else:
                base, base_saving = BASE_DAYLIGHT, saving
            month0, kind, wd, day = l.on.record_form(year, l.month0)
            records.append(dict(local=local, rule_base=l.at_base, month0=month0, kind=kind, weekday=wd,
                                day=day, time=l.at, base=base, base_saving=base_saving,
                                save=l.save))
            saving = l.save
        return records

    def year_entry(self, year):
        """(saving when the year begins, the year's records)."""
        if year < self.first_year:
            return self.constant, []
        if year <= self.steady_year + 1:
            return self.years[year]
        # Every later year repeats the steady year's lines.
        saving = self.years[self.steady_year + 1][0]
        return saving, self.records_of(year, saving)

    def signature(self, year):
        saving, records = self.year_entry(year)
        return saving, tuple(tuple(sorted((k, v) for k, v in r.items() if k not in ("local", "rule_base")))
                             for r in records)

    def transitions(self, standard, first_year, last_year):
        """(utc, save, record) of every transition of the years, for a zone with that
        standard offset, in order."""
        out = []
        for year in range(first_year, last_year + 1):
            _, records = self.year_entry(year)
            for r in records:
                shift = {BASE_UTC: 0, BASE_STANDARD: standard,
                         BASE_DAYLIGHT: standard + r["base_saving"]}[r["base"]]
                out.append((r["local"] - shift, r["save"], r))
        return out

    def saving_at(self, standard, utc):
        y = civil_from_days((utc + standard) // DAY)[0]
        saving = self.year_entry(y - 1)[0]
        for t, s, _ in self.transitions(standard, y - 1, y + 1):
            if t <= utc:
                saving = s
        return saving

    def has_negative(self):
        return any(l.save < 0 for l in self.lines)


# ---------------------------------------------------------------------------
# Zones


EPOCH = 0


def zone_periods(lines, rules, rule_sets):
    """[(end or None, standard, rule set key or None)] from the line in force
    at 1970-01-01 on."""
    periods = []
    for line in lines:
        standard, key, constant = line.standard, None, 0
        if line.rules == "-":
            pass
        elif re.match(r"^-?\d", line.rules):
            constant = parse_hms(line.rules)
            if line.until is None:
                # Summer time for good: the standard offset says so.
                standard += constant
            else:
                key = f"={constant}"
                if key not in rule_sets:
                    rule_sets[key] = Rule_set(key, [], constant)
        else:
            key = line.rules
            if key not in rule_sets:
                rule_sets[key] = Rule_set(key, rules[key])
        end = None
        if line.until is not None:
            local, base = line.until
            end = local
            if base in "sw":
                end -= standard
            if base == "w" and key is not None:
                # The saving just before the end, read on the wall clock.
                # Where a rule changes the saving at that very wall time,
                # the period ends when the wall clock first shows it.
                rule_set = rule_sets[key]
                for s in sorted({0, rule_set.constant} | {l.save for l in rule_set.lines},
                                reverse=True):
                    if rule_set.saving_at(standard, local - standard - s - 1) == s:
                        end = local - standard - s
                        break
        if end is not None and end <= EPOCH:
            continue
        periods.append((end, standard, key))
    return periods


def split_negative(periods, rule_sets):
    """Replaces a period with negative savings by the part before its first
    negative saving, a shifted part up to the end of its last one, and the
    part after that."""
    out = []
    start = None
    for end, standard, key in periods:
        rule_set = rule_sets.get(key)
        if rule_set is None or not rule_set.has_negative():
            out.append((end, standard, key))
            start = end
            continue
        # The period's savings as intervals [(begin, saving)], begin None
        # for "since ever".
        first_year = rule_set.first_year
        last_year = rule_set.steady_year + 1
        intervals = [(start, rule_set.year_entry(first_year)[0] if start is None
                      else rule_set.saving_at(standard, start))]
        for t, s, _ in rule_set.transitions(standard, first_year, last_year):
            if (start is None or t > start) and (end is None or t < end):
                intervals.append((t, s))
        lows = [s for _, s in intervals if s < 0]
        steady_negative = end is None and any(
            r["save"] < 0 for r in rule_set.year_entry(last_year)[1])
        # Outside the shifted part the savings are never negative; the
        # clipped copy keeps the tables free of negative values.
        clipped_key = f"{key}>=0"
        if clipped_key not in rule_sets:
            rule_sets[clipped_key] = Rule_set(clipped_key,
                                              [l.shifted(max(0, -l.save)) for l in rule_set.lines])
        if not lows:
            out.append((end, standard, clipped_key))
            start = end
            continue
        low = min(lows + [r["save"] for r in rule_set.year_entry(last_year)[1]])
        first = next(i for i, (_, s) in enumerate(intervals) if s < 0)
        last = max(i for i, (_, s) in enumerate(intervals) if s < 0)
        first_negative = intervals[first][0]
        if steady_negative or last + 1 == len(intervals):
            last_negative_end = end
        else:
            last_negative_end = intervals[last + 1][0]
        shifted_key = f"{key}{low // 60:+d}min"
        if shifted_key not in rule_sets:
            rule_sets[shifted_key] = Rule_set(shifted_key, [l.shifted(-low) for l in rule_set.lines])
        if first_negative != start:
            out.append((first_negative, standard, clipped_key))
        out.append((last_negative_end, standard + low, shifted_key))
        if last_negative_end != end:
            out.append((end, standard, clipped_key))
        start = end
    return out


def constant_set(rule_sets, saving):
    key = f"={saving}"
    if key not in rule_sets:
        rule_sets[key] = Rule_set(key, [], saving)
    return key


def period_saving(rule_sets, key, standard, utc):
    return 0 if key is None else rule_sets[key].saving_at(standard, utc)


def join_starts(periods, rule_sets):
    """A rule change that falls on a period's start when read on the clock
    of the period before (the rule and the zone line name the same wall or
    standard time) takes effect at the start, as zic has it. The short stretch
    until the rule's own instant gets a period of its own."""
    out = []
    start = None
    previous = None   # (standard, saving) just before start
    for end, standard, key in periods:
        if previous is not None and key is not None:
            rule_set = rule_sets[key]
            year = civil_from_days((start + standard) // DAY)[0]
            for t, s, r in rule_set.transitions(standard, year - 1, year + 1):
                if t <= start:
                    continue
                old_shift = {"u": 0, "s": previous[0]}.get(r["rule_base"],
                                                           previous[0] + previous[1])
                if r["local"] - old_shift <= start and t - start < DAY and \
                        (end is None or t < end) and \
                        s != rule_set.saving_at(standard, start):
                    out.append((t, standard, constant_set(rule_sets, s)))
                break
        out.append((end, standard, key))
        if end is not None:
            previous = (standard, period_saving(rule_sets, key, standard, end - 1))
        start = end
    return out


def merge(periods):
    """Joins neighbouring periods that say the same."""
    out = []
    for p in periods:
        if out and out[-1][1:] == p[1:]:
            out[-1] = (p[0],) + out[-1][1:]
        else:
            out.append(p)
    return out


# ---------------------------------------------------------------------------
# Output


NO_CHANGE = 4294967295


def zone_year(periods, rule_sets, year):
    """The Zone_year record of one zone and UTC year."""
    slow = "{4294967295u, 4294967295u, -128, 0}"
    begin = days_from_civil(year, 0, 1) * DAY
    finish = days_from_civil(year + 1, 0, 1) * DAY
    i = 0
    while i < len(periods) - 1 and begin >= periods[i][0]:
        i += 1
    end, standard, key = periods[i]
    if (end is not None and end < finish) or standard % 900:
        return slow
    savings, changes = [0], []
    if key is not None:
        rule_set = rule_sets[key]
        savings = [rule_set.saving_at(standard, begin)]
        for t, saving, _ in rule_set.transitions(standard, year - 1, year + 1):
            if begin < t < finish and saving != savings[-1]:
                changes.append(t - begin)
                savings.append(saving)
    if len(changes) > 2 or any(s % 1800 or not 0 <= s // 1800 < 8 for s in savings):
        return slow
    while len(changes) < 2:
        changes.append(NO_CHANGE)
        savings.append(savings[-1])
    packed = sum((s // 1800) << (3 * k) for k, s in enumerate(savings))
    return f"{{{changes[0]}u, {changes[1]}u, {standard // 900}, {packed}}}"


def c_int(value):
    return str(value) if value >= -2147483647 else f"({value + 1} - 1)"


def write(out_path, version, zone_entries, rule_sets):
    used = []
    for _, periods in zone_entries:
        for _, _, key in periods:
            if key is not None and key not in used:
                used.append(key)
    set_index = {k: i for i, k in enumerate(used)}

    lines = []
    w = lines.append
    w("// Generated by ostrel/geodatabase/tools/generate_time_zone_rules.py from")
    w(f"// tzdata.zi (tz database {version}) and src/time_zone_names.cpp. Do not edit:")
    w("// change the generator or its inputs and run it again.")
    w('#include "time_zone_rule_tables.h"')
    w("")
    w("namespace Wexo_ostrel {")
    w("namespace Geodatabase {")
    w("namespace Time_zone_tables {")
    w("")
    w(f'const char tz_database_version[] = "{version}";')
    w("")

    # Records 0 and 1: the pair for years without rules.
    records, spans, sets = [NEVER, NEVER], [], []
    for key in used:
        rs = rule_sets[key]
        first_span = len(spans)
        last_key = None
        for year in range(rs.first_year, rs.steady_year + 2):
            saving, recs = rs.year_entry(year)
            sig = rs.signature(year)
            if sig != last_key:
                padded = recs + [NEVER] * (PAIR - len(recs))
                spans.append([year, year, saving, len(records), len(padded)])
                records.extend(padded)
                last_key = sig
            else:
                spans[-1][1] = year
        # The steady year's lines go on for good.
        for year in range(rs.steady_year + 2, rs.steady_year + 60):
            if rs.signature(year) != last_key:
                sys.exit(f"rule set {key}: year {year} differs from the steady years")
        spans[-1][1] = OPEN_YEAR
        sets.append((first_span, len(spans) - first_span, key))

    w("// Rule records: month; the day of a common year the rule starts from")
    w("// (its fixed day, or where the weekday search begins), the day a leap")
    w("// year adds to it, the weekday and whether it is searched; the time of")
    w("// day in seconds; whether the time is UTC; what moves the daylight clock")
    w("// into the rule's clock (its saving less an hour); the saving from the")
    w("// transition on. A time of 2147483647 is never reached.")
    w(f"const Rule_record rule_records[{len(records)}] = {{")
    for r in records:
        if r["kind"] == DAY_LAST:
            start = month_length(2001, r["month0"]) - 7
            leap_add = 1 if r["month0"] == 1 else 0
        else:
            start, leap_add = r["day"] - 1, 0
        searched = 0 if r["kind"] == DAY_FIXED else 1
        utc = 1 if r["base"] == BASE_UTC else 0
        w(f"    {{{r['month0']}, {start}, {leap_add}, {r['weekday']}, {searched}, {utc}, "
          f"{r['time']}, {r['base_saving'] - 3600}, {r['save']}}},")
    w("};")
    w("")
    w("// Year spans: first and last year, the saving in force when each year")
    w("// begins, and the year's records.")
    w(f"const Rule_year_span rule_year_spans[{len(spans)}] = {{")
    for s_ in spans:
        w(f"    {{{s_[0]}, {s_[1]}, {s_[2]}, {s_[3]}, {s_[4]}}},")
    w("};")
    w("")
    w("// For the years 1900 to 2099, each rule set's span (counted from its")
    w("// first; 255: before its first span).")
    w(f"const std::uint8_t rule_set_year_spans[{len(sets)}][{INDEX_YEARS}] = {{")
    for first, count, key in sets:
        row = []
        for year in range(FIRST_INDEX_YEAR, FIRST_INDEX_YEAR + INDEX_YEARS):
            found = [i for i in range(count) if spans[first + i][0] <= year <= spans[first + i][1]]
            row.append(found[0] if found else 255)
        if count > 254:
            sys.exit(f"rule set {key} has too many year spans")
        w("    {" + ", ".join(map(str, row)) + "},")
    w("};")
    w("")
    w(f"const Rule_set rule_sets[{len(sets)}] = {{")
    for first, count, key in sets:
        w(f"    {{{first}, {count}}},  // {key}")
    w("};")
    w(f"const int rule_set_count = {len(sets)};")
    w("")

    periods_out, zones_out = [], []
    for name, periods in zone_entries:
        zones_out.append((len(periods_out), len(periods), name))
        for end, standard, key in periods:
            periods_out.append((end, standard, set_index[key] if key is not None else -1))
    w("// Zone periods: the UTC instant the next period begins (the last one")
    w("// never ends), the standard offset and the rule set (-1: no saving).")
    w(f"const Zone_period zone_periods[{len(periods_out)}] = {{")
    for end, standard, index in periods_out:
        end_text = "open_end" if end is None else c_int(end)
        w(f"    {{{end_text}, {standard}, {index}}},")
    w("};")
    w("")
    w("// Zones by switch code: entry 0 stands for code 0 (no zone), entries")
    w("// 1 to 407 for the listed zones, then the fixed-offset zones from")
    w("// code 1001 on.")
    w(f"const Zone zones[{len(zones_out) + 1}] = {{")
    w("    {0, 0},")
    for first, count, name in zones_out:
        w(f"    {{{first}, {count}}},  // {name}")
    w("};")
    w("")
    w("// Each zone's UTC years 1970 to 2037 in one record, for the years that")
    w("// one period covers with at most two changes of saving: the standard")
    w("// offset in quarter hours, the instants of the changes in seconds from")
    w("// the year's start (4294967295: none), and the savings before, between")
    w("// and after them in half hours, three bits each. A standard offset of")
    w("// -128 sends the year to the periods and rule sets.")
    w(f"const Zone_year zone_years[{len(zone_entries) + 1}][{ZONE_INDEX_YEARS}] = {{")
    w("    {  // (no zone)")
    for i in range(0, ZONE_INDEX_YEARS, 4):
        w("        " + ", ".join(["{4294967295u, 4294967295u, 0, 0}"] * min(4, ZONE_INDEX_YEARS - i)) + ",")
    w("    },")
    for name, periods in zone_entries:
        row = []
        for year in range(1970, 1970 + ZONE_INDEX_YEARS):
            row.append(zone_year(periods, rule_sets, year))
        w(f"    {{  // {name}")
        for i in range(0, len(row), 4):
            w("        " + ", ".join(row[i:i + 4]) + ",")
        w("    },")
    w("};")
    w("")
    w("}  // namespace Time_zone_tables")
    w("}  // namespace Geodatabase")
    w("}  // namespace Wexo_ostrel")
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return max(count for _, count, _ in zones_out), len(used)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("zoneinfo", help="folder holding tzdata.zi")
    parser.add_argument("--out", default=os.path.join(MODULE, "src", "time_zone_rules_generated.cpp"))
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    input_path = os.path.join(args.zoneinfo, "tzdata.zi")
    if args.check:
        if not os.path.exists(input_path):
            print(f"{input_path} is missing: not checked")
            sys.exit(77)
        # Another tz release on this machine is no fault of the committed
        # tables: they are compared only with the release they came from.
        committed = re.search(r'tz_database_version\[\] = "([^"]+)"', open(args.out).read())
        _, _, _, version = read_zi(input_path)
        if committed and committed.group(1) != version:
            print(f"{input_path} is tz database {version}, the tables are {committed.group(1)}: not checked")
            sys.exit(77)
        with tempfile.TemporaryDirectory() as folder:
            made = os.path.join(folder, os.path.basename(args.out))
            generate(input_path, made)
            if not filecmp.cmp(made, args.out, shallow=False):
                os.system(f"diff -u {args.out} {made} | head -40")
                sys.exit(f"{args.out} is not what {input_path} gives: run the generator")
        print(f"{args.out} is up to date")
        return
    generate(input_path, args.out)


def generate(input_path, out_path):
    rules, zones, links, version = read_zi(input_path)
    names, extras = read_zone_names(os.path.join(MODULE, "src", "time_zone_names.cpp"))
    rule_sets = {}
    zone_entries = []
    for name in names + [n for n, _ in extras]:
        target = name
        while target not in zones and target in links:
            target = links[target]
        if target not in zones:
            sys.exit(f"zone {name} is not in {input_path}")
        periods = zone_periods(zones[target], rules, rule_sets)
        zone_entries.append((name, merge(join_starts(split_negative(periods, rule_sets), rule_sets))))
    most, used = write(out_path, version, zone_entries, rule_sets)
    print(f"{out_path}: tz database {version}, {len(zone_entries)} zones "
          f"(at most {most} periods), {used} rule sets")


if __name__ == "__main__":
    main()
