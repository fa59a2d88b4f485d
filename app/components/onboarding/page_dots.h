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
// nothing (the dots paint themselves) and takes neither mouse nor keyboard.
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

private:
    int index_;
};

// The dots under a pager: one per page, the current one drawn as a short
// bar; moving between pages slides the bar. A screen reader finds a page tab
// list named "<current> / <count>" with a page tab for each page.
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

    ui::UiContext ui_;
    int count_;
    int current_ = 0;
    ui::Motion position_;
    QStringList names_;
    std::function<void(int)> select_;
    std::vector<PageDot *> dots_;
};

} // namespace lirva::app::components::onboarding
