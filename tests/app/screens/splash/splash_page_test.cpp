// The splash: the logo and its glow sized from the window's width, the view
// keys tools look for, and how it looks.
#include "app/screens/splash/splash_page.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"

#include <gtest/gtest.h>

namespace lirva::app::screens::splash {
namespace {

// Checks the splash at two levels: the pure size calculation from a table of widths, then a real
// page built, shown and searched for its named parts. A last test renders the page in eight
// variants and fails only if a screenshot comes back with an empty result; it compares no pixels.
struct SplashSizeCase {
    double width;
    double logo;
    double glowWidth;
    double glowHeight;
};

class SplashSizes : public ::testing::TestWithParam<SplashSizeCase> {};

TEST_P(SplashSizes, FollowTheWindowWidth) {
    const SplashSizeCase &c = GetParam();
    // The expected values fit a logo of 0.78 of the width, capped at 560, and a glow 0.78 as wide
    // as the logo: 300 gives 234, then 182.52.
    const SplashGeometry geometry = SplashGeometry::forWidth(c.width);
    EXPECT_DOUBLE_EQ(geometry.logo, c.logo);
    EXPECT_DOUBLE_EQ(geometry.glow.width(), c.glowWidth);
    EXPECT_DOUBLE_EQ(geometry.glow.height(), c.glowHeight);
}

// 1000 would give 780, so it proves the cap. Zero width must give a zero logo and glow width, yet
// the glow keeps its height of 52.
INSTANTIATE_TEST_SUITE_P(Widths, SplashSizes,
                         ::testing::Values(SplashSizeCase{1000, 560, 436.8, 80},
                                           SplashSizeCase{300, 234, 182.52, 52},
                                           // Exactly at the limit.
                                           SplashSizeCase{560 / 0.78, 560, 436.8, 80},
                                           SplashSizeCase{0, 0, 0, 52}));

TEST(SplashPageTest, ItsPartsCarryTheirViewKeysAndTheGlowLetsClicksThrough) {
    // Declared before the page, so it is destroyed after it.
    ui::theme::CustomTheme theme;
    SplashPage page(theme, false);
    page.resize(1000, 700);
    page.show();
    EXPECT_DOUBLE_EQ(page.logoSize(), 560);
    ASSERT_NE(page.findChild<QWidget *>(QStringLiteral("splash_backdrop")), nullptr);
    auto *stage = page.findChild<QWidget *>(QStringLiteral("splash_logo_transition"));
    ASSERT_NE(stage, nullptr);
    // Searching from the stage, not the page, also proves that the glow sits inside it.
    auto *glow = stage->findChild<QWidget *>(QStringLiteral("splash_logo_glow"));
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto *logo = stage->findChild<QWidget *>(QStringLiteral("splash_logo"));
    ASSERT_NE(logo, nullptr);
    // The logo is centred in the window.
    const QRect logoInPage(logo->mapTo(&page, QPoint(0, 0)), logo->size());
    // Half of 1000 by 700, with slack for whole-pixel placement.
    EXPECT_NEAR(QRectF(logoInPage).center().x(), 500, 1.5);
    EXPECT_NEAR(QRectF(logoInPage).center().y(), 350, 1.5);
    // The size must follow a resize of a page already shown: 300 * 0.78 = 234.
    page.resize(300, 600);
    EXPECT_DOUBLE_EQ(page.logoSize(), 234);
}

// Light and dark, narrow and wide, both directions (the splash has no
// direction of its own); saved under screenshots/splash/.
TEST(SplashPageTest, Screenshots) {
    ui::theme::CustomTheme theme;
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        theme.setBrightness(brightness);
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            // 599 stays under the logo's cap (467.22), while 1024 reaches it.
            for (const int width : {599, 1024}) {
                SplashPage page(theme, false);
                page.setLayoutDirection(direction);
                page.resize(width, 700);
                page.show();
                // The width fills the last placeholder, as in splash/dark_rtl_599, so no variant
                // overwrites another.
                const QString name =
                    QStringLiteral("splash/%1_%2_%3")
                        .arg(brightness == ui::theme::Brightness::dark ? QStringLiteral("dark")
                                                                       : QStringLiteral("light"),
                             direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                          : QStringLiteral("ltr"))
                        .arg(width);
                EXPECT_FALSE(test::saveScreenshot(page, name).isEmpty());
            }
        }
    }
}

} // namespace
} // namespace lirva::app::screens::splash
