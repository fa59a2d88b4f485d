#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QAbstractScrollArea;
class QScrollBar;

namespace lirva::app::ui::theme {
class CustomTheme;
}

namespace lirva::app::ui {

// The kit's scroll bar: a thin rounded thumb over the trailing edge of a
// scrolling view, without arrows or groove, so the view keeps its whole
// width and nothing opaque covers what is behind it. It shows only while
// there is something to scroll; its thumb can be dragged, and a press
// beside it pages toward the press. Mirrored right to left.
class OverlayScrollBar final : public QWidget {
public:
    // Hides `area`'s own vertical bar and lays a thumb over its trailing
    // edge; the thumb belongs to `area`.
    static OverlayScrollBar *install(const theme::CustomTheme &theme, QAbstractScrollArea *area);

    // The thumb in this widget's coordinates (empty when nothing scrolls).
    [[nodiscard]] QRectF thumbRect() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    OverlayScrollBar(const theme::CustomTheme &theme, QAbstractScrollArea *area);
    void place();
    void refresh();

    const theme::CustomTheme &theme_;
    QPointer<QWidget> area_;
    QScrollBar *bar_;
    bool hovered_ = false;
    // While dragging: where the press was and the value then.
    std::optional<double> dragFrom_;
    int dragValue_ = 0;
};

} // namespace lirva::app::ui
