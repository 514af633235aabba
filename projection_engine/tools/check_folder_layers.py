#!/usr/bin/env python3
"""Prints the include graph between the folders of projection_engine/src and
fails (exit 1) when the graph has a cycle.

The folders are meant to stack in layers, so that a folder can be read,
tested and changed knowing only the folders below it. A file in folder A
depends on folder B when it
  - includes one of B's own headers ("B/name.h"), or
  - includes a shared header (pe/... or internal/...) and uses a pe_ name
    that header declares and a source file of B defines.
The second rule is what catches a folder reaching another through the public
headers. Names a file declares weak (__attribute__((weak))) are late-bound
hooks that work without the other folder and do not count.

Usage: check_folder_layers.py [--verbose]   (--verbose lists the reasons)
"""
import collections
import os
import re
import sys

ENGINE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ENGINE, 'src')
SHARED_DIRS = (('pe', os.path.join(ENGINE, 'include', 'pe')), ('internal', os.path.join(SRC, 'internal')))

INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z_0-9]+)/([^"]+)"', re.M)
NAME = re.compile(r'\bpe_\w+')
# Definitions at file level: functions (a parameter list, then a body) and
# initialised variables; static ones are private to their file.
FUNCTION_DEF = re.compile(r'^(?!static\b)[A-Za-z_][\w:<>,\*& ]*?\b(pe_\w+)\s*\([^;{}]*?\)\s*\{', re.M)
VARIABLE_DEF = re.compile(
    r'^(?!static\b)(?:extern\s+)?(?:const\s+)?\w+\s*(?:\*\s*)?(?:const\s+)?\b(pe_\w+)\s*(?:\[[^\]]*\])*\s*=', re.M)
WEAK = re.compile(r'\b(pe_\w+)\s*\([^;]*\)\s*__attribute__\s*\(\(\s*weak\s*\)\)')


def strip_comments_and_strings(text):
    text = re.sub(r'/\*.*?\*/', ' ', text, flags=re.S)
    text = re.sub(r'//[^\n]*', ' ', text)
    return re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)


def read_sources():
    files = {}
    for folder, _, names in os.walk(SRC):
        for name in names:
            if name.endswith(('.h', '.cpp', '.c')):
                path = os.path.join(folder, name)
                with open(path, encoding='utf-8', errors='replace') as f:
                    files[os.path.relpath(path, SRC).replace(os.sep, '/')] = f.read()
    return files


def folder_graph():
    files = read_sources()
    code = {rel: strip_comments_and_strings(text) for rel, text in files.items()}
    folders = sorted({rel.split('/')[0] for rel in files if '/' in rel} - {'internal'})

    owners = collections.defaultdict(set)
    for rel, text in code.items():
        if rel.endswith(('.cpp', '.c')) and '/' in rel:
            for m in list(FUNCTION_DEF.finditer(text)) + list(VARIABLE_DEF.finditer(text)):
                owners[m.group(1)].add(rel.split('/')[0])

    declared = {}
    for prefix, directory in SHARED_DIRS:
        for name in os.listdir(directory):
            with open(os.path.join(directory, name), encoding='utf-8', errors='replace') as f:
                declared[prefix + '/' + name] = set(NAME.findall(strip_comments_and_strings(f.read())))

    edges = {a: collections.defaultdict(list) for a in folders}
    for rel, text in sorted(files.items()):
        a = rel.split('/')[0]
        if '/' not in rel or a == 'internal':
            continue
        used = set(NAME.findall(code[rel])) - set(WEAK.findall(code[rel]))
        for m in INCLUDE.finditer(text):
            header = m.group(1) + '/' + m.group(2)
            if m.group(1) in ('pe', 'internal'):
                for name in sorted(used & declared.get(header, set())):
                    for b in owners.get(name, ()):
                        if b != a:
                            edges[a][b].append('%s includes %s for %s' % (rel, header, name))
            elif m.group(1) != a and m.group(1) in edges:
                edges[a][m.group(1)].append('%s includes %s' % (rel, header))
    return folders, edges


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


def main():
    verbose = '--verbose' in sys.argv[1:]
    folders, edges = folder_graph()
    for a in folders:
        print('%s -> %s' % (a, ', '.join(sorted(edges[a])) or '(none)'))
        if verbose:
            for b in sorted(edges[a]):
                for reason in edges[a][b]:
                    print('    %s' % reason)
    found = cycles(folders, edges)
    for component in found:
        print('\nCYCLE among: %s' % ', '.join(component))
        for a in component:
            for b in component:
                for reason in edges[a].get(b, [])[:3]:
                    print('  %s -> %s: %s' % (a, b, reason))
    if found:
        return 1
    print('\nno cycles among %d folders' % len(folders))
    return 0


if __name__ == '__main__':
    sys.exit(main())
