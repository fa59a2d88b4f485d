#pragma once

#include "app/playback/current_play_playback_deps.h"

#include <QtCore/QSet>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace lirva::app::services::settings {
class SettingsService;
class SettingsStore;
} // namespace lirva::app::services::settings

namespace lirva::app::playback {

// The app's settings for current play: kept-in-memory keys through the
// store, the others through the settings service. Either may be missing
// (early start-up); reads then give the keys' defaults.
class CurrentPlayAppSettings final : public CurrentPlaySettings {
public:
    CurrentPlayAppSettings(std::shared_ptr<services::settings::SettingsService> service,
                           std::shared_ptr<services::settings::SettingsStore> store);

    QCoro::Task<bool> infinitePlaybackAsync() override;
    QCoro::Task<int> shuffleAsync() override;
    void setShuffle(int index) override;
    QCoro::Task<bool> autoPlayAsync() override;
    void setShowControlPanel(bool value) override;
    [[nodiscard]] bool isRotated() const override;
    void setIsRotated(bool value) override;

private:
    std::shared_ptr<services::settings::SettingsService> service_;
    std::shared_ptr<services::settings::SettingsStore> store_;
};

// What the listening filters read, each at the moment of a check. An empty
// member reads as off (or as no rating, no known song).
struct CurrentPlayListeningFilters {
    // 1, -1 or 0 for an artist id.
    std::function<int(const QString &artistId)> artistRating;
    std::function<bool()> skipExplicit;
    // Songs titled in Cyrillic, unless the song or its artist is liked.
    std::function<bool()> skipCyrillic;
    std::function<bool()> onlyNew;
    // False for a song of a genre switched off, or released outside the
    // chosen years.
    std::function<bool(const apple::Song &song)> genresAllow;
    std::function<bool(const apple::Song &song)> yearAllows;
    // ISRC keys of the songs the user already listened to.
    std::function<QSet<QString>()> knownIsrcKeys;
    // Refreshes a song in place from the song caches (a cached catalogue
    // song for its ISRC, the personal rating) before the queue is ordered.
    std::function<QCoro::Task<void>(apple::SongPtr song)> refreshFromCache;
};

// The listening rules of current play: the app's listening filters (song
// and artist ratings, explicit content, Cyrillic titles, the user's
// storefront, only new, genres, release years) decide what plays, the order of a shuffle and of a
// queue played from a chosen song. Lookups in the song cache and the saving
// of a dislike go to the song side through the hooks; an empty hook finds
// nothing and saves nothing.
class CurrentPlayListeningRules final : public CurrentPlaySongRules {
public:
    struct Hooks {
        std::function<QCoro::Task<std::vector<apple::SongPtr>>(QStringList keys)> cachedByIsrc;
        std::function<void(QStringList keys)> warm;
        std::function<QCoro::Task<apple::SongPtr>(apple::SongPtr song)> refresh;
        std::function<QCoro::Task<void>(QString id, QString isrcKey)> dislike;
    };

    // `seed` gives the seed of each shuffle.
    explicit CurrentPlayListeningRules(CurrentPlayListeningFilters filters, Hooks hooks = {},
                                       std::function<std::uint64_t()> seed = {});
    ~CurrentPlayListeningRules() override;
    CurrentPlayListeningRules(const CurrentPlayListeningRules &) = delete;
    CurrentPlayListeningRules &operator=(const CurrentPlayListeningRules &) = delete;

    std::vector<apple::SongPtr> shuffle(std::vector<apple::SongPtr> songs) override;
    // Orders copies of the songs: the cache refresh fills each in place, and
    // the caller's songs must stay as they are.
    QCoro::Task<std::vector<apple::SongPtr>> sortSongsAudioAsync(std::vector<apple::SongPtr> songs,
                                                                 apple::SongPtr start) override;
    std::vector<apple::SongPtr> goodSongs(const std::vector<apple::SongPtr> &songs) override;
    bool canPlayCurrentSong(const apple::SongPtr &song,
                            const std::vector<apple::SongPtr> &queue) override;
    QCoro::Task<std::vector<apple::SongPtr>> cachedSongsByIsrcAsync(QStringList keys) override;
    void warmSongsByIsrc(QStringList keys) override;
    QCoro::Task<apple::SongPtr> refreshSongByCacheAsync(apple::SongPtr song) override;
    QCoro::Task<void> setDisLikeAsync(QString id, QString isrcKey) override;

    // `Song::isPlayable` under the filters, with both flags given
    // (`allLoved`: no song of the list is rated other than liked;
    // `currentPlay`: the song is the one playing).
    [[nodiscard]] bool canPlaySong(const apple::SongPtr &song, bool allLoved, bool currentPlay);
    // The same for a row of a list: the song neither plays now nor belongs
    // to an all-liked list.
    [[nodiscard]] bool isPlayable(const apple::Song &song);
    [[nodiscard]] static bool allLoved(const std::vector<apple::SongPtr> &songs);

private:
    class Filters;
    class Refresher;
    struct Parts;
    void refreshKnownSongs(bool always);

    std::unique_ptr<Parts> parts_;
    Hooks hooks_;
};

} // namespace lirva::app::playback
