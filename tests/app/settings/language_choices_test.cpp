/*
 * Checks the language picker's list, its search and its labels. An empty query to filterLanguages
 * gives the whole list, and a query keeps the languages whose code or native name contains it. The
 * locales are turned into code strings first, so one comparison covers both content and order.
 */
#include "app/settings/language_choices.h"

#include <gtest/gtest.h>

namespace lirva::app::settings {
namespace {

QStringList languageCodes(const QList<l10n::LocaleId> &locales) {
    QStringList codes;
    for (const l10n::LocaleId &locale : locales) {
        codes.append(locale.toString());
    }
    return codes;
}

// The size check is fatal because at(7) below needs a list of at least eight codes.
TEST(LanguageChoicesTest, AllThirtyEightInCodeOrderSimplifiedChineseFirst) {
    const QStringList codes = languageCodes(filterLanguages(QString()));
    ASSERT_EQ(codes.size(), 38);
    EXPECT_EQ(codes.mid(0, 4), (QStringList{"ar", "be", "ca", "cs"}));
    EXPECT_EQ(codes.at(7), QStringLiteral("en"));
    // From index 36 to the end of 38 codes leaves exactly the last two, Simplified before
    // Traditional.
    EXPECT_EQ(codes.mid(36), (QStringList{"zh_Hans", "zh_Hant"}));
}

struct SearchCase {
    const char *name;
    QString query;
    QStringList expected;
};

class LanguageSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(LanguageSearchTest, FindsByCodeOrNativeName) {
    EXPECT_EQ(languageCodes(filterLanguages(GetParam().query)), GetParam().expected);
}

// A match may lie inside a name: "ar" finds the code ar and also Hungarian through "Magyar". Case
// is ignored, and hits stay in code order.
INSTANTIATE_TEST_SUITE_P(
    Queries, LanguageSearchTest,
    ::testing::Values(
        SearchCase{"de_by_code_and_in_nederlands", QStringLiteral("de"), {"de", "nl"}},
        SearchCase{"code_sv", QStringLiteral("sv"), {"sv"}},
        SearchCase{"name_esp_lower", QStringLiteral("esp"), {"es"}},
        SearchCase{"name_esp_upper", QStringLiteral("ESP"), {"es"}},
        SearchCase{"both_chinese", QStringLiteral("中文"), {"zh_Hans", "zh_Hant"}},
        SearchCase{"ar_by_code_and_in_magyar", QStringLiteral("ar"), {"ar", "hu"}},
        SearchCase{"nothing", QStringLiteral("xyzzy"), {}}),
    [](const ::testing::TestParamInfo<SearchCase> &info) { return std::string(info.param.name); });

struct NameCase {
    l10n::LocaleId locale;
    QString row;
    QString list;
};

class LanguageNameTest : public ::testing::TestWithParam<NameCase> {};

// The flag changes the case of the code alone; the native name is the same in both forms.
TEST_P(LanguageNameTest, RowInLowerCaseListInUpperCase) {
    EXPECT_EQ(langLabel(GetParam().locale, false), GetParam().row);
    EXPECT_EQ(langLabel(GetParam().locale, true), GetParam().list);
}

// The label leaves the script out, so both Chinese rows start with "zh" and differ by name alone.
// A code without a known name, such as tlh, keeps the separator and ends after it.
INSTANTIATE_TEST_SUITE_P(
    NativeNames, LanguageNameTest,
    ::testing::Values(
        NameCase{l10n::LocaleId("en"), "en - English", "EN - English"},
        NameCase{l10n::LocaleId("ar"), "ar - عربى", "AR - عربى"},
        NameCase{l10n::LocaleId("de"), "de - Deutsch", "DE - Deutsch"},
        NameCase{l10n::LocaleId("el"), "el - Ελληνικά", "EL - Ελληνικά"},
        NameCase{l10n::LocaleId("fi"), "fi - Suomalainen", "FI - Suomalainen"},
        NameCase{l10n::LocaleId("he"), "he - עִברִית", "HE - עִברִית"},
        NameCase{l10n::LocaleId("hi"), "hi - हिन्दी", "HI - हिन्दी"},
        NameCase{l10n::LocaleId("ja"), "ja - 日本語", "JA - 日本語"},
        NameCase{l10n::LocaleId("ka"), "ka - ქართული", "KA - ქართული"},
        NameCase{l10n::LocaleId("ru"), "ru - Русский", "RU - Русский"},
        NameCase{l10n::LocaleId("vi"), "vi - Tiếng Việt", "VI - Tiếng Việt"},
        NameCase{l10n::LocaleId("zh", QStringLiteral("Hans")), "zh - 简体中文", "ZH - 简体中文"},
        NameCase{l10n::LocaleId("zh", QStringLiteral("Hant")), "zh - 繁體中文", "ZH - 繁體中文"},
        NameCase{l10n::LocaleId("tlh"), "tlh - ", "TLH - "}));

} // namespace
} // namespace lirva::app::settings
