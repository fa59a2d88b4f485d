/*
 * Checks how a chosen interface language reaches the rest of the app: the reading direction of a
 * locale, the order of steps when the locale changes, and the language in which dates are written.
 * A follower is given a translate service and a set of hooks; it applies the starting locale at
 * once and then reacts to each change. Both the text catalogue and Qt's default locale belong to
 * the process, so the tests that change them put them back.
 */
#include "app/core/app_root/app_locale.h"

#include "app/services/translate_service.h"
#include "tests/support/run_task.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>

#include <gtest/gtest.h>

namespace lirva::app::core::app_root {
namespace {

struct DirectionCase {
    const char *language;
    // Empty where the language alone identifies the locale; only the Chinese row names a script.
    std::optional<QString> script;
    Qt::LayoutDirection direction;
};

TEST(AppLocaleTest, ArabicAndHebrewReadRightToLeftTheOthersLeftToRight) {
    const DirectionCase cases[] = {
        {"ar", std::nullopt, Qt::RightToLeft}, {"he", std::nullopt, Qt::RightToLeft},
        {"iw", std::nullopt, Qt::RightToLeft}, {"en", std::nullopt, Qt::LeftToRight},
        {"ru", std::nullopt, Qt::LeftToRight}, {"zh", QStringLiteral("Hant"), Qt::LeftToRight},
    };
    for (const DirectionCase &c : cases) {
        // Hebrew is listed under both "he" and its older code "iw", and both must give the same
        // direction.
        EXPECT_EQ(layoutDirectionFor(l10n::LocaleId(QString::fromLatin1(c.language), c.script)),
                  c.direction)
            << c.language;
    }
}

TEST(AppLocaleTest, ANewLocaleIsStoredFirstThenTurnsTheWindowThenRebuildsTheRoot) {
    services::TranslateService translate(QStringLiteral("en_US"));
    // One shared list for the four hooks, so it records their order as well as their calls. It is
    // declared before the follower and so outlives the references held by the hooks.
    QStringList calls;
    AppLocaleFollower::Hooks hooks;
    hooks.storeLanguage = [&calls](const l10n::LocaleId &locale) {
        calls << QStringLiteral("store ") + locale.toString();
    };
    hooks.setDirection = [&calls](Qt::LayoutDirection direction) {
        calls << (direction == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr"));
    };
    hooks.rebuildRoot = [&calls]() { calls << QStringLiteral("rebuild"); };
    hooks.setFormats = [&calls](const QLocale &locale) {
        calls << QStringLiteral("formats ") + locale.bcp47Name();
    };
    AppLocaleFollower follower(translate, std::move(hooks));
    // The start's locale only sets the direction and the formats.
    EXPECT_EQ(calls, (QStringList{"ltr", "formats en"}));
    test::runTask(translate.changeLocale(l10n::LocaleId(QStringLiteral("ar"))));
    // The comparison takes in the whole list, so the first two entries must still be there and
    // nothing may come between or after the four new ones. The order matters: the language is
    // stored and the direction and formats are set before the root is rebuilt with them.
    EXPECT_EQ(calls,
              (QStringList{"ltr", "formats en", "store ar", "rtl", "formats ar", "rebuild"}));
    // The texts' catalogue is the process's: the tests after this one read
    // English.
    test::runTask(translate.changeLocale(l10n::LocaleId(QStringLiteral("en"))));
}

// Dates follow the interface language, whatever the system's locale.
struct DateCase {
    const char *name;
    l10n::LocaleId locale;
    QString expected;
};

TEST(AppLocaleTest, DatesAreWrittenInTheInterfaceLanguage) {
    const DateCase cases[] = {
        {"english", l10n::LocaleId(QStringLiteral("en")), QStringLiteral("10 May 2024")},
        {"german", l10n::LocaleId(QStringLiteral("de")), QStringLiteral("10 Mai 2024")},
        {"arabic", l10n::LocaleId(QStringLiteral("ar")),
         QStringLiteral("\u0661\u0660 \u0645\u0627\u064A\u0648 \u0662\u0660\u0662\u0664")},
        // The Serbian table is written in the Latin script: so are its months.
        {"serbian", l10n::LocaleId(QStringLiteral("sr")), QStringLiteral("10 maj 2024")},
        {"traditional_chinese", l10n::LocaleId(QStringLiteral("zh"), QStringLiteral("Hant")),
         QStringLiteral("10 5\u6708 2024")},
    };
    for (const DateCase &c : cases) {
        // The pattern fixes the order of day, month and year; the locale supplies only the month's
        // name and the digits.
        EXPECT_EQ(c.locale.toQLocale().toString(QDate(2024, 5, 10), QStringLiteral("d MMMM yyyy")),
                  c.expected)
            << c.name;
    }
}

TEST(AppLocaleTest, TheWholeAppWritesDatesInTheChosenLanguage) {
    // Holds the process's default locale as it was, to be put back at the end.
    const QLocale before;
    services::TranslateService translate(QStringLiteral("en_US"));
    AppLocaleFollower::Hooks hooks;
    // Only the format hook is given here. It changes Qt's default, which each QLocale made without
    // arguments afterwards takes up; that is how the checks below see the change.
    hooks.setFormats = [](const QLocale &locale) { QLocale::setDefault(locale); };
    AppLocaleFollower follower(translate, std::move(hooks));
    test::runTask(translate.changeLocale(l10n::LocaleId(QStringLiteral("de"))));
    EXPECT_EQ(QLocale().toString(QDate(2024, 5, 10), QLocale::LongFormat),
              QStringLiteral("Freitag, 10. Mai 2024"));
    test::runTask(translate.changeLocale(l10n::LocaleId(QStringLiteral("ar"))));
    EXPECT_EQ(QLocale().language(), QLocale::Arabic);
    test::runTask(translate.changeLocale(l10n::LocaleId(QStringLiteral("en"))));
    QLocale::setDefault(before);
}

} // namespace
} // namespace lirva::app::core::app_root
