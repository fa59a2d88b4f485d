#pragma once

#include "app/ui/kit_accessible.h"
#include "app/ui/motion.h"
#include "app/ui/ui_context.h"

#include <QtCore/QMargins>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace lirva::app::components {

// The tappable base of the kit's small views: hover fill, a focus ring for
// keyboard focus, a soft press tint, a pointer cursor, a tooltip and one
// accessible node. Without a tap handler it is inert: no button role, no
// hover fill or ring, the arrow cursor, and no keyboard focus.
class AppleInteractiveSurface
    : public QWidget
    , public ui::KitAccessible {
    Q_OBJECT

public:
    using Handler = std::function<void()>;

    explicit AppleInteractiveSurface(ui::UiContext ui, QWidget *parent = nullptr);

    // The child sits inside the inset; the surface owns it.
    void setChild(QWidget *child);
    void setOnTap(Handler handler);
    void setOnDoubleTap(Handler handler);
    void setOnLongPress(Handler handler);
    void setOnHover(std::function<void(bool)> callback);
    void setSemanticLabel(const QString &label);
    void setTooltipText(const QString &text);
    void setInset(QMargins inset);
    void setCornerRadius(double radius);
    void setMinimumExtent(QSize size);
    void setIdleFill(const QColor &color);
    void setIdleBorder(const QColor &color);
    void setHoverFill(const QColor &color);
    // A surface that stands for an on/off choice (a rating) tells assistive
    // technology whether it is on; nullopt makes it a plain button again.
    void setAccessibleChecked(std::optional<bool> checked);
    // A surface that folds a part of the page out and in (a settings
    // section) tells assistive technology whether it is out; nullopt: it
    // folds nothing.
    void setAccessibleExpanded(std::optional<bool> expanded);

    [[nodiscard]] bool isTappable() const { return static_cast<bool>(onTap_); }
    [[nodiscard]] bool isHovered() const { return hovered_; }
    // Keyboard focus only: a click hides the ring until the next key.
    [[nodiscard]] bool isFocusRingShown() const;
    [[nodiscard]] bool isPressed() const { return pressed_; }
    // What is painted now (mid-transition while animating).
    [[nodiscard]] QColor currentFill() const;
    [[nodiscard]] QColor currentBorder() const;

    QAccessible::Role accessibleRole() const override;
    void accessibleState(QAccessible::State &state) const override;
    bool accessiblePressable() const override { return isTappable() && isEnabled(); }
    void accessiblePress() override { tap(); }

protected:
    void tap();
    [[nodiscard]] const ui::UiContext &ui() const { return ui_; }
    // A button of the kit stays a button for assistive technology while it
    // has nothing to do (read as unavailable then), where a plain surface
    // without a tap handler is no button at all.
    void setAlwaysButton() { alwaysButton_ = true; }
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setHovered(bool hovered);
    void refreshInteractivity();
    [[nodiscard]] QColor hoverColor() const;
    // How far the focus ring is shown now.
    [[nodiscard]] qreal shownFocus() const;

    ui::UiContext ui_;
    QHBoxLayout *layout_ = nullptr;
    std::optional<bool> accessibleChecked_;
    std::optional<bool> accessibleExpanded_;
    Handler onTap_;
    Handler onDoubleTap_;
    Handler onLongPress_;
    std::function<void(bool)> onHover_;
    QColor idleFill_ = Qt::transparent;
    QColor idleBorder_ = Qt::transparent;
    std::optional<QColor> hoverFill_;
    double radius_ = 0;
    bool hovered_ = false;
    bool focused_ = false;
    bool pressed_ = false;
    bool longPressed_ = false;
    bool alwaysButton_ = false;
    ui::Motion hover_;
    ui::Motion focus_;
    utils::Timer longPressTimer_;
};

} // namespace lirva::app::components
