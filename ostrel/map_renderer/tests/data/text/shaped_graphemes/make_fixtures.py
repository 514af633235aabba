#!/usr/bin/python3
# Regenerates graphemes.json beside this file: for each text, the graphemes
# a label places and their advances, from independent tools only.
#   cd tests/data/text/shaped_graphemes && /usr/bin/python3 make_fixtures.py
# (packages: libharfbuzz-bin, python3-icu, fonts-dejavu-core;
# tools/install-deps.sh --oracles installs them).
#
# Each text is one directional run (a single bidi level), shaped whole:
#     hb-shape --output-format=json --no-glyph-names --direction=ltr|rtl FACE TEXT
# (the command is stored with every case). The grapheme boundaries are ICU's
# character break iterator (\X) over the text:
#     icu.BreakIterator.createCharacterInstance(icu.Locale.getRoot())
# A glyph cluster reaches from its cluster value up to the next larger one
# of the output (or the text's end); it holds the graphemes whose first
# character lies in it. Its glyphs' advances (font units, in the output's
# visual order) add up to its room, which its graphemes share evenly (a
# ligature of two letters gives each half). A cluster that starts no
# grapheme joins the one before it. A grapheme that takes no room (a mark
# alone) is kept with advance 0.
import json, os, subprocess

import icu

ENV = dict(os.environ, LC_ALL='C.UTF-8')
DEJAVU = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'
ARABIC = '../noto_arabic/NotoSansArabic-Regular.ttf'
DEVANAGARI = 'NotoSansDevanagari-Regular.ttf'
THAI = 'NotoSansThai-Regular.ttf'

# name, face, direction, text
CASES = [
    ('arabic_lam_alef', ARABIC, 'rtl', '\u0633\u0644\u0627\u0645'),
    ('arabic_marks', ARABIC, 'rtl', '\u0628\u0650\u0633\u0652\u0645\u0650'),
    ('arabic_indic_digits', ARABIC, 'ltr', '\u0662\u0660\u0662\u0664'),
    ('arabic_words', ARABIC, 'rtl', '\u0644\u0627 \u0628\u064a\u062a'),
    ('hebrew_points', DEJAVU, 'rtl', '\u05e9\u05c1\u05b8\u05dc\u05d5\u05b9\u05dd'),
    ('hebrew_words', DEJAVU, 'rtl', '\u05e2\u05d9\u05e8 \u05d7\u05d3\u05e9\u05d4'),
    ('devanagari_conjunct', DEVANAGARI, 'ltr', '\u0928\u092e\u0938\u094d\u0924\u0947'),
    ('devanagari_vowel_sign_before', DEVANAGARI, 'ltr', '\u0915\u093f\u0924\u093e\u092c'),
    ('thai_marks', THAI, 'ltr', '\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35'),
    ('thai_sara_am', THAI, 'ltr', '\u0e19\u0e49\u0e33 \u0e14\u0e35'),
    ('latin_combining_marks', DEJAVU, 'ltr', 'e\u0301q\u0301\u0323 x'),
    ('latin_starts_with_lone_mark', DEJAVU, 'ltr', '\u0301ab'),
]


def hexes(s):
    return ' '.join('%04X' % ord(c) for c in s)


def shape(face, direction, text):
    command = ['hb-shape', '--output-format=json', '--no-glyph-names', '--direction=' + direction,
               face, text]
    out = subprocess.run(command, capture_output=True, text=True, env=ENV, check=True).stdout
    return ' '.join(command), json.loads(out)


def grapheme_starts(text):
    # ICU counts UTF-16 units; the texts here are all in the BMP.
    assert all(ord(c) < 0x10000 for c in text)
    it = icu.BreakIterator.createCharacterInstance(icu.Locale.getRoot())
    it.setText(text)
    starts = [it.first()]
    while True:
        b = it.nextBoundary()
        if b == icu.BreakIterator.DONE or b >= len(text):
            break
        starts.append(b)
    return starts


def graphemes(text, glyphs, starts):
    clusters = sorted({g['cl'] for g in glyphs})
    out = []  # [advance, white space, graphemes of the group]
    previous = None
    for g in glyphs:
        c = g['cl']
        if c != previous:
            later = [x for x in clusters if x > c]
            end = later[0] if later else len(text)
            firsts = [s for s in starts if c <= s < end]
            if firsts or not out:
                out.append([0, text[firsts[0] if firsts else c].isspace(), max(len(firsts), 1)])
            previous = c
        out[-1][0] += g['ax']
    result = []
    for advance, white, n in out:
        for k in range(n):
            result.append({'advance': advance / n, 'white_space': white and k == 0})
    return result


cases = []
for name, face, direction, text in CASES:
    command, glyphs = shape(face, direction, text)
    starts = grapheme_starts(text)
    cases.append({'name': name, 'face': os.path.basename(face), 'direction': direction,
                  'text': hexes(text), 'command': command,
                  'icu_grapheme_starts': starts, 'glyphs': glyphs,
                  'graphemes': graphemes(text, glyphs, starts)})
with open('graphemes.json', 'w') as f:
    json.dump({'cases': cases}, f, indent=1, ensure_ascii=True)
    f.write('\n')
