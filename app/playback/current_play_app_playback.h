#pragma once

#include "app/playback/current_play_playback_deps.h"

#include <functional>
#include <memory>
#include <optional>

namespace lirva::utils {
class RandomSource;
}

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

// The listening rules current play applies by itself: a song plays when it
// is usable in the user's storefront and not disliked. Lookups in the song
// cache and the saving of a dislike go to the song side through the hooks;
// an empty hook finds nothing and saves nothing.
class CurrentPlayBasicSongRules final : public CurrentPlaySongRules {
public:
    struct Hooks {
        std::function<QCoro::Task<std::vector<apple::SongPtr>>(QStringList keys)> cachedByIsrc;
        std::function<void(QStringList keys)> warm;
        std::function<QCoro::Task<apple::SongPtr>(apple::SongPtr song)> refresh;
        std::function<QCoro::Task<void>(QString id, QString isrcKey)> dislike;
    };

    explicit CurrentPlayBasicSongRules(std::shared_ptr<utils::RandomSource> random,
                                       Hooks hooks = {});

    std::vector<apple::SongPtr> shuffle(std::vector<apple::SongPtr> songs) override;
    QCoro::Task<std::vector<apple::SongPtr>> sortSongsAudioAsync(std::vector<apple::SongPtr> songs,
                                                                 apple::SongPtr start) override;
    std::vector<apple::SongPtr> goodSongs(const std::vector<apple::SongPtr> &songs) override;
    bool canPlayCurrentSong(const apple::SongPtr &song,
                            const std::vector<apple::SongPtr> &queue) override;
    QCoro::Task<std::vector<apple::SongPtr>> cachedSongsByIsrcAsync(QStringList keys) override;
    void warmSongsByIsrc(QStringList keys) override;
    QCoro::Task<apple::SongPtr> refreshSongByCacheAsync(apple::SongPtr song) override;
    QCoro::Task<void> setDisLikeAsync(QString id, QString isrcKey) override;

private:
    std::shared_ptr<utils::RandomSource> random_;
    Hooks hooks_;
};

} // namespace lirva::app::playback
