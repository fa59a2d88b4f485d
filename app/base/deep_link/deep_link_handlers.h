#pragma once

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

namespace lirva::app::base::deep_link {

// The link actions that belong to other features: shared listening, playback
// and the second streaming service's sign-in, plus the analytics of opened
// links. The feature that owns them registers one implementation in the
// container; until then those links are taken and only logged.
class DeepLinkHandlers {
public:
    virtual ~DeepLinkHandlers() = default;

    // Fetches the share link, asks for the join mode and joins.
    [[nodiscard]] virtual QCoro::Task<void> openShareLinkAsync(QString shortId) = 0;
    // Plays the songs found for the ISRC and opens the current-play route.
    [[nodiscard]] virtual QCoro::Task<void> playSongByIsrcAsync(QString isrc,
                                                                QString storefront) = 0;
    [[nodiscard]] virtual QCoro::Task<void>
    exchangeSpotifyCodeAsync(QString code, QString redirectUri, std::optional<QString> state) = 0;
    // kind is "playlist", "album", "artist" or "song".
    virtual void sharedOpen(const QString &kind, const QString &id, const QString &storefront) = 0;
};

} // namespace lirva::app::base::deep_link
