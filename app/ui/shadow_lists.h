#pragma once

#include "app/ui/box_shadow.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

class QPainter;
class QRectF;
class QPainterPath;

namespace lirva::app::ui {

// The two shadow lists of text and glyphs over artwork.
class Constants {
public:
    // Four soft shadows (blur 100, spread 20): 15 % of the colour above, 5 %
    // below; black at 26 % is the base colour when none is given.
    [[nodiscard]] static std::vector<BoxShadow> shadow(std::optional<QColor> color = std::nullopt);
    // Four tight shadows (blur 1, spread 1) around a glyph: white at 35 % for
    // white, else the colour (black at 38 % for none) at 15 %.
    [[nodiscard]] static std::vector<BoxShadow> iconShadow(std::optional<QColor> color);
};

// Paints box shadows of a rounded rectangle. The blurred picture of each
// distinct shape and shadow is made once and kept, so a frame only copies
// pixmaps.
void paintBoxShadows(QPainter &painter, const QRectF &rect, qreal radius,
                     const std::vector<BoxShadow> &shadows);

// Paints the shadows of an arbitrary path (a glyph), blurred; cached by the
// path's bounds and the shadow.
void paintPathShadows(QPainter &painter, const QPainterPath &path,
                      const std::vector<BoxShadow> &shadows);

// The box shadows of a view, painted where a box shadow lies: under the
// view and around it, on the view's parent (a widget cannot paint outside
// itself, and a soft shadow cut at the view's own edges is a hard box).
// It follows the view's geometry, visibility and parent, and sits just
// below it; it takes no input and is hidden from accessibility.
class ShadowBoxHalo final : public QWidget {
public:
    ShadowBoxHalo(QWidget *target, qreal radius, std::vector<BoxShadow> shadows);

    // The view's rectangle in the halo's coordinates.
    [[nodiscard]] QRectF targetRect() const;
    // The corner radius of the parent's own shape (artwork is rounded): the
    // shadow stays inside it.
    void setParentCornerRadius(qreal radius);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    QPointer<QWidget> target_;
    qreal radius_;
    qreal parentRadius_ = 0;
    std::vector<BoxShadow> shadows_;
};

} // namespace lirva::app::ui
