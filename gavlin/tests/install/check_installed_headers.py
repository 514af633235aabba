#!/usr/bin/env python3
"""Every installed header compiles on its own, and none includes a private one.

    check_installed_headers.py <installed-prefix> <source-dir> <libdir>

Each header under <prefix>/include/gavlin is included alone in a translation
unit and compiled (syntax only, -Wall -Wextra -Werror) with the flags of the
installed gavlin.pc, so a header that leans on another being included first,
or on a folder of the build, fails here as it would in an application.
The projection engine's headers are C headers (but for its C++ wrapper
classes, pe/*_wrappers.h) and compile as C as well.
A header that names a private header of a module (one under its src/, where
internal/ lives too) fails with that name even when the compiler would find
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
            if not installed and (name in private or os.path.basename(name) in private):
                failures.append('%s includes the private header "%s"' % (header, name))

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
