#!/usr/bin/env python3
"""Generates the name catalogue's tables (../tables/*.cpp) and their
provenance records (provenance/*.tsv, provenance/summary.txt).

Run by hand when an input changes; the output is committed, so the build never
runs it. Inputs, all in this folder:
  keys.tsv         the 884 keys in table order, each with its class
  cldr/<loc>.tsv   ICU's CLDR display names (made by cldr_names_dump.cpp)
  given/<loc>.json rows whose text is fixed ("rows"), key lists with a rule of
                   their own ("lists": "english" = the English table's text,
                   "lower" = first letter in lower case, "word:<pattern>" = the
                   word for language placed as in <pattern>)
  written/<loc>.json names written here where CLDR has none or a wrong one
                   (ICU reads the withdrawn region code AN as Curaçao); base
                   names, before the class rules

A row's text is, in order: its given text; the English table's text when the
key is in the "english" list; else the written name, or the CLDR name, or else
the English name, put through the class rules of its locale. Texts are kept
exactly as written: nothing is normalised or trimmed.
"""
import json
import os
import sys
import unicodedata
from collections import Counter

HERE = os.path.dirname(os.path.abspath(__file__))
TABLES = os.path.join(HERE, '..', 'tables')

# How each locale words the class of a key: `word` for a language whose name
# usually carries the word for language, `group` for a group of languages,
# `lang` for the three whose English names keep the abbreviation "lang" (None:
# the locale words them like the others). Names are capitalised unless
# `language_case` is "cldr", where language names keep CLDR's lower case.
# `adjective` turns CLDR's noun for a language into the adjective that goes
# before the word for language (Czech "čuvaština" -> "čuvaský jazyk").
LOCALES = {
    'en': dict(cldr='en', word='{} language', group='{} languages', lang='{} lang'),
    'de': dict(cldr='de', word='{}-Sprache', group='{}-Sprachen', lang=None),
    'fr': dict(cldr='fr', word='Langue {}', group='Langues {}', lang=None),
    'es': dict(cldr='es', word='idioma {}', group='lenguas {}', lang=None, language_case='cldr'),
    'it': dict(cldr='it', word='Lingua {}', group='Lingue {}', lang=None),
    'pt': dict(cldr='pt', word='Língua {}', group='Línguas {}', lang='{} Lang'),
    'nl': dict(cldr='nl', word='{}-taal', group='{}-talen', lang='{} lang'),
    'ca': dict(cldr='ca', word='Llengua {}', group='Llengües {}', lang='{} lang'),
    'da': dict(cldr='da', word='{} sprog', group='{} sprog', lang='{} lang'),
    'no': dict(cldr='nb', word='{} språk', group='{} språk', lang='{} lang'),
    'sv': dict(cldr='sv', word='{} språk', group='{} språk', lang='{} lang'),
    'fi': dict(cldr='fi', word='{} kieli', group='{} kielet', lang='{} lang', language_case='cldr'),
    'pl': dict(cldr='pl', word='Język {}', group='Języki {}', lang=None),
    'cs': dict(cldr='cs', word='{} jazyk', group='{} jazyky', lang='{} lang',
               adjective=(('čtina', 'cký'), ('ština', 'ský'))),
    'sk': dict(cldr='sk', word='{} jazyk', group='{} jazyky', lang='{} lang',
               adjective=(('čtina', 'cký'), ('ština', 'ský'), ('čina', 'ský'))),
    'hu': dict(cldr='hu', word='{} nyelv', group='{} nyelvek', lang='{} lang'),
    'hr': dict(cldr='hr', word='{} jezik', group='{} jezici', lang='{} lang'),
}
ABBREVIATED = {'lang_AA', 'lang_ALE', 'lang_ALT'}


def read_tsv(path):
    rows = {}
    with open(path, encoding='utf-8') as f:
        for line in f.read().split('\n'):
            if line:
                key, text = line.split('\t', 1)
                rows[key] = text
    return rows


def read_json(path):
    if not os.path.exists(path):
        return {}
    with open(path, encoding='utf-8') as f:
        return json.load(f)


def first_upper(text):
    return text[:1].upper() + text[1:]


def first_lower(text):
    return text[:1].lower() + text[1:]


