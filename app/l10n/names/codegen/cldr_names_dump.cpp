// Development-time helper: prints the CLDR display names that ICU carries for
// the name catalogue's keys, one "key<TAB>text" line per key that ICU names,
// for one display locale. The table generator (generate_name_tables.py) reads
// its output; nothing in the build runs it.
//
//   g++ -std=c++20 cldr_names_dump.cpp $(pkg-config --cflags --libs icu-uc icu-i18n) -o dump
//   ./dump de < keys.txt > cldr/de.tsv
//
// With --translit and an ICU transform id it instead writes each
// "key<TAB>text" line of its input in another script, for the names that
// neither CLDR nor iso-codes have in a language of that script:
//
//   ./dump --translit 'Latin-ASCII; Latin-Cyrillic' < en_missing.tsv

#include <unicode/locid.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <iostream>
#include <memory>
#include <string>

namespace {

std::string utf8(const icu::UnicodeString &text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

int transliterate(const char *id) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> transform(icu::Transliterator::createInstance(
        icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
    if (U_FAILURE(status)) {
        std::cerr << "unknown transform: " << id << '\n';
        return 2;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos) {
            continue;
        }
        icu::UnicodeString text = icu::UnicodeString::fromUTF8(line.substr(tab + 1));
        transform->transliterate(text);
        std::cout << line.substr(0, tab) << '\t' << utf8(text) << '\n';
    }
    return 0;
}

int main(int argc, char **argv) {
    if (argc == 3 && std::string(argv[1]) == "--translit") {
        return transliterate(argv[2]);
    }
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <display locale> < keys\n";
        return 2;
    }
    const icu::Locale display(argv[1]);
    std::string key;
    while (std::getline(std::cin, key)) {
        icu::UnicodeString name;
        std::string code;
        if (key.rfind("country_", 0) == 0) {
            code = key.substr(8);
            icu::Locale(nullptr, code.c_str()).getDisplayCountry(display, name);
        } else if (key.rfind("lang_", 0) == 0) {
            code = key.substr(5);
            for (char &c : code) {
                c = static_cast<char>(c - 'A' + 'a');
            }
            icu::Locale(code.c_str()).getDisplayLanguage(display, name);
        } else {
            continue;
        }
        const std::string text = utf8(name);
        // ICU answers the bare code when it has no name for it.
        std::string upper = code;
        for (char &c : upper) {
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
        std::string lower = code;
        for (char &c : lower) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        if (text.empty() || text == upper || text == lower) {
            continue;
        }
        std::cout << key << '\t' << text << '\n';
    }
    return 0;
}
