// Every interface language can be chosen from the settings page: the
// chooser lists all 38, one row each, and a tap on any row stores that
// language (script included for the two Chinese ones) and shows it on the
// language row.
#include "app/components/apple_interactive_surface.h"
#include "app/components/settings_list.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/settings/change_lang.h"
#include "app/ui/adaptive_modal.h"
#include "tests/app/screens/settings/settings_page_bed.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAccessible>

#include <gtest/gtest.h>

namespace lirva::app::screens::settings {
namespace {

using test::SettingsPageBed;

// The loop's turns, what is due on the virtual clock and 400 ms of it for
// the sheet's motion.
void settleLanguageRows(SettingsPageBed &bed) {
    for (int turn = 0; turn < 8; ++turn) {
        QCoreApplication::processEvents();
        bed.settings.scheduler.advance(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    bed.settings.scheduler.advance(400);
    for (int turn = 0; turn < 8; ++turn) {
        QCoreApplication::processEvents();
        bed.settings.scheduler.advance(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The rows of the open chooser, top to bottom.
QList<components::AppleInteractiveSurface *> languageRows(ChangeLang &chooser) {
    QList<components::AppleInteractiveSurface *> rows;
    for (auto *row : chooser.findChildren<components::AppleInteractiveSurface *>()) {
        if (row->objectName().startsWith(u"language_")) {
            rows.append(row);
        }
    }
    std::sort(rows.begin(), rows.end(), [](const QWidget *a, const QWidget *b) {
        return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });
    return rows;
}

TEST(LanguageRowsTest, EveryOneOfTheThirtyEightCanBeChosen) {
    l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
    const QStringList codes{"ar", "be", "ca", "cs", "da", "de", "el",      "en",     "es", "fi",
                            "fr", "he", "hi", "hr", "hu", "id", "it",      "ja",     "ka", "kk",
                            "ko", "lt", "ms", "nl", "no", "pl", "pt",      "ro",     "ru", "sk",
                            "sr", "sv", "th", "tr", "uk", "vi", "zh_Hans", "zh_Hant"};
    QTemporaryDir dir;
    SettingsPageBed bed(dir.path());
    SettingsPage &page = bed.open();
    bed.window.resize(1024, 800);
    bed.window.show();
    settleLanguageRows(bed);

    QStringList chosen;
    QStringList subtitles;
    for (int i = 0; i < codes.size(); ++i) {
        page.openLanguages();
        settleLanguageRows(bed);
        auto *chooser = bed.window.findChild<ChangeLang *>();
        ASSERT_NE(chooser, nullptr) << i;
        if (i == 0) {
            // A reader hears what the sheet is for, not its first language.
            auto *sheet = bed.window.findChild<ui::AdaptiveModal *>();
            ASSERT_NE(sheet, nullptr);
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(sheet);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->role(), QAccessible::Dialog);
            EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("App language"));
        }
        const QList<components::AppleInteractiveSurface *> rows = languageRows(*chooser);
        ASSERT_EQ(rows.size(), 38);
        rows.at(i)->accessiblePress();
        settleLanguageRows(bed);
        EXPECT_EQ(bed.window.findChild<ChangeLang *>(), nullptr) << "the sheet closes";
        ASSERT_TRUE(bed.settings.store.locale().has_value()) << i;
        chosen << bed.settings.store.locale()->toString();
        subtitles << page.languageRow()->subtitle();
    }
    EXPECT_EQ(chosen, codes);
    // The row names the chosen language in its own words.
    EXPECT_EQ(subtitles.at(0), QStringLiteral("ar - عربى"));
    EXPECT_EQ(subtitles.at(17), QStringLiteral("ja - 日本語"));
    EXPECT_EQ(subtitles.at(32), QStringLiteral("th - ไทย"));
    EXPECT_EQ(subtitles.at(12), QStringLiteral("hi - हिन्दी"));
    EXPECT_EQ(subtitles.at(36), QStringLiteral("zh - 简体中文"));
    EXPECT_EQ(subtitles.at(37), QStringLiteral("zh - 繁體中文"));
    EXPECT_EQ(QSet<QString>(subtitles.cbegin(), subtitles.cend()).size(), 38);
    l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
}

} // namespace
} // namespace lirva::app::screens::settings
