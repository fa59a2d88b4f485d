#include "app/components/pill_flow_layout.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace lirva::app::components {
namespace {

struct FlowCase {
    const char *name;
    int width;
    bool rightToLeft;
    std::vector<QSize> items;
    std::vector<QRect> placed;
    int height;
};

void PrintTo(const FlowCase &c, std::ostream *out) {
    *out << c.name;
}

// A pill of a given preferred size that can be narrowed, as a label can.
class FlowTestItem final : public QWidget {
public:
    FlowTestItem(QSize hint, QWidget *parent) : QWidget(parent), hint_(hint) {}
    [[nodiscard]] QSize sizeHint() const override { return hint_; }

private:
    QSize hint_;
};

class PillFlowLayoutTest : public ::testing::TestWithParam<FlowCase> {};

// Items 6 apart both ways, wrapped where the next one would cross the edge.
TEST_P(PillFlowLayoutTest, PlacesItemsInWrappedRowsFromTheLeadingEdge) {
    const FlowCase &c = GetParam();
    QWidget host;
    host.setLayoutDirection(c.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    auto *flow = new PillFlowLayout(6, &host);
    std::vector<QWidget *> items;
    for (const QSize &size : c.items) {
        auto *item = new FlowTestItem(size, &host);
        flow->addWidget(item);
        items.push_back(item);
    }
    EXPECT_EQ(flow->heightForWidth(c.width), c.height);
    flow->setGeometry(QRect(0, 0, c.width, c.height));
    ASSERT_EQ(items.size(), c.placed.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->geometry(), c.placed[i]) << "item " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PillFlowLayoutTest,
    ::testing::Values(
        FlowCase{
            "one_row", 400, false, {{100, 30}, {80, 30}}, {{0, 0, 100, 30}, {106, 0, 80, 30}}, 30},
        FlowCase{"wraps_the_third",
                 250,
                 false,
                 {{100, 30}, {100, 30}, {100, 30}},
                 {{0, 0, 100, 30}, {106, 0, 100, 30}, {0, 36, 100, 30}},
                 66},
        // A row is as tall as its tallest pill.
        FlowCase{"tallest_sets_the_row",
                 210,
                 false,
                 {{100, 30}, {100, 40}, {50, 30}},
                 {{0, 0, 100, 30}, {106, 0, 100, 40}, {0, 46, 50, 30}},
                 76},
        // A pill wider than the row is cut to it, alone on its row.
        FlowCase{
            "too_wide", 150, false, {{40, 30}, {300, 30}}, {{0, 0, 40, 30}, {0, 36, 150, 30}}, 66},
        FlowCase{"right_to_left",
                 250,
                 true,
                 {{100, 30}, {100, 30}, {100, 30}},
                 {{150, 0, 100, 30}, {44, 0, 100, 30}, {150, 36, 100, 30}},
                 66}),
    [](const ::testing::TestParamInfo<FlowCase> &info) { return std::string(info.param.name); });

TEST(PillFlowLayoutItemsTest, HandsItsItemsBackAndSkipsHiddenOnes) {
    QWidget host;
    auto *flow = new PillFlowLayout(6, &host);
    auto *first = new QWidget(&host);
    first->setFixedSize(100, 30);
    auto *hidden = new QWidget(&host);
    hidden->setFixedSize(100, 30);
    hidden->hide();
    auto *last = new QWidget(&host);
    last->setFixedSize(100, 30);
    flow->addWidget(first);
    flow->addWidget(hidden);
    flow->addWidget(last);
    EXPECT_EQ(flow->count(), 3);
    EXPECT_EQ(flow->itemAt(3), nullptr);
    // The hidden one takes no place: the other two share a row.
    EXPECT_EQ(flow->heightForWidth(210), 30);
    QLayoutItem *taken = flow->takeAt(1);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->widget(), hidden);
    delete taken;
    EXPECT_EQ(flow->count(), 2);
    EXPECT_EQ(flow->takeAt(5), nullptr);
}

} // namespace
} // namespace lirva::app::components
