// The account section names two actions at its rows' ends, "Disconnect" for
// the Apple ID and "Connect" for the streaming account: both in one weight
// and size, in either theme.
#include "app/components/settings_list.h"
#include "app/l10n/custom_localization.h"
#include "tests/app/screens/settings/settings_page_bed.h"
#include "tests/support/run_task.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::screens::settings {
namespace {

using test::SettingsPageBed;

TEST(AccountActionsTest, ConnectAndDisconnectShareOneStyle) {
    l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
    QTemporaryDir dir;
    SettingsPageBed bed(dir.path());
    SettingsPage &page = bed.open();
    bed.window.resize(1024, 900);
    bed.window.show();
    auto *apple = page.findChild<QLabel *>(QStringLiteral("settings_account_action"));
    auto *streaming = page.findChild<QLabel *>(QStringLiteral("spotify_account_action"));
    ASSERT_NE(apple, nullptr);
    ASSERT_NE(streaming, nullptr);
    ASSERT_TRUE(
        lirva::test::pumpUntil([apple]() { return apple->text() == QStringLiteral("Disconnect"); },
                               bed.settings.scheduler));
    EXPECT_EQ(streaming->text(), QStringLiteral("Connect"));

    for (const auto brightness :
         {services::settings::Brightness::light, services::settings::Brightness::dark}) {
        bed.theme.setBrightness(brightness);
        QCoreApplication::processEvents();
        // Semi-bold, at the 14 px body size.
        EXPECT_EQ(apple->font().weight(), QFont::DemiBold);
        EXPECT_EQ(streaming->font().weight(), QFont::DemiBold);
        EXPECT_EQ(apple->font().pixelSize(), 14);
        EXPECT_EQ(streaming->font().pixelSize(), 14);
        EXPECT_EQ(streaming->font().families(), apple->font().families());
    }
}

} // namespace
} // namespace lirva::app::screens::settings
