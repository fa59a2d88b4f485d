#pragma once

#include "app/ui/kit_accessible.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace lirva::app::components {

// A two-thumb slider over whole years; each move reports both values.
// While a thumb is dragged or the slider has the focus, the years stand
// above the thumbs.
class YearRangeSlider final
    : public QWidget
    , public ui::KitAccessible {
    Q_OBJECT

public:
    YearRangeSlider(ui::UiContext ui, int minimum, int maximum,
                    std::function<void(double start, double end)> onChanged,
                    QWidget *parent = nullptr);

    void setValues(double start, double end);
    [[nodiscard]] double start() const { return start_; }
    [[nodiscard]] double end() const { return end_; }
    [[nodiscard]] bool isDragging() const { return dragging_; }
    // What a reader calls each thumb ("From year", "To year"): the slider's
    // description names the thumb the keys move, so the two stops of Tab
    // are told apart (both had only the slider's name).
    void setThumbNames(QString start, QString end);
    // Where a thumb is drawn, for tests that drag it.
    [[nodiscard]] QPointF thumbCentre(bool endThumb) const;

    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::Slider; }
    QString accessibleValue() const override;
    bool accessibleAdjustable() const override { return true; }
    void accessibleIncrease() override { step(1); }
    void accessibleDecrease() override { step(-1); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    [[nodiscard]] double valueAt(qreal x) const;
    [[nodiscard]] qreal xOf(double value) const;
    void step(int years);
    void moveThumb(double value);
    void setEndActive(bool endActive);
    void describeActiveThumb();

    ui::UiContext ui_;
    int minimum_;
    int maximum_;
    std::function<void(double, double)> onChanged_;
    QString startName_;
    QString endName_;
    double start_;
    double end_;
    // The thumb being dragged or moved by keys: false the start, true the end.
    bool endActive_ = false;
    bool dragging_ = false;
};

} // namespace lirva::app::components
