#include "app/components/gallery_pages/ui_kit_b_pages.h"
#include "app/components/images/image_all_recommendation.h"
#include "app/components/images/music_image.h"
#include "app/ui/theme/custom_theme.h"

#include <QtWidgets/QHBoxLayout>

namespace lirva::app::components::gallery_pages {

void addMusicImageGalleryPage(QWidget *host, const ui::theme::CustomTheme &theme) {
    auto *row = new QHBoxLayout(host);
    // No URL and loading: the skeleton; no URL: the splash mark, plain and
    // tinted; a URL that fails: the placeholder of its artwork colour.
    auto *skeleton = new images::MusicImage(theme, host);
    skeleton->setImageWidth(120);
    skeleton->setLoadingFlag(true);
    row->addWidget(skeleton);
    auto *plain = new images::MusicImage(theme, host);
    plain->setImageWidth(120);
    plain->setCornerRadius(12);
    row->addWidget(plain);
    apple::Artwork artwork;
    artwork.bgColor = theme.colors().tertiary;
    auto *tinted = new images::MusicImage(theme, host);
    tinted->setImageWidth(120);
    tinted->setCornerRadius(12);
    tinted->setArtwork(artwork);
    row->addWidget(tinted);
    // The artwork of the "all recommendations" tile, at a fractional edge
    // that is drawn at whole pixels.
    row->addWidget(new images::ImageAllRecommendation(120.7, host), 0, Qt::AlignTop);
    row->addStretch(1);
}

} // namespace lirva::app::components::gallery_pages
