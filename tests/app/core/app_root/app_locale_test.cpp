#include "app/core/app_root/app_locale.h"

#include "app/services/translate_service.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace lirva::app::core::app_root {
namespace {

struct DirectionCase {
    const char *language;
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
        EXPECT_EQ(layoutDirectionFor(l10n::LocaleId(QString::fromLatin1(c.language), c.script)),
                  c.direction)
            << c.language;
    }
}

TEST(AppLocaleTest, ANewLocaleIsStoredFirstThenTurnsTheWindowThenRebuildsTheRoot) {
    services::TranslateService translate(QStringLiteral("en_US"));
    QStringList calls;
    AppLocaleFollower::Hooks hooks;
    hooks.storeLanguage = [&calls](const l10n::LocaleId &locale) {
        calls << QStringLiteral("store ") + locale.toString();
    };
    hooks.setDirection = [&calls](Qt::LayoutDirection direction) {
        calls << (direction == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr"));
    };
    hooks.rebuildRoot = [&calls]() { calls << QStringLiteral("rebuild"); };
    AppLocaleFollower follower(translate, std::move(hooks));
    // The start's locale only sets the direction.
    EXPECT_EQ(calls, QStringList{QStringLiteral("ltr")});
    test::runTask(translate.changeLocale(l10n::LocaleId(QStringLiteral("ar"))));
    EXPECT_EQ(calls, (QStringList{"ltr", "store ar", "rtl", "rebuild"}));
}

} // namespace
} // namespace lirva::app::core::app_root
