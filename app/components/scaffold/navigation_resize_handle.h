#pragma once

#include "app/ui/kit_accessible.h"
#include "app/ui/motion.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace lirva::app::components::scaffold {

// The 10-pixel strip over the side bar's trailing border that resizes it: by
// dragging, and by the arrow keys or the assistive increase and decrease
// actions in 16-pixel steps. It reports; the layout owns the width.
class NavigationResizeHandle final
    : public QWidget
    , public ui::KitAccessible {
    Q_OBJECT

public:
    struct Callbacks {
        // A horizontal move of the pointer while dragging, in pixels.
        std::function<void(double)> dragUpdate;
        // The drag ended or was cancelled.
        std::function<void()> dragEnd;
        std::function<void()> increase;
        std::function<void()> decrease;
        // The width the handle describes now, and what a step would give.
        std::function<double()> width;
        std::function<double(double)> clamp;
    };

    NavigationResizeHandle(ui::UiContext ui, Callbacks callbacks, QWidget *parent = nullptr);

    [[nodiscard]] bool isHovered() const { return hovered_; }
    [[nodiscard]] bool isDragging() const { return dragging_; }
    // The painted line now: its width and colour (mid-transition while
    // animating).
    [[nodiscard]] double lineWidth() const;
    [[nodiscard]] QColor lineColor() const;
    // "<width> pixels" for the width now, one step up and one step down.
    [[nodiscard]] QString valueText() const;
    [[nodiscard]] QString increasedValueText() const;
    [[nodiscard]] QString decreasedValueText() const;

    QAccessible::Role accessibleRole() const override { return QAccessible::Slider; }
    QString accessibleValue() const override { return valueText(); }
    bool accessibleAdjustable() const override { return true; }
    void accessibleIncrease() override;
    void accessibleDecrease() override;

    // A pixel count as the handle reads it: rounded, halves away from zero.
    [[nodiscard]] static QString pixelsText(double width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setHovered(bool hovered);
    void setDragging(bool dragging);
    void endDrag();
    void refreshLook();
    void refreshDescription();

    ui::UiContext ui_;
    Callbacks callbacks_;
    bool hovered_ = false;
    bool dragging_ = false;
    double lastX_ = 0;
    ui::Motion active_;
    ui::Motion dragged_;
};

} // namespace lirva::app::components::scaffold
