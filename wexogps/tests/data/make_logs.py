#!/usr/bin/env python3
"""Writes the recorded NMEA 0183 logs the GPS library's tests read.

    python3 make_logs.py OUTPUT_DIR

The logs are synthetic but shaped like real receivers' output: a drive
reported by a receiver with separate GP and GL talkers, a receiver that
reports its combined fix with the GN talker, and a session with dropouts
and damaged input (lines with bad checksums, lines without checksums,
proprietary and unknown sentences, long garbage, bare LF endings). Only the
standard library is used, so the logs can be written anywhere; their
expected values come from gpsdecode (see README.md), never from this
script.
"""
import math
import os
import random
import sys


def checksum(body):
    value = 0
    for ch in body:
        value ^= ord(ch)
    return value


def sentence(body, with_checksum=True, corrupt=False):
    """'$' + body + '*hh'; corrupt gives a sum that does not match."""
    if not with_checksum:
        return "$" + body
    value = checksum(body)
    if corrupt:
        value ^= 0x5A
    return "$%s*%02X" % (body, value)


def lat_field(lat):
    hemisphere = "N" if lat >= 0 else "S"
    lat = abs(lat)
    degrees = int(lat)
    minutes = (lat - degrees) * 60
    return "%02d%07.4f" % (degrees, minutes), hemisphere


def lon_field(lon):
    hemisphere = "E" if lon >= 0 else "W"
    lon = abs(lon)
    degrees = int(lon)
    minutes = (lon - degrees) * 60
    return "%03d%07.4f" % (degrees, minutes), hemisphere


