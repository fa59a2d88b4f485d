/*
 * Paints a plain amber square as a tile's artwork, with no picture to load. The constructor fixes
 * the widget to the edge `MusicImage::drawnEdge` gives, and `paintEvent` fills that same square.
 */
#include "app/components/images/image_all_recommendation.h"

#include "app/components/images/music_image.h"
#include "app/ui/theme/ui_kit_roles_b.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace lirva::app::components::images {

using ui::theme::UiKitRolesB;

ImageAllRecommendation::ImageAllRecommendation(qreal edge, QWidget *parent)
    : QWidget(parent), edge_(MusicImage::drawnEdge(edge)) {
    setObjectName(QStringLiteral("image_all_recommendation"));
    setFixedSize(edge_, edge_);
}

void ImageAllRecommendation::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, edge_, edge_), UiKitRolesB::kCardRadius,
                          UiKitRolesB::kCardRadius);
    // Only the path is filled, so what lies behind the widget shows at the rounded corners.
    painter.fillPath(square, UiKitRolesB::recommendationAmber());
}

} // namespace lirva::app::components::images
