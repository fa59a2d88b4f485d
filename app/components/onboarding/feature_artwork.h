#pragma once

#include "app/components/glyph.h"
#include "app/ui/kit_accessible.h"
#include "app/ui/ui_context.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

namespace lirva::app::components::onboarding {

// The artwork of a feature page, painted at any size: one glyph tile, or
// two tiles joined by a small connector glyph (the first tilted one way,
// the second the other), on a soft halo of the first tile's colour. Crisp
// at every device pixel ratio; announced as an image with its label.
class FeatureArtwork final
    : public QWidget
    , public ui::KitAccessible {
    Q_OBJECT
public:
    struct Tile {
        Glyph glyph;
        QColor color;
    };

    FeatureArtwork(ui::UiContext ui, std::vector<Tile> tiles,
                   std::optional<Glyph> connector = std::nullopt, QWidget *parent = nullptr);

    // The artwork is a square of this edge.
    void setEdge(int edge);
    [[nodiscard]] int edge() const { return edge_; }
    [[nodiscard]] const std::vector<Tile> &tiles() const { return tiles_; }

    [[nodiscard]] QSize sizeHint() const override { return {edge_, edge_}; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintTile(QPainter &painter, const QRectF &box, const Tile &tile, double angle) const;

    ui::UiContext ui_;
    std::vector<Tile> tiles_;
    std::optional<Glyph> connector_;
    int edge_ = 244;
};

} // namespace lirva::app::components::onboarding