def hms(seconds):
    seconds %= 86400
    return "%02d%02d%02d.00" % (seconds // 3600, (seconds // 60) % 60, seconds % 60)


def dmy(day, month, year):
    return "%02d%02d%02d" % (day, month, year % 100)


class Epoch:
    def __init__(self, t, lat, lon, alt, speed_knots, course, fix=1, sats=8, hdop=0.9,
                 vdop=1.2, pdop=1.5, date=(5, 3, 2014)):
        self.t, self.lat, self.lon, self.alt = t, lat, lon, alt
        self.speed, self.course, self.fix, self.sats = speed_knots, course, fix, sats
        self.hdop, self.vdop, self.pdop, self.date = hdop, vdop, pdop, date


def gga(talker, e, has_fix=True):
    if not has_fix:
        return "%sGGA,%s,,,,,0,00,99.99,,,,,," % (talker, hms(e.t))
    la, ns = lat_field(e.lat)
    lo, ew = lon_field(e.lon)
    return "%sGGA,%s,%s,%s,%s,%s,%d,%02d,%.1f,%.1f,M,46.9,M,," % (
        talker, hms(e.t), la, ns, lo, ew, e.fix, e.sats, e.hdop, e.alt)


def rmc(talker, e, has_fix=True):
    if not has_fix:
        return "%sRMC,%s,V,,,,,,,%s,,,N" % (talker, hms(e.t), dmy(*e.date))
    la, ns = lat_field(e.lat)
    lo, ew = lon_field(e.lon)
    return "%sRMC,%s,A,%s,%s,%s,%s,%.2f,%.1f,%s,,,A" % (
        talker, hms(e.t), la, ns, lo, ew, e.speed, e.course, dmy(*e.date))


def vtg(talker, e):
    magnetic = (e.course - 2.5) % 360
    return "%sVTG,%.1f,T,%.1f,M,%.2f,N,%.2f,K,A" % (
        talker, e.course, magnetic, e.speed, e.speed * 1.852)


def gsa(talker, prns, e, has_fix=True):
    fields = ["%02d" % p for p in prns[:12]] + [""] * (12 - len(prns[:12]))
    mode = "3" if has_fix else "1"
    return "%sGSA,A,%s,%s,%.1f,%.1f,%.1f" % (talker, mode, ",".join(fields), e.pdop, e.hdop,
                                              e.vdop)


def gsv(talker, satellites, empty_snr=()):
    """Satellites: (prn, elevation, azimuth, snr); 4 per message."""
    total = max(1, (len(satellites) + 3) // 4)
    lines = []
    for number in range(1, total + 1):
        group = satellites[(number - 1) * 4:number * 4]
        fields = []
        for prn, el, az, snr in group:
            snr_text = "" if prn in empty_snr else "%02d" % snr
            fields.append("%02d,%02d,%03d,%s" % (prn, el, az, snr_text))
        body = "%sGSV,%d,%d,%02d" % (talker, total, number, len(satellites))
        if fields:
            body += "," + ",".join(fields)
        lines.append(body)
    return lines


def drive(count, start_t, lat, lon, seed):
    rng = random.Random(seed)
    epochs = []
    course = 45.0
    for i in range(count):
        speed = 20 + 10 * math.sin(i / 7)
        course = (course + rng.uniform(-8, 8)) % 360
        step = speed * 1852 / 3600 / 111320.0
        lat += step * math.cos(math.radians(course))
        lon += step * math.sin(math.radians(course)) / math.cos(math.radians(lat))
        epochs.append(Epoch(start_t + i, lat, lon, 545.4 + 3 * math.sin(i / 5), speed, course,
                            fix=2 if i % 10 < 5 else 1, sats=8 + i % 3,
                            hdop=round(0.9 + (i % 4) / 10, 1)))
    return epochs


def sky(seed, base_prns, glonass=False):
    rng = random.Random(seed)
    out = []
    for prn in base_prns:
        out.append((prn, rng.randint(5, 85), rng.randint(0, 359), rng.randint(20, 48)))
    return out


def write(path, lines, ending_of):
    with open(path, "w", newline="") as f:
        for index, line in enumerate(lines):
            f.write(line + ending_of(index))


def gp_gl_drive():
    lines = []
    gps_prns = [2, 5, 9, 12, 15, 18, 21, 25, 29]
    glonass_prns = [65, 66, 72, 73, 80, 81]
    for i, e in enumerate(drive(40, 10 * 3600 + 15 * 60, 48.1173, 11.5166666, 1)):
        lines.append(sentence(gga("GP", e)))
        lines.append(sentence(gsa("GP", gps_prns[:e.sats - 2], e)))
        lines.append(sentence(gsa("GL", glonass_prns[:4], e)))
        if i % 5 == 0:
            lines += [sentence(s) for s in gsv("GP", sky(i, gps_prns), empty_snr=(29,))]
            lines += [sentence(s) for s in gsv("GL", sky(100 + i, glonass_prns))]
        lines.append(sentence(rmc("GP", e)))
        lines.append(sentence(vtg("GP", e)))
    return lines


def gn_receiver():
    lines = []
    gps_prns = [1, 3, 7, 8, 11, 14, 17, 19]
    glonass_prns = [67, 68, 77, 78]
    for i, e in enumerate(drive(30, 23 * 3600 + 59 * 60 + 45, -33.8688, 151.2093, 2)):
        e.date = (31, 12, 2019) if e.t < 86400 else (1, 1, 2020)
        lines.append(sentence(rmc("GN", e)))
        lines.append(sentence(vtg("GN", e)))
        lines.append(sentence(gga("GN", e)))
        lines.append(sentence(gsa("GN", gps_prns, e)))
        lines.append(sentence(gsa("GN", glonass_prns, e)))
        if i % 3 == 0:
            lines += [sentence(s) for s in gsv("GP", sky(i, gps_prns))]
            lines += [sentence(s) for s in gsv("GL", sky(50 + i, glonass_prns))]
    return lines


def dropout_session():
    rng = random.Random(3)
    lines = []
    gps_prns = [4, 6, 10, 13, 16, 20, 23, 31]
    epochs = drive(45, 7 * 3600 + 59 * 60 + 50, 52.5200, 13.4050, 4)
    for i, e in enumerate(epochs):
        has_fix = not (12 <= i < 20 or 33 <= i < 36)
        e.date = (28, 2, 2016) if i < 30 else (29, 2, 2016)
        lines.append(sentence(rmc("GP", e, has_fix)))
        lines.append(sentence(gga("GP", e, has_fix), with_checksum=(i % 4 != 1)))
        if has_fix:
            lines.append(sentence(gsa("GP", gps_prns[:e.sats - 3], e)))
            lines.append(sentence(vtg("GP", e), with_checksum=(i % 6 != 2)))
        if i % 7 == 3:
            # A damaged copy of a position: a wrong sum must not move the fix.
            moved = Epoch(e.t, e.lat + 1.5, e.lon - 2.25, e.alt + 100, e.speed, e.course)
            lines.append(sentence(gga("GP", moved), corrupt=True))
            lines.append(sentence(rmc("GP", moved), corrupt=True))
        if i % 9 == 4:
            lines.append(sentence("PGRME,15.0,M,45.0,M,25.0,M"))
            lines.append(sentence("PUBX,00,%s,,,,,NF,,,,,,,,,,,," % hms(e.t)))
        if i % 11 == 5 and has_fix:
            lines.append(sentence("GPGLL,%s,%s,%s,%s,%s,A,A" % (
                lat_field(e.lat) + lon_field(e.lon) + (hms(e.t),))))
        if i == 25:
            lines.append("".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,.$*")
                                 for _ in range(700)))
            lines.append(";" * 40)
        if i % 5 == 0:
            lines += [sentence(s) for s in gsv("GP", sky(i, gps_prns[:6]))]
    return lines


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write(os.path.join(out, "drive_gp_gl.nmea"), gp_gl_drive(), lambda i: "\r\n")
    write(os.path.join(out, "gn_receiver.nmea"), gn_receiver(), lambda i: "\n")
    # Mostly CR/LF, every third line a bare LF.
    write(os.path.join(out, "dropouts.nmea"), dropout_session(),
          lambda i: "\n" if i % 3 == 2 else "\r\n")


if __name__ == "__main__":
    main()
