/*
 * Gives list tests a song access that needs no network, and a maker of songs that can play.
 * Refreshes, lookup fills and rating requests are noted in one list with the id or ISRC they
 * concern. The rating tasks end at once and tell the store nothing, so a test that wants a rating
 * to reach the rows emits it itself.
 */
#pragma once

#include "app/apple/common/resource_json.h"
#include "app/apple/song/song_attributes.h"
#include "app/catalogue/isrc_song.h"
#include "app/catalogue/song_access.h"
#include "app/components/song/list/song_list_model.h"

#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::app::components::song {

// Records what rows ask of the song provider; fills placeholders from the
// lookup results it is given.
class SongListTestAccess final : public catalogue::SongAccess {
public:
    // The song is taken by value, so the coroutine keeps it alive. A song without an id is noted
    // as "refresh " with nothing after it.
    QCoro::Task<apple::SongPtr> refreshSongByCacheAsync(apple::SongPtr song) override {
        calls << QStringLiteral("refresh ") + song->id.value_or(QString());
        if (resolve) {
            co_return resolve(song);
        }
        co_return song;
    }
    // Skips a song that would be filled from itself. Nothing is noted in calls.
    void fillSong(const apple::SongPtr &song, const apple::SongPtr &resolved) override {
        if (song != resolved) {
            song->fillFrom(*resolved);
        }
    }
    void fillCachedSong(const apple::SongPtr &song,
                        const QHash<QString, catalogue::IsrcSong> &results) override {
        // The results are looked up by the song's ISRC key. A song without a key, a key not among
        // the results, or a result without a song leaves the placeholder as it was and notes
        // nothing.
        const std::optional<QString> key = song->isrcKey();
        if (key && results.contains(*key) && results.value(*key).song) {
            calls << QStringLiteral("fill ") + *key;
            song->fillFrom(*results.value(*key).song);
        }
    }
    QCoro::Task<void> setLikeAsync(QString id, std::optional<QString>) override {
        calls << QStringLiteral("like ") + id;
        co_return;
    }
    QCoro::Task<void> setDisLikeAsync(QString id, std::optional<QString>) override {
        calls << QStringLiteral("dislike ") + id;
        co_return;
    }
    QCoro::Task<void> deleteRatingAsync(QString id, std::optional<QString>) override {
        calls << QStringLiteral("delete ") + id;
        co_return;
    }

    QStringList calls;
    // What a refresh answers; none answers the song itself.
    std::function<apple::SongPtr(const apple::SongPtr &)> resolve;
};

// A song resolved in the user's storefront, as lists hold them.
inline apple::SongPtr songListTestSong(const QString &id, const QString &isrc,
                                       const QString &artistId = QStringLiteral("art-1")) {
    // The id goes in as given, while the name and play params use it trimmed: " 4 " becomes "Song
    // 4". The extra braces around the artist make data an array of one object.
    const nlohmann::ordered_json map = {
        {"id", id.toStdString()},
        {"type", "songs"},
        {"attributes",
         {{"name", ("Song " + id.trimmed()).toStdString()},
          {"artistName", "Nora Vale"},
          {"albumName", "Neon Harbour"},
          {"isrc", isrc.toStdString()},
          {"durationInMillis", 180000},
          {"releaseDate", "2023-04-14"},
          {"artwork", {{"bgColor", "2b3a67"}}},
          {"playParams", {{"id", id.trimmed().toStdString()}, {"kind", "song"}}}}},
        {"relationships",
         {{"artists", {{"data", {{{"id", artistId.toStdString()}, {"type", "artists"}}}}}}}}};
    apple::SongPtr song =
        apple::Song::fromMap(map, apple::ReadContext{QStringLiteral("us"), QStringLiteral("us")});
    // With this mark, equal storefronts, a duration and play params, the model lets the song play;
    // tests take one of these away to grey a row.
    song->loadedIsrc = apple::LoadedState::loaded;
    return song;
}

} // namespace lirva::app::components::song
