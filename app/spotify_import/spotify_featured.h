#pragma once

#include <QtCore/QStringList>

namespace lirva::app::spotify_import {

// The 50 featured public playlists ("Playlists to try"): links on the
// service's public web host, in display order.
[[nodiscard]] QStringList spotifyFeaturedLinks(const QString &webHost);

} // namespace lirva::app::spotify_import
