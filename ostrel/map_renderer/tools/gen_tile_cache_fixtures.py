#!/usr/bin/env python3
"""Writes the tile caches and tile packages that the tile cache tests read.

Everything is made here from the file layouts the reader expects (compact
bundles and their indexes, stored ZIP archives), so that no binary fixture is
committed and nothing made by another product is used. Python's own zipfile,
xml.etree and json read back what is written, as independent checks.

  gen_tile_cache_fixtures.py OUT_DIR [--bench] [--oracles]

--bench also writes the benchmark caches (10,000 tiles of 20 KB in 16
bundles, as a folder, a package and an MBTiles file); --oracles also runs
`unzip -t` on every package when unzip is installed.
"""

import json
import os
import random
import shutil
import sqlite3
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile
import zlib

PACKET = 128
INT_MIN = -(2 ** 31)
INT_MAX = 2 ** 31 - 1

# ---------------------------------------------------------------------------
# Tiles


def png(width, height, rgba):
    """A solid-colour RGBA PNG."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    row = b"\x00" + bytes(rgba) * width
    raw = row * height
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def tile_colour(level, row, col):
    return ((level * 80 + 40) & 255, (row * 37 + 10) & 255, (col * 53 + 20) & 255, 255)


# ---------------------------------------------------------------------------
# Compact bundles


def bundle_name(first_row, first_col):
    return "R%04xC%04x.bundle" % (first_row, first_col)


def record_number(row, col, r0, c0, c1):
    return (row - r0) + (col - c0) * (c1 - c0 + 1) + 1


def write_bundle(path, records, user_header, max_record=None, header_fields=None, entry_size=5,
                 presence=None, block_count=None, index_header_override=None, entry_override=None,
                 raw_user_header_length=None):
    """Writes a data file and its index.

    records: {record number: bytes or None (a deleted record of length 0)}.
    The stored blocks are those holding a record, unless block_count and
    presence say otherwise (for broken indexes).
    """
    data = bytearray(40)
    user_pos = len(data)
    uh_len = len(user_header) if raw_user_header_length is None else raw_user_header_length
    data += struct.pack("<i", uh_len) + user_header
    positions = {}
    longest = 0
    for n in sorted(records):
        body = records[n] or b""
        positions[n] = len(data)
        data += struct.pack("<i", len(body)) + body
        longest = max(longest, len(body))
    highest = PACKET * PACKET
    fmt, count, largest, extra = 3, len(records), longest if max_record is None else max_record, 5
    if header_fields:
        fmt, count, largest, extra = header_fields
    struct.pack_into("<iiiiqqq", data, 0, fmt, count, largest, extra, 0, 0, user_pos)
    with open(path, "wb") as f:
        f.write(data)

    blocks_total = (highest + 1023) // 1024
    stored = sorted({(n - 1) // 1024 for n in records})
    if block_count is None:
        block_count = len(stored)
    index = bytearray(struct.pack("<iiii", 3, block_count, highest, entry_size))
    if index_header_override is not None:
        index = bytearray(index_header_override)
    width = min(max(entry_size, 1), 8)
    for b in stored[:block_count]:
        block = bytearray(1024 * width)
        for n, pos in positions.items():
            if (n - 1) // 1024 == b:
                value = pos if entry_override is None else entry_override
                block[((n - 1) % 1024) * width:((n - 1) % 1024 + 1) * width] = value.to_bytes(8, "little")[:width]
        index += block
    if presence is None:
        words = [0] * ((blocks_total + 31) // 32)
        for b in stored:
            words[b // 32] |= 1 << (b % 32)
        presence = (len(words), blocks_total, len(stored), len(words), words)
    n_words, size, set_count, in_use, words = presence
    index += struct.pack("<iiii", n_words, size, set_count, in_use)
    index += b"".join(struct.pack("<I", w) for w in words)
    with open(path[:-1] + "x", "wb") as f:
        f.write(index)


def bundle_user_header(first_row, first_col):
    return struct.pack("<iiii", first_row, 0, first_col, first_col + PACKET - 1)


def write_level(alllayers, level, tiles, deleted=()):
    """tiles: {(row, col): bytes}; deleted: keys stored as deleted records."""
    bundles = {}
    for (row, col), body in list(tiles.items()) + [(k, None) for k in deleted]:
        key = (PACKET * (row // PACKET), PACKET * (col // PACKET))
        bundles.setdefault(key, {})[(row, col)] = body
    folder = os.path.join(alllayers, "L%02d" % level)
    os.makedirs(folder, exist_ok=True)
    for (r0, c0), members in bundles.items():
        records = {record_number(r, c, r0, c0, c0 + PACKET - 1): body for (r, c), body in members.items()}
        write_bundle(os.path.join(folder, bundle_name(r0, c0)), records, bundle_user_header(r0, c0))


# ---------------------------------------------------------------------------
# Cache description files

CONF_XML = """<?xml version="1.0" encoding="utf-8"?>
<CacheInfo xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:type="typens:CacheInfo">
  <TileCacheInfo xsi:type="typens:TileCacheInfo">
    <SpatialReference xsi:type="typens:ProjectedCoordinateSystem">
      <WKT>PROJCS[&quot;WGS_1984_Web_Mercator_Auxiliary_Sphere&quot;]</WKT>
      <XOrigin>-20037700</XOrigin>
      <WKID>3857</WKID>
    </SpatialReference>
    <TileOrigin xsi:type="typens:PointN">
      <X>-20037508.342787001</X>
      <Y>20037508.342787001</Y>
    </TileOrigin>
    <TileCols>256</TileCols>
    <TileRows>256</TileRows>
    <DPI>96</DPI>
    <LODInfos xsi:type="typens:ArrayOfLODInfo">
