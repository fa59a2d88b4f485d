#pragma once

#include "host/platform/music_service.h"
#include "host/platform/music_web_api.h"

namespace lirva::host::platform {

// The music service's catalogue over its web API, in the user's storefront.
// Songs are fetched by id in batches; ids that are no catalogue song ids are
// never sent. A rate-limited (429) or failing (5xx) batch is retried once,
// after the wait the service asks for (at most kMaxRetryAfterMs) or
// kServerRetryMs; then the request fails with the status as its code.
class WebMusicCatalog final : public MusicCatalog {
public:
    static constexpr int kSongBatch = 25;
    static constexpr qint64 kServerRetryMs = 1'000;
    static constexpr qint64 kMaxRetryAfterMs = 30'000;

    // Both outlive the catalogue.
    WebMusicCatalog(MusicWebApi &api, utils::Scheduler &scheduler);

    [[nodiscard]] QCoro::Task<QList<Song>> songsAsync(QStringList ids) override;
    // Looks in the user's storefront first; when that gives nothing or
    // fails, asks for the station in `storefront` directly, and that
    // request's failure is the caller's. An id that is no station id or a
    // storefront that is no two-letter code gives none: neither ever goes
    // into a request path unchecked.
    [[nodiscard]] QCoro::Task<std::optional<Station>> stationAsync(QString id,
                                                                   QString storefront) override;

private:
    QCoro::Task<QList<Song>> songBatchAsync(QString storefront, QStringList ids);
    QCoro::Task<std::optional<Station>> stationInUserStorefrontAsync(QString id);
    QCoro::Task<std::optional<Station>> stationInStorefrontAsync(QString id, QString storefront);

    MusicWebApi &m_api;
    utils::Scheduler &m_scheduler;
};

} // namespace lirva::host::platform
