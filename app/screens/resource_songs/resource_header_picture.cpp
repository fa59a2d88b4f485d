/*
 * Shows a header's artwork through a child MusicImage that is kept square and centred at each
 * resize, and can fill the widget's own rectangle with a ground colour beneath it.
 */
#include "app/screens/resource_songs/resource_header_picture.h"

#include "app/components/images/music_image.h"
#include "app/ui/theme/custom_theme.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace lirva::app::screens::resource_songs {

ResourceHeaderPicture::ResourceHeaderPicture(ui::UiContext ui, const QString &key,
                                             std::optional<apple::Artwork> artwork,
                                             components::images::ImageLoader *loader,
                                             bool paintsGround, QWidget *parent)
    : QWidget(parent), m_ui(ui), m_artwork(std::move(artwork)), m_paintsGround(paintsGround) {
    setObjectName(key);
    m_image = new components::images::MusicImage(ui.theme, this);
    m_image->setSkeletonAllowed(false);
    if (loader != nullptr) {
        m_image->setLoader(loader);
    }
    m_image->setArtwork(m_artwork);
    // Reads the member, since the parameter has already been moved into it; without artwork the
    // template is cleared with nullopt.
    m_image->setUrlTemplate(m_artwork ? m_artwork->url : std::nullopt);
}

void ResourceHeaderPicture::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int edge = std::max(width(), height());
    m_image->setImageWidth(edge);
    // Sized by the longer side, the square covers the widget and is clipped by it: at 400 by 300
    // the edge is 400 and y is -50, so 50 pixels fall away above and below.
    m_image->setGeometry((width() - edge) / 2, (height() - edge) / 2, edge, edge);
}

void ResourceHeaderPicture::paintEvent(QPaintEvent *event) {
    if (!m_paintsGround) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), m_artwork && m_artwork->bgColor ? *m_artwork->bgColor
                                                             : m_ui.theme.colors().surface);
}

} // namespace lirva::app::screens::resource_songs
