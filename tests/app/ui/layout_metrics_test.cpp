/*
 * Pins the numbers that the layout, modal, theme and motion helpers turn sizes and colours into,
 * mostly by probing both sides of a threshold. The size and colour checks pass plain values in and
 * compare what comes back, so they need no shown window. The motion check instead steps a virtual
 * clock by hand, which makes its timing exact without waiting. The tests share no state and can
 * run in any order.
 */
#include "app/apple/common/resource_values.h"
#include "app/ui/adaptive_modal.h"
#include "app/ui/context_extension.h"
#include "app/ui/motion.h"
#include "app/ui/relative_size.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/x_theme.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lirva::app::ui {
namespace {

using services::settings::Brightness;

struct LayoutMetricsCase {
    double width;
    double height;
    bool desktop;
    bool mobile;
    bool smallMobile;
    bool smallDevice;
};

// The rows come in pairs that straddle an edge: desktop starts at 769, mobile ends at 440, small
// mobile at 375, and a small device at a height of 667. Widths from 441 to 768 are neither mobile
// nor desktop.
TEST(LayoutMetricsTest, BreakpointsFallOnTheirEdges) {
    const LayoutMetricsCase cases[] = {
        {768, 800, false, false, false, false}, {769, 800, true, false, false, false},
        {440, 800, false, true, false, false},  {441, 800, false, false, false, false},
        {375, 800, false, true, true, false},   {376, 800, false, true, false, false},
        {1000, 667, true, false, false, true},  {1000, 668, true, false, false, false},
    };
    for (const auto &c : cases) {
        const auto m =
            LayoutMetrics::compute(std::nullopt, QSizeF(c.width, c.height), Brightness::light);
        EXPECT_EQ(m.isDesktop, c.desktop) << c.width;
        EXPECT_EQ(m.isMobile, c.mobile) << c.width;
        EXPECT_EQ(m.isSmallMobile, c.smallMobile) << c.width;
        EXPECT_EQ(m.smallDevice, c.smallDevice) << c.height;
    }
}

TEST(LayoutMetricsTest, MeasuresTheContentAreaNotTheWindow) {
    const auto inPage =
        LayoutMetrics::compute(QSizeF(800, 600), QSizeF(1400, 900), Brightness::dark);
    EXPECT_EQ(inPage.width, 800);
    EXPECT_TRUE(inPage.isDesktop);
    EXPECT_EQ(inPage.widthScale, 400);
    // An unbounded content area has no width to measure, so the window's 1400 is used instead.
    const double inf = std::numeric_limits<double>::infinity();
    const auto unbounded =
        LayoutMetrics::compute(QSizeF(inf, inf), QSizeF(1400, 900), Brightness::dark);
    EXPECT_EQ(unbounded.width, 1400);
    const auto outside = LayoutMetrics::compute(std::nullopt, QSizeF(500, 900), Brightness::dark);
    EXPECT_EQ(outside.width, 500);
    EXPECT_EQ(outside.widthScale, 500);
}

// Comparisons with NaN are false, so a flag computed the other way round, as !(width > 440), would
// turn true and fail here.
TEST(LayoutMetricsTest, AnUnknownWidthMakesEveryComparisonFalse) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto m = LayoutMetrics::compute(std::nullopt, QSizeF(nan, nan), Brightness::light);
    EXPECT_FALSE(m.isDesktop);
    EXPECT_FALSE(m.isMobile);
    EXPECT_FALSE(m.isSmallMobile);
    EXPECT_FALSE(m.smallDevice);
}

TEST(AdaptiveModalTest, SheetBelowSixHundredDialogFromIt) {
    EXPECT_EQ(adaptiveModalKind(599), AdaptiveModalKind::sheet);
    EXPECT_EQ(adaptiveModalKind(600), AdaptiveModalKind::dialog);
    // NaN gives a sheet, so the dialog has to be the branch that a true comparison selects.
    EXPECT_EQ(adaptiveModalKind(std::numeric_limits<double>::quiet_NaN()),
              AdaptiveModalKind::sheet);
}

TEST(AdaptiveModalTest, DialogContentLimits) {
    struct Case {
        QSizeF window;
        QSizeF limits;
    };
    // Both sides lose 64, the width is capped at 780 and the height stops at 0: 900 - 64 = 836
    // becomes 780, 700 - 64 stays 636, and 60 - 64 becomes 0. A height of 936 shows that the
    // width's cap does not apply to it.
    const Case cases[] = {
        {{900, 500}, {780, 436}}, {{700, 60}, {636, 0}}, {{1400, 1000}, {780, 936}}};
    for (const auto &c : cases) {
        EXPECT_EQ(adaptiveDialogContentLimits(c.window), c.limits) << c.window.width();
    }
}

TEST(XThemeTest, ArtworkTextColourFollowsTheBackground) {
    apple::Artwork white;
    white.bgColor = QColor(Qt::white);
    apple::Artwork dark;
    dark.bgColor = QColor(20, 20, 30);
    // The artwork's own text colour wins over the one derived from its background, which would be
    // black on this white.
    apple::Artwork own;
    own.bgColor = QColor(Qt::white);
    own.textColor1 = QColor(10, 200, 30);
    EXPECT_EQ(XTheme::artworkTextColor(&white), QColor(Qt::black));
    EXPECT_EQ(XTheme::artworkTextColor(&dark), QColor(Qt::white));
    EXPECT_EQ(XTheme::artworkTextColor(nullptr), QColor(Qt::white));
    EXPECT_EQ(XTheme::artworkTextColor(&own), QColor(10, 200, 30));
}

TEST(XThemeTest, SongCardHeightScalesWithText) {
    const XTheme x(theme::AppTheme::light());
    // 14 + 2 × 12 + 8 + 16
    EXPECT_DOUBLE_EQ(x.songCardHeight(1.0), 62);
    // The paddings grow with the text: 62 × 1.5 = 93.
    EXPECT_DOUBLE_EQ(x.songCardHeight(1.5), 93);
    EXPECT_EQ(x.defaultShadow().size(), 4u);
}

// Each width is an inclusive upper bound: 320 still gets the first screen, while 321 moves on to
// the next.
TEST(RelativeSizeTest, ReferenceScreens) {
    EXPECT_EQ(RelativeSize::getSize(320), QSizeF(320, 568));
    EXPECT_EQ(RelativeSize::getSize(321), QSizeF(430, 932));
    EXPECT_EQ(RelativeSize::getSize(430), QSizeF(430, 932));
    EXPECT_EQ(RelativeSize::getSize(431), QSizeF(768, 1024));
}

TEST(MotionTest, ReachesItsTargetExactlyAtTheEndOfItsDuration) {
    utils::VirtualScheduler scheduler;
    QObject context;
    int steps = 0;
    Motion motion(scheduler, &context, [&steps] { ++steps; });
    motion.animateTo(1, 140, QEasingCurve::OutQuad);
    scheduler.advance(139);
    EXPECT_LT(motion.value(), 1);
    // A run from 0 to 1 on OutQuad passes 0.9 after about 96 of its 140, so a value that lagged
    // far behind the clock would fail here.
    EXPECT_GT(motion.value(), 0.9);
    scheduler.advance(1);
    EXPECT_DOUBLE_EQ(motion.value(), 1);
    EXPECT_FALSE(motion.isRunning());
    EXPECT_GT(steps, 5);
}

} // namespace
} // namespace lirva::app::ui
