#pragma once

#include "app/apple/common/resource.h"
#include "app/services/network/https/apis/https_apis_fwd.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::app::catalogue {

// The music service's playlist reads, answered as the decoded JSON object;
// none for any failure (the request layer has logged it).
class PlaylistCatalogSource {
public:
    virtual ~PlaylistCatalogSource() = default;
    // catalog/<storefront>/playlists/<id>
    [[nodiscard]] virtual QCoro::Task<std::optional<apple::Json>> playlist(QString storeFront,
                                                                           QString id) = 0;
    // catalog/<storefront>/playlists?ids=<ids joined by ",">
    [[nodiscard]] virtual QCoro::Task<std::optional<apple::Json>> playlists(QString storeFront,
                                                                            QString ids) = 0;
    // A following track page: the relationship's "next" without "/v1/",
    // followed by "&limit=100"; tried once, a 404 is none at once.
    [[nodiscard]] virtual QCoro::Task<std::optional<apple::Json>> nextPage(QString next) = 0;
};

// The reads through the catalogue's request service.
class CatalogPlaylistSource final : public PlaylistCatalogSource {
public:
    explicit CatalogPlaylistSource(services::network::CatalogAppleHttpsService &catalog)
        : m_catalog(catalog) {}

    QCoro::Task<std::optional<apple::Json>> playlist(QString storeFront, QString id) override;
    QCoro::Task<std::optional<apple::Json>> playlists(QString storeFront, QString ids) override;
    QCoro::Task<std::optional<apple::Json>> nextPage(QString next) override;

private:
    services::network::CatalogAppleHttpsService &m_catalog;
};

// The relative path of a following page: every "/v1/" removed, then
// "&limit=100" (or "?limit=100" when the link has no query).
[[nodiscard]] QString playlistNextPagePath(const QString &next);

} // namespace lirva::app::catalogue
