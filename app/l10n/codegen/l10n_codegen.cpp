// Build-time generator of the message catalogue's accessor class and key
// list. Reads the key list and the English table, checks that they agree,
// and writes:
//   <out>/custom_localization_texts.h    class CustomLocalizationTexts
//   <out>/custom_localization_texts.cpp  its members and accessor index
//   <out>/message_keys_generated.cpp     messageKeys()
// Usage: l10n_codegen <message_keys.json> <en.json> <out-dir>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

struct Argument {
    std::string name;
    bool integer = false;
};

struct Key {
    std::string name;
    std::vector<Argument> arguments;
    bool plural = false;
    bool accessor = true;
    bool allLocales = true;
    Json english;
};

[[noreturn]] void fail(const std::string &why) {
    throw std::runtime_error(why);
}

Json readJson(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail("cannot read " + path);
    }
    return Json::parse(in);
}

bool isIdentifier(const std::string &text) {
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// Keys that are C++ keywords get a trailing underscore as member names.
std::string memberName(const std::string &key) {
    static const std::set<std::string> kKeywords{
        "alignas",  "alignof",  "and",      "asm",      "auto",    "bool",      "break",
        "case",     "catch",    "char",     "class",    "const",   "constexpr", "continue",
        "default",  "delete",   "do",       "double",   "else",    "enum",      "explicit",
        "export",   "extern",   "false",    "float",    "for",     "friend",    "goto",
        "if",       "inline",   "int",      "long",     "mutable", "namespace", "new",
        "noexcept", "not",      "nullptr",  "operator", "or",      "private",   "protected",
        "public",   "register", "return",   "short",    "signed",  "sizeof",    "static",
        "struct",   "switch",   "template", "this",     "throw",   "true",      "try",
        "typedef",  "typename", "union",    "unsigned", "using",   "virtual",   "void",
        "volatile", "while",    "signals",  "slots",    "emit",    "foreach",   "forever"};
    return kKeywords.count(key) ? key + "_" : key;
}

// UTF-8 to a C++ string literal body with universal character names, so the
// generated source is plain ASCII whatever the texts hold.
std::string literal(const std::string &utf8) {
    std::ostringstream out;
    out << "QStringLiteral(\"";
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        std::uint32_t codePoint = 0;
        std::size_t length = 1;
        if (byte < 0x80) {
            codePoint = byte;
        } else if ((byte >> 5) == 0x6) {
            codePoint = byte & 0x1F;
            length = 2;
        } else if ((byte >> 4) == 0xE) {
            codePoint = byte & 0x0F;
            length = 3;
        } else if ((byte >> 3) == 0x1E) {
            codePoint = byte & 0x07;
            length = 4;
        } else {
            fail("invalid UTF-8 in a text");
        }
        if (i + length > utf8.size()) {
            fail("truncated UTF-8 in a text");
        }
        for (std::size_t k = 1; k < length; ++k) {
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += length;
        switch (codePoint) {
        case '"':
            out << "\\\"";
            continue;
        case '\\':
            out << "\\\\";
            continue;
        case '\n':
            out << "\\n";
            continue;
        case '?':
            out << "\\?";
            continue;
        default:
            break;
        }
        if (codePoint >= 0x20 && codePoint < 0x7F) {
            out << static_cast<char>(codePoint);
        } else {
            char buffer[16];
            if (codePoint < 0x10000) {
                std::snprintf(buffer, sizeof buffer, "\\u%04X", codePoint);
            } else {
                std::snprintf(buffer, sizeof buffer, "\\U%08X", codePoint);
            }
            out << buffer;
        }
    }
    out << "\")";
    return out.str();
}

// The highest argument index a stored form uses, or -1.
int highestArgument(const Json &form) {
    if (form.is_string()) {
        return -1;
    }
    if (!form.is_array()) {
        fail("a form must be a text or a list of pieces");
    }
    int highest = -1;
    for (const auto &piece : form) {
        if (piece.is_number_unsigned()) {
            highest = std::max(highest, piece.get<int>());
        } else if (!piece.is_string()) {
            fail("a piece must be a text or an argument index");
        }
    }
    return highest;
}

std::string patternCode(const Json &form) {
    std::string code = "MessagePattern(std::vector<MessagePattern::Piece>{";
    const Json pieces = form.is_string() ? Json::array({form}) : form;
    bool first = true;
    for (const auto &piece : pieces) {
        code += first ? "" : ", ";
        first = false;
        if (piece.is_string()) {
            code += "MessagePattern::Piece(" + literal(piece.get<std::string>()) + ")";
        } else {
            code += "MessagePattern::Piece(" + std::to_string(piece.get<int>()) + ")";
        }
    }
    return code + "})";
}

std::string englishMessageCode(const Key &key) {
    if (key.english.is_string() && key.arguments.empty()) {
        return "Message::fixed(" + literal(key.english.get<std::string>()) + ")";
    }
    if (!key.plural) {
        return "Message::function(" + patternCode(key.english) + ")";
    }
    std::string code = "Message::plural(PluralForms(" + patternCode(key.english.at("other")) + ")";
    for (const auto &[category, form] : key.english.items()) {
        if (category == "other") {
            continue;
        }
        std::string name = category;
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        code += ".set(PluralCategory::" + name + ", " + patternCode(form) + ")";
    }
    return code + ")";
}

std::vector<Key> readKeys(const Json &keyList, const Json &englishTable) {
    const Json &messages = englishTable.at("messages");
    std::vector<Key> keys;
    std::set<std::string> seen;
    for (const auto &entry : keyList.at("keys")) {
        Key key;
        key.name = entry.at("key").get<std::string>();
        if (!isIdentifier(key.name)) {
            fail("key is not an identifier: " + key.name);
        }
        if (!keys.empty() && !(keys.back().name < key.name)) {
            fail("keys must be unique and ascending: " + key.name);
        }
        for (const auto &argument : entry.value("args", Json::array())) {
            const std::string type = argument.at("type").get<std::string>();
            if (type != "text" && type != "integer") {
                fail(key.name + ": argument type must be text or integer");
            }
            key.arguments.push_back({argument.at("name").get<std::string>(), type == "integer"});
        }
        key.plural = entry.value("plural", false);
        key.accessor = entry.value("accessor", true);
        key.allLocales = entry.value("allLocales", true);
        if (key.plural && (key.arguments.size() != 1 || !key.arguments[0].integer)) {
            fail(key.name + ": a plural key takes one integer count");
        }
        const auto english = messages.find(key.name);
        if (english == messages.end()) {
            fail("the English table lacks " + key.name);
        }
        key.english = *english;
        if (key.plural) {
            if (!key.english.is_object() || !key.english.contains("one") ||
                !key.english.contains("other")) {
                fail(key.name + ": the English plural needs one and other forms");
            }
        } else {
            const int highest = highestArgument(key.english);
            if (key.english.is_string() != key.arguments.empty() ||
                highest + 1 != static_cast<int>(key.arguments.size())) {
                fail(key.name + ": the English text must use every argument of the key");
            }
        }
        seen.insert(key.name);
        keys.push_back(std::move(key));
    }
    for (const auto &[name, value] : messages.items()) {
        if (!seen.count(name)) {
            fail("the English table holds a key outside the key list: " + name);
        }
    }
    return keys;
}

std::string parameterList(const Key &key) {
    std::string list;
    for (std::size_t i = 0; i < key.arguments.size(); ++i) {
        list += i ? ", " : "";
        list += key.arguments[i].integer ? "int " : "const QString &";
        list += key.arguments[i].name;
    }
    return list;
}

std::string argumentList(const Key &key) {
    std::string list;
    for (std::size_t i = 0; i < key.arguments.size(); ++i) {
        list += i ? ", " : "";
        list += key.arguments[i].integer
                    ? "nlohmann::ordered_json(" + key.arguments[i].name + ")"
                    : "nlohmann::ordered_json(" + key.arguments[i].name + ".toStdString())";
    }
    return list;
}

void writeFile(const std::string &path, const std::string &content) {
    std::ifstream existing(path, std::ios::binary);
    if (existing) {
        const std::string old((std::istreambuf_iterator<char>(existing)),
                              std::istreambuf_iterator<char>());
        if (old == content) {
            return; // keep the timestamp: nothing depending on it rebuilds
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        fail("cannot write " + path);
    }
    out << content;
}

std::string header(const std::vector<Key> &keys) {
    std::ostringstream h;
    h << "// Generated from app/l10n/message_keys.json and app/l10n/tables/en.json.\n"
         "// Do not edit.\n"
         "#pragma once\n\n"
         "#include \"app/l10n/message.h\"\n\n"
         "#include <QtCore/QString>\n\n"
         "#include <span>\n#include <string_view>\n\n"
         "namespace lirva::app::l10n {\n\n"
         "class MessageCatalogue;\n\n"
         "// One member per text key that the application reads, bearing the key's\n"
         "// name; each returns the current locale's text or the English one.\n"
         "class CustomLocalizationTexts {\n"
         " public:\n"
         "  // A member reached by key, with its arguments as message arguments.\n"
         "  struct Accessor {\n"
         "    std::string_view key;\n"
         "    int argumentCount;\n"
         "    QString (*invoke)(const CustomLocalizationTexts &, const MessageArguments &);\n"
         "  };\n\n"
         "  [[nodiscard]] static std::span<const Accessor> accessors();\n\n"
         "  [[nodiscard]] MessageCatalogue &catalogue() const { return *catalogue_; }\n\n";
    for (const Key &key : keys) {
        if (!key.accessor) {
            continue;
        }
        h << "  [[nodiscard]] QString " << memberName(key.name) << "(" << parameterList(key)
          << ") const;\n";
    }
    h << "\n protected:\n"
         "  explicit CustomLocalizationTexts(MessageCatalogue &catalogue) : catalogue_(&catalogue) "
         "{}\n\n"
         " private:\n"
         "  MessageCatalogue *catalogue_;\n"
         "};\n\n"
         "}  // namespace lirva::app::l10n\n";
    return h.str();
}

std::string source(const std::vector<Key> &keys) {
    std::ostringstream c;
    c << "// Generated from app/l10n/message_keys.json and app/l10n/tables/en.json.\n"
         "// Do not edit.\n"
         "#include \"app/l10n/custom_localization_texts.h\"\n\n"
         "#include \"app/l10n/message_catalogue.h\"\n\n"
         "#include <array>\n#include <vector>\n\n"
         "namespace lirva::app::l10n {\n\n"
         "namespace {\n\n"
         "QString textAt(const MessageArguments &arguments, std::size_t index) {\n"
         "  return index < arguments.size() ? argumentText(arguments[index]) : QString();\n"
         "}\n\n"
         "int integerAt(const MessageArguments &arguments, std::size_t index) {\n"
         "  return index < arguments.size() && arguments[index].is_number()\n"
         "             ? arguments[index].get<int>()\n"
         "             : 0;\n"
         "}\n\n"
         "}  // namespace\n\n";
    std::size_t accessorCount = 0;
    for (const Key &key : keys) {
        if (!key.accessor) {
            continue;
        }
        ++accessorCount;
        c << "QString CustomLocalizationTexts::" << memberName(key.name) << "("
          << parameterList(key) << ") const {\n"
          << "  static const Message kEnglish = " << englishMessageCode(key) << ";\n"
          << "  return catalogue_->lookup(QStringLiteral(\"" << key.name << "\"), kEnglish, {"
          << argumentList(key) << "});\n}\n\n";
    }
    c << "std::span<const CustomLocalizationTexts::Accessor> CustomLocalizationTexts::accessors() "
         "{\n"
      << "  static const std::array<Accessor, " << accessorCount << "> kAccessors{{\n";
    for (const Key &key : keys) {
        if (!key.accessor) {
            continue;
        }
        std::string call = "texts." + memberName(key.name) + "(";
        for (std::size_t i = 0; i < key.arguments.size(); ++i) {
            call += i ? ", " : "";
            call += std::string(key.arguments[i].integer ? "integerAt" : "textAt") +
                    "(arguments, " + std::to_string(i) + ")";
        }
        call += ")";
        c << "      {\"" << key.name << "\", " << key.arguments.size()
          << ", [](const CustomLocalizationTexts &texts, const MessageArguments &"
          << (key.arguments.empty() ? "" : "arguments") << ") { return " << call << "; }},\n";
    }
    c << "  }};\n  return kAccessors;\n}\n\n}  // namespace lirva::app::l10n\n";
    return c.str();
}

std::string keyListSource(const std::vector<Key> &keys) {
    std::ostringstream c;
    c << "// Generated from app/l10n/message_keys.json. Do not edit.\n"
         "#include \"app/l10n/message_key_def.h\"\n\n"
         "#include <array>\n\n"
         "namespace lirva::app::l10n {\n\n"
         "std::span<const MessageKeyDef> messageKeys() {\n"
         "  static constexpr std::array<MessageKeyDef, "
      << keys.size() << "> kKeys{{\n";
    for (const Key &key : keys) {
        c << "      {\"" << key.name << "\", " << key.arguments.size() << ", "
          << (key.plural ? "true" : "false") << ", " << (key.accessor ? "true" : "false") << ", "
          << (key.allLocales ? "true" : "false") << "},\n";
    }
    c << "  }};\n  return kKeys;\n}\n\n}  // namespace lirva::app::l10n\n";
    return c.str();
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::cerr << "usage: l10n_codegen <message_keys.json> <en.json> <out-dir>\n";
        return 2;
    }
    try {
        const std::vector<Key> keys = readKeys(readJson(argv[1]), readJson(argv[2]));
        const std::string outDir = argv[3];
        writeFile(outDir + "/custom_localization_texts.h", header(keys));
        writeFile(outDir + "/custom_localization_texts.cpp", source(keys));
        writeFile(outDir + "/message_keys_generated.cpp", keyListSource(keys));
    } catch (const std::exception &error) {
        std::cerr << "l10n_codegen: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
