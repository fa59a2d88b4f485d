/*
 * Checks the logo animation at three levels: the pure timeline functions, the widgets that play
 * them, and the pictures they draw. The timeline tests compare computed sizes, angles and frames
 * with fixed numbers; the widget tests follow value and running state as the animate flag and the
 * reduce-motion setting change. The last test compares nothing and saves screenshots in both
 * themes for a person to look at.
 */
#include "app/components/branding/lirva_logo.h"
#include "app/components/branding/logo_timeline.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/ui_assets.h"
#include "tests/support/screenshot.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::components::branding {
namespace {

// A loader width with the mark size and box height expected for it.
struct LoaderSizeCase {
    qreal width;
    qreal mark;
    qreal height;
};

TEST(LogoLoaderSize, MarkIsCappedAt190AndTheBoxIsTheLargerOfMarkAndLogo) {
    // At 400 the mark stops at 190 and the logo is only about 64 high, so the mark sets the
    // height. At 1400 the logo is about 223 high and takes over.
    const LoaderSizeCase cases[] = {
        {400, 190, 190}, {200, 104, 104}, {1400, 190, 1400 / 6.280645161290322}};
    for (const LoaderSizeCase &c : cases) {
        EXPECT_DOUBLE_EQ(LogoTimeline::loaderMarkSize(c.width), c.mark) << c.width;
        EXPECT_DOUBLE_EQ(LogoTimeline::loaderHeight(c.width), c.height) << c.width;
    }
}

// The two whiskers mirror each other, so their angles differ only in sign. Halfway is compared
// with a tolerance, while the start must be exactly 0.
TEST(LogoWhiskers, LeanAQuarterThroughAndRestHalfway) {
    EXPECT_NEAR(LogoTimeline::leftWhiskerAngle(0.25), 0.032, 1e-12);
    EXPECT_NEAR(LogoTimeline::rightWhiskerAngle(0.25), -0.032, 1e-12);
    EXPECT_NEAR(LogoTimeline::leftWhiskerAngle(0.5), 0, 1e-12);
    EXPECT_NEAR(LogoTimeline::rightWhiskerAngle(0.5), 0, 1e-12);
    EXPECT_DOUBLE_EQ(LogoTimeline::leftWhiskerAngle(0), 0);
}

// The expected state of the loader at a moment of its 1400 ms run. The old mark fades and is
// squeezed sideways while the new logo is revealed.
struct LoaderFrameCase {
    const char *name;
    qreal ms;
    qreal reveal;
    qreal oldOpacity;
    qreal oldScaleX;
    bool swing;
};

class LogoLoaderTimelineTest : public ::testing::TestWithParam<LoaderFrameCase> {};

TEST_P(LogoLoaderTimelineTest, FrameAtTime) {
    const LoaderFrameCase &c = GetParam();
    // The timeline takes a fraction of the run, so 700 ms becomes 0.5.
    const LogoLoaderFrame frame = LogoTimeline::loaderFrame(c.ms / 1400, true);
    EXPECT_NEAR(frame.newLogoReveal, c.reveal, 1e-4);
    // The scale has no column of its own because it follows the reveal: 0.2388 gives 0.96 + 0.04 *
    // 0.2388 = 0.9696.
    EXPECT_NEAR(frame.newLogoScale, 0.96 + 0.04 * c.reveal, 1e-4);
    EXPECT_NEAR(frame.oldMarkOpacity, c.oldOpacity, 1e-4);
    EXPECT_NEAR(frame.oldMarkScaleX, c.oldScaleX, 1e-4);
    EXPECT_EQ(frame.whiskersSwing, c.swing);
}

// The numbers follow cubic curves over overlapping spans. The fade runs from 588 to 756 ms: at 644
// two thirds are left, and (2/3)^3 = 0.2963. The squeeze runs from 168 to 700 ms down to 0.02: at
// 588 its progress is 0.789, and 1 - 0.98 * 0.789^3 = 0.5178. The reveal runs from 644 to 1288 ms,
// so both logos are partly visible for a while.
INSTANTIATE_TEST_SUITE_P(
    Timeline, LogoLoaderTimelineTest,
    ::testing::Values(LoaderFrameCase{"start", 0, 0, 1, 1, false},
                      LoaderFrameCase{"squeeze_starts_168", 168, 0, 1, 1, false},
                      LoaderFrameCase{"fade_starts_588", 588, 0, 1, 0.5178, false},
                      LoaderFrameCase{"reveal_starts_644", 644, 0, 0.2963, 0.298, false},
                      LoaderFrameCase{"squeezed_700", 700, 0.2388, 0.037, 0.02, false},
                      LoaderFrameCase{"faded_756", 756, 0.4363, 0, 0.02, false},
                      LoaderFrameCase{"swing_starts_1008", 1008, 0.9178, 0, 0.02, true},
                      LoaderFrameCase{"open_1288", 1288, 1, 0, 0.02, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LogoMotion, ReduceMotionShowsTheEndPictureAtOnceWithoutSwinging) {
    ui::MotionSettings motion;
    motion.setReduceMotion(true);
    LirvaLogoLoader loader(400, true, nullptr, &motion);
    EXPECT_DOUBLE_EQ(loader.value(), 1);
    EXPECT_FALSE(loader.isRunning());
    EXPECT_FALSE(loader.newLogo()->isRunning());
    // The loader rests at its end, 1, but the whiskers rest at the start of their swing, 0.
    EXPECT_DOUBLE_EQ(loader.newLogo()->value(), 0);
    EXPECT_EQ(loader.sizeHint(), QSize(400, 190));
}

TEST(LogoMotion, AFinishedLoaderNeverPlaysAgain) {
    ui::MotionSettings motion;
    LirvaLogoLoader loader(200, true, nullptr, &motion);
    EXPECT_TRUE(loader.isRunning());
    // Turning animation off in mid-run jumps to the end picture. That counts as finished, so
    // turning it on again does not replay the run.
    loader.setAnimate(false);
    EXPECT_DOUBLE_EQ(loader.value(), 1);
    loader.setAnimate(true);
    EXPECT_FALSE(loader.isRunning());
    EXPECT_DOUBLE_EQ(loader.value(), 1);
    // At the end picture with animation on, the whiskers swing.
    EXPECT_TRUE(loader.newLogo()->isRunning());
}

TEST(LogoMotion, TurningTheFlagOffPutsTheWhiskersBackToRest) {
    ui::MotionSettings motion;
    AnimatedLirvaLogo logo(300, true, nullptr, &motion);
    EXPECT_TRUE(logo.isRunning());
    // A value at which the whiskers lean, so that the return to 0 can be seen.
    logo.setValue(0.25);
    logo.setAnimate(false);
    EXPECT_FALSE(logo.isRunning());
    EXPECT_DOUBLE_EQ(logo.value(), 0);
    logo.setAnimate(true);
    EXPECT_TRUE(logo.isRunning());
    EXPECT_DOUBLE_EQ(logo.value(), 0);
    // The setting reaches a logo that is already running, without a call to setAnimate.
    motion.setReduceMotion(true);
    EXPECT_FALSE(logo.isRunning());
    EXPECT_EQ(logo.accessibleName(), QStringLiteral("Lirva"));
    EXPECT_EQ(logo.objectName(), QStringLiteral("animated_lirva_logo"));
}

TEST(LogoLoaderOldMark, ThePictureAtTheLoadersSizeGoesWithTheLastLoader) {
    ui::MotionSettings motion;
    // 400 wide: the mark is 190, decoded at twice that.
    const QSize edge(380, 380);
    const QString mark = QString::fromLatin1(ui::UiAssets::kSplashMark);
    qint64 held = 0;
    {
        LirvaLogoLoader loader(400, true, nullptr, &motion);
        // Guards the test itself: if the old mark were invisible in this frame, drawing it would
        // prove nothing about its picture.
        ASSERT_GT(LogoTimeline::loaderFrame(loader.value(), true).oldMarkOpacity, 0);
        QImage frame(loader.size(), QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        loader.render(&frame);
        // Only the key is kept. A QImage held here would share the pixel data and could keep the
        // picture alive beyond the loader.
        held = ui::UiAssets::decodeAt(mark, edge).cacheKey();
        // The loader's picture is the one shared: no second decode.
        EXPECT_EQ(ui::UiAssets::decodeAt(mark, edge).cacheKey(), held);
    }
    const QImage after = ui::UiAssets::decodeAt(mark, edge);
    EXPECT_EQ(after.size(), edge);
    // A new key means that the picture was decoded again after the loader had gone.
    EXPECT_NE(after.cacheKey(), held);
}

void brandingSaveShot(QWidget &widget, int width, qreal ratio, const QString &name) {
    widget.resize(width, widget.sizeHint().height());
    // The widget is never shown, so its layout is applied by hand before rendering.
    if (QLayout *layout = widget.layout()) {
        layout->activate();
    }
    // The image has `ratio` times as many pixels and is told so, which keeps the drawing in
    // logical units: a width of 600 at ratio 2 gives a file 1200 pixels wide.
    QImage image(QSize(width, widget.height()) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget.render(&image);
    // The environment variable chooses the output root; without it the pictures go below the
    // current directory.
    const QString root = qEnvironmentVariable("LIRVA_TEST_OUTPUT", QDir::currentPath());
    QDir(root).mkpath(QStringLiteral("screenshots/components"));
    ASSERT_TRUE(::lirva::test::savePng(
        image, QDir(root).filePath(QStringLiteral("screenshots/components/%1.png").arg(name))));
}

TEST(BrandingScreens, LogoAndLoaderFramesInBothThemes) {
    ui::MotionSettings motion;
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        ui::theme::CustomTheme theme(brightness);
        const QString themeName =
            theme.theme().isDark() ? QStringLiteral("dark") : QStringLiteral("light");
        for (const int width : {599, 600, 1023, 1024}) {
            for (const qreal ratio : {1.0, 2.0}) {
                QWidget page;
                // The image starts transparent, so the page has to paint the theme's background
                // itself.
                page.setAutoFillBackground(true);
                page.setPalette(theme.theme().palette());
                auto *column = new QVBoxLayout(&page);
                column->setContentsMargins(16, 16, 16, 16);
                column->setSpacing(16);
                column->addWidget(new LirvaFullLogo(40, Qt::AlignLeft, &page));
                column->addWidget(new LirvaFullLogo(24, Qt::AlignCenter, &page));
                auto *row = new QHBoxLayout;
                // Still frames of the run: the start, the squeeze at 0.3, the fade at 0.45, the
                // reveal at 0.6 and the end.
                for (const qreal t : {0.0, 0.3, 0.45, 0.6, 1.0}) {
                    // At 599 this is 503 / 5 = 100 in whole numbers, so the loaders are 100 wide
                    // at all four widths. Animation is off, so that each one stays at the value
                    // set below.
                    auto *loader =
                        new LirvaLogoLoader(qMin(100, (width - 96) / 5), false, &page, &motion);
                    loader->setValue(t);
                    row->addWidget(loader);
                }
                column->addLayout(row);
                auto *swinging = new AnimatedLirvaLogo(240, false, &page, &motion);
                // A quarter through, where the whiskers lean by 0.032.
                swinging->setValue(0.25);
                column->addWidget(swinging, 0, Qt::AlignCenter);
                brandingSaveShot(
                    page, width, ratio,
                    QStringLiteral("branding_%1_%2_x%3").arg(themeName).arg(width).arg(ratio));
            }
        }
    }
}

} // namespace
} // namespace lirva::app::components::branding
