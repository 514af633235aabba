#!/usr/bin/env python3
"""Every installed header compiles on its own, none includes a private one,
and the installed set is exactly the public interface.

    check_installed_headers.py <installed-prefix> <source-dir> <libdir>

The public interface is every header of the public API's areas
(qt_api/*/include, but their internal/ folders), the library's gavlin/
header and the projection engine's C headers, with every module header they
include, directly or not; a header of a module that none of them includes is
not installed.

Each header under <prefix>/include/gavlin is included alone in a translation
unit and compiled (syntax only, -Wall -Wextra -Werror) with the flags of the
installed gavlin.pc, so a header that leans on another being included first,
or on a folder of the build, fails here as it would in an application.
The projection engine's headers are C headers (but for its C++ wrapper
classes, pe/*_wrappers.h) and compile as C as well.
A header that names a private header of a module (one under its src/ or an
internal/ folder) fails with that name even when the compiler would find
some other file of that name.
"""
import concurrent.futures
import os
import re
import shlex
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.MULTILINE)


def private_headers(source_dir):
    """Names by which a module's private headers are included: their paths below src/."""
    names = set()
    for top, dirs, files in os.walk(source_dir):
        dirs[:] = [d for d in dirs if d not in ('build', '.git', 'tests', 'bench')]
        if os.path.basename(top) != 'src':
            continue
        for inner, _, inner_files in os.walk(top):
            for f in inner_files:
                if f.endswith(('.h', '.hpp')):
                    names.add(os.path.relpath(os.path.join(inner, f), top))
        dirs[:] = []
    return names


COMPILERS = {'C++': ['g++', '-std=c++17', '-x', 'c++'], 'C': ['gcc', '-std=c11', '-x', 'c']}


def is_c_header(header):
    return header.startswith('pe/') and not header.endswith('_wrappers.h')


PUBLIC_ROOTS = re.compile(r'^(qt_api/.+|gavlin|projection_engine)$')


def module_include_dirs(source_dir):
    """{module folder: its include/ folder} for every module of the tree."""
    found = {}
    for top, dirs, _ in os.walk(source_dir):
        dirs[:] = sorted(d for d in dirs if d not in ('build', '.git', 'tests', 'bench', 'examples', 'src'))
        if 'include' in dirs:
            found[os.path.relpath(top, source_dir)] = os.path.join(top, 'include')
    return found


def headers_below(root):
    return {os.path.relpath(os.path.join(top, f), root)
            for top, dirs, files in os.walk(root) for f in files
            if f.endswith(('.h', '.hpp')) and '/internal/' not in '/' + os.path.relpath(os.path.join(top, f), root)}


def interface_problems(installed_root, headers, source_dir):
    """What is missing from, or more than, the public interface and its closure."""
    modules = module_include_dirs(source_dir)
    everything = set()
    for include in modules.values():
        everything |= headers_below(include)
    roots = set()
    for folder, include in modules.items():
        if PUBLIC_ROOTS.match(folder):
            roots |= headers_below(include)
    installed = set(headers)
    problems = ['public header %s is not installed' % h for h in sorted(roots - installed)]
    included = set()
    for header in headers:
        with open(os.path.join(installed_root, header), encoding='utf-8') as f:
            for _, name in INCLUDE.findall(f.read()):
                beside = os.path.normpath(os.path.join(os.path.dirname(header), name))
                for candidate in (beside, name):
                    if candidate in everything:
                        included.add(candidate)
                        if candidate not in installed:
                            problems.append('%s includes %s, which is not installed' % (header, candidate))
                        break
    for header in sorted(installed - roots - included):
        problems.append('%s is installed though no public header includes it' % header)
    return problems


def compile_alone(header, language, flags):
    unit = '#include <%s>\n' % header
    result = subprocess.run(COMPILERS[language] + ['-fPIC', '-fsyntax-only', '-Wall', '-Wextra', '-Werror', '-']
                            + flags, input=unit, capture_output=True, text=True)
    return header, language, result.returncode, result.stderr


def main():
    prefix, source_dir, libdir = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[3]
    root = os.path.join(prefix, 'include', 'gavlin')
    env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(prefix, libdir, 'pkgconfig'))
    flags = shlex.split(subprocess.run(['pkg-config', '--cflags', 'gavlin'], env=env, check=True,
                                       capture_output=True, text=True).stdout)
    if any(source_dir in f for f in flags):
        print('FAIL: gavlin.pc names the source tree: %s' % ' '.join(flags))
        return 1

    headers = sorted(os.path.relpath(os.path.join(top, f), root)
                     for top, _, files in os.walk(root) for f in files)
    private = private_headers(source_dir)
    failures = []
    for header in headers:
        with open(os.path.join(root, header), encoding='utf-8') as f:
            text = f.read()
        for _, name in INCLUDE.findall(text):
            beside = os.path.normpath(os.path.join(os.path.dirname(header), name))
            installed = os.path.exists(os.path.join(root, name)) or os.path.exists(os.path.join(root, beside))
            internal = '/internal/' in '/' + name
            if not installed and (internal or name in private or os.path.basename(name) in private):
                failures.append('%s includes the private header "%s"' % (header, name))

    failures += interface_problems(root, headers, source_dir)

    units = [(h, 'C++') for h in headers] + [(h, 'C') for h in headers if is_c_header(h)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for header, language, code, errors in pool.map(lambda u: compile_alone(u[0], u[1], flags), units):
            if code != 0:
                failures.append('%s does not compile on its own as %s:\n%s' % (header, language, errors[:2000]))

    for failure in failures:
        print('FAIL: ' + failure)
    print('%d installed headers (%d of them C headers), %d failure(s)'
          % (len(headers), sum(is_c_header(h) for h in headers), len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
