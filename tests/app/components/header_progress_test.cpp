/*
 * Tests a progress line by rendering it off screen and reading its pixels. Each case sets a share
 * and a layout direction, paints the widget into an image and checks across one row that exactly
 * the expected span has the primary colour. A second test needs no painting: it reads back the
 * share, which is held to the line, and the two clock texts.
 */
#include "app/components/header_progress.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace lirva::app::components {
namespace {

struct ProgressCase {
    const char *name;
    double share;
    bool rightToLeft;
    // The first and last pixel wholly in the primary colour, on a line inset
    // 16 from both ends of 232 (its rounded ends are blended); -1 for none.
    int first;
    // The line covers pixels 16 to 215, 200 in all. A quarter is 50 pixels, 16 to 65, and dropping
    // one blended pixel at each end leaves 17 to 64. Right to left the same 50 are 166 to 215,
    // leaving 167 to 214.
    int last;
};

void PrintTo(const ProgressCase &c, std::ostream *out) {
    *out << c.name;
}

class HeaderProgressTest : public ::testing::TestWithParam<ProgressCase> {
protected:
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
};

// The done part is the primary colour from the leading edge; the rest is
// the faint track.
TEST_P(HeaderProgressTest, FillsTheShareDoneFromTheLeadingEdge) {
    const ProgressCase &c = GetParam();
    HeaderProgress progress(ui);
    progress.setLayoutDirection(c.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    progress.setContentsMargins(16, 0, 16, 0);
    progress.resize(232, 36);
    progress.setProgress(c.share, QStringLiteral("1:00"), QStringLiteral("-1:00"));
    QImage image(progress.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it is filled first; otherwise leftover memory
    // could match the primary colour.
    image.fill(theme.theme().colors.surface);
    progress.render(&image);
    const QRgb primary = theme.theme().colors.primary.rgb();
    for (int x = 0; x < 232; ++x) {
        // With first and last both -1 this is false for every x, so the empty case demands that no
        // pixel is primary.
        const bool done = x >= c.first && x <= c.last;
        EXPECT_EQ(image.pixel(x, 2) == primary, done) << "x " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shares, HeaderProgressTest,
    ::testing::Values(ProgressCase{"none", 0.0, false, -1, -1},
                      ProgressCase{"a_quarter", 0.25, false, 17, 64},
                      ProgressCase{"a_quarter_right_to_left", 0.25, true, 167, 214},
                      ProgressCase{"beyond_the_end_is_all", 1.5, false, 17, 214}),
    [](const ::testing::TestParamInfo<ProgressCase> &info) {
        return std::string(info.param.name);
    });

TEST(HeaderProgressValuesTest, KeepsTheShareWithinTheLineAndTheClocksAsGiven) {
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    HeaderProgress progress({theme, scheduler});
    // A share below zero is held to 0, as 1.5 in the table above is drawn as a full line.
    progress.setProgress(-0.5, QStringLiteral("0:00"), QStringLiteral("-3:30"));
    EXPECT_EQ(progress.share(), 0);
    progress.setProgress(0.4, QStringLiteral("1:24"), QStringLiteral("-2:06"));
    EXPECT_EQ(progress.share(), 0.4);
    EXPECT_EQ(progress.elapsedText(), QStringLiteral("1:24"));
    EXPECT_EQ(progress.remainingText(), QStringLiteral("-2:06"));
}

} // namespace
} // namespace lirva::app::components
