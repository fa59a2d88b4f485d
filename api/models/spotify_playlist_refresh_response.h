/*
 * Reports how far a playlist import has come and when it may next be refreshed, with every value
 * optional and bound to its JSON key.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// The backend's state of one playlist import.
struct SpotifyPlaylistRefreshResponse {
    std::optional<QString> playlistId;
    // Both states are free text rather than enums, so code that compares them must allow for
    // values it does not know.
    std::optional<QString> status;
    std::optional<QString> taskStatus;
    // Zero is a known count; an empty optional means no count was given.
    std::optional<qint64> trackCount;
    std::optional<bool> hasPayload;
    // The only entry here registered with field_option::kUtc; keep the option when the entry is
    // changed.
    std::optional<Timestamp> nextRefreshAfterUtc;
    std::optional<QString> lastError;

    LIRVA_API_MODEL(SpotifyPlaylistRefreshResponse);
    static constexpr auto fields() {
        return std::tuple{field("playlistId", &SpotifyPlaylistRefreshResponse::playlistId),
                          field("status", &SpotifyPlaylistRefreshResponse::status),
                          field("taskStatus", &SpotifyPlaylistRefreshResponse::taskStatus),
                          field("trackCount", &SpotifyPlaylistRefreshResponse::trackCount),
                          field("hasPayload", &SpotifyPlaylistRefreshResponse::hasPayload),
                          field("nextRefreshAfterUtc",
                                &SpotifyPlaylistRefreshResponse::nextRefreshAfterUtc,
                                field_option::kUtc),
                          field("lastError", &SpotifyPlaylistRefreshResponse::lastError)};
    }
};

} // namespace lirva::api::models
