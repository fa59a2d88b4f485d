/*
 * Checks how a platform locale name becomes one of the supported locales, and how TranslateService
 * loads and switches localizations. Choosing and parsing are static and need no service. A service
 * starts with its locale chosen but no localization loaded; the first changeLocale loads it, and
 * the message catalogue follows along.
 */
#include "app/services/translate_service.h"
#include "tests/support/run_task.h"
#include "utils/base_exception.h"

#include <gtest/gtest.h>

namespace lirva::app::services {
namespace {

struct TranslateCase {
    const char *name;
    QString platform;
    QString expected;
};

void PrintTo(const TranslateCase &c, std::ostream *os) {
    *os << c.name;
}

class ChooseLocaleTest : public ::testing::TestWithParam<TranslateCase> {};

TEST_P(ChooseLocaleTest, PicksASupportedLocale) {
    EXPECT_EQ(TranslateService::chooseLocale(GetParam().platform).toString(), GetParam().expected);
}

// The region is dropped for pt_BR but decides the script for zh_CN, which becomes zh_Hans. The old
// code iw is mapped to he. "en" is also the answer for an unknown language and for an empty name.
INSTANTIATE_TEST_SUITE_P(
    Platforms, ChooseLocaleTest,
    ::testing::Values(TranslateCase{"us_english", "en_US", "en"},
                      TranslateCase{"brazilian_portuguese", "pt_BR", "pt"},
                      TranslateCase{"chinese_script_and_region", "zh_Hans_CN", "zh_Hans"},
                      TranslateCase{"chinese_region_only", "zh_CN", "zh_Hans"},
                      TranslateCase{"traditional_chinese", "zh_Hant_TW", "zh_Hant"},
                      TranslateCase{"deprecated_hebrew", "iw_IL", "he"},
                      TranslateCase{"german_alone", "de", "de"},
                      TranslateCase{"unsupported_language", "xx_YY", "en"},
                      TranslateCase{"hyphenated_name", "en-US", "en"},
                      TranslateCase{"empty", "", "en"}));

// The second part lands in countryCode even when it is a script, as with "Hans". A hyphen is no
// separator, so "en-US" stays whole as the language code.
TEST(TranslateServiceTest, ParsesPlatformNamesAtUnderscores) {
    const l10n::LocaleId three =
        TranslateService::parsePlatformLocale(QStringLiteral("zh_Hans_CN"));
    EXPECT_EQ(three.languageCode(), QStringLiteral("zh"));
    EXPECT_EQ(three.countryCode(), QStringLiteral("Hans"));
    EXPECT_EQ(TranslateService::parsePlatformLocale(QStringLiteral("en-US")).languageCode(),
              QStringLiteral("en-US"));
}

// The service starts at "he", yet the first change to "he" still loads and emits, because nothing
// was loaded before. The second change to "he" emits nothing, and "de" emits again, which leaves
// two entries for three calls.
TEST(TranslateServiceTest, LoadsOnFirstChangeAndEmitsOnlyRealChanges) {
    l10n::MessageCatalogue catalogue(l10n::MessageCatalogue::TableSource{});
    TranslateService service(QStringLiteral("iw_IL"), catalogue);
    EXPECT_EQ(service.languageCode(), QStringLiteral("he"));
    EXPECT_EQ(service.localization(), nullptr);
    EXPECT_THROW(static_cast<void>(service.requireLocalization()),
                 utils::LocalizationNotInitialized);

    QStringList emitted;
    // The lambda runs inside changeLocale, as sender and receiver share a thread, so `emitted` is
    // complete when runTask returns.
    QObject::connect(&service, &TranslateService::localeChanged, &service,
                     [&emitted](const l10n::LocaleId &locale) { emitted << locale.toString(); });

    lirva::test::runTask(service.changeLocale(service.locale()));
    ASSERT_NE(service.localization(), nullptr);
    lirva::test::runTask(service.changeLocale(l10n::LocaleId(QStringLiteral("he"))));
    lirva::test::runTask(service.changeLocale(l10n::LocaleId(QStringLiteral("de"))));

    EXPECT_EQ(emitted, (QStringList{QStringLiteral("he"), QStringLiteral("de")}));
    EXPECT_EQ(service.locale().toString(), QStringLiteral("de"));
    EXPECT_EQ(catalogue.currentLocaleName(), QStringLiteral("de"));
}

// Loads German, then French, and looks in both. The German text must survive the switch, and the
// lookups name their locale explicitly, so they don't depend on French being current.
TEST(TranslateServiceTest, KeepsTheMessagesOfALocaleWhenItsNamesLoad) {
    l10n::MessageCatalogue catalogue; // the compiled-in message tables
    TranslateService service(QStringLiteral("de_DE"), catalogue);
    lirva::test::runTask(service.changeLocale(service.locale()));
    lirva::test::runTask(service.changeLocale(l10n::LocaleId(QStringLiteral("fr"))));

    // The messages load first and hold each name, so no country or language
    // name stands in for them.
    EXPECT_EQ(catalogue.currentLocaleName(), QStringLiteral("fr"));
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("addToLibrary"), {}, QStringLiteral("de")),
              QStringLiteral("Zur Mediathek hinzufügen"));
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("country_DE"), {}, QStringLiteral("de")),
              std::nullopt);
    EXPECT_EQ(catalogue.findMessage(QStringLiteral("country_FR"), {}, QStringLiteral("fr")),
              std::nullopt);
}

} // namespace
} // namespace lirva::app::services