%s    </LODInfos>
  </TileCacheInfo>
  <TileImageInfo xsi:type="typens:TileImageInfo">
    <CacheTileFormat>PNG</CacheTileFormat>
    <CompressionQuality>0</CompressionQuality>
  </TileImageInfo>
  <CacheStorageInfo xsi:type="typens:CacheStorageInfo">
    <StorageFormat>wexoMapCacheStorageModeCompact</StorageFormat>
    <PacketSize>128</PacketSize>
  </CacheStorageInfo>
</CacheInfo>
"""

LOD = """      <LODInfo xsi:type="typens:LODInfo">
        <LevelID>%d</LevelID>
        <Scale>%r</Scale>
        <Resolution>%r</Resolution>
      </LODInfo>
"""

CONF_CDI = """<?xml version="1.0" encoding="utf-8"?>
<EnvelopeN xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:type="typens:EnvelopeN">
  <XMin>-20037508.342787</XMin>
  <YMin>-19971868.880409</YMin>
  <XMax>20037508.342787</XMax>
  <YMax>19971868.880409</YMax>
  <SpatialReference xsi:type="typens:ProjectedCoordinateSystem">
    <WKID>3857</WKID>
  </SpatialReference>
</EnvelopeN>
"""

MAPSERVER_JSON = {
    "contents": {
        "initialExtent": {"xmin": -1000.5, "ymin": -2000.25, "xmax": 3000.0, "ymax": 4000.0,
                          "spatialReference": {"wkid": 3857}},
        "minScale": 1000,
        "maxScale": 50000,
    },
    "resources": [
        {"name": "thumbnail", "contents": {"href": "thumbnail.png"}},
        {"name": "legend", "contents": {"layers": [{"layerId": 0, "legend": [{"label": "Roads"}]}]}},
    ],
}


def conf_xml(levels):
    return CONF_XML % "".join(LOD % (lid, 591657527.591555 / 2 ** i, 156543.03392800014 / 2 ** i)
                              for i, lid in enumerate(levels))


def flatten(element, prefix, out):
    """Keys as the cache reader forms them: indexes for repeated siblings."""
    children = list(element)
    names = [c.tag.split("}")[-1] for c in children]
    repeated = False
    index = 0
    for i, (child, name) in enumerate(zip(children, names)):
        if not repeated and name in names[i + 1:]:
            repeated = True
        key = prefix + "/" + name
        if repeated:
            key += "/%d" % index
            index += 1
        if len(child):
            flatten(child, key, out)
        else:
            out.append((key, child.text or ""))


def write_flattening(xml_path, out_path):
    root = ET.parse(xml_path).getroot()
    pairs = []
    flatten(root, "/" + root.tag, pairs)
    with open(out_path, "w", encoding="utf-8", newline="\n") as f:
        for key, value in pairs:
            f.write("%s\t%s\n" % (key, value.replace("\\", "\\\\").replace("\n", "\\n")))


# ---------------------------------------------------------------------------
# Caches


def main_tiles():
    """{level: {(row, col): png}} and the deleted records of the test cache."""
    levels = {0: [(0, 0)], 1: [(0, 0), (0, 1), (1, 0), (1, 1)],
              2: [(0, 0), (1, 0), (0, 1), (127, 0), (128, 0), (128, 129), (5, 20), (300, 130)]}
    return {lvl: {(r, c): png(256, 256, tile_colour(lvl, r, c)) for r, c in keys} for lvl, keys in levels.items()}


def write_cache(root, tiles, deleted=None, levels=(0, 1, 2)):
    os.makedirs(root, exist_ok=True)
    with open(os.path.join(root, "conf.xml"), "w", encoding="utf-8", newline="\n") as f:
        f.write(conf_xml(levels))
    with open(os.path.join(root, "conf.cdi"), "w", encoding="utf-8", newline="\n") as f:
        f.write(CONF_CDI)
    alllayers = os.path.join(root, "_alllayers")
    for level, level_tiles in tiles.items():
        write_level(alllayers, level, level_tiles, (deleted or {}).get(level, ()))


def add_folder(z, folder, arc_folder):
    for dirpath, _, files in sorted(os.walk(folder)):
        for name in sorted(files):
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, folder).replace(os.sep, "/")
            z.write(full, arc_folder + "/" + rel if arc_folder else rel)


def write_package(path, cache_folder, arc_folder="Layers", extras=True):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
        add_folder(z, cache_folder, arc_folder)
        if extras:
            z.writestr("info/iteminfo.xml", "<ItemInformation/>")
            z.writestr("servicedescriptions/mapserver/mapserver.json", json.dumps(MAPSERVER_JSON))
            z.writestr("info/thumbnail/thumbnail.png", png(8, 4, (200, 100, 50, 255)))


# ---------------------------------------------------------------------------
# Hand-written archives for the cases zipfile does not write


def local_header(name, data, flags=0, sizes=None, method=0, extra=b""):
    size_c, size_u = (len(data), len(data)) if sizes is None else sizes
    return struct.pack("<IHHHHHIIIHH", 0x04034b50, 20, flags, method, 0, 0, zlib.crc32(data) & 0xFFFFFFFF,
                       size_c, size_u, len(name), len(extra)) + name + extra


def central_header(name, data, offset, flags=0, method=0, extra=b"", sizes=None):
    size_c, size_u = (len(data), len(data)) if sizes is None else sizes
    return struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 45, 20, flags, method, 0, 0,
                       zlib.crc32(data) & 0xFFFFFFFF, size_c, size_u, len(name), len(extra), 0, 0, 0, 0,
                       offset) + name + extra


def end_record(count, cd_size, cd_pos):
    return struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, count, count, cd_size, cd_pos, 0)


def write_zip64(path, files):
    """Every local header position and the directory position through ZIP64."""
    out = bytearray()
    central = bytearray()
    for name, data in files:
        offset = len(out)
        out += local_header(name, data) + data
        extra = struct.pack("<HHQ", 1, 8, offset)
        central += central_header(name, data, 0xFFFFFFFF, extra=extra)
    cd_pos = len(out)
    out += central
    z64_pos = len(out)
    out += struct.pack("<IQHHIIQQQQ", 0x06064b50, 44, 45, 45, 0, 0, len(files), len(files), len(central), cd_pos)
    out += struct.pack("<IIQI", 0x07064b50, 0, z64_pos, 1)
    out += struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    with open(path, "wb") as f:
        f.write(out)


def write_zip64_marked(path, files, layout):
    """Central headers marking their local header positions (and, for
    "sizes", their sizes too) as kept in a ZIP64 field: "after_timestamp"
    puts an extended timestamp field before it, "sizes" gives the field the
    uncompressed size, the compressed size and the position, in that order."""
    out = bytearray()
    central = bytearray()
    for name, data in files:
        offset = len(out)
        out += local_header(name, data) + data
        sizes = None
        if layout == "after_timestamp":
            extra = struct.pack("<HHBI", 0x5455, 5, 1, 0) + struct.pack("<HHQ", 1, 8, offset)
        else:
            extra = struct.pack("<HHQQQ", 1, 24, len(data), len(data), offset)
            sizes = (0xFFFFFFFF, 0xFFFFFFFF)
        central += central_header(name, data, 0xFFFFFFFF, extra=extra, sizes=sizes)
    cd_pos = len(out)
    out += central + end_record(len(files), len(central), cd_pos)
    with open(path, "wb") as f:
        f.write(out)


def write_forced_zip64(path, files):
    """Python's zipfile forcing ZIP64: local headers mark their sizes as kept
    in a ZIP64 field, the central directory gives them plainly."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
        for name, data in files:
            with z.open(name, "w", force_zip64=True) as f:
                f.write(data)


