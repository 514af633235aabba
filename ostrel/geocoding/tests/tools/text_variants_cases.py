#!/usr/bin/env python3
"""Random cases of synonym variants with the variants they must give.

Each case: synonym groups, a text inside a parser input (with some marked
characters, after a few characters that are not part of it), the mode
(whole words or characters) and the option, and every variant the
enumeration writes, in order, with its marks. The enumeration is written
out here from the rules of the engine's text variants:

- places: in character mode, at every unmarked position the longest stored
  text that starts there (none: the character joins the text between
  places); in word mode, the words of the text (separators: the given set,
  white space and the end), each marked word alone, else the longest
  stored text that starts at the word and ends at a word end of the words
  joined by single spaces; a separator run becomes one space after its
  word (nothing at the very end), a run before the first word is dropped;
- a place's texts: all_synonyms: every text of every group its text
  belongs to (newest group first; a group's head, then its later texts
  newest first), or its own text when it matched nothing; own_and_primary:
  its own text, then each group's head unless equal to its own text
  ignoring case; synonyms_only: like all_synonyms, nothing when unmatched;
- variants: the places turn like an odometer, the last fastest; a place's
  text is marked 1 when it is not its own text or the place is a marked
  word, the text between places 0.

    text_variants_cases.py > data/text_variants_cases.txt
"""

import random

ALL, PRIMARY, ONLY = 0, 1, 2
SEPARATORS = ',.'


def groups_order(group):
    """A group's texts as the dictionary lists them: the head, then the
    later texts newest first."""
    return [group[0]] + list(reversed(group[1:]))


def dictionary(groups):
    """Stored text (upper case) -> groups it belongs to, newest first."""
    d = {}
    for g, group in enumerate(groups):
        for text in group:
            entry = d.setdefault(text.upper(), [])
            if g not in entry:
                entry.insert(0, g)
    return d


def matches(d, text, p):
    """Stored texts starting text at p, shortest first: (end, groups)."""
    out = []
    for stored, gs in d.items():
        if stored and text[p:p + len(stored)].upper() == stored:
            out.append((p + len(stored), gs))
    return sorted(out)


def place_texts(own, gs, groups, option, keep):
    """(text, mark) of one place, in order."""
    if gs is None:
        return [] if option == ONLY else [(own, 1 if keep else 0)]
    if option == PRIMARY:
        out = [(own, 1 if keep else 0)]
        for g in gs:
            head = groups[g][0]
            if head.upper() != own.upper():
                out.append((head, 1))
        return out
    return [(t, 1) for g in gs for t in groups_order(groups[g])]


def places_characters(d, text, marks):
    """[(own, groups or None, rest, keep)], the first without text."""
    places = [['', None, '', False]]
    p = 0
    while p < len(text):
        if not marks[p]:
            found = matches(d, text, p)
            if found:
                end, gs = found[-1]
                places.append([text[p:end], gs, '', False])
                p = end
                continue
        places[-1][2] += text[p]
        p += 1
    return places


def places_words(d, text, marks):
    sep = lambda c: c in SEPARATORS or c.isspace()
    words, starts, marked, rests = [], [], [], []
    p = 0
    while p < len(text) and sep(text[p]):
        p += 1
    while p < len(text):
        marked.append(bool(marks[p]))
        q = p
        while q < len(text) and not sep(text[q]):
            q += 1
        words.append(text[p:q])
        r = q
        while r < len(text) and sep(text[r]):
            r += 1
        rests.append('' if q == len(text) else ' ')
        p = r
    joined = ' '.join(words)
    at = []
    k = 0
    for w in words:
        at.append(k)
        k += len(w) + 1
    places = []
    g = 0
    while g < len(words):
        last, gs, end = g, None, at[g] + len(words[g])
        if not marked[g]:
            for e, found in matches(d, joined, at[g]):
                if e == len(joined) or joined[e] == ' ':
                    end, gs = e, found
            if gs is not None:
                while last + 1 < len(words) and at[last + 1] < end:
                    last += 1
        places.append([joined[at[g]:end], gs, rests[last], marked[g]])
        g = last + 1
    return places


def variants(groups, text, marks, words, option):
    d = dictionary(groups)
    places = places_words(d, text, marks) if words else places_characters(d, text, marks)
    if not places:
        return [('', '')]
    lists = [place_texts(own, gs, groups, option, keep) for own, gs, rest, keep in places]
    out = []

    def walk(i, text_so_far, marks_so_far):
        if i == len(places):
            out.append((text_so_far, marks_so_far))
            return
        rest = places[i][2]
        for t, m in lists[i]:
            walk(i + 1, text_so_far + t + rest, marks_so_far + str(m) * len(t) + '0' * len(rest))
    walk(0, '', '')
    return out


def main():
    rng = random.Random(112)
    vocabulary = ['ST', 'SAINT', 'STREET', 'N', 'NORTH', 'MT', 'MOUNT', 'AVE', 'AVENUE', 'OLD TOWN', 'OT',
                  'LOUIS', 'LA', 'S']
    fragments = ['ST', 'SAINT', 'LOUIS', 'N', 'NORTH', 'MT', 'STAR', 'AVE', 'OLD', 'TOWN', 'OT', 'st', 'Saint', 'LA']
    for _ in range(1500):
        groups = []
        for _ in range(rng.randrange(1, 4)):
            groups.append(rng.sample(vocabulary, rng.randrange(1, 4)))
        parts = [rng.choice(fragments) for _ in range(rng.randrange(0, 6))]
        text = ''
        for k, fragment in enumerate(parts):
            text += fragment
            if k + 1 < len(parts) or rng.random() < 0.2:
                text += rng.choice([' ', ' ', '  ', ', ', '.', ' . '])
        if rng.random() < 0.15:
            text = rng.choice([' ', ', ', '  ']) + text
        marks = [1 if rng.random() < 0.1 else 0 for _ in text]
        prefix = rng.choice(['', '', 'X ', 'ST '])
        words = rng.random() < 0.5
        option = rng.choice([ALL, PRIMARY, PRIMARY, ONLY])
        out = variants(groups, text, marks, words, option)
        print('%s | %d | %s | %s | %s | %s | %s' % (
            'w' if words else 'c', option, ';'.join(','.join(g) for g in groups), prefix, text,
            ''.join(str(m) for m in marks), ' / '.join('%s:%s' % v for v in out)))


if __name__ == '__main__':
    main()
