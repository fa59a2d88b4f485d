#pragma once

#include "app/components/scaffold/navigation_menu.h"
#include "app/ui/kit_accessible.h"
#include "app/ui/motion.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace lirva::app::ui::theme {
struct AppTheme;
}

namespace lirva::app::components::scaffold {

// Where an entry stands: in the side bar (icon and title), in the rail
// (icon alone, title as tooltip) or in the drawer (larger type).
enum class NavigationEntryVariant {
    expanded,
    compact,
    drawer
};

// One destination in the navigation: a painted row that fills with the
// destination's accent when selected, and reads as one button with its
// selected state to assistive technology.
class NavigationEntry final
    : public QWidget
    , public ui::KitAccessible {
    Q_OBJECT

public:
    NavigationEntry(ui::UiContext ui, MenuModel item, NavigationEntryVariant variant,
                    bool highlight, bool selected, std::function<void()> onTap,
                    QWidget *parent = nullptr);

    [[nodiscard]] const MenuModel &item() const { return item_; }
    [[nodiscard]] bool isSelected() const { return selected_; }
    [[nodiscard]] bool isHighlight() const { return highlight_; }
    [[nodiscard]] NavigationEntryVariant variant() const { return variant_; }
    // The accent this entry is drawn with in the current theme.
    [[nodiscard]] QColor accent() const;
    // The painted fill now (the accent once the selection has settled).
    [[nodiscard]] QColor currentFill() const;
    [[nodiscard]] QColor titleColor() const;
    [[nodiscard]] QColor iconColor() const;
    [[nodiscard]] components::Glyph shownIcon() const;
    // The title as painted at the current width (empty in the rail).
    [[nodiscard]] QString shownTitle() const;
    // How wide the side bar must be for `title` to show whole in an
    // expanded entry, selected (its widest weight).
    [[nodiscard]] static double expandedSideBarWidthFor(const ui::theme::AppTheme &theme,
                                                        const QString &title);
    [[nodiscard]] QSize sizeHint() const override;

    void setSelected(bool selected);
    // Runs the tap as a click would.
    void activate();

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    void accessibleState(QAccessible::State &state) const override;
    bool accessiblePressable() const override { return true; }
    void accessiblePress() override { activate(); }

    void paintSurface(QPainter &painter, const QRect &rect) const;
    void paintTile(QPainter &painter, const QRect &rect) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    [[nodiscard]] QString keyPrefix() const;
    [[nodiscard]] int tileEdge() const;
    [[nodiscard]] QFont titleFont() const;
    [[nodiscard]] QRect titleRect(const QRect &rect) const;
    void placeChildren();

    ui::UiContext ui_;
    MenuModel item_;
    NavigationEntryVariant variant_;
    bool highlight_;
    bool selected_;
    bool hovered_ = false;
    bool pressed_ = false;
    bool focused_ = false;
    std::function<void()> onTap_;
    ui::Motion selection_;
    QWidget *surface_ = nullptr;
    QWidget *tile_ = nullptr;
};

} // namespace lirva::app::components::scaffold
