/*
 * Builds the JSON body that reports a song as listened. listenedSongPayload fills the rating
 * fields first, then hands that row to enrichListenedContentPayload, which works on its own copy
 * and adds the track, playlist and artist ids. An id that is blank after trimming counts as
 * absent, so its key is left out instead of being sent empty.
 */
#include "app/services/common/lirva/listening_payload.h"

#include "app/apple/artist/artist.h"
#include "app/apple/artist/artist_lists.h"
#include "app/apple/song/song.h"
#include "app/apple/song/song_relationships.h"

#include <QtCore/QSet>

#include <nlohmann/json.hpp>

namespace lirva::app::services::common::lirva {

namespace {

std::optional<QString> listeningPayloadTrimmed(const std::optional<QString> &value) {
    if (!value) {
        return std::nullopt;
    }
    QString trimmed = value->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

std::vector<QString> listeningPayloadArtistIds(const apple::Song &song) {
    std::vector<QString> ids;
    // Relationships, artists and data can each be absent; a gap at any level gives an empty list,
    // which later leaves "artistIds" out. Trimming and removal of repeats are left to
    // enrichListenedContentPayload.
    if (!song.relationships || !song.relationships->artists || !song.relationships->artists->data) {
        return ids;
    }
    for (const apple::Artist &artist : *song.relationships->artists->data) {
        if (artist.id) {
            ids.push_back(*artist.id);
        }
    }
    return ids;
}

} // namespace

utils::Json enrichListenedContentPayload(const utils::Json &base,
                                         const std::vector<QString> &artistIds,
                                         const std::optional<QString> &playlistId,
                                         const std::optional<QString> &trackId) {
    // An array or a plain value as base is replaced by an empty object, because assigning by
    // string key would throw on it.
    utils::Json payload = base.is_object() ? base : utils::Json::object();
    if (const auto track = listeningPayloadTrimmed(trackId)) {
        payload["trackId"] = track->toStdString();
    }
    if (const auto playlist = listeningPayloadTrimmed(playlistId)) {
        payload["playlistId"] = playlist->toStdString();
    }
    utils::Json ids = utils::Json::array();
    QSet<QString> seen;
    for (const QString &id : artistIds) {
        // Ids are compared in trimmed form: " 5 ", "5", "" and "7" give ["5", "7"].
        const QString trimmed = id.trimmed();
        if (trimmed.isEmpty() || seen.contains(trimmed)) {
            continue;
        }
        seen.insert(trimmed);
        ids.push_back(trimmed.toStdString());
    }
    if (!ids.empty()) {
        payload["artistIds"] = std::move(ids);
    }
    return payload;
}

utils::Json listenedSongPayload(const apple::Song &song, const std::optional<QString> &storefront,
                                const std::optional<QString> &playlistId) {
    utils::Json row = utils::Json::object();
    if (const auto isrc = song.isrcKey()) {
        row["isrc"] = isrc->toStdString();
    }
    if (storefront) {
        row["storeFront"] = storefront->toStdString();
    }
    row["rating"] = song.rating().value_or(0);
    utils::Json payload = enrichListenedContentPayload(row, listeningPayloadArtistIds(song),
                                                       playlistId, song.catalogueKey());
    // Nothing absent is sent: drop nulls a builder may have left.
    for (auto it = payload.begin(); it != payload.end();) {
        // erase already returns the entry after the removed one, so advancing again would skip an
        // entry.
        it = it->is_null() ? payload.erase(it) : std::next(it);
    }
    return payload;
}

} // namespace lirva::app::services::common::lirva
