/*
 * Bundles an optional link with an optional list of its connections, a count and a flag, and names
 * their keys.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/share_link.h"
#include "api/models/shared_connection.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One share link with the connections made through it.
struct ShareLinkDetailResponse {
    std::optional<ShareLink> link;
    // An unset list differs from an empty one, so check it before iterating.
    std::optional<std::vector<SharedConnection>> connections;
    // Carried as its own number and not computed from connections, so it need not equal the size
    // of that list.
    std::optional<qint64> activeConnectionsCount;
    std::optional<bool> usesPlaybackDeviceSession;

    LIRVA_API_MODEL(ShareLinkDetailResponse);
    static constexpr auto fields() {
        return std::tuple{
            field("link", &ShareLinkDetailResponse::link),
            field("connections", &ShareLinkDetailResponse::connections),
            field("activeConnectionsCount", &ShareLinkDetailResponse::activeConnectionsCount),
            field("usesPlaybackDeviceSession",
                  &ShareLinkDetailResponse::usesPlaybackDeviceSession)};
    }
};

} // namespace lirva::api::models
