#pragma once

#include "utils/json_sync.h"

#include <QtCore/QString>

#include <optional>

namespace lirva::app::auth::spotify {

// The backend's token answer. Every member is optional; text members take
// the text form of whatever the key holds.
struct SpotifyTokenResponseModel {
    std::optional<QString> accessToken;
    std::optional<QString> tokenType;
    std::optional<qint64> expiresIn;
    std::optional<QString> refreshToken;
    std::optional<QString> scope;

    // None for none; a value that is not an object gives an empty model.
    [[nodiscard]] static std::optional<SpotifyTokenResponseModel>
    fromMap(const std::optional<utils::Json> &map);
    [[nodiscard]] SpotifyTokenResponseModel
    copyWith(std::optional<QString> newAccessToken = std::nullopt,
             std::optional<QString> newRefreshToken = std::nullopt) const;

    friend bool operator==(const SpotifyTokenResponseModel &,
                           const SpotifyTokenResponseModel &) = default;
};

} // namespace lirva::app::auth::spotify
