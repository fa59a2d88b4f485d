/*
 * Paints placeholder content for the scaffold's frame: a page with a shelf of tiles and song rows,
 * and a play bar with artwork, text and transport glyphs. Both widgets draw everything in
 * paintEvent, with colours and fonts read from the theme at each paint. Positions are worked out
 * for left-to-right layout and then passed through a local mirrored helper, which flips them
 * within the widget for right-to-left. The two rounded-fill and gradient helpers are shared by
 * both widgets.
 */
#include "tests/app/components/scaffold/frame_stubs.h"

#include "app/components/lirva_icon.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QStyle>

namespace lirva::app::components::scaffold::test {

namespace {

// fillPath ignores the painter's pen, so the shape gets no outline and callers need not clear the
// pen they set for text.
void stubRoundedFill(QPainter &painter, const QRectF &box, double radius, const QBrush &brush) {
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, brush);
}

// The gradient is laid out in painter coordinates, not relative to the shape, so it must be built
// from the same, already mirrored box that it fills. With another box the shape could fall outside
// the ramp and show one flat end colour.
QLinearGradient stubArtwork(const QRectF &box, const QColor &from, const QColor &to) {
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

} // namespace

FrameStubPage::FrameStubPage(const ui::theme::CustomTheme &theme, QWidget *parent)
    : QWidget(parent), theme_(theme) {
    setObjectName(QStringLiteral("frame_stub_page"));
}

void FrameStubPage::paintEvent(QPaintEvent *) {
    const auto &t = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Takes a left-to-right box and returns it unchanged or reflected within the widget. In a
    // right-to-left page 400 wide, a 48 wide box at x 24 moves to x 328, which keeps its 24 margin
    // on the other side. Boxes are rounded to whole pixels on the way.
    const auto mirrored = [this](const QRectF &box) {
        return QRectF(QStyle::visualRect(layoutDirection(), rect(), box.toRect()));
    };
    const int side = 24;
    // A shelf of tiles, as many as fit.
    painter.setFont(t.font(t.text.titleMedium));
    painter.setPen(t.colors.onSurface);
    const QRectF shelfTitle = mirrored(QRectF(side, 20, width() - 2 * side, 24));
    painter.drawText(shelfTitle,
                     Qt::AlignVCenter |
                         (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft),
                     QStringLiteral("Made for you"));
    // Each pair starts with the colour the previous one ends on, and the last leads back to the
    // first, so the cycle can repeat along the shelf.
    const QColor tints[][2] = {{t.colors.primary, t.colors.tertiary},
                               {t.colors.tertiary, t.colors.secondary},
                               {t.colors.secondary, t.colors.primary}};
    const int tile = 132;
    // Draws a tile only if it fits whole before the right margin. At width 400 the second tile
    // ends at 24 + 148 + 132 = 304, within 376, but the third would end at 452, so two are drawn;
    // below width 180 there are none.
    for (int i = 0; side + i * (tile + 16) + tile <= width() - side; ++i) {
        const QRectF box = mirrored(QRectF(side + i * (tile + 16), 56, tile, tile));
        stubRoundedFill(painter, box, 12, stubArtwork(box, tints[i % 3][0], tints[i % 3][1]));
        painter.setFont(t.font(t.text.titleSmall));
        painter.setPen(t.colors.onSurface);
        // The label is placed from the mirrored box, so it must not be mirrored again, or it would
        // land on the opposite side.
        painter.drawText(QRectF(box.left(), box.bottom() + 6, tile, 20), Qt::AlignHCenter,
                         QStringLiteral("Mix %1").arg(i + 1));
    }
    // Song rows.
    const QString songs[] = {QStringLiteral("Midnight Tango"), QStringLiteral("Paper Boats"),
                             QStringLiteral("Slow Rivers"),    QStringLiteral("Northern Lights"),
                             QStringLiteral("Glass Garden"),   QStringLiteral("Late Trains")};
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The bound must match the number of entries in songs, since the body indexes the array
    // directly.
    for (int i = 0; i < 6; ++i) {
        const int y = 236 + i * 64;
        // A row needs 56 pixels down to its divider, and rows stop at the first that does not fit.
        // The sixth starts at 556, so all six need a height of 612; at 600 five are drawn.
        if (y + 56 > height()) {
            break;
        }
        const QRectF art = mirrored(QRectF(side, y, 48, 48));
        // Shifted by one pair against the shelf, so the first row does not repeat the first tile's
        // colours.
        stubRoundedFill(painter, art, 8,
                        stubArtwork(art, tints[(i + 1) % 3][0], tints[(i + 1) % 3][1]));
        // Starts 16 past the artwork and ends at the side margin. Title and artist share this one
        // box, one aligned to its top and the other to its bottom.
        const QRectF text = mirrored(QRectF(side + 64, y + 2, width() - 2 * side - 64, 44));
        const Qt::Alignment leading = rtl ? Qt::AlignRight : Qt::AlignLeft;
        painter.setFont(t.font(t.text.bodyLarge));
        painter.setPen(t.colors.onSurface);
        painter.drawText(text, Qt::AlignTop | leading, songs[i]);
        painter.setFont(t.font(t.text.bodySmall));
        painter.setPen(t.colors.onSurfaceVariant);
        painter.drawText(text, Qt::AlignBottom | leading, QStringLiteral("The Quiet Hours"));
        painter.setPen(QPen(t.colors.outlineVariant, 0.5));
        const double line = y + 56;
        // A zero-height box lets the divider go through the same mirroring as the text; its two
        // top corners are the ends of the line.
        painter.drawLine(mirrored(QRectF(side + 64, line, width() - 2 * side - 64, 0)).topLeft(),
                         mirrored(QRectF(side + 64, line, width() - 2 * side - 64, 0)).topRight());
    }
}

FrameStubPlayControl::FrameStubPlayControl(const ui::theme::CustomTheme &theme, QWidget *parent)
    : QWidget(parent), theme_(theme) {
    setObjectName(QStringLiteral("frame_stub_play_control"));
    // The offsets painted below are fixed from the top and centred on y 32, so they fit exactly
    // this height; a taller bar leaves the extra space at the bottom.
    setMinimumHeight(64);
}

void FrameStubPlayControl::paintEvent(QPaintEvent *) {
    const auto &t = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), t.colors.surfaceContainer);
    painter.setPen(QPen(t.colors.outlineVariant, 1));
    // At y 0.5 the one-pixel pen covers the first pixel row exactly; at 0 antialiasing would
    // spread it across the widget's edge.
    painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const auto mirrored = [this](const QRectF &box) {
        return QRectF(QStyle::visualRect(layoutDirection(), rect(), box.toRect()));
    };
    const QRectF art = mirrored(QRectF(16, 10, 44, 44));
    stubRoundedFill(painter, art, 8, stubArtwork(art, t.colors.primary, t.colors.tertiary));
    // Ends 120 before the far edge, which leaves 8 clear of the transport. At width 400 the text
    // spans 72 to 280 and the transport 288 to 392.
    const QRectF text = mirrored(QRectF(72, 12, width() - 72 - 120, 40));
    const Qt::Alignment leading = rtl ? Qt::AlignRight : Qt::AlignLeft;
    painter.setFont(t.font(t.text.titleSmall));
    painter.setPen(t.colors.onSurface);
    painter.drawText(text, Qt::AlignTop | leading, QStringLiteral("Midnight Tango"));
    painter.setFont(t.font(t.text.bodySmall));
    painter.setPen(t.colors.onSurfaceVariant);
    painter.drawText(text, Qt::AlignBottom | leading, QStringLiteral("The Quiet Hours"));
    // The transport keeps its left-to-right order in any language (it shows
    // the direction of time, not of reading); only its place mirrors.
    const QRectF transport = mirrored(QRectF(width() - 112, 10, 104, 44));
    const QColor glyph = t.colors.onSurface;
    // Glyph offsets are added to the left edge of the mirrored transport box, not mirrored one by
    // one. Widths of 32, 36 and 32 with gaps of 2 fill its 104 exactly, and differing tops of 16
    // and 14 keep all three centred on one line.
    components::paintGlyph(painter, QRectF(transport.left(), 16, 32, 32),
                           components::Glyph::skipPrevious, glyph);
    components::paintGlyph(painter, QRectF(transport.left() + 34, 14, 36, 36),
                           components::Glyph::play, glyph);
    components::paintGlyph(painter, QRectF(transport.left() + 72, 16, 32, 32),
                           components::Glyph::skipNext, glyph);
}

} // namespace lirva::app::components::scaffold::test
