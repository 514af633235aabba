#!/usr/bin/python3
# Regenerates the Arabic text fixtures beside this file from independent
# tools, on the face committed here (NotoSansArabic-Regular.ttf, OFL.txt):
#   cd tests/data/text/noto_arabic && /usr/bin/python3 make_fixtures.py
# (packages: libfribidi-bin, libharfbuzz-bin, python3-regex,
# python3-fonttools; tools/install-deps.sh --oracles installs them).
#
# bidi.csv: per line and paragraph direction, FriBidi's embedding levels and
#   visual-to-logical map:
#     fribidi --levels --vtol --novisual --nopad --ltr|--rtl
# shaping.json: the line's directional runs (stretches of one level) in
#   visual order, each shaped by HarfBuzz with the rest of the line as
#   context; the command of every run is stored beside its glyphs:
#     hb-shape --output-format=json --no-glyph-names --direction=ltr|rtl
#              --text-before=... --text-after=... FACE RUN
#   (g glyph id, cl cluster in characters from the run's start, ax advance,
#   dx dy offsets, all in font units).
# graphemes.csv: Python regex's \X over each line of the text: the count of
#   graphemes up to the end of every line, and per grapheme whether its
#   first character is white space.
# font_metrics.csv: fontTools' head, hhea and OS/2 figures and the raw
#   tables' lengths with a 32-bit FNV-1a of their bytes.
# glyph_advances.csv: fontTools' hmtx advance of every glyph the shaping
#   gave (a glyph's own advance, before positioning adjusts it).
import csv, json, os, subprocess

import regex
from fontTools.ttLib import TTFont

FACE = 'NotoSansArabic-Regular.ttf'
ENV = dict(os.environ, LC_ALL='C.UTF-8')

# name, paragraph, text. The face has Arabic letters, marks, digits of both
# kinds, spaces and a little punctuation, but no Latin letters.
CASES = [
    ('lam_alef_ligature', 'ltr', '\u0633\u0644\u0627\u0645'),
    ('two_words', 'ltr', '\u0628\u064a\u062a \u0643\u0628\u064a\u0631'),
    ('marks_on_letters', 'ltr', '\u0628\u0650\u0633\u0652\u0645\u0650 \u0627\u0644\u0644\u0651\u064e\u0647\u0650'),
    ('year_in_ltr_paragraph', 'ltr', '\u0639\u0627\u0645 2024'),
    ('year_in_rtl_paragraph', 'rtl', '\u0639\u0627\u0645 2024'),
    ('arabic_indic_digits', 'ltr', '\u0633\u0646\u0629 \u0662\u0660\u0662\u0664'),
    ('guillemets_in_ltr_paragraph', 'ltr', '\u00ab\u0633\u0644\u0627\u0645\u00bb'),
    ('guillemets_in_rtl_paragraph', 'rtl', '\u00ab\u0633\u0644\u0627\u0645\u00bb'),
    ('question_mark', 'ltr', '\u0643\u064a\u0641 \u062d\u0627\u0644\u0643\u061f'),
]
# Grapheme counts of texts whose graphemes are each one glyph cluster of
# the shaping, as the test that reads them checks. The lam-alef ligature is
# one cluster for two graphemes, so texts with it are left out here (their
# graphemes are checked in ../shaped_graphemes).
GRAPHEME_TEXTS = [t for n, _, t in CASES if 'lam_alef' not in n and 'guillemets' not in n
                  and 'in_rtl_paragraph' not in n] + [
    '\u0628\u064a\u062a\n\n\u0643\u0628\u064a\u0631',
    '\u0628\u0651\u064e \u0628',
]


def hexes(s):
    return ' '.join('%04X' % ord(c) for c in s)


def levels_and_order(text, paragraph):
    command = ['fribidi', '--levels', '--vtol', '--novisual', '--nopad', '--' + paragraph]
    out = subprocess.run(command, input=text + '\n', capture_output=True, text=True, env=ENV,
                         check=True).stdout.split('\n')
    vtol = [int(x) for x in out[0].split()]
    levels = [int(x) for x in out[1].split()]
    assert len(vtol) == len(levels) == len(text)
    return ' '.join(command), levels, vtol


