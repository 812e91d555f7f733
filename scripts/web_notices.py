#!/usr/bin/env python3
"""The site's NOTICES.txt: disctrail's licence, and the notices of what Emscripten puts
into the program's script and wasm, taken from Debian's copyright file of its emscripten
package: its own runtime (the script's JavaScript), and compiled into the wasm musl's C
library, LLVM's libc++, libc++abi and compiler-rt, and dlmalloc. Every paragraph of that
file whose files are among those is kept, with the licence texts they name.

    scripts/web_notices.py LICENSE DEBIAN_COPYRIGHT OUTPUT
"""
import fnmatch
import sys

# What of Emscripten's tree goes into the site: its runtime and these libraries.
SHIPPED = ['src/library.js', 'system/lib/libc/musl/src/string/memcpy.c', 'system/lib/libcxx/src/new.cpp',
           'system/lib/libcxxabi/src/cxa_handlers.cpp', 'system/lib/compiler-rt/lib/builtins/udivti3.c',
           'system/lib/dlmalloc.c']
SHIPPED_FOLDERS = ['system/lib/libc/musl/', 'system/lib/libcxx/', 'system/lib/libcxxabi/',
                   'system/lib/compiler-rt/']


def paragraphs(text):
    """The file's paragraphs, each a list of (field, value lines)."""
    found = []
    for block in text.split('\n\n'):
        fields = []
        for line in block.split('\n'):
            if line.startswith((' ', '\t')) and fields:
                fields[-1][1].append(line)
            elif ':' in line:
                name, value = line.split(':', 1)
                fields.append((name, [value.strip()] if value.strip() else []))
        if fields:
            found.append((block, fields))
    return found


def field(fields, name):
    for key, value in fields:
        if key == name:
            return value
    return None


def withText(block, fields):
    """A licence paragraph that only names a file of Debian's for its text (a web host has
    no /usr/share/common-licenses) with that text in full."""
    reference = field(fields, 'Reference')
    if not reference:
        return block
    with open(reference[0], encoding='utf-8') as file:
        return block + '\n\n' + file.read().rstrip('\n')


def covers(patterns):
    """Whether a paragraph's file patterns name what the site ships."""
    for pattern in patterns:
        if pattern == '*' or any(fnmatch.fnmatch(path, pattern) for path in SHIPPED):
            return True
        if any(pattern.startswith(folder) for folder in SHIPPED_FOLDERS):
            return True
    return False


def main(license_path, copyright_path, output_path):
    with open(copyright_path, encoding='utf-8') as file:
        found = paragraphs(file.read())
    kept = []
    named = set()
    for block, fields in found:
        files = field(fields, 'Files')
        if files is None:
            continue
        patterns = ' '.join(files).split()
        if covers(patterns):
            kept.append(block)
            licence = field(fields, 'License')
            if licence:
                for name in licence[0].replace('(', ' ').replace(')', ' ').split():
                    if name not in ('or', 'and', 'with'):
                        named.add(name)
                named.add(licence[0])
    texts = [withText(block, fields) for block, fields in found
             if field(fields, 'Files') is None and field(fields, 'License')
             and field(fields, 'License')[0] in named]
    with open(license_path, encoding='utf-8') as file:
        own = file.read()
    with open(output_path, 'w', encoding='utf-8') as out:
        out.write('What this site hands out, and under which licences\n'
                  '==================================================\n\n'
                  'disctrail.js, index.html and icon.png are disctrail, under the MIT licence\n'
                  'below. disctrail.js also carries what Emscripten, which built it, puts into every\n'
                  'program: its runtime in JavaScript, and compiled into the WebAssembly inside the\n'
                  "script, musl's C library, LLVM's libc++, libc++abi and compiler-rt, and dlmalloc.\n"
                  'Their notices follow, as Debian records them for its emscripten package.\n\n'
                  '-- disctrail ' + '-' * 66 + '\n\n' + own + '\n'
                  '-- Emscripten and the libraries it compiles in ' + '-' * 32 + '\n\n')
        out.write('\n\n'.join(kept + texts) + '\n')


if __name__ == '__main__':
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
