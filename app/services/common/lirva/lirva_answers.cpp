/*
 * Turns decoded answers of the legacy endpoints into typed values, with two degrees of strictness.
 * Recent songs, favorites and notifications skip entries they cannot use, while rated songs,
 * albums and playlists throw on the first malformed one, so a caller never gets a partly read list
 * of those. Where a reader returns an optional, none means the answer had the wrong shape or
 * nothing to offer, and an empty list means the backend really sent an empty or wholly skipped
 * one.
 */
#include "app/services/common/lirva/lirva_answers.h"

#include "api/models/model_read_error.h"

#include <nlohmann/json.hpp>

namespace lirva::app::services::common::lirva {

namespace {

std::optional<QString> lirvaAnswerText(const utils::Json &map, const char *key) {
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

// No conversion is tried: 5 is read, but 5.0 and "5" count as absent.
std::optional<qint64> lirvaAnswerInteger(const utils::Json &map, const char *key) {
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    return it->get<qint64>();
}

// Shared strict reader for model lists. `what` only names the entry in the error text, as in
// "Invalid recent album entry".
template <typename Model>
std::optional<std::vector<Model>> lirvaAnswerObjects(const utils::Json &answer, const char *what) {
    if (!answer.is_array()) {
        return std::nullopt;
    }
    std::vector<Model> models;
    for (const utils::Json &entry : answer) {
        if (!entry.is_object()) {
            throw LirvaAnswerError(std::string("Invalid ") + what + " entry");
        }
        std::optional<Model> model;
        try {
            // Model read errors are rethrown as `LirvaAnswerError`, so callers have one type to
            // catch for a malformed entry.
            model = Model::fromJson(entry);
        } catch (const api::models::ModelReadError &error) {
            throw LirvaAnswerError(std::string("Invalid ") + what + " entry: " + error.what());
        }
        // An object that reads as no model is dropped without an error, so the result can be
        // shorter than the answer.
        if (model) {
            models.push_back(std::move(*model));
        }
    }
    return models;
}

} // namespace

RecentSongUser RecentSongUser::fromJson(const utils::Json &map) {
    RecentSongUser song;
    if (!map.is_object()) {
        return song;
    }
    song.isrc = lirvaAnswerText(map, "isrc");
    song.count = lirvaAnswerInteger(map, "count");
    song.rating = lirvaAnswerInteger(map, "rating");
    song.updated = lirvaAnswerText(map, "updated");
    return song;
}

// For example, ["A", "", 7, {"isrc": "B", "count": 3}] gives two songs: A with only its ISRC, and
// B with a count of 3. An object without any known key still adds an entry, with all fields
// absent.
std::vector<RecentSongUser> parseRecentSongResponse(const utils::Json &answer) {
    std::vector<RecentSongUser> songs;
    if (!answer.is_array()) {
        return songs;
    }
    for (const utils::Json &entry : answer) {
        if (entry.is_string()) {
            const QString isrc = QString::fromStdString(entry.get<std::string>());
            if (!isrc.isEmpty()) {
                songs.push_back(RecentSongUser{isrc, std::nullopt, std::nullopt, std::nullopt});
            }
        } else if (entry.is_object()) {
            songs.push_back(RecentSongUser::fromJson(entry));
        }
    }
    return songs;
}

// An empty list gives an empty vector, not none, so "no ratings" stays distinct from an unusable
// answer.
std::optional<std::vector<RecentSongUser>> parseRatingSongsResponse(const utils::Json &answer) {
    if (!answer.is_array()) {
        return std::nullopt;
    }
    std::vector<RecentSongUser> songs;
    for (const utils::Json &entry : answer) {
        if (!entry.is_object()) {
            throw LirvaAnswerError("Invalid rated song entry");
        }
        songs.push_back(RecentSongUser::fromJson(entry));
    }
    return songs;
}

std::optional<std::vector<api::models::RecentAlbumUser>>
parseRecentAlbumsResponse(const utils::Json &answer) {
    return lirvaAnswerObjects<api::models::RecentAlbumUser>(answer, "recent album");
}

std::optional<std::vector<api::models::RecentPlaylistUser>>
parseRecentPlaylistsResponse(const utils::Json &answer) {
    return lirvaAnswerObjects<api::models::RecentPlaylistUser>(answer, "recent playlist");
}

// Entries stay raw JSON; their fields are not checked here, so the caller has to.
std::vector<utils::Json> parseFavoritePlaylistsResponse(const utils::Json &answer) {
    std::vector<utils::Json> favorites;
    if (!answer.is_array()) {
        return favorites;
    }
    for (const utils::Json &entry : answer) {
        if (entry.is_object()) {
            favorites.push_back(entry);
        }
    }
    return favorites;
}

std::optional<std::vector<api::models::PushUpdate>>
parseNotificationsResponse(const utils::Json &answer) {
    if (!answer.is_array()) {
        return std::nullopt;
    }
    std::vector<api::models::PushUpdate> updates;
    for (const utils::Json &entry : answer) {
        if (!entry.is_object()) {
            continue;
        }
        try {
            if (auto update = api::models::PushUpdate::fromJson(entry)) {
                updates.push_back(std::move(*update));
            }
        } catch (const api::models::ModelReadError &) {
            // One unreadable notification does not hide the others.
        }
    }
    return updates;
}

// Only the last entry counts: {"data": ["a", "b"]} gives "b", and ["a", null] gives none even
// though an earlier entry holds text.
std::optional<QString> parsePlaylistCheckResponse(const utils::Json &answer) {
    if (!answer.is_object()) {
        return std::nullopt;
    }
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_array() || data->empty()) {
        return std::nullopt;
    }
    const utils::Json &last = data->back();
    if (last.is_string()) {
        return QString::fromStdString(last.get<std::string>());
    }
    if (last.is_null()) {
        return std::nullopt;
    }
    // Texts were returned above because dump() would put quotes around them; here a number 7
    // becomes "7" and an object its compact JSON.
    return QString::fromStdString(last.dump());
}

} // namespace lirva::app::services::common::lirva