def directional_runs(levels, vtol):
    runs, start = [], 0
    for i in range(1, len(levels) + 1):
        if i == len(levels) or levels[i] != levels[start]:
            runs.append((start, i - start, levels[start]))
            start = i
    # A run's place in the line is where its characters show.
    shown = {logical: visual for visual, logical in enumerate(vtol)}
    return sorted(runs, key=lambda r: shown[r[0]])


def shape(text, start, length, level):
    command = ['hb-shape', '--output-format=json', '--no-glyph-names',
               '--direction=' + ('rtl' if level % 2 else 'ltr'),
               '--text-before=' + text[:start], '--text-after=' + text[start + length:],
               FACE, text[start:start + length]]
    glyphs = json.loads(subprocess.run(command, capture_output=True, text=True, env=ENV,
                                       check=True).stdout)
    return ' '.join(command), glyphs


with open('bidi.csv', 'w', newline='') as bidi_file:
    bidi = csv.writer(bidi_file, lineterminator='\n')
    bidi.writerow(['case', 'paragraph', 'text', 'levels', 'visual_to_logical'])
    shaping = {'face': FACE, 'cases': []}
    for name, paragraph, text in CASES:
        command, levels, vtol = levels_and_order(text, paragraph)
        bidi.writerow([name, paragraph, hexes(text), ' '.join(map(str, levels)),
                       ' '.join(map(str, vtol))])
        runs = []
        for start, length, level in directional_runs(levels, vtol):
            shaped_by, glyphs = shape(text, start, length, level)
            runs.append({'start': start, 'length': length, 'right_to_left': level % 2 == 1,
                         'command': shaped_by, 'glyphs': glyphs})
        shaping['cases'].append({'name': name, 'paragraph': paragraph, 'text': hexes(text),
                                 'levels_command': command, 'runs': runs})
with open('shaping.json', 'w') as f:
    json.dump(shaping, f, indent=1, ensure_ascii=True)
    f.write('\n')

with open('graphemes.csv', 'w', newline='') as f:
    w = csv.writer(f, lineterminator='\n')
    w.writerow(['text', 'line_ends', 'white_space'])
    for text in GRAPHEME_TEXTS:
        ends, white, count = [], '', 0
        for line in text.split('\n'):
            graphemes = regex.findall(r'\X', line)
            count += len(graphemes)
            white += ''.join('1' if g[0].isspace() else '0' for g in graphemes)
            ends.append(str(count))
        w.writerow([hexes(text), ' '.join(ends), white])


def fnv1a(b):
    h = 0x811c9dc5
    for x in b:
        h = ((h ^ x) * 0x01000193) & 0xffffffff
    return h


font = TTFont(FACE)
with open('font_metrics.csv', 'w', newline='') as f:
    w = csv.writer(f, lineterminator='\n')
    w.writerow(['name', 'value', 'hash'])
    w.writerow(['unitsPerEm', font['head'].unitsPerEm, ''])
    w.writerow(['hhea.ascender', font['hhea'].ascent, ''])
    w.writerow(['hhea.descender', font['hhea'].descent, ''])
    w.writerow(['hhea.lineGap', font['hhea'].lineGap, ''])
    os2 = font['OS/2']
    for n in ['sTypoAscender', 'sTypoDescender', 'sTypoLineGap', 'usWinAscent', 'usWinDescent']:
        w.writerow(['OS/2.' + n, getattr(os2, n), ''])
    for tag in ['head', 'hhea', 'cmap', 'GSUB', 'GPOS', 'zzzz']:
        raw = font.reader[tag] if tag in font.reader else b''
        w.writerow(['table.' + tag, len(raw), '%08x' % fnv1a(raw) if raw else ''])

with open('glyph_advances.csv', 'w', newline='') as f:
    w = csv.writer(f, lineterminator='\n')
    w.writerow(['glyph', 'advance'])
    ids = sorted({g['g'] for c in shaping['cases'] for r in c['runs'] for g in r['glyphs']})
    for i in ids:
        w.writerow([i, font['hmtx'][font.getGlyphName(i)][0]])
