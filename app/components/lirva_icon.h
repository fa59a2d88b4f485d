#pragma once

#include "app/components/glyph.h"

#include <QtCore/QPointF>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>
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

// Draws `glyph` as `paintGlyph` does, turned round (its mirror image) in a
// right-to-left `direction`: for glyphs that point along the reading
// direction where a caller paints them itself.
void paintGlyphInDirection(QPainter &painter, const QRectF &box, Glyph glyph, const QColor &color,
                           Qt::LayoutDirection direction);

// The two artist glyphs on a 24 × 24 grid scaled to `box`.
void paintArtistPreference(QPainter &painter, const QRectF &box, bool follow, const QColor &color);

// A glyph as a view: a square of its size, hidden from accessibility.
// A meta-object of its own, so that findChild<LirvaIcon *> and qobject_cast
// find icons only, not every widget.
class LirvaIcon final : public QWidget {
    Q_OBJECT
public:
    explicit LirvaIcon(Glyph glyph, int size = 24, QColor color = {}, QWidget *parent = nullptr);

    void setGlyph(Glyph glyph);
    void setColor(const QColor &color);
    void setShadows(std::vector<GlyphShadow> shadows);
    void setGlyphSize(int size);
    // Whether the glyph turns round in a right-to-left layout. Back and
    // forward do by default; a glyph whose meaning follows the reading
    // direction in one place only (a skipped song's mark) is told here.
    void setFollowsReadingDirection(bool follows);
    // Draws the glyph's mirror image whatever the layout: a glyph the
    // language, not the layout, turns round.
    void setMirrored(bool mirrored);

    [[nodiscard]] Glyph glyph() const { return glyph_; }
    [[nodiscard]] QColor color() const { return color_; }
    [[nodiscard]] const std::vector<GlyphShadow> &shadows() const { return shadows_; }
    // Whether the glyph is drawn as its mirror image now.
    [[nodiscard]] bool drawsMirrored() const;

    [[nodiscard]] static bool isArtistPreference(Glyph glyph);
    // Glyphs that point along the reading direction (back, forward) and so
    // turn around in a right-to-left layout.
    [[nodiscard]] static bool mirrorsRightToLeft(Glyph glyph);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Glyph glyph_;
    int size_;
    QColor color_;
    std::vector<GlyphShadow> shadows_;
    std::optional<bool> followsDirection_;
    bool mirrored_ = false;
};

} // namespace lirva::app::components
