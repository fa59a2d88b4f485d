// A page's scroll area with the kit's bar is no nameless stop of Tab's own;
// a list keeps the keyboard for its rows.
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/theme/custom_theme.h"

#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>

#include <gtest/gtest.h>

#include <memory>

namespace lirva::app::ui {
namespace {

TEST(OverlayScrollBarFocusTest, APagesScrollAreaTakesNoTabAndAListKeepsIt) {
    theme::CustomTheme theme;
    struct Case {
        const char *name;
        std::unique_ptr<QAbstractScrollArea> area;
        Qt::FocusPolicy expected;
    };
    Case cases[] = {
        {"a page's scroll area", std::make_unique<QScrollArea>(), Qt::NoFocus},
        {"a scroll area of its own kind", std::make_unique<QAbstractScrollArea>(), Qt::NoFocus},
        {"a list", std::make_unique<QListView>(), Qt::StrongFocus},
    };
    for (Case &c : cases) {
        ASSERT_EQ(c.area->focusPolicy(), Qt::StrongFocus) << c.name;
        OverlayScrollBar::install(theme, c.area.get());
        EXPECT_EQ(c.area->focusPolicy(), c.expected) << c.name;
    }
}

} // namespace
} // namespace lirva::app::ui
