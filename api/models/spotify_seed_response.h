/*
 * Carries three optional counts and a list of playlist ids, each bound to its JSON key.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// The backend's answer to a seed request.
struct SpotifySeedResponse {
    // The counts are independent members; nothing in the struct makes them agree with each other
    // or with the length of playlistIds.
    std::optional<qint64> received;
    std::optional<qint64> parsed;
    std::optional<qint64> enqueued;
    QStringList playlistIds;

    LIRVA_API_MODEL(SpotifySeedResponse);
    static constexpr auto fields() {
        return std::tuple{field("received", &SpotifySeedResponse::received),
                          field("parsed", &SpotifySeedResponse::parsed),
                          field("enqueued", &SpotifySeedResponse::enqueued),
                          field("playlistIds", &SpotifySeedResponse::playlistIds)};
    }
};

} // namespace lirva::api::models
