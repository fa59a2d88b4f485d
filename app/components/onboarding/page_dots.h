#pragma once

#include "app/ui/kit_accessible.h"
#include "app/ui/motion.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

namespace lirva::app::components::onboarding {

// The dots under a pager: one per page, the current one drawn as a short
// bar; moving between pages slides the bar. Announced as "<current> / <count>".
class PageDots final
    : public QWidget
    , public ui::KitAccessible {
    Q_OBJECT
public:
    PageDots(ui::UiContext ui, int count, QWidget *parent = nullptr);

    void setCount(int count);
    void setCurrent(int index);
    [[nodiscard]] int count() const { return count_; }
    [[nodiscard]] int current() const { return current_; }

    [[nodiscard]] QSize sizeHint() const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::Indicator; }
    QString accessibleValue() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ui::UiContext ui_;
    int count_;
    int current_ = 0;
    ui::Motion position_;
};

} // namespace lirva::app::components::onboarding