def build(locale, keys, classes, english, english_base):
    rules = LOCALES[locale]
    cldr = read_tsv(os.path.join(HERE, 'cldr', rules['cldr'] + '.tsv'))
    given = read_json(os.path.join(HERE, 'given', locale + '.json'))
    written = read_json(os.path.join(HERE, 'written', locale + '.json'))
    rows = given.get('rows', {})
    lists = given.get('lists', {})
    same_as_english = set(lists.get('english', []))
    lower = set(lists.get('lower', []))
    word_of = {}
    for role, members in lists.items():
        if role.startswith('word:'):
            for key in members:
                word_of[key] = role[len('word:'):]
    texts, provenance, bases = [], [], {}
    for key in keys:
        if key in rows:
            texts.append(rows[key])
            provenance.append('given')
            continue
        if key in same_as_english:
            texts.append(english[key])
            provenance.append('given')
            continue
        if key in written:
            base, origin = written[key], 'written'
        elif key in cldr:
            base, origin = cldr[key], 'cldr'
        else:
            base, origin = english_base[key], 'written'
        bases[key] = base
        cls = classes[key]
        if key in ABBREVIATED and rules['lang']:
            text = rules['lang'].format(base)
        elif cls == 'language_word':
            pattern = word_of.get(key, rules['word'])
            for noun, adjective in rules.get('adjective', ()):
                if base.endswith(noun):
                    base = base[:-len(noun)] + adjective
                    break
            inner = first_lower(base) if pattern.startswith('{}') and not pattern.startswith('{} ') \
                and not pattern.startswith('{}-') else base
            text = pattern.format(inner)
        elif cls == 'language_group':
            text = rules['group'].format(base)
        else:
            text = base
        if key in lower:
            text = first_lower(text)
        elif not (key.startswith('lang_') and rules.get('language_case') == 'cldr'):
            text = first_upper(text)
        texts.append(text)
        provenance.append(origin)
    separate_shared_texts(keys, texts, provenance, bases, rules)
    return texts, provenance, bases


def separate_shared_texts(keys, texts, provenance, bases, rules):
    """Two keys share a text only where the text is given for both: a made
    language name that equals another row's text (a language named like its
    country once capitalised) keeps CLDR's own case, or else takes the word
    for language."""
    owners = {}
    for index, text in enumerate(texts):
        owners.setdefault(text, []).append(index)
    for text, indexes in owners.items():
        if len(indexes) < 2:
            continue
        for index in indexes:
            key = keys[index]
            if provenance[index] == 'given' or not key.startswith('lang_'):
                continue
            taken = {t for t in texts if t is not None}
            base = bases[key]
            for candidate in (base, rules['word'].format(base), first_upper(rules['word'].format(base))):
                if candidate not in taken:
                    texts[index] = candidate
                    break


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


HEADER = '// Generated by app/l10n/names/codegen/generate_name_tables.py: do not edit.\n'


def write_table(locale, keys, texts):
    ident = 'k' + locale.capitalize() + 'Names'
    lines = [HEADER, '#include "app/l10n/names/name_table_data.h"\n',
             'namespace lirva::app::l10n::names::data {\n',
             '// clang-format off',
             'const NameTexts %s = {{' % ident]
    for key, text in zip(keys, texts):
        lines.append('    %s, // %s' % (cpp_literal(text), key))
    lines.append('}};')
    lines.append('// clang-format on\n')
    lines.append('} // namespace lirva::app::l10n::names::data')
    with open(os.path.join(TABLES, 'names_%s.cpp' % locale), 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')


def write_keys(keys):
    lines = [HEADER, '#include "app/l10n/names/name_table_data.h"\n',
             'namespace lirva::app::l10n::names::data {\n',
             '// clang-format off',
             'const NameTexts kNameKeys = {{']
    for key in keys:
        lines.append('    "%s",' % key)
    lines.append('}};')
    lines.append('// clang-format on\n')
    lines.append('} // namespace lirva::app::l10n::names::data')
    with open(os.path.join(TABLES, 'name_keys.cpp'), 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')


def main():
    key_rows = read_tsv(os.path.join(HERE, 'keys.tsv'))
    keys = list(key_rows)
    assert len(keys) == 884 and keys == sorted(keys), 'the key list must hold 884 keys in code order'
    os.makedirs(os.path.join(HERE, 'provenance'), exist_ok=True)
    os.makedirs(TABLES, exist_ok=True)
    write_keys(keys)
    english, english_base, summary = {}, {}, []
    en_cldr = read_tsv(os.path.join(HERE, 'cldr', 'en.tsv'))
    en_written = read_json(os.path.join(HERE, 'written', 'en.json'))
    for key in keys:
        english_base[key] = en_cldr.get(key) or en_written.get(key)
    for locale in LOCALES:
        texts, provenance, _ = build(locale, keys, key_rows, english, english_base)
        if locale == 'en':
            english = dict(zip(keys, texts))
            # A name without an English base name (only given rows lack one)
            # falls back to the English table's text.
            for key in keys:
                english_base[key] = english_base[key] or english[key]
        for key, text in zip(keys, texts):
            if not text or text != text.strip() or text == key.split('_', 1)[1]:
                sys.exit('%s %s: empty or padded text %r' % (locale, key, text))
        write_table(locale, keys, texts)
        with open(os.path.join(HERE, 'provenance', locale + '.tsv'), 'w', encoding='utf-8') as f:
            f.write(''.join('%s\t%s\n' % row for row in zip(keys, provenance)))
        counts = Counter(provenance)
        duplicates = len(texts) - len(set(texts))
        summary.append('%s\tgiven %d\tcldr %d\twritten %d\tdistinct texts %d\n'
                       % (locale, counts['given'], counts['cldr'], counts['written'],
                          len(texts) - duplicates))
    with open(os.path.join(HERE, 'provenance', 'summary.txt'), 'w', encoding='utf-8') as f:
        f.write('locale\tgiven\tcldr\twritten\tdistinct\n')
        f.writelines(summary)


if __name__ == '__main__':
    main()
