#pragma once

#include <QtCore/QByteArray>
#include <QtGui/QImage>

namespace lirva::app::components::images {

// Largest source picture decoded, on each side: a header that claims more is
// refused before any pixel memory is taken.
inline constexpr int kMaxSourceEdge = 12'000;

// Decodes downloaded bytes straight into a square of `pixelEdge` device
// pixels: scaled while decoding (never a full-size decode first) to cover the
// square, centred. A null image for bytes that are not a picture, are
// truncated, claim an absurd size, or for an edge below 1. Safe on any
// thread; it reads only its arguments.
[[nodiscard]] QImage decodeImageAtEdge(const QByteArray &bytes, int pixelEdge);

} // namespace lirva::app::components::images
