#!/usr/bin/env python3
"""Development-time helper: prints the names that the iso-codes package
(Debian's iso-codes, ISO 639 and ISO 3166 with their translations) gives the
name catalogue's keys in one language, one "key<TAB>text" line per key it
translates. The table generator uses them where ICU's CLDR data has no name.

    python3 iso_names_dump.py ru < keys.tsv > iso/ru.tsv

Only real translations are printed: a name that the catalogue of a language
leaves in English is skipped.
"""
import gettext
import json
import sys

ISO = '/usr/share/iso-codes/json'


def load(standard, field):
    with open('%s/iso_%s.json' % (ISO, standard), encoding='utf-8') as f:
        entries = json.load(f)[standard]
    return {e[field].upper(): e for e in entries if field in e}


def translator(domain, language):
    try:
        return gettext.translation('iso_' + domain, '/usr/share/locale', languages=[language]).gettext
    except OSError:
        return None


def main():
    language = sys.argv[1]
    sources = [
        ('639-3', load('639-3', 'alpha_2'), 2), ('639-3', load('639-3', 'alpha_3'), 3),
        ('639-2', load('639-2', 'alpha_3'), 3), ('639-5', load('639-5', 'alpha_3'), 3),
    ]
    regions = load('3166-1', 'alpha_2')
    for line in sys.stdin:
        key = line.split('\t')[0].strip()
        candidates = []
        if key.startswith('lang_'):
            code = key[5:]
            candidates = [(d, t[code]) for d, t, n in sources if len(code) == n and code in t]
        elif key.startswith('country_') and key[8:] in regions:
            candidates = [('3166-1', regions[key[8:]])]
        for domain, entry in candidates:
            translate = translator(domain, language)
            names = [entry[f] for f in ('common_name', 'name') if f in entry]
            texts = [translate(n) for n in names] if translate else []
            found = next((t for t, n in zip(texts, names) if t != n), None)
            if found:
                print('%s\t%s' % (key, found))
                break


if __name__ == '__main__':
    main()
