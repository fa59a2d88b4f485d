/*
 * Paints one glyph tile, or a pair with a connector, over a halo in the first tile's colour.
 * paintEvent() works out the positions and paintTile() draws each tile around its own centre.
 * Nearly all measures are fractions of the widget's edge or the tile's width, so setEdge() scales
 * the whole picture. In right-to-left layouts the pair is mirrored.
 */
#include "app/components/onboarding/feature_artwork.h"

#include "app/components/lirva_icon.h"
#include "app/ui/box_shadow.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_roles_d.h"
#include "app/ui/theme/ui_kit_styles_d.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

#include <cmath>

namespace lirva::app::components::onboarding {

namespace {

namespace kit = ui::theme::kit;
using ui::theme::UiKitRolesD;

// The kit's tilt is used as radians, while QPainter::rotate() takes degrees.
constexpr double kFeatureArtworkDegreesPerRadian = 180.0 / 3.14159265358979323846;

} // namespace

FeatureArtwork::FeatureArtwork(ui::UiContext ui, std::vector<Tile> tiles,
                               std::optional<Glyph> connector, QWidget *parent)
    : QWidget(parent), ui_(ui), tiles_(std::move(tiles)), connector_(connector) {
    ui::installKitAccessibility();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(edge_, edge_);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
}

// The size is fixed, so a new edge has to be applied as the widget's fixed size as well as stored.
void FeatureArtwork::setEdge(int edge) {
    if (edge == edge_) {
        return;
    }
    edge_ = edge;
    setFixedSize(edge_, edge_);
    update();
}

void FeatureArtwork::paintTile(QPainter &p, const QRectF &box, const Tile &tile,
                               double angle) const {
    p.save();
    // With the origin at the tile's centre, the rotation pivots there and the glyph can be placed
    // symmetrically around zero.
    p.translate(box.center());
    p.rotate(angle * kFeatureArtworkDegreesPerRadian);
    const QRectF local(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    const double radius = box.width() * kit::featureArtwork.radius;
    ui::paintBoxShadow(
        p, local, radius,
        ui::BoxShadow{ui::theme::faded(tile.color, kit::featureArtwork.shadowOpacity),
                      QPointF(0, box.height() * kit::featureArtwork.shadowY),
                      box.width() * kit::featureArtwork.shadowBlur, 0});
    QPainterPath path;
    path.addRoundedRect(local, radius, radius);
    QLinearGradient fill(local.topLeft(), local.bottomRight());
    // The fill runs diagonally from a brighter to a darker shade of the tile's colour:
    // lighter(118) multiplies its HSV value by 1.18, darker(108) divides it by 1.08.
    fill.setColorAt(0, tile.color.lighter(118));
    fill.setColorAt(1, tile.color.darker(108));
    p.fillPath(path, fill);
    // A soft sheen on the upper half, as light catches the tile.
    QLinearGradient sheen(local.topLeft(), QPointF(local.left(), local.center().y()));
    // The gradient ends at the tile's middle, and beyond its end Qt continues the last colour,
    // here fully transparent. Filling the whole path therefore leaves the lower half unchanged.
    sheen.setColorAt(0, ui::theme::faded(UiKitRolesD::onAccent(), kit::featureArtwork.highlight));
    sheen.setColorAt(1, ui::theme::faded(UiKitRolesD::onAccent(), 0));
    p.fillPath(path, sheen);
    const double glyph = box.width() * kit::featureArtwork.glyph;
    paintGlyph(p, QRectF(-glyph / 2, -glyph / 2, glyph, glyph), tile.glyph,
               UiKitRolesD::onAccent());
    p.restore();
}

void FeatureArtwork::paintEvent(QPaintEvent *) {
    // Without tiles there is no colour for the halo, and front() below needs at least one.
    if (tiles_.empty()) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto &theme = ui_.theme.theme();
    const double edge = std::min(width(), height());
    const QPointF centre(width() / 2.0, height() / 2.0);
    QRadialGradient halo(centre, edge / 2);
    const double haloOpacity =
        theme.isDark() ? kit::featureArtwork.haloOpacityDark : kit::featureArtwork.haloOpacityLight;
    halo.setColorAt(0, ui::theme::faded(tiles_.front().color, haloOpacity));
    // The halo fades out at half the edge, so it is gone before the corners and shows no square
    // outline.
    halo.setColorAt(1, ui::theme::faded(tiles_.front().color, 0));
    p.fillRect(rect(), halo);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // A single tile stands upright in the centre; a connector is ignored.
    if (tiles_.size() == 1) {
        const double tile = edge * kit::featureArtwork.tile;
        paintTile(p, QRectF(centre.x() - tile / 2, centre.y() - tile / 2, tile, tile),
                  tiles_.front(), 0);
        return;
    }
    // Two tiles side by side with the connector between them; the order
    // follows the reading direction.
    const double tile = edge * kit::featureArtwork.pairTile;
    const double connector = edge * kit::featureArtwork.connector;
    // The space left over is split into four equal gaps: outside each tile and on both sides of
    // the connector. With an edge of 244, tiles of 90 and a connector of 24, the gap is (244 - 180
    // - 24) / 4 = 10; the tiles then start at 10 and 144.
    const double gap = (edge - 2 * tile - connector) / 4;
    const double top = centre.y() - tile / 2;
    const double firstLeft = centre.x() - connector / 2 - gap - tile;
    const double secondLeft = centre.x() + connector / 2 + gap;
    const Tile &first = tiles_[0];
    // Tiles after the second are not drawn.
    const Tile &second = tiles_[1];
    // Position and tilt swap together, so the right-to-left pair is the mirror image of the
    // left-to-right one.
    paintTile(p, QRectF(rtl ? secondLeft : firstLeft, top, tile, tile), first,
              rtl ? kit::featureArtwork.tilt : -kit::featureArtwork.tilt);
    paintTile(p, QRectF(rtl ? firstLeft : secondLeft, top, tile, tile), second,
              rtl ? -kit::featureArtwork.tilt : kit::featureArtwork.tilt);
    if (connector_) {
        // The connector points from the first tile to the second, whichever
        // way the page reads.
        p.save();
        p.translate(centre);
        if (rtl) {
            // The origin is already at the centre, so the flip mirrors the connector in place.
            p.scale(-1, 1);
        }
        paintGlyph(p, QRectF(-connector / 2, -connector / 2, connector, connector), *connector_,
                   theme.colors.onSurfaceVariant);
        p.restore();
    }
}

} // namespace lirva::app::components::onboarding
