/*
 * Turns the backend's decoded answer into a model whose absent or null texts are none, and makes
 * changed copies of that model.
 */
#include "app/auth/spotify/spotify_token_response_model.h"

#include "utils/dynamic_casts.h"

namespace lirva::app::auth::spotify {

namespace {

std::optional<QString> spotifyText(const utils::Json &map, const char *key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) {
        return std::nullopt;
    }
    if (it->is_string()) {
        return QString::fromStdString(it->get<std::string>());
    }
    // Other kinds of value become their JSON text instead of an error: the number 12 gives "12",
    // and an object gives its compact form.
    return QString::fromStdString(it->dump());
}

} // namespace

std::optional<SpotifyTokenResponseModel>
SpotifyTokenResponseModel::fromMap(const std::optional<utils::Json> &map) {
    if (!map) {
        return std::nullopt;
    }
    SpotifyTokenResponseModel model;
    if (!map->is_object()) {
        return model;
    }
    model.accessToken = spotifyText(*map, "access_token");
    model.tokenType = spotifyText(*map, "token_type");
    // An absent key leaves expiresIn at none; a present value, null included, is left to asInt to
    // judge.
    if (const auto it = map->find("expires_in"); it != map->end()) {
        model.expiresIn = utils::DynamicCasts::asInt(*it);
    }
    model.refreshToken = spotifyText(*map, "refresh_token");
    model.scope = spotifyText(*map, "scope");
    return model;
}

// None means "keep", so a token can be replaced here but not cleared. Given only a new access
// token, the copy keeps the old refresh token, type, lifetime and scope.
SpotifyTokenResponseModel
SpotifyTokenResponseModel::copyWith(std::optional<QString> newAccessToken,
                                    std::optional<QString> newRefreshToken) const {
    SpotifyTokenResponseModel copy = *this;
    if (newAccessToken) {
        copy.accessToken = std::move(newAccessToken);
    }
    if (newRefreshToken) {
        copy.refreshToken = std::move(newRefreshToken);
    }
    return copy;
}

} // namespace lirva::app::auth::spotify
