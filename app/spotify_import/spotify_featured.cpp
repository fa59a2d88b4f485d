/*
 * Holds a fixed table of playlist ids and turns it into full links for a web host chosen by the
 * caller. The links have the form that spotifyPlaylistId reads, so the id can be taken out of each
 * one again.
 */
#include "app/spotify_import/spotify_featured.h"

namespace lirva::app::spotify_import {
namespace {

// The featured playlists' ids, in display order.
constexpr const char *kSpotifyFeaturedIds[] = {
    "37i9dQZF1DXAHIS3hlyosb", "37i9dQZF1DXohKagkXGStS", "37i9dQZF1DXOyLzXSQuwev",
    "37i9dQZF1DX1sNkhGeLgr9", "37i9dQZF1DXug8O0scwygE", "37i9dQZF1DXE6mmiqVpXdc",
    "37i9dQZF1DXR90RBTcVTSV", "37i9dQZF1DX2PZvx1EODLZ", "37i9dQZF1DXIjoEDYVRwN0",
    "37i9dQZF1DX1Vcrkao4aLW", "37i9dQZF1DXMPJIs8wKmzh", "37i9dQZF1DXxvh1oMTdBWd",
    "37i9dQZF1DXRNEhjl7PV1a", "37i9dQZF1DXNPs6PereaBr", "37i9dQZF1DXlSHORm211dr",
    "37i9dQZF1DXE9qeGW3YMvI", "37i9dQZF1DXZFesFtzztJ4", "37i9dQZF1DX8Ceuqi8iQie",
    "37i9dQZF1DX7CzPw6Cfr5K", "37i9dQZF1DXXirVIG0xpcS", "37i9dQZF1DXoJFeGr3ASi8",
    "37i9dQZF1DXCqio7MxHhu9", "37i9dQZF1DXu6Fj6af66z8", "37i9dQZF1DXORSZzyK9OV8",
    "37i9dQZF1DXRGCookSjVav", "37i9dQZF1DXtaISnMikmIb", "37i9dQZF1DXehgzIGdO4tz",
    "37i9dQZF1DXir60OkRNSeu", "37i9dQZF1DXIL7uPN0sbcY", "37i9dQZF1DXnhmbkelJh24",
    "37i9dQZF1DX7Yk5BS8r4y0", "37i9dQZF1DXxpLr9jtqXzX", "37i9dQZF1DXZkQ8lElsC64",
    "37i9dQZF1DXFEsYtSK4CFy", "37i9dQZF1DXEDhZSrLmq1o", "37i9dQZF1DXE5PXlwcxoBB",
    "37i9dQZF1DXtcrI8SBgaoZ", "37i9dQZF1DXItblXOnQRuQ", "37i9dQZF1DXTO47vCF8aKL",
    "37i9dQZF1DXdskPoWKv1Qa", "37i9dQZF1DX8wkdZQEd8Se", "37i9dQZF1DXtyhkCqd4oHb",
    "37i9dQZF1DXwe9ZddbJXTJ", "37i9dQZF1DXv1PFh8IvCo3", "37i9dQZF1DX4TIFbcazb1U",
    "37i9dQZF1DXJOfh4YMXoOM", "37i9dQZF1DXKJBJSdyE70L", "37i9dQZF1DXHR7neIyhPHX",
    "37i9dQZF1DX6ingq4rroZZ", "37i9dQZF1DX7IvfNGySJbv",
};

} // namespace

// The host goes between the scheme and the path unchanged, so it must be a bare host name without
// scheme or slash. The list is built anew on each call.
QStringList spotifyFeaturedLinks(const QString &webHost) {
    QStringList links;
    links.reserve(static_cast<qsizetype>(std::size(kSpotifyFeaturedIds)));
    // Follows the table's order, so moving an id there moves its row. An id needs 22 letters or
    // digits, or the link would not parse back.
    for (const char *id : kSpotifyFeaturedIds) {
        links.push_back(QStringLiteral("https://") + webHost + QStringLiteral("/playlist/") +
                        QString::fromLatin1(id));
    }
    return links;
}

} // namespace lirva::app::spotify_import
