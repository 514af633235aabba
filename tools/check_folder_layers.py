#!/usr/bin/env python3
"""Prints the include graph between the folders of a module's source tree and
fails (exit 1) when the folders do not stack in layers.

A module whose sources are split by stage keeps that split readable only if a
folder can be read, tested and changed knowing just the folders below it; this
check keeps it so for every module that asks. A file in folder A depends on
folder B when it
  - includes one of B's own headers ("B/name.h"), or
  - includes a shared header (given with --shared) and uses a name matching
    --names that header declares and a source file of B defines.
The second rule catches a folder reaching another through headers that every
folder may include (the projection engine's public C headers). Names a file
declares weak (__attribute__((weak))) are late-bound hooks that work without
the other folder and do not count.

With --areas the folders are the areas of a library tree whose headers are
included by their path below the area's include/ folder (qt_api/map.h): an
area is any folder holding an include/ folder (a nested one, core/tasks, is
an area of its own), its files are those under its include/ and src/, and a
file depends on area B when it includes one of B's headers. A file that
includes a header from another area's src/ fails the check: headers that
areas share live under include/ (include/qt_api/internal/ for the private
ones).

With --readme-rules each folder's README.md says what it may use, in a line
"Uses: a, b" (or "Uses: nothing"); an edge it does not allow fails the check.
A cycle fails unless the README.md of the source root keeps it, in a line
"Cycle kept: a, b" followed by the reason it cannot be broken by moving files.

Usage:
  check_folder_layers.py SRC [--shared PREFIX=DIR]... [--names REGEX]
                         [--skip FOLDER]... [--areas] [--readme-rules] [--verbose]
(--verbose lists the reasons for every edge.)
"""
import argparse
import collections
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z_0-9]+)/([^"]+)"', re.M)


def strip_comments_and_strings(text):
    text = re.sub(r'/\*.*?\*/', ' ', text, flags=re.S)
    text = re.sub(r'//[^\n]*', ' ', text)
    return re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)


def read_sources(src):
    files = {}
    for folder, _, names in os.walk(src):
        for name in names:
            if name.endswith(('.h', '.cpp', '.c')):
                path = os.path.join(folder, name)
                with open(path, encoding='utf-8', errors='replace') as f:
                    files[os.path.relpath(path, src).replace(os.sep, '/')] = f.read()
    return files


def folder_graph(src, shared_dirs, names_pattern, skipped):
    files = read_sources(src)
    code = {rel: strip_comments_and_strings(text) for rel, text in files.items()}
    folders = sorted({rel.split('/')[0] for rel in files if '/' in rel} - skipped)
    shared_prefixes = {prefix for prefix, _ in shared_dirs}

    name_re = re.compile(r'\b' + names_pattern) if names_pattern else None
    owners = collections.defaultdict(set)
    declared = {}
    weak_re = None
    if name_re:
        function_def = re.compile(
            r'^(?!static\b)[A-Za-z_][\w:<>,\*& ]*?\b(' + names_pattern + r')\s*\([^;{}]*?\)\s*\{', re.M)
        variable_def = re.compile(
            r'^(?!static\b)(?:extern\s+)?(?:const\s+)?\w+\s*(?:\*\s*)?(?:const\s+)?\b(' + names_pattern +
            r')\s*(?:\[[^\]]*\])*\s*=', re.M)
        weak_re = re.compile(r'\b(' + names_pattern + r')\s*\([^;]*\)\s*__attribute__\s*\(\(\s*weak\s*\)\)')
        for rel, text in code.items():
            if rel.endswith(('.cpp', '.c')) and '/' in rel:
                for m in list(function_def.finditer(text)) + list(variable_def.finditer(text)):
                    owners[m.group(1)].add(rel.split('/')[0])
        for prefix, directory in shared_dirs:
            for name in os.listdir(directory):
                with open(os.path.join(directory, name), encoding='utf-8', errors='replace') as f:
                    declared[prefix + '/' + name] = set(name_re.findall(strip_comments_and_strings(f.read())))

    edges = {a: collections.defaultdict(list) for a in folders}
    for rel, text in sorted(files.items()):
        a = rel.split('/')[0]
        if '/' not in rel or a in skipped:
            continue
        used = set()
        if name_re:
            used = set(name_re.findall(code[rel])) - set(weak_re.findall(code[rel]))
        for m in INCLUDE.finditer(text):
            header = m.group(1) + '/' + m.group(2)
            if m.group(1) in shared_prefixes:
                for name in sorted(used & declared.get(header, set())):
                    for b in owners.get(name, ()):
                        if b != a:
                            edges[a][b].append('%s includes %s for %s' % (rel, header, name))
            elif m.group(1) != a and m.group(1) in edges:
                edges[a][m.group(1)].append('%s includes %s' % (rel, header))
    return folders, edges


QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def area_graph(src, skipped):
    """(areas, edges, private reaches) of a tree of areas with include/ folders."""
    areas = []
    for folder, dirs, _ in os.walk(src):
        dirs.sort()
        if 'include' in dirs:
            rel = os.path.relpath(folder, src).replace(os.sep, '/')
            if rel != '.' and rel not in skipped:
                areas.append(rel)
    deepest_first = sorted(areas, key=len, reverse=True)

    def area_of(rel):
        return next((a for a in deepest_first if rel.startswith(a + '/')), None)

    public, private = collections.defaultdict(set), collections.defaultdict(set)
    files = {}
    for a in areas:
        for part, index in (('include', public), ('src', private)):
            base = os.path.join(src, a, part)
            for folder, _, names in os.walk(base):
                for name in names:
                    if not name.endswith(('.h', '.cpp', '.c')):
                        continue
                    path = os.path.join(folder, name)
                    rel = os.path.relpath(path, src).replace(os.sep, '/')
                    if area_of(rel) != a:
                        continue
                    index[os.path.relpath(path, base).replace(os.sep, '/')].add(a)
                    with open(path, encoding='utf-8', errors='replace') as f:
                        files[rel] = (a, f.read())

    edges = {a: collections.defaultdict(list) for a in areas}
    reaches = []
    for rel, (a, text) in sorted(files.items()):
        for m in QUOTED_INCLUDE.finditer(strip_block_comments(text)):
            header = m.group(1)
            if a in public.get(header, ()) or a in private.get(header, ()):
                continue
            for b in sorted(public.get(header, ())):
                edges[a][b].append('%s includes %s' % (rel, header))
            if header not in public:
                for b in sorted(private.get(header, ())):
                    edges[a][b].append('%s includes %s' % (rel, header))
                    reaches.append('%s includes "%s" from %s/src/' % (rel, header, b))
    return areas, edges, reaches


def strip_block_comments(text):
    return re.sub(r'/\*.*?\*/', ' ', text, flags=re.S)


def cycles(folders, edges):
    """Strongly connected components of more than one folder (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for v in folders:
        if v not in index:
            visit(v)
    return found


def folder_list(text):
    return {w for w in re.split(r'[\s,`]+', text.strip().rstrip('.')) if w and w != 'nothing'}


def readme_rules(src, folders):
    """(allowed uses per folder, kept cycles, problems found reading them)."""
    allowed, problems = {}, []
    for a in folders:
        path = os.path.join(src, a, 'README.md')
        uses = None
        if os.path.exists(path):
            with open(path, encoding='utf-8') as f:
                for line in f:
                    m = re.match(r'\s*Uses:\s*(.*)$', line)
                    if m:
                        uses = folder_list(m.group(1))
                        break
        if uses is None:
            problems.append('%s has no README.md with a "Uses:" line' % a)
            uses = set()
        unknown = sorted(uses - set(folders))
        if unknown:
            problems.append('%s/README.md names unknown folders: %s' % (a, ', '.join(unknown)))
        allowed[a] = uses
    kept = []
    root = os.path.join(src, 'README.md')
    if os.path.exists(root):
        with open(root, encoding='utf-8') as f:
            for line in f:
                m = re.search(r'Cycle kept:\s*([\w ,`]+?)\s*(?:[\u2014:-]|$)', line)
                if m:
                    kept.append(sorted(folder_list(m.group(1))))
    return allowed, kept, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('src')
    parser.add_argument('--shared', action='append', default=[], metavar='PREFIX=DIR')
    parser.add_argument('--names', default='')
    parser.add_argument('--skip', action='append', default=[])
    parser.add_argument('--areas', action='store_true')
    parser.add_argument('--readme-rules', action='store_true')
    parser.add_argument('--verbose', action='store_true')
    args = parser.parse_args()

    src = os.path.abspath(args.src)
    shared_dirs = [tuple(s.split('=', 1)) for s in args.shared]
    shared_dirs = [(p, os.path.abspath(d)) for p, d in shared_dirs]
    reaches = []
    if args.areas:
        folders, edges, reaches = area_graph(src, set(args.skip))
    else:
        folders, edges = folder_graph(src, shared_dirs, args.names, set(args.skip))
    for a in folders:
        print('%s -> %s' % (a, ', '.join(sorted(edges[a])) or '(none)'))
        if args.verbose:
            for b in sorted(edges[a]):
                for reason in edges[a][b]:
                    print('    %s' % reason)

    failed = False
    for reach in reaches:
        failed = True
        print('\nPRIVATE HEADER OF ANOTHER AREA: %s' % reach)
    kept = []
    if args.readme_rules:
        allowed, kept, problems = readme_rules(src, folders)
        for p in problems:
            print('\nREADME: %s' % p)
            failed = True
        for a in folders:
            for b in sorted(set(edges[a]) - allowed[a]):
                failed = True
                print('\nNOT ALLOWED: %s uses %s, which %s/README.md does not list' % (a, b, a))
                for reason in edges[a][b][:3]:
                    print('  %s' % reason)

    found = cycles(folders, edges)
    for component in found:
        if component in kept:
            print('\ncycle kept (see README.md): %s' % ', '.join(component))
            continue
        failed = True
        print('\nCYCLE among: %s' % ', '.join(component))
        for a in component:
            for b in component:
                for reason in edges[a].get(b, [])[:3]:
                    print('  %s -> %s: %s' % (a, b, reason))
    if failed:
        return 1
    print('\nfolders stack in layers (%d folders)' % len(folders))
    return 0


if __name__ == '__main__':
    sys.exit(main())