def write_descriptor_zip(path, files, descriptor_name):
    """A stored entry whose local header leaves its sizes to a data descriptor."""
    out = bytearray()
    central = bytearray()
    for name, data in files:
        offset = len(out)
        if name == descriptor_name:
            out += local_header(name, data, flags=8, sizes=(0, 0)) + data
            out += struct.pack("<IIII", 0x08074b50, zlib.crc32(data) & 0xFFFFFFFF, len(data), len(data))
            central += central_header(name, data, offset, flags=8)
        else:
            out += local_header(name, data) + data
            central += central_header(name, data, offset)
    cd_pos = len(out)
    out += central + end_record(len(files), len(central), cd_pos)
    with open(path, "wb") as f:
        f.write(out)


def write_plain_zip(path, files, comment=b""):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
        for name, data in files:
            z.writestr(zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0)), data)
        z.comment = comment


# ---------------------------------------------------------------------------
# Broken bundles: one small cache folder each, read at L00 from the tests


def broken_bundles(root):
    tile = png(4, 4, (1, 2, 3, 255))
    header = bundle_user_header(0, 0)
    cases = {
        "valid": dict(),
        "entry_size_9": dict(entry_size=9),
        "entry_size_0": dict(entry_size=0),
        "too_few_presence_words": dict(presence=(1, 64, 1, 1, [1])),
        "huge_presence_word_count": dict(presence=(0x7FFFFFFF, 16, 1, 1, [1])),
        "negative_presence_size": dict(presence=(1, -5, 1, 1, [1])),
        "presence_count_claims_all": dict(records={1: tile, 2049: tile}, presence=(1, 16, 16, 1, [5])),
        "presence_count_claims_none": dict(records={1: tile, 2049: tile}, presence=(1, 16, 0, 1, [5])),
        "record_length_beyond_file": dict(records={1: tile}, max_record=INT_MAX, patch_length=1 << 30),
        "record_longer_than_largest": dict(max_record=len(tile) - 1),
        "user_header_int_min": dict(raw_user_header_length=INT_MIN),
        "user_header_beyond_file": dict(raw_user_header_length=1 << 30),
        "user_header_short": dict(user_header=struct.pack("<ii", 0, 0)),
        "user_header_span_overflow": dict(user_header=struct.pack("<iiii", 0, 0, INT_MIN, INT_MAX)),
        "user_header_row_base_above": dict(user_header=struct.pack("<iiii", 5, 0, 0, 127)),
        # Row 127 is 128 rows from this base: record 129, row 0's tile of column 1.
        "user_header_row_base_below": dict(user_header=struct.pack("<iiii", -1, 0, 0, 127)),
        "user_header_columns_reversed": dict(user_header=struct.pack("<iiii", 0, 0, 127, 0)),
        # The presence set claims 16 blocks, the file stores one: block 2's
        # entry would fall on the words after the set's own, where word 1276
        # holds the position of record 1 (a wrong tile if it were read).
        "ordinal_beyond_stored_blocks": dict(records={1: tile, 2049: tile}, block_count=1,
                                             presence=(2000, 16, 16, 1,
                                                       [0xFFFF] + [0] * 1275 + [60] + [0] * 723)),
        "index_header_short": dict(index_truncate=10),
        "entry_beyond_file": dict(entry_override=10 ** 9),
        "entry_negative": dict(entry_size=8, entry_override=2 ** 63 + 40),
        "data_shorter_than_header": dict(data_truncate=20),
    }
    for name, opts in cases.items():
        folder = os.path.join(root, name, "L00")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, bundle_name(0, 0))
        records = opts.pop("records", {1: tile, 129: tile})
        patch = opts.pop("patch_length", None)
        index_truncate = opts.pop("index_truncate", None)
        data_truncate = opts.pop("data_truncate", None)
        write_bundle(path, records, opts.pop("user_header", header), **opts)
        if patch is not None:
            # The first record's length field, after the 40-byte header and the user header.
            with open(path, "r+b") as f:
                f.seek(40 + 4 + len(header))
                f.write(struct.pack("<i", patch))
        if index_truncate is not None:
            with open(path[:-1] + "x", "r+b") as f:
                f.truncate(index_truncate)
        if data_truncate is not None:
            with open(path, "r+b") as f:
                f.truncate(data_truncate)
    with open(os.path.join(root, "tile.png"), "wb") as f:
        f.write(tile)


