#!/usr/bin/env python3
"""Generate the message-number header and the "en" message table.

Input:  tools/data/messages_en.txt             (lines of: number "text"; ...)
Output: include/pe/pe_messages_generated.h     (enum of named message numbers)
        src/errors/messages_en_generated.cpp   (the "en" language table)

Run from anywhere:  python3 tools/gen_messages.py [--out DIR]
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_generated  # noqa: E402

pe_generated.setup(__doc__.splitlines()[0], needs_epsg=False)
with open(pe_generated.source_input('tools/data/messages_en.txt'), encoding='utf-8') as f:
    items = re.findall(r'(\d+) "([^"]*)"', f.read())
items = [(int(n), s) for n, s in items]

def ident(text):
    s = text.upper()
    s = s.replace('<=', ' LE ').replace('>=', ' GE ').replace('!=', ' NE ')
    s = s.replace('<', ' LT ').replace('>', ' GT ').replace('/', ' ')
    s = re.sub(r"[^A-Z0-9]+", '_', s).strip('_')
    return 'PE_ERR_' + s

names = {}
seen = {}
for n, s in items:
    base = ident(s)
    if base in seen:
        base = '%s_%d' % (base, n)
    seen[base] = n
    names[n] = base

SOURCE = 'tools/data/messages_en.txt'
text = pe_generated.banner('gen_messages.py', SOURCE, ' *').replace(' *', '/*', 1)
text = text[:-1] + ' */\n'
text += '/* Message numbers of the engine. */\n'
text += '#ifndef PE_MESSAGES_GENERATED_H\n#define PE_MESSAGES_GENERATED_H\n\n'
text += 'enum pe_message_number {\n'
for n, s in items:
    text += '  %s = %d, /* "%s" */\n' % (names[n], n, s.replace('*/', '* /'))
text += '  PE_ERR_LAST_MESSAGE = -1\n};\n\n#endif\n'
pe_generated.write('include/pe/pe_messages_generated.h', text)

text = pe_generated.banner('gen_messages.py', SOURCE)
text += '// The "en" message table.\n'
text += '#include "errors/messages.h"\n\n'
text += 'namespace {\nconst pe_message_entry en_entries[] = {\n'
for n, s in items:
    text += '    {%d, "%s"},\n' % (n, s.replace('\\', '\\\\').replace('"', '\\"'))
text += '    {-1, nullptr},\n};\n}  // namespace\n\n'
text += 'extern const pe_language_table pe_language_en = {"en", en_entries, %d};\n' % len(items)
pe_generated.write('src/errors/messages_en_generated.cpp', text)
print('messages:', len(items))
