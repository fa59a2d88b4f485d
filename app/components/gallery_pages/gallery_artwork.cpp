/*
 * Paints plain square covers in memory and registers them with the shared image loader under the
 * URLs their template yields. The returned template and the registered pixel sizes belong
 * together: a request for another edge or ratio has no picture here. The colour is part of the
 * URL, so equal colours share an entry.
 */
#include "app/components/gallery_pages/gallery_artwork.h"

#include "app/components/images/image_loader.h"
#include "app/components/images/music_image.h"
#include "utils/x_string.h"

#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>

namespace lirva::app::components::gallery_pages {

namespace {

// A cover of one colour with light from its upper left and a darker foot,
// like most artwork the lists show.
QImage galleryArtworkImage(const QColor &colour, int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient light(QPointF(0.25 * pixels, 0.2 * pixels), 0.9 * pixels);
    light.setColorAt(0, QColor(255, 255, 255, 90));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), light);
    QLinearGradient foot(QPointF(0, 0.4 * pixels), QPointF(0, pixels));
    foot.setColorAt(0, QColor(0, 0, 0, 0));
    foot.setColorAt(1, QColor(0, 0, 0, 70));
    p.fillRect(image.rect(), foot);
    return image;
}

} // namespace

QString galleryArtwork(const QColor &colour, double edge) {
    const QString urlTemplate =
        QStringLiteral("gallery://artwork/%1/{w}x{h}.png").arg(colour.name().mid(1));
    for (const double ratio : {1.0, 2.0}) {
        const int pixels = images::MusicImage::pixelEdge(edge, ratio);
        images::ImageLoader::shared().remember(utils::XString::imageUrl(urlTemplate, pixels),
                                               pixels, galleryArtworkImage(colour, pixels));
    }
    return urlTemplate;
}

} // namespace lirva::app::components::gallery_pages
