#pragma once

#include "app/components/glyph.h"

#include <QtCore/QPointF>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <vector>

class QPainter;

namespace lirva::app::components {

// One soft shadow behind a glyph; a glyph may have several, which Qt's
// single drop-shadow effect cannot draw.
struct GlyphShadow {
    QColor color;
    QPointF offset;
    double blur = 0;
    double spread = 0;

    friend bool operator==(const GlyphShadow &, const GlyphShadow &) = default;
};

// Draws `glyph` in `box` in `color` with its shadows, crisp at the painter's
// device pixel ratio. Rendered glyphs are cached.
void paintGlyph(QPainter &painter, const QRectF &box, Glyph glyph, const QColor &color,
                const std::vector<GlyphShadow> &shadows = {});

// The two artist glyphs on a 24 × 24 grid scaled to `box`.
void paintArtistPreference(QPainter &painter, const QRectF &box, bool follow, const QColor &color);

// A glyph as a view: a square of its size, hidden from accessibility.
class LirvaIcon final : public QWidget {
public:
    explicit LirvaIcon(Glyph glyph, int size = 24, QColor color = {}, QWidget *parent = nullptr);

    void setGlyph(Glyph glyph);
    void setColor(const QColor &color);
    void setShadows(std::vector<GlyphShadow> shadows);
    void setGlyphSize(int size);

    [[nodiscard]] Glyph glyph() const { return glyph_; }
    [[nodiscard]] QColor color() const { return color_; }
    [[nodiscard]] const std::vector<GlyphShadow> &shadows() const { return shadows_; }

    [[nodiscard]] static bool isArtistPreference(Glyph glyph);
    // Glyphs that point along the reading direction (back, forward) and so
    // turn around in a right-to-left layout.
    [[nodiscard]] static bool mirrorsRightToLeft(Glyph glyph);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Glyph glyph_;
    int size_;
    QColor color_;
    std::vector<GlyphShadow> shadows_;
};

} // namespace lirva::app::components
