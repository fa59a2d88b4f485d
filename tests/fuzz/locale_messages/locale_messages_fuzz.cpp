// The first line is a locale name, the second a message key, every further
// line an argument (a number when it reads as one). The name is loaded,
// made current and used for lookups, deferred messages and plural choice;
// nothing may crash, and a name that is not a locale id must read English.
#include "app/l10n/catalogue_l10n_resolver.h"
#include "app/l10n/custom_localization.h"
#include "app/l10n/locale_name_rules.h"
#include "app/l10n/message_catalogue.h"
#include "app/l10n/plural_rules.h"
#include "tests/fuzz/support/fuzz_input.h"

#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace locale_messages_fuzz {

using namespace lirva::app::l10n;

// Tables with plural forms in languages whose rules differ from English, and
// the English table of the program.
MessageCatalogue::TableSource tables() {
    // The resource source is fetched once and copied into the returned function, which therefore
    // stays usable after this call ends. Names without a table below, English among them, go to
    // that source.
    const MessageCatalogue::TableSource program = MessageCatalogue::resourceTableSource();
    return [program](const QString &name) -> std::optional<MessageTable> {
        const char *json = nullptr;
        if (name == u"ru") {
            json = R"({"localeName": "ru", "messages": {"album": "Альбом",
                "authorSelectedCount": ["Выбрано: ", 0],
                "stationHistoryTrackCount": {"one": [0, " трек"], "few": [0, " трека"],
                    "many": [0, " треков"], "other": [0, " трека"]}}})";
        } else if (name == u"pt") {
            json = R"({"localeName": "pt", "messages": {"album": "Álbum",
                "stationHistoryTrackCount": {"one": [0, " faixa"], "other": [0, " faixas"]}}})";
        } else if (name == u"he") {
            json = R"({"localeName": "he", "messages": {"album": "אלבום",
                "stationHistoryTrackCount": {"one": "רצועה אחת", "two": "שתי רצועות",
                    "other": [0, " רצועות"]}}})";
        } else if (name == u"zh_Hant") {
            // Unlike the other three tables, this one gives the count message as a plain list with
            // no plural categories, so a message without plural choice is exercised too.
            json = R"({"localeName": "zh_Hant", "messages": {"album": "專輯",
                "stationHistoryTrackCount": [0, " 首"]}})";
        }
        if (json == nullptr) {
            return program(name);
        }
        return MessageTable::fromJson(QByteArray(json)).table;
    };
}

MessageCatalogue &catalogue() {
    // One catalogue serves every input of the process, so loaded tables and the current locale
    // name carry over from one run to the next.
    static MessageCatalogue instance(tables());
    return instance;
}

nlohmann::ordered_json argument(const QString &line) {
    // Integers are tried before doubles, because "3" would read as either and countOf looks for
    // integers alone. "3.5" becomes a double, as does 99999999999999999999, which overflows
    // qlonglong; an empty line stays a string.
    bool isInteger = false;
    const qlonglong integer = line.toLongLong(&isInteger);
    if (isInteger) {
        return integer;
    }
    bool isNumber = false;
    const double number = line.toDouble(&isNumber);
    if (isNumber) {
        return number;
    }
    return line.toStdString();
}

int countOf(const MessageArguments &arguments) {
    // The first integer wins: the lines "2.5", "7", "9" give 7. Without an integer the number of
    // arguments is the count, so "a", "b" give 2.
    for (const auto &value : arguments) {
        if (value.is_number_integer()) {
            const auto count = value.get<qlonglong>();
            // Clamping comes before the narrowing cast, so 3000000000 becomes 2147483647 rather
            // than wrapping to a negative count.
            return static_cast<int>(std::clamp<qlonglong>(count, std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max()));
        }
    }
    return static_cast<int>(arguments.size());
}

LocaleId localeIdOf(const QString &name) {
    // The copy is needed because replace() edits in place. "zh-Hant_TW" splits into "zh", "Hant"
    // and "TW"; parts after the third are dropped.
    const QStringList parts = QString(name).replace(u'-', u'_').split(u'_');
    if (parts.size() >= 3) {
        return LocaleId(parts.at(0), parts.at(1), parts.at(2));
    }
    if (parts.size() == 2) {
        // With two parts the middle one is absent, so "zh_Hant" passes "Hant" in the last
        // position.
        return LocaleId(parts.at(0), std::nullopt, parts.at(1));
    }
    return LocaleId(name);
}

void run(const QString &input) {
    const QStringList lines = input.split(u'\n');
    // value() yields an empty string for a missing line, so short inputs still run with an empty
    // name or key.
    const QString name = lines.value(0);
    const QString key = lines.value(1);
    MessageArguments arguments;
    QVariantList variants;
    for (qsizetype index = 2; index < lines.size(); ++index) {
        arguments.push_back(argument(lines.at(index)));
        // The resolver gets the raw text of each line, while the catalogue gets the typed value.
        variants.append(lines.at(index));
    }
    const int count = countOf(arguments);

    MessageCatalogue &messages = catalogue();
    (void)messages.initializeMessages(name);
    const Message english = Message::fixed(QStringLiteral("English"));
    // Each call has its own try block, so a refusal by one does not skip the next.
    try {
        (void)messages.findMessage(key, arguments, name);
    } catch (const std::invalid_argument &) {
        // Arguments that do not fit the message are refused by design.
    }
    try {
        (void)messages.lookup(key, english, arguments, name);
    } catch (const std::invalid_argument &) {
    }
    try {
        (void)CatalogueL10NResolver(messages).message(key, variants, name);
    } catch (const std::invalid_argument &) {
    }

    // The fallback text coming back shows that no table answered for a malformed name. Well-formed
    // names are exempt, since "ru" has its own "album".
    if (!locale_name_rules::isWellFormed(name) &&
        messages.lookup(QStringLiteral("album"), english, {}, name) != u"English") {
        std::abort();
    }

    const CustomLocalization texts = CustomLocalization::load(localeIdOf(name), messages);
    (void)texts.stationHistoryTrackCount(count);
    (void)texts.artistReleaseSongCount(count);
    // The texts object was loaded before this switch and is used again after it, to exercise a
    // change of current locale under a live object.
    messages.setCurrentLocaleName(name);
    (void)texts.stationHistoryTrackCount(count);
    (void)texts.album();

    // The fractional count reaches rules that treat decimals apart; adding 0.5 makes it a double,
    // so even the largest int cannot overflow.
    const PluralRules rules(name);
    (void)rules.select(count);
    (void)rules.select(count + 0.5);
}

} // namespace locale_messages_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    locale_messages_fuzz::run(lirva::fuzz::toText(data, size));
    return 0;
}
