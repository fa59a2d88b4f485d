#pragma once

#include "utils/json_sync.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace lirva::app::services::network {

// Where the backend's import of one public playlist stands, as the status
// endpoint and the job's realtime channel report it.
struct SpotifyPlaylistStatus {
    QString requestKind;
    QString playlistId;
    QString channel;
    QString status;
    std::optional<QString> taskStatus;
    bool queued = false;
    std::optional<qint64> trackCount;
    bool hasPayload = false;
    std::optional<QDateTime> lastFetchedAtUtc;
    std::optional<QDateTime> nextRefreshAfterUtc;
    std::optional<QString> lastError;

    // None for a null value or anything but an object. Each field comes from
    // its own key, or from the key with a capital first letter when that one
    // is missing or null; texts take the text form of any value, numbers and
    // moments that do not parse are left out. Never throws.
    [[nodiscard]] static std::optional<SpotifyPlaylistStatus> fromMap(const utils::Json &map);

    // The playlist is there to fetch.
    [[nodiscard]] bool isCompleted() const;
    // The import will not finish: not found, access denied, rate limited or
    // failed.
    [[nodiscard]] bool isFailed() const;

    friend bool operator==(const SpotifyPlaylistStatus &, const SpotifyPlaylistStatus &) = default;
};

// A status published on the job's realtime channel: UTF-8 JSON text of an
// object. None for anything else (bad text, too deep, not an object).
[[nodiscard]] std::optional<SpotifyPlaylistStatus>
spotifyPlaylistStatusFromPublication(const QByteArray &data);

} // namespace lirva::app::services::network
