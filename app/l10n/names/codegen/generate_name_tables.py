#!/usr/bin/env python3
"""Generates the name catalogue's tables (../tables/name_keys.txt and
../tables/names_<loc>.tsv, in the form name_table_files.py reads) and their
provenance records (provenance/*.tsv, provenance/summary.txt).

Run by hand when an input changes; the output is committed, so the build never
runs it: the build only turns the data files into C++. Inputs, all in this folder:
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

import name_table_files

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
    # From here on a locale also words dialects (`dialect`, `dialects`: the
    # keys whose English text ends in "dialect" or "dialects"), keeps a name
    # that already holds its word for language or dialect as it is
    # (`keep_word`), and says where a name comes from when neither CLDR nor
    # iso-codes has one (`missing`: "english" keeps the English table's text,
    # as the Greek and the Latin-script tables do; a transform id writes the
    # English name in the locale's script, see cldr_names_dump.cpp).
    'ro': dict(cldr='ro', word='limba {}', group='limbi {}', lang=None, language_case='cldr',
               dialect='dialectul {}', dialects='dialecte {}', keep_word=True, missing='english_name'),
    'tr': dict(cldr='tr', word='{} dili', group='{} dilleri', lang=None,
               dialect='{} lehçesi', dialects='{} lehçeleri', keep_word=True, missing='english_name'),
    'ru': dict(cldr='ru', word='{} язык', group='{} языки', lang=None, language_case='cldr',
               dialect='{} диалект', dialects='{} диалекты', keep_word=True,
               missing='Latin-ASCII; Latin-Cyrillic'),
    'uk': dict(cldr='uk', word='{} мова', group='{} мови', lang=None, language_case='cldr',
               dialect='{} діалект', dialects='{} діалекти', keep_word=True,
               missing='Latin-ASCII; Latin-Cyrillic'),
    'el': dict(cldr='el', word='Γλώσσα {}', group='Γλώσσες {}', lang=None,
               dialect='Διάλεκτος {}', dialects='{} διάλεκτοι', keep_word=True, missing='english'),
    'hi': dict(cldr='hi', word='{} भाषा', group='{} भाषाएँ', lang='{}',
               dialect='{} बोली', dialects='{} बोलियाँ', keep_word=True,
               missing='Latin-ASCII; Latin-Devanagari',
               # The transform writes the short e and o of southern scripts
               # and a virama after a final consonant; Hindi spells neither.
               transformed_marks={'\u0946': '\u0947', '\u094A': '\u094B', '\u090E': '\u090F',
                                  '\u0912': '\u0913', '\u094D ': ' '}, final_virama=True),
    'th': dict(cldr='th', word='ภาษา{}', group='ภาษา{}', lang=None,
               dialect='ภาษาถิ่น{}', dialects='ภาษาถิ่น{}', keep_word=True, missing='written'),
    'vi': dict(cldr='vi', word='ngôn ngữ {}', group='ngôn ngữ {}', lang=None, language_case='cldr',
               dialect='phương ngữ {}', dialects='Các phương ngữ {}', keep_word=True,
               also_words=('tiếng',), missing='english_name', marks={'\u2019': "'"}),
    'he': dict(cldr='he', word='שפת {}', group='שפות {}', lang='{} לאנג',
               dialect='ניב {}', dialects='ניבים {}', keep_word=True, also_words=('שפה',),
               missing='hebrew', marks={'\u05F3': "'", '\u05F4': '"', '\u05BE': '-'}),
    'ar': dict(cldr='ar', word='لغة {}', group='لغات {}', lang='{} لانج',
               dialect='لهجة {}', dialects='اللهجات {}', keep_word=True, also_words=('اللغة',),
               missing='arabic', marks=dict.fromkeys([chr(c) for c in range(0x064B, 0x0660)]
                                                     + ['\u0640', '\u0670'], '')),
    'zh_Hant': dict(cldr='zh_Hant', word='{}語', group='{}語言', lang='{}朗',
                    dialect='{}方言', dialects='{}方言', keep_word=True, missing='written',
                    suffixes=(('文', '語'),)),
    'ja': dict(cldr='ja', word='{}語', group='{}語', lang='{}ラング',
               dialect='{}方言', dialects='{}方言', keep_word=True,
               missing='written'),
    'ko': dict(cldr='ko', word='{} 언어', group='{} 언어', lang='{} 랑',
               dialect='{} 방언', dialects='{} 방언', keep_word=True, also_words=('어',),
               missing='Latin-ASCII; Latin-Hangul'),
    'id': dict(cldr='id', word='bahasa {}', group='bahasa {}', lang=None, language_case='cldr',
               dialect='dialek {}', dialects='dialek {}', keep_word=True, missing='english_name',
               marks={'\u2019': "'"}),
    'ms': dict(cldr='ms', word='bahasa {}', group='bahasa {}', lang=None, language_case='cldr',
               dialect='dialek {}', dialects='dialek {}', keep_word=True, missing='english_name',
               marks={'\u2019': "'"}),
}

def _consonant_writer(letters, initial_vowel, vowels, finals=None, final_a=''):
    """A writer of Latin names in an abjad, by sound: consonants by the table
    (longest spelling first), the vowels i, o, u (and y between consonants)
    by their letters of length, a and e unwritten inside a word, a vowel that
    starts a word carried by the initial letter, a final a written long."""
    spellings = sorted(letters, key=len, reverse=True)

    def write_word(word):
        out, i = [], 0
        while i < len(word):
            ch = word[i]
            if ch in 'aeiouy' and (ch != 'y' or i + 1 >= len(word) or word[i + 1] in 'aeiou'
                                   or i == 0):
                if ch == 'y' and i + 1 < len(word) and word[i + 1] in 'aeiou':
                    out.append(letters['y'])
                elif i == 0:
                    out.append(initial_vowel + vowels.get(ch, ''))
                elif ch == 'a' and i == len(word) - 1:
                    out.append(final_a)
                elif ch == 'y':
                    out.append(vowels['i'])
                else:
                    # One letter of length for a run of vowels.
                    if word[i - 1] not in 'aeiou':
                        out.append(vowels.get(ch, ''))
                i += 1
                continue
            for spelling in spellings:
                if word.startswith(spelling, i):
                    out.append(letters[spelling])
                    i += len(spelling)
                    break
            else:
                i += 1  # a mark or letter with no sound of its own
        text = ''.join(out)
        if finals and text and text[-1] in finals:
            text = text[:-1] + finals[text[-1]]
        return text

    def write(name):
        import re
        plain = unicodedata.normalize('NFKD', name.casefold())
        plain = ''.join(c for c in plain if not unicodedata.combining(c))
        words = re.split(r'([ \-]+)', plain)
        return ''.join(w if not w.strip(' -') else write_word(w) for w in words).strip()

    return write


HEBREW_LETTERS = {
    'b': 'ב', 'c': 'ק', 'ch': 'צ\'', 'd': 'ד', 'f': 'פ', 'g': 'ג', 'h': 'ה', 'j': 'ג\'',
    'k': 'ק', 'kh': 'ח', 'l': 'ל', 'm': 'מ', 'n': 'נ', 'p': 'פ', 'ph': 'פ', 'q': 'ק', 'r': 'ר',
    's': 'ס', 'sh': 'ש', 't': 'ט', 'th': 'ת', 'ts': 'צ', 'tz': 'צ', 'v': 'ו', 'w': 'ו',
    'x': 'קס', 'y': 'י', 'z': 'ז', 'zh': 'ז\'',
}
ARABIC_LETTERS = {
    'b': 'ب', 'c': 'ك', 'ch': 'تش', 'd': 'د', 'dh': 'ذ', 'f': 'ف', 'g': 'غ', 'gh': 'غ',
    'h': 'ه', 'j': 'ج', 'k': 'ك', 'kh': 'خ', 'l': 'ل', 'm': 'م', 'n': 'ن', 'p': 'ب',
    'ph': 'ف', 'q': 'ق', 'r': 'ر', 's': 'س', 'sh': 'ش', 't': 'ت', 'th': 'ث', 'ts': 'تس',
    'v': 'ف', 'w': 'و', 'x': 'كس', 'y': 'ي', 'z': 'ز', 'zh': 'ج',
}
# Names that neither CLDR nor iso-codes has in Hebrew or Arabic, written by
# sound from the English name (unpointed, as the tables' other names are).
SCRIPT_WRITERS = {
    'hebrew': _consonant_writer(HEBREW_LETTERS, 'א', {'i': 'י', 'o': 'ו', 'u': 'ו', 'e': '', 'a': ''},
                                finals={'כ': 'ך', 'מ': 'ם', 'נ': 'ן', 'פ': 'ף', 'צ': 'ץ'},
                                final_a='ה'),
    'arabic': _consonant_writer(ARABIC_LETTERS, 'ا', {'i': 'ي', 'o': 'و', 'u': 'و', 'e': '', 'a': ''},
                                final_a='ا'),
}

# Keys that name the same territory as another key take its name where no
# source names them.
SAME_TERRITORY = {'country_010': 'country_AQ', 'country_SP': 'country_RS'}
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


def read_optional_tsv(path):
    return read_tsv(path) if os.path.exists(path) else {}


def holds_word(base, rules, pattern):
    """True when a name already carries a word for language or dialect, so
    that a class rule would only repeat it (CLDR's "ภาษาเยอรมัน", "Tiếng Đức")."""
    words = [pattern.replace('{}', '').strip()] + list(rules.get('also_words', ()))
    for key in ('word', 'group', 'dialect', 'dialects'):
        if rules.get(key):
            words.append(rules[key].replace('{}', '').strip())
    folded = base.casefold()
    for word in words:
        word = word.casefold()
        if not word:
            continue
        if pattern.startswith('{}') and folded.endswith(word):
            return True
        if not pattern.startswith('{}') and word in folded:
            return True
    return False


def dialect_pattern(rules, english_text):
    if english_text.endswith(' dialects') and rules.get('dialects'):
        return rules['dialects']
    if english_text.endswith(' dialect') and rules.get('dialect'):
        return rules['dialect']
    return None


def missing_keys(locale, keys, english_base):
    """The keys for which no source of the locale has a name: the input of
    the transform step (key, English name)."""
    rules = LOCALES[locale]
    given = read_json(os.path.join(HERE, 'given', locale + '.json')).get('rows', {})
    written = read_json(os.path.join(HERE, 'written', locale + '.json'))
    cldr = read_tsv(os.path.join(HERE, 'cldr', rules['cldr'] + '.tsv'))
    iso = read_optional_tsv(os.path.join(HERE, 'iso', locale + '.tsv'))
    return [(key, english_base[key]) for key in keys
            if key not in given and key not in written and key not in cldr and key not in iso
            and key not in SAME_TERRITORY]


def build(locale, keys, classes, english, english_base):
    rules = LOCALES[locale]
    cldr = read_tsv(os.path.join(HERE, 'cldr', rules['cldr'] + '.tsv'))
    iso = read_optional_tsv(os.path.join(HERE, 'iso', locale + '.tsv'))
    transformed = read_optional_tsv(os.path.join(HERE, 'transformed', locale + '.tsv'))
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
        elif key in iso:
            base, origin = iso[key], 'iso-codes'
        elif key in SAME_TERRITORY and 'missing' in rules:
            texts.append(None)  # filled below, once the other key has its text
            provenance.append('written')
            continue
        elif key in transformed:
            base, origin = transformed[key], 'transformed'
            for mark, replacement in rules.get('transformed_marks', {}).items():
                base = base.replace(mark, replacement)
            if rules.get('final_virama') and base.endswith('\u094D'):
                base = base[:-1]
        elif rules.get('missing') == 'english':
            texts.append(english[key])
            provenance.append('english')
            continue
        elif rules.get('missing') == 'english_name':
            base, origin = english_base[key], 'english'
        elif rules.get('missing') in SCRIPT_WRITERS:
            base, origin = SCRIPT_WRITERS[rules['missing']](english_base[key]), 'transformed'
        elif rules.get('missing') == 'written':
            sys.exit('%s %s: no name; write one in written/%s.json' % (locale, key, locale))
        else:
            base, origin = english_base[key], 'written'
        for ending, replacement in rules.get('suffixes', ()):
            if key.startswith('lang_') and base.endswith(ending):
                base = base[:-len(ending)] + replacement
        bases[key] = base
        cls = classes[key]
        dialect = dialect_pattern(rules, english.get(key, '')) if key.startswith('lang_') else None
        if rules.get('keep_word') and key.startswith('lang_') and \
                (cls in ('language_word', 'language_group') or dialect) and \
                holds_word(base, rules, dialect or rules['word']):
            text = base
        elif key in ABBREVIATED and rules['lang']:
            text = rules['lang'].format(base)
        elif dialect:
            text = dialect.format(base)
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
        # Marks the locale writes in ASCII (Hebrew geresh and gershayim) or
        # not at all (Arabic vowel marks), and CLDR's direction marks, which
        # no table of the later locales holds.
        if 'missing' in rules:
            for mark in ('\u200E', '\u200F', '\u061C'):
                text = text.replace(mark, '')
        for mark, ascii_mark in rules.get('marks', {}).items():
            text = text.replace(mark, ascii_mark)
        if key in lower:
            text = first_lower(text)
        elif not (key.startswith('lang_') and rules.get('language_case') == 'cldr'):
            text = first_upper(text)
        texts.append(text)
        provenance.append(origin)
    for index, key in enumerate(keys):
        if texts[index] is None:
            texts[index] = texts[keys.index(SAME_TERRITORY[key])]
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


# Where a row's text comes from: a fixed row; ICU's CLDR name; the iso-codes
# translation; the English name written in the locale's script; the English
# table's text; a name written here.
ORIGINS = ('given', 'cldr', 'iso-codes', 'transformed', 'english', 'written')


def main():
    if len(sys.argv) == 3 and sys.argv[1] == '--missing':
        # The input of the transform step: the keys no source names, with
        # their English names.
        key_rows = read_tsv(os.path.join(HERE, 'keys.tsv'))
        en_cldr = read_tsv(os.path.join(HERE, 'cldr', 'en.tsv'))
        en_written = read_json(os.path.join(HERE, 'written', 'en.json'))
        en_given = read_json(os.path.join(HERE, 'given', 'en.json')).get('rows', {})
        base = {key: en_cldr.get(key) or en_written.get(key) or en_given[key] for key in key_rows}
        for key, name in missing_keys(sys.argv[2], list(key_rows), base):
            print('%s\t%s' % (key, name))
        return
    key_rows = read_tsv(os.path.join(HERE, 'keys.tsv'))
    keys = list(key_rows)
    assert len(keys) == 884 and keys == sorted(keys), 'the key list must hold 884 keys in code order'
    os.makedirs(os.path.join(HERE, 'provenance'), exist_ok=True)
    os.makedirs(TABLES, exist_ok=True)
    name_table_files.write_keys(os.path.join(TABLES, 'name_keys.txt'), keys)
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
        name_table_files.write_texts(os.path.join(TABLES, 'names_%s.tsv' % locale), keys, texts)
        with open(os.path.join(HERE, 'provenance', locale + '.tsv'), 'w', encoding='utf-8') as f:
            f.write(''.join('%s\t%s\n' % row for row in zip(keys, provenance)))
        counts = Counter(provenance)
        summary.append('\t'.join([locale] + [str(counts[origin]) for origin in ORIGINS]
                                  + [str(len(set(texts)))]) + '\n')
    with open(os.path.join(HERE, 'provenance', 'summary.txt'), 'w', encoding='utf-8') as f:
        f.write('\t'.join(['locale'] + list(ORIGINS) + ['distinct']) + '\n')
        f.writelines(summary)


if __name__ == '__main__':
    main()
