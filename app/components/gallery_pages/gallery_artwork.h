#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

namespace lirva::app::components::gallery_pages {

// The URL template of a sample cover in `colour`, drawn by the gallery and
// handed to the shared image loader for `edge` logical pixels at ratios 1
// and 2, so that the sample rows show square artwork as the lists do,
// without a network.
[[nodiscard]] QString galleryArtwork(const QColor &colour, double edge);

} // namespace lirva::app::components::gallery_pages
