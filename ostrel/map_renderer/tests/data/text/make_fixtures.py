#!/usr/bin/python3
# Regenerates the text fixtures beside this file from independent tools:
#   /usr/bin/python3 make_fixtures.py /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
# font_metrics.csv: the face's head, hhea and OS/2 figures and its raw
#   tables (length and 32-bit FNV-1a of the bytes), read with struct.
# shaping.csv: HarfBuzz's shaping (through its GObject binding, the same
#   data `hb-shape --output-format=json --no-glyph-names` prints: g, cl,
#   ax, dx, dy) of each piece, with the whole line as context.
# bidi.csv: FriBidi's visual order (fribidi_log2vis through ctypes, as
#   `fribidi --nopad --ltr|--rtl` prints it) of lines in a left-to-right
#   or right-to-left paragraph.
# graphemes.csv: Python regex's \X grapheme count of each line.
import csv, ctypes, struct, sys

font_path = sys.argv[1]
data = open(font_path, 'rb').read()

def tables():
    count = struct.unpack('>H', data[4:6])[0]
    out = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack('>4sIII', data[12 + 16 * i:28 + 16 * i])
        out[tag.decode()] = data[offset:offset + length]
    return out

def fnv1a(b):
    h = 0x811c9dc5
    for x in b:
        h = ((h ^ x) * 0x01000193) & 0xffffffff
    return h

t = tables()
with open('font_metrics.csv', 'w', newline='') as f:
    w = csv.writer(f, lineterminator='\n')
    w.writerow(['name', 'value', 'hash'])
    w.writerow(['unitsPerEm', struct.unpack('>H', t['head'][18:20])[0], ''])
    asc, desc, gap = struct.unpack('>hhh', t['hhea'][4:10])
    w.writerow(['hhea.ascender', asc, ''])
    w.writerow(['hhea.descender', desc, ''])
    w.writerow(['hhea.lineGap', gap, ''])
    tasc, tdesc, tgap, wasc, wdesc = struct.unpack('>hhhHH', t['OS/2'][68:78])
    for n, v in [('OS/2.sTypoAscender', tasc), ('OS/2.sTypoDescender', tdesc),
                 ('OS/2.sTypoLineGap', tgap), ('OS/2.usWinAscent', wasc),
                 ('OS/2.usWinDescent', wdesc)]:
        w.writerow([n, v, ''])
    for tag in ['head', 'hhea', 'cmap', 'GSUB', 'GPOS', 'zzzz']:
        b = t.get(tag, b'')
        w.writerow(['table.' + tag, len(b), '%08x' % fnv1a(b) if b else ''])

import gi
gi.require_version('HarfBuzz', '0.0')
from gi.repository import HarfBuzz as hb

face = hb.face_create(hb.blob_create_from_file(font_path), 0)
hbfont = hb.font_create(face)

# case, line, pieces in visual order: (start, length, right to left).
# Arabic alone is shaped on the committed Arabic face (noto_arabic/); the
# mixed line stays here, as that face has no Latin letters.
shaping_cases = [
    ('kerning', 'AV\u00e9', [(0, 3, False)]),
    ('arabic_space_latin', '\u0628\u064a\u062a ab', [(0, 3, True), (3, 1, False), (4, 2, False)]),
    ('combining_mark', 'x\u0301y', [(0, 3, False)]),
]

def hexes(s):
    return ' '.join('%04X' % ord(c) for c in s)

with open('shaping.csv', 'w', newline='') as f:
    w = csv.writer(f, lineterminator='\n')
    w.writerow(['case', 'text', 'piece', 'g', 'cl', 'ax', 'dx', 'dy'])
    for name, text, pieces in shaping_cases:
        for n, (start, length, rtl) in enumerate(pieces):
            buf = hb.buffer_create()
            hb.buffer_add_codepoints(buf, [ord(c) for c in text], start, length)
            hb.buffer_set_direction(buf, hb.direction_t.RTL if rtl else hb.direction_t.LTR)
            hb.buffer_guess_segment_properties(buf)
            hb.shape(hbfont, buf, [])
            for i, p in zip(hb.buffer_get_glyph_infos(buf), hb.buffer_get_glyph_positions(buf)):
                w.writerow([name, hexes(text), n, i.codepoint, i.cluster, p.x_advance,
                            p.x_offset, p.y_offset])

fribidi = ctypes.CDLL('libfribidi.so.0')
PAR_LTR, PAR_RTL = 0x110, 0x111

def visual(text, rtl):
    n = len(text)
    src = (ctypes.c_uint32 * n)(*[ord(c) for c in text])
    dst = (ctypes.c_uint32 * n)()
    base = ctypes.c_uint32(PAR_RTL if rtl else PAR_LTR)
    if not fribidi.fribidi_log2vis(src, n, ctypes.byref(base), dst, None, None, None):
        raise SystemExit('fribidi failed')
    return ''.join(chr(c) for c in dst)

# Hebrew letters do not join, so the visual string maps glyph for glyph.
bidi_cases = [
    ('ltr_hebrew_in_latin', False, 'abc \u05d0\u05d1\u05d2 def'),
    ('ltr_hebrew_first', False, '\u05d0\u05d1\u05d2 123 abc'),
    ('rtl_latin_and_digits', True, '\u05d0\u05d1\u05d2 abc 123'),
    ('rtl_latin_first', True, 'abc \u05d0\u05d1\u05d2'),
    ('rtl_brackets', True, '(\u05d0\u05d1\u05d2) abc'),
    ('rtl_digits_only_run', True, '\u05e9\u05dc\u05d5\u05dd 2024'),
]
with open('bidi.csv', 'w', newline='') as f:
    w = csv.writer(f, lineterminator='\n')
    w.writerow(['case', 'paragraph', 'text', 'visual'])
    for name, rtl, text in bidi_cases:
        w.writerow([name, 'rtl' if rtl else 'ltr', hexes(text), hexes(visual(text, rtl))])

# graphemes.csv: Python regex's \X count of each line: one case for every
# way characters join into one grapheme, beside lines of lone characters.
import regex
grapheme_cases = [
    ('lone_letters_and_digits', 'caf\u00e9 2024'),
    ('combining_accents', 'e\u0301a\u0300\u0323'),
    ('regional_indicator_pair', '\U0001F1EB\U0001F1F7x'),
    ('emoji_zero_width_joiner', '\U0001F468\u200D\U0001F469 '),
    ('hangul_jamo', '\u1100\u1161\u11A8\u1100'),
    ('prepended_number_sign', '\u0600\u0661\u0662'),
    ('arabic_letters_with_marks', '\u0628\u0650\u0633\u0652\u0645'),
    ('variation_selector', '\u2764\uFE0F!'),
]
with open('graphemes.csv', 'w', newline='') as f:
    w = csv.writer(f, lineterminator='\n')
    w.writerow(['case', 'text', 'graphemes'])
    for name, text in grapheme_cases:
        w.writerow([name, ' '.join('%04X' % ord(c) for c in text), len(regex.findall(r'\X', text))])
