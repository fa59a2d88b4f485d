// The language setting takes Portuguese, Dutch, Catalan, Danish, Norwegian,
// Swedish and Finnish: a stored choice of one of them is the locale of the
// next start and is written back as it is; Bokmål's own code is no choice of
// the picker and reads as English.
#include "tests/app/services/settings/settings_test_bed.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::services::settings {
namespace {

using test::SettingsTestBed;

struct StoredLanguageCase {
    const char *name;
    QString stored;
    QString expected;
};

void PrintTo(const StoredLanguageCase &c, std::ostream *os) {
    *os << c.name;
}

class StoredTranslatedLanguageTest : public ::testing::TestWithParam<StoredLanguageCase> {};

TEST_P(StoredTranslatedLanguageTest, IsTheLocaleOfTheNextStart) {
    QTemporaryDir dir;
    SettingsTestBed bed(dir.path());
    bed.locale.current = l10n::LocaleId(QStringLiteral("de"));
    bed.putRaw(QStringLiteral("lang"), GetParam().stored);
    bed.load();
    ASSERT_TRUE(bed.store.locale().has_value());
    EXPECT_EQ(bed.store.locale()->toString(), GetParam().expected);
    ASSERT_EQ(bed.locale.switched.size(), 1U);
    EXPECT_EQ(bed.locale.switched[0].toString(), GetParam().expected);
    bed.settle();
    EXPECT_EQ(bed.raw(QStringLiteral("lang")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, StoredTranslatedLanguageTest,
    ::testing::Values(StoredLanguageCase{"portuguese", QStringLiteral("pt"), QStringLiteral("pt")},
                      StoredLanguageCase{"dutch", QStringLiteral("nl"), QStringLiteral("nl")},
                      StoredLanguageCase{"catalan", QStringLiteral("ca"), QStringLiteral("ca")},
                      StoredLanguageCase{"danish", QStringLiteral("da"), QStringLiteral("da")},
                      StoredLanguageCase{"norwegian", QStringLiteral("no"), QStringLiteral("no")},
                      StoredLanguageCase{"swedish", QStringLiteral("sv"), QStringLiteral("sv")},
                      StoredLanguageCase{"finnish", QStringLiteral("fi"), QStringLiteral("fi")},
                      StoredLanguageCase{"bokmal_code", QStringLiteral("nb"),
                                         QStringLiteral("en")}),
    [](const ::testing::TestParamInfo<StoredLanguageCase> &info) {
        return std::string(info.param.name);
    });

// Picking a language stores it; the next start takes it over the platform's.
TEST(StoredTranslatedLanguageTest, APickedLanguageWinsAtTheNextStart) {
    QTemporaryDir dir;
    {
        SettingsTestBed first(dir.path());
        first.load();
        first.store.setLang(l10n::LocaleId(QStringLiteral("fi")));
    }
    SettingsTestBed restarted(dir.path());
    restarted.locale.current = l10n::LocaleId(QStringLiteral("sv"));
    restarted.load();
    ASSERT_TRUE(restarted.store.locale().has_value());
    EXPECT_EQ(restarted.store.locale()->toString(), u"fi");
}

} // namespace
} // namespace lirva::app::services::settings
