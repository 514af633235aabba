#!/usr/bin/python3
# Writes tests/data/graphic_attributes.txt: attribute JSON texts, the
# declared field types they are read with, and the kind and value each
# member must be stored as (or the error the read must raise). The values
# come from Python's own json and uuid modules, with the field-type rules
# below as data, so the C++ reader is checked against an independent
# reading. The tests only read the committed file.
#   /usr/bin/python3 tools/gen_graphic_attributes.py > tests/data/graphic_attributes.txt
# Line format (tab separated): "case NAME", "input TEXT", "field NAME TYPE",
# "expect NAME KIND VALUE", "raises MESSAGE", "end". Kinds are the Variant
# kind codes; VALUE is the text, the decimal integer, the float's repr, 1/0,
# the canonical UUID, or "-" for null, unknown and empty.
import json
import struct
import uuid

STRING, I16, U16, I32, U32, DOUBLE, I64, U64, BOOL, FLOAT, DATE, SKIP, UUID, UNKNOWN, EMPTY, NULL = range(16)


class Big(float):
    """An integer past the signed 64-bit range: a double token that still
    knows its digits (an unsigned 64-bit type keeps their bits)."""

    def __new__(cls, text):
        self = super().__new__(cls, text)
        self.digits = int(text)
        return self


def token(value):
    """The parser's token class of a json.loads value (with hooks below)."""
    if isinstance(value, tuple):
        kind, text = value
        if kind == 'int':
            n = int(text)
            if -2**31 <= n < 2**31:
                return 'int32', n
            if -2**63 <= n < 2**63:
                return 'int64', n
            return 'double', Big(text)
        return 'double', float(text)
    if value is None:
        return 'null', None
    if value is True or value is False:
        return 'bool', value
    if isinstance(value, str):
        return 'string', value
    return 'container', None


def load(text):
    return json.loads(text, parse_int=lambda s: ('int', s), parse_float=lambda s: ('float', s),
                      parse_constant=lambda s: ('float', 'nan'), object_pairs_hook=list)


def integer(tok, value):
    if tok in ('int32', 'int64'):
        return value
    if tok == 'string':
        return int(value)
    if isinstance(value, Big) and value.digits >= 0:
        return value.digits
    if tok == 'double' and value == int(value):
        return int(value)
    raise ValueError('not an integer')


def as_bool(tok, value):
    if tok == 'bool':
        return value
    if tok in ('int32', 'int64', 'double'):
        return value != 0
    if tok == 'string':
        return not (value == '0' or value.lower() == 'false')
    return True


def typed(kind, tok, value):
    """(kind, value) stored for a declared type, or None when nothing is."""
    if kind == STRING:
        return STRING, value
    if kind in (I16, U16):
        v = integer(tok, value) % 2**16
        return kind, v - 2**16 if kind == I16 and v >= 2**15 else v
    if kind == I32:
        return I32, integer(tok, value)
    if kind == U32:
        return U32, integer(tok, value) % 2**32
    if kind == I64:
        return I64, integer(tok, value)
    if kind == U64:
        return U64, integer(tok, value) % 2**64
    if kind in (DOUBLE, DATE):
        return kind, float(value)
    if kind == FLOAT:
        return FLOAT, struct.unpack('f', struct.pack('f', float(value)))[0]
    if kind == BOOL:
        return BOOL, as_bool(tok, value)
    if kind == UUID:
        try:
            return UUID, str(uuid.UUID(value))
        except ValueError:
            raise RuntimeError('invalid uuid string')
    if kind in (UNKNOWN, EMPTY):
        return kind, None
    return None


def untyped(tok, value):
    return {'string': (STRING, value), 'int32': (I32, value), 'int64': (I64, value),
            'double': (DOUBLE, value), 'bool': (BOOL, value), 'null': (NULL, None)}.get(tok)


def read(text, fields):
    doc = load(text)
    out = {}
    if not isinstance(doc, list) or (doc and not isinstance(doc[0], tuple)):
        return out
    for name, raw in doc:
        tok, value = token(raw)
        if not fields:
            got = untyped(tok, value)
        elif tok == 'null':
            got = (NULL, None)
        elif name in fields:
            got = typed(fields[name], tok, value)
        else:
            got = None
        if got is not None:
            out[name] = got
    return out


def show(kind, value):
    if value is None:
        return '-'
    if kind == BOOL:
        return '1' if value else '0'
    if kind in (DOUBLE, FLOAT, DATE):
        return repr(float(value))
    return str(value)


CASES = [
    ('every token kind untyped',
     '{"s": "caf\\u00e9", "i": 42, "big": 8589934592, "f": 2.5, "t": true, "n0": false, "z": null}', {}),
    ('containers are skipped, later members read',
     '{"a": 1, "o": {"x": [1, {"y": 2}]}, "arr": [[], {}], "b": "after"}', {}),
    ('integer edges pick the token',
     '{"max32": 2147483647, "over32": 2147483648, "min32": -2147483648, "under32": -2147483649,'
     ' "max64": 9223372036854775807, "over64": 9223372036854775808, "exp": 1e3, "neg": -0.0}', {}),
    ('last of two members wins', '{"k": 1, "k": "two"}', {}),
    ('names keep their case', '{"Name": 1, "name": 2}', {}),
    ('declared narrow integers keep their low bits',
     '{"a": 70000, "b": 70000, "c": -1, "d": "123", "e": 3000000000, "f": -1, "g": 4294967297}',
     {'a': I16, 'b': U16, 'c': U16, 'd': I32, 'e': U32, 'f': U32, 'g': U32}),
    ('declared wide integers',
     '{"a": 9223372036854775807, "b": 18446744073709551615, "c": -1, "d": 5}',
     {'a': I64, 'b': U64, 'c': U64, 'd': I64}),
    ('declared fractions, floats and dates',
     '{"d": 1, "f": 0.1, "t": 1700000000123, "s": "2.5", "nan": NaN}',
     {'d': DOUBLE, 'f': FLOAT, 't': DATE, 's': DOUBLE, 'nan': DOUBLE}),
    ('declared bools',
     '{"a": 0, "b": "false", "c": "FALSE", "d": "0", "e": false, "f": true, "g": 2, "h": "true", "i": -0.5}',
     {k: BOOL for k in 'abcdefghi'}),
    ('undeclared members only as null',
     '{"known": "x", "other": "y", "gone": [1], "nil": null, "nilknown": null}',
     {'known': STRING, 'nilknown': I32}),
    ('kinds that keep no value or no content',
     '{"skip": 1, "unk": {"deep": 1}, "emp": [1, 2], "high": 5, "after": "ok"}',
     {'skip': SKIP, 'unk': UNKNOWN, 'emp': EMPTY, 'high': 20, 'after': STRING}),
    ('uuid text', '{"u": "{0123ABCD-4567-89ab-cdef-0123456789AB}", "v": "00000000-0000-0000-0000-000000000000"}',
     {'u': UUID, 'v': UUID}),
    ('empty uuid text raises', '{"u": ""}', {'u': UUID}),
    ('top-level array reads as nothing', '[{"a": 1}]', {}),
    ('empty object', '{}', {'a': I32}),
]


def main():
    for name, text, fields in CASES:
        print('case\t' + name)
        print('input\t' + text)
        for field, kind in fields.items():
            print('field\t%s\t%d' % (field, kind))
        try:
            result = read(text, fields)
        except RuntimeError as error:
            print('raises\t' + str(error))
        else:
            for member, (kind, value) in sorted(result.items(), key=lambda kv: kv[0].encode()):
                print('expect\t%s\t%d\t%s' % (member, kind, show(kind, value)))
        print('end')


main()