# ---------------------------------------------------------------------------
# Benchmark caches


def write_bench(out):
    """10,000 tiles of 20 KB in 16 bundles (25 × 25 tiles in each) at level 0."""
    rng = random.Random(22)
    folder = os.path.join(out, "bench", "Layers")
    if os.path.isdir(os.path.join(out, "bench")):
        shutil.rmtree(os.path.join(out, "bench"))
    os.makedirs(folder)
    keys = [(br * PACKET + r, bc * PACKET + c) for br in range(4) for bc in range(4)
            for c in range(25) for r in range(25)]
    tiles = {k: rng.randbytes(20 * 1024) for k in keys}
    write_cache(folder, {0: tiles}, levels=(0,))
    write_package(os.path.join(out, "bench", "bench.tpk"), folder)
    db = sqlite3.connect(os.path.join(out, "bench", "bench.mbtiles"))
    db.executescript("""
        CREATE TABLE metadata (name TEXT, value TEXT);
        CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB);
        CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row);
    """)
    db.executemany("INSERT INTO metadata VALUES (?, ?)", [("name", "bench"), ("format", "png")])
    db.executemany("INSERT INTO tiles VALUES (0, ?, ?, ?)", [(c, r, tiles[(r, c)]) for r, c in keys])
    db.commit()
    db.close()
    # A package of 10,000 entries, for the time its directory takes to read.
    with zipfile.ZipFile(os.path.join(out, "bench", "many_entries.tpk"), "w", zipfile.ZIP_STORED) as z:
        z.writestr("Layers/conf.xml", conf_xml((0,)))
        for i in range(9999):
            z.writestr("Layers/_alllayers/L%02d/R%04xC%04x.png" % (i % 20, i // 100, i % 100), b"tile")
    with open(os.path.join(out, "bench", "keys.txt"), "w") as f:
        f.write("".join("%d %d\n" % k for k in keys))


# ---------------------------------------------------------------------------


def check_packages(out, oracles):
    """Reads every package back with zipfile (and unzip -t when asked)."""
    unzip = shutil.which("unzip") if oracles else None
    for dirpath, _, files in os.walk(out):
        for name in files:
            if not name.endswith((".tpk", ".zip")):
                continue
            path = os.path.join(dirpath, name)
            with zipfile.ZipFile(path) as z:
                bad = z.testzip()
                if bad is not None:
                    raise SystemExit("zipfile finds %s broken in %s" % (bad, path))
            if unzip:
                # 1 is unzip's warning code, given for an empty archive.
                if subprocess.run([unzip, "-tqq", path]).returncode not in (0, 1):
                    raise SystemExit("unzip -t finds %s broken" % path)


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    if len(args) != 1:
        raise SystemExit(__doc__)
    out = args[0]
    for sub in ("folder", "packages", "archives", "broken"):
        shutil.rmtree(os.path.join(out, sub), ignore_errors=True)
    os.makedirs(out, exist_ok=True)

    tiles = main_tiles()
    cache = os.path.join(out, "folder", "Layers")
    write_cache(cache, tiles, deleted={2: [(2, 0)]})
    expected = os.path.join(out, "expected")
    os.makedirs(expected, exist_ok=True)
    for level, level_tiles in tiles.items():
        for (r, c), body in level_tiles.items():
            with open(os.path.join(expected, "L%d_R%d_C%d.png" % (level, r, c)), "wb") as f:
                f.write(body)
    write_flattening(os.path.join(cache, "conf.xml"), os.path.join(expected, "conf.xml.keys"))
    # The service description's values as Python's json reads them.
    description = json.loads(json.dumps(MAPSERVER_JSON))
    extent = description["contents"]["initialExtent"]
    with open(os.path.join(expected, "mapserver.values"), "w") as f:
        f.write("%r %r %r %r %r %r\n" % (extent["xmin"], extent["ymin"], extent["xmax"], extent["ymax"],
                                        description["contents"]["minScale"], description["contents"]["maxScale"]))
    with open(os.path.join(expected, "legend.json"), "w") as f:
        f.write(json.dumps(MAPSERVER_JSON["resources"][1]["contents"]))
    only_conf = os.path.join(out, "folder", "OnlyConf")
    os.makedirs(only_conf)
    shutil.copy(os.path.join(cache, "conf.xml"), only_conf)
    # Levels numbered 5, 6, 7 in the file: their bundles lie in L05, L06, L07.
    write_cache(os.path.join(out, "folder", "Renumbered"), {lvl + 5: t for lvl, t in tiles.items()}, levels=(5, 6, 7))
    write_flattening(os.path.join(cache, "conf.cdi"), os.path.join(expected, "conf.cdi.keys"))

    packages = os.path.join(out, "packages")
    os.makedirs(packages)
    write_package(os.path.join(packages, "cache.tpk"), cache)
    write_package(os.path.join(packages, "upper.TPK"), cache)
    write_package(os.path.join(packages, "root_conf.tpk"), os.path.join(cache), arc_folder="")
    with zipfile.ZipFile(os.path.join(packages, "root_conf.tpk")) as z:
        if "conf.xml" not in z.namelist():
            raise SystemExit("root_conf.tpk holds no root conf.xml")

    archives = os.path.join(out, "archives")
    os.makedirs(archives)
    conf = conf_xml((0, 1, 2)).encode()
    write_plain_zip(os.path.join(archives, "comment.zip"), [("layers/conf.xml", conf)], comment=b"a comment")
    with zipfile.ZipFile(os.path.join(archives, "deflated.zip"), "w", zipfile.ZIP_STORED) as z:
        z.writestr("layers/conf.xml", conf)
        z.writestr(zipfile.ZipInfo("layers/big.txt"), b"x" * 1000, compress_type=zipfile.ZIP_DEFLATED)
    write_plain_zip(os.path.join(archives, "backslash.zip"),
                    [("Layers\\Conf.XML", conf), ("Layers\\_alllayers\\L00\\Readme.TXT", b"hello")])
    write_plain_zip(os.path.join(archives, "myconf.zip"), [("Layers/myconf.xml", conf)])
    write_plain_zip(os.path.join(archives, "two_folders.zip"),
                    [("b/conf.xml", b"second"), ("a/conf.xml", b"first"), ("conf.xml", b"root")])
    write_plain_zip(os.path.join(archives, "root_and_folder.zip"), [("conf.xml", b"root"), ("layers/conf.xml", conf)])
    write_zip64(os.path.join(archives, "zip64.zip"),
                [(b"layers/conf.xml", conf), (b"layers/data.bin", bytes(range(256)) * 3)])
    zip64_files = [(b"layers/conf.xml", conf), (b"layers/data.bin", bytes(range(256)) * 3)]
    for layout in ("after_timestamp", "sizes"):
        write_zip64_marked(os.path.join(archives, "zip64_%s.zip" % layout), zip64_files, layout)
    write_forced_zip64(os.path.join(archives, "zip64_forced.zip"),
                       [(name.decode(), data) for name, data in zip64_files])
    write_descriptor_zip(os.path.join(archives, "descriptor.zip"),
                         [(b"layers/conf.xml", conf), (b"layers/late.bin", b"written before its sizes")],
                         b"layers/late.bin")
    write_plain_zip(os.path.join(archives, "empty.zip"), [])

    broken_bundles(os.path.join(out, "broken"))
    check_packages(out, "--oracles" in argv)
    if "--bench" in argv:
        write_bench(out)


if __name__ == "__main__":
    main(sys.argv)
