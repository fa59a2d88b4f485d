#!/usr/bin/env python3
r"""The name tables' committed data files and the C++ the build makes of them.

The generator (generate_name_tables.py) writes, in ../tables/:
  name_keys.txt      the 884 keys in code-unit order, one a line
  names_<loc>.tsv    one row a key, in key order: the key, a tab, its text

A text is kept byte for byte; only the characters that would break the row
are escaped: a backslash as \\, a tab as \t, a line feed as \n, a carriage
return as \r and any other control character as \xHH. Rows end in a line
feed and nothing else.

The build runs this file on each of them (see ../CMakeLists.txt):
  name_table_files.py KEYS OUT.cpp           the key table
  name_table_files.py KEYS TABLE.tsv OUT.cpp a locale's table
and compiles what it writes, so the program's tables are constant data as
before, and only the data files are committed.
"""
import os
import re
import sys
import unicodedata

KEY_COUNT = 884

# The characters a text escapes in a data file, and what stands for them.
_ESCAPES = {'\\': '\\\\', '\t': '\\t', '\n': '\\n', '\r': '\\r'}
_UNESCAPES = {value[1]: key for key, value in _ESCAPES.items()}
_ESCAPED = re.compile(r'\\(?:x([0-9A-F]{2})|(.))', re.DOTALL)


class TableError(Exception):
    """A data file that does not hold what the tables need."""


def escape_text(text):
    out = []
    for ch in text:
        if ch in _ESCAPES:
            out.append(_ESCAPES[ch])
        elif ord(ch) < 0x20 or ord(ch) == 0x7F:
            out.append('\\x%02X' % ord(ch))
        else:
            out.append(ch)
    return ''.join(out)


def unescape_text(field, where):
    def replace(match):
        if match.group(1) is not None:
            return chr(int(match.group(1), 16))
        if match.group(2) in _UNESCAPES:
            return _UNESCAPES[match.group(2)]
        raise TableError('%s: unknown escape \\%s' % (where, match.group(2)))

    # A lone backslash at the end escapes nothing: the pattern would pass it over.
    if (len(field) - len(field.rstrip('\\'))) % 2:
        raise TableError('%s: a backslash ends the text' % where)
    return _ESCAPED.sub(replace, field)


def _read_rows(path):
    try:
        with open(path, encoding='utf-8', newline='') as f:
            content = f.read()
    except (OSError, UnicodeDecodeError) as error:
        raise TableError('%s: %s' % (path, error))
    if not content.endswith('\n'):
        raise TableError('%s: the last row does not end in a line feed' % path)
    # Only a line feed ends a row: the texts hold characters that other
    # line splitting would take for line ends (U+2028, U+0085).
    return content[:-1].split('\n')


def write_keys(path, keys):
    with open(path, 'w', encoding='utf-8', newline='') as f:
        f.write(''.join(key + '\n' for key in keys))


def write_texts(path, keys, texts):
    with open(path, 'w', encoding='utf-8', newline='') as f:
        f.write(''.join('%s\t%s\n' % (key, escape_text(text)) for key, text in zip(keys, texts)))


def read_keys(path):
    keys = _read_rows(path)
    if len(keys) != KEY_COUNT:
        raise TableError('%s: %d keys, not %d' % (path, len(keys), KEY_COUNT))
    for number, key in enumerate(keys, 1):
        if not re.fullmatch(r'[A-Za-z0-9_]+', key):
            raise TableError('%s:%d: not a key: %r' % (path, number, key))
    if keys != sorted(keys):
        raise TableError('%s: the keys are not in code-unit order' % path)
    return keys


def read_texts(path, keys):
    rows = _read_rows(path)
    if len(rows) != len(keys):
        raise TableError('%s: %d rows, not %d' % (path, len(rows), len(keys)))
    texts = []
    for number, (row, key) in enumerate(zip(rows, keys), 1):
        where = '%s:%d' % (path, number)
        row_key, tab, field = row.partition('\t')
        if not tab or row_key != key:
            raise TableError('%s: the row of %s expected, found %r' % (where, key, row[:40]))
        text = unescape_text(field, where)
        if not text:
            raise TableError('%s: %s has no text' % (where, key))
        texts.append(text)
    return texts


def cpp_literal(text):
    out = []
    for ch in text:
        cat = unicodedata.category(ch)
        if ch in '"\\':
            out.append('\\' + ch)
        elif ord(ch) < 0x20 or (ord(ch) > 0x7e and (cat.startswith('C') or cat.startswith('Z')
                                                   or cat.startswith('M'))):
            # Invisible and combining characters are spelled out, so that the
            # source shows them and no editor folds them away.
            out.append('\\u%04X' % ord(ch) if ord(ch) <= 0xFFFF else '\\U%08X' % ord(ch))
        else:
            out.append(ch)
    return '"' + ''.join(out) + '"'


def _source(source_name, ident, lines):
    return '\n'.join([
        '// Generated from app/l10n/names/tables/%s by' % source_name,
        '// app/l10n/names/codegen/name_table_files.py: do not edit.\n',
        '#include "app/l10n/names/name_table_data.h"\n',
        'namespace lirva::app::l10n::names::data {\n',
        '// clang-format off',
        'const NameTexts %s = {{' % ident,
    ] + lines + [
        '}};',
        '// clang-format on\n',
        '} // namespace lirva::app::l10n::names::data',
    ]) + '\n'


def keys_source(keys_path, keys):
    return _source(os.path.basename(keys_path), 'kNameKeys', ['    "%s",' % key for key in keys])


def table_ident(table_path):
    # names_zh_Hant.tsv -> kZhHantNames
    locale = os.path.basename(table_path)[len('names_'):-len('.tsv')]
    return 'k' + ''.join(part.capitalize() for part in locale.split('_')) + 'Names'


def texts_source(table_path, keys, texts):
    return _source(os.path.basename(table_path), table_ident(table_path),
                   ['    %s, // %s' % (cpp_literal(text), key) for key, text in zip(keys, texts)])


def main(argv):
    if len(argv) not in (2, 3):
        sys.exit('usage: name_table_files.py KEYS [TABLE.tsv] OUT.cpp')
    try:
        keys = read_keys(argv[0])
        if len(argv) == 2:
            source = keys_source(argv[0], keys)
        else:
            if not re.fullmatch(r'names_[A-Za-z_]+\.tsv', os.path.basename(argv[1])):
                raise TableError('%s: not a names_<locale>.tsv file' % argv[1])
            source = texts_source(argv[1], keys, read_texts(argv[1], keys))
    except TableError as error:
        sys.exit('name table: %s' % error)
    with open(argv[-1], 'w', encoding='utf-8', newline='') as f:
        f.write(source)


if __name__ == '__main__':
    main(sys.argv[1:])
