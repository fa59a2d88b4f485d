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
//
// It lies inside the view's viewport, above the viewport's other children,
// not beside the viewport: Qt moves a viewport's pixels on a scroll only when
// no sibling lies over it, so a bar beside it made every scroll repaint the
// whole view. A scroll of the viewport moves the bar too; it goes back to
// the edge once the scroll is done.
class OverlayScrollBar final : public QWidget {
public:
    // Hides `area`'s own vertical bar and lays a thumb over its viewport's
    // trailing edge; the thumb belongs to the viewport.
    static OverlayScrollBar *install(const theme::CustomTheme &theme, QAbstractScrollArea *area);

    // The thumb in this widget's coordinates (empty when nothing scrolls).
    [[nodiscard]] QRectF thumbRect() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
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
    // Held as widgets: the event filter still hears from the area while
    // its QWidget part is being destroyed, when it is no scroll area any more
    // and must not be read as one.
    QPointer<QWidget> area_;
    QPointer<QWidget> viewport_;
    QScrollBar *bar_;
    bool hovered_ = false;
    // While dragging: where the press was and the value then.
    std::optional<double> dragFrom_;
    int dragValue_ = 0;
};

} // namespace lirva::app::ui
