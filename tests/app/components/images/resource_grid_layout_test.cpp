/*
 * Checks the arithmetic that turns an available width into columns, a card width and a cell shape,
 * without building a widget. The table covers both the wide and the compact rule, and the later
 * tests cover the width where they switch and the effect of text scaling.
 */
#include "app/components/images/resource_grid_layout.h"

#include <gtest/gtest.h>

namespace lirva::app::components::images {
namespace {

struct GridLayoutCase {
    const char *name;
    qreal width;
    bool compact;
    int columns;
    qreal cardWidth;
};

class ResourceGridLayoutTest : public ::testing::TestWithParam<GridLayoutCase> {};

TEST_P(ResourceGridLayoutTest, ColumnsAndCardWidthFollowTheWidth) {
    const GridLayoutCase &c = GetParam();
    const ResourceGridLayout layout = ResourceGridLayout::compute(c.width, c.compact, 14, 1);
    EXPECT_EQ(layout.columns, c.columns);
    // The table's widths are rounded to three decimals, hence the loose tolerance; the ratio is
    // checked against the computed width and can be held much tighter.
    EXPECT_NEAR(layout.cardWidth, c.cardWidth, 0.01);
    // A cell is the card, the two-line title (2 × 14) and 16 or 24 pixels.
    EXPECT_NEAR(layout.cellAspectRatio,
                layout.cardWidth / (layout.cardWidth + 28 + (c.compact ? 16 : 24)), 1e-9);
}

// With two or more columns, 8 pixels go to each column and 8 more to the row: 1000 - 8 × 8 = 936,
// and 936 / 7 = 133.714. The one-column rows expect a quarter of the width instead: 200 / 4 = 50.
INSTANTIATE_TEST_SUITE_P(
    Widths, ResourceGridLayoutTest,
    ::testing::Values(GridLayoutCase{"wide_1000", 1000, false, 7, 133.714},
                      GridLayoutCase{"compact_400", 400, true, 3, 122.667},
                      GridLayoutCase{"wide_250_clamped_up", 250, false, 2, 113},
                      GridLayoutCase{"compact_200_one_column", 200, true, 1, 50},
                      GridLayoutCase{"wide_1200", 1200, false, 8, 141},
                      GridLayoutCase{"wide_2000_capped", 2000, false, 8, 241},
                      GridLayoutCase{"compact_300", 300, true, 2, 138},
                      GridLayoutCase{"compact_600_capped", 600, true, 4, 140},
                      GridLayoutCase{"compact_100_still_one", 100, true, 1, 25}),
    [](const auto &info) { return std::string(info.param.name); });

struct CompactWidthCase {
    qreal width;
    bool compact;
};

TEST(ResourceGridCompactRule, PhoneWidthsBelow441AreCompact) {
    const CompactWidthCase cases[] = {{440, true}, {441, false}, {375, true}, {1024, false}};
    for (const CompactWidthCase &c : cases) {
        EXPECT_EQ(ResourceGridLayout::isCompactWidth(c.width), c.compact) << c.width;
    }
}

TEST(ResourceGridTitleBlock, TextScalingGrowsTheCellNotTheCard) {
    const ResourceGridLayout plain = ResourceGridLayout::compute(1000, false, 14, 1);
    const ResourceGridLayout scaled = ResourceGridLayout::compute(1000, false, 14, 1.5);
    EXPECT_DOUBLE_EQ(plain.cardWidth, scaled.cardWidth);
    // The title block is 2 × 14 × 1.5 = 42 pixels here, and 24 is the wide layout's extra.
    EXPECT_NEAR(scaled.cellAspectRatio, scaled.cardWidth / (scaled.cardWidth + 42 + 24), 1e-9);
}

} // namespace
} // namespace lirva::app::components::images
