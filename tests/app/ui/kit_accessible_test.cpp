#include "app/ui/kit_accessible.h"
#include "app/ui/modal_block.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace lirva::app::ui {
namespace {

// A painted control that, like the rating buttons, computes its own state
// from what it shows and knows nothing of modals.
class PaintedToggle final
    : public QWidget
    , public KitAccessible {
public:
    explicit PaintedToggle(QWidget *parent) : QWidget(parent) { installKitAccessibility(); }
    [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    void accessibleState(QAccessible::State &state) const override {
        state.checkable = true;
        state.disabled = false;
    }
    [[nodiscard]] bool accessiblePressable() const override { return true; }
    void accessiblePress() override { ++presses; }
    int presses = 0;
};

// Behind a modal sheet the page takes no input: a screen reader reads its
// painted controls as disabled and its press does nothing; once the sheet
// closes both come back.
TEST(KitAccessibleTest, AControlBehindAModalIsReadDisabledAndCannotBePressed) {
    QWidget window;
    auto *page = new QWidget(&window);
    auto *toggle = new PaintedToggle(page);
    auto *sheet = new QWidget(&window);
    window.show();
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(toggle);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->actionInterface(), nullptr);
    EXPECT_FALSE(node->state().disabled);
    {
        ModalBlock block(*sheet);
        EXPECT_TRUE(node->state().disabled);
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(toggle->presses, 0);
    }
    EXPECT_FALSE(node->state().disabled);
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(toggle->presses, 1);
}

} // namespace
} // namespace lirva::app::ui
