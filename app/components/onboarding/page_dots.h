#pragma once

#include "app/ui/kit_accessible.h"
#include "app/ui/motion.h"
#include "app/ui/ui_context.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

namespace lirva::app::components::onboarding {

// One dot as assistive technology finds it: a page tab, selected while its
// page shows, named after its page; pressing it shows that page. It paints
// nothing (the dots paint themselves, and the ring of the one that has the
// keyboard) and takes no mouse. The shown page's tab is the dots' one stop
// of Tab, where the arrow keys move to the page beside it.
class PageDot final
    : public QWidget
    , public ui::KitAccessible {
    Q_OBJECT
public:
    PageDot(int index, QWidget *parent);

    QAccessible::Role accessibleRole() const override { return QAccessible::PageTab; }
    void accessibleState(QAccessible::State &state) const override;
    bool accessiblePressable() const override;
    void accessiblePress() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int index_;
};

// The dots under a pager: one per page, the current one drawn as a short
// bar; moving between pages slides the bar. A screen reader finds a page tab
// list named "<current> / <count>" with a page tab for each page; Tab stops
// at the current page's tab (when the tabs can be pressed), which keeps the
// keyboard as the page changes.
class PageDots final
    : public QWidget
    , public ui::KitAccessible {
    Q_OBJECT
public:
    PageDots(ui::UiContext ui, int count, QWidget *parent = nullptr);

    void setCount(int count);
    void setCurrent(int index);
    // The pages' names, one a dot, for assistive technology (the page's
    // place, "2 / 5", without them).
    void setPageNames(const QStringList &names);
    // What pressing a dot's page tab does (shows that page); none leaves the
    // tabs unpressable.
    void setOnSelect(std::function<void(int)> select);
    [[nodiscard]] int count() const { return count_; }
    [[nodiscard]] int current() const { return current_; }

    [[nodiscard]] QSize sizeHint() const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::PageTabList; }
    QString accessibleValue() const override;
    [[nodiscard]] const std::vector<PageDot *> &dots() const { return dots_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class PageDot;
    void syncDots();
    void placeDots();
    // Only the current page's tab is a stop of Tab, and only while the tabs
    // can be pressed; a tab that had the keyboard hands it to the current.
    void placeFocus();
    // Around the dots, room for the focus ring of the current one.
    [[nodiscard]] static int ringRoom();

    ui::UiContext ui_;
    int count_;
    int current_ = 0;
    ui::Motion position_;
    QStringList names_;
    std::function<void(int)> select_;
    std::vector<PageDot *> dots_;
};

} // namespace lirva::app::components::onboarding
