#include "app/playback/current_play_app_playback.h"

#include "app/playback/current_play_handlers.h"
#include "app/services/settings/settings_service.h"
#include "app/services/settings/settings_store.h"
#include "utils/random_source.h"

#include <algorithm>

namespace lirva::app::playback {

namespace {

bool appPlaybackPlays(const apple::SongPtr &song) {
    return currentPlayUsableSong(song) && song->rating() != -1;
}

} // namespace

CurrentPlayAppSettings::CurrentPlayAppSettings(
    std::shared_ptr<services::settings::SettingsService> service,
    std::shared_ptr<services::settings::SettingsStore> store)
    : service_(std::move(service)), store_(std::move(store)) {}

QCoro::Task<bool> CurrentPlayAppSettings::infinitePlaybackAsync() {
    if (store_) {
        co_return store_->infinitePlayback();
    }
    if (service_) {
        co_return co_await service_->infinitePlayback();
    }
    co_return false;
}

QCoro::Task<int> CurrentPlayAppSettings::shuffleAsync() {
    if (service_) {
        co_return co_await service_->shuffle();
    }
    co_return 0;
}

void CurrentPlayAppSettings::setShuffle(int index) {
    if (service_) {
        service_->setShuffle(index);
    }
}

QCoro::Task<bool> CurrentPlayAppSettings::autoPlayAsync() {
    if (store_) {
        co_return store_->autoPlay();
    }
    if (service_) {
        co_return co_await service_->autoPlay();
    }
    co_return true;
}

void CurrentPlayAppSettings::setShowControlPanel(bool value) {
    if (store_) {
        store_->setShowControlPanel(value);
    }
}

bool CurrentPlayAppSettings::isRotated() const {
    return store_ && store_->isRotated();
}

void CurrentPlayAppSettings::setIsRotated(bool value) {
    if (store_) {
        store_->setIsRotated(value);
    }
}

CurrentPlayBasicSongRules::CurrentPlayBasicSongRules(std::shared_ptr<utils::RandomSource> random,
                                                     Hooks hooks)
    : random_(std::move(random)), hooks_(std::move(hooks)) {}

std::vector<apple::SongPtr> CurrentPlayBasicSongRules::shuffle(std::vector<apple::SongPtr> songs) {
    // Playable songs in random order first, then the others in random order.
    const auto middle = std::stable_partition(songs.begin(), songs.end(), appPlaybackPlays);
    const auto shuffleRange = [this](auto first, auto last) {
        for (auto count = last - first; count > 1; --count) {
            const auto pick =
                static_cast<decltype(count)>(random_->nextUnit() * static_cast<double>(count));
            std::iter_swap(first + count - 1, first + std::min(pick, count - 1));
        }
    };
    shuffleRange(songs.begin(), middle);
    shuffleRange(middle, songs.end());
    return songs;
}

QCoro::Task<std::vector<apple::SongPtr>>
CurrentPlayBasicSongRules::sortSongsAudioAsync(std::vector<apple::SongPtr> songs,
                                               apple::SongPtr start) {
    const auto found = std::find(songs.begin(), songs.end(), start);
    if (found != songs.end()) {
        std::rotate(songs.begin(), found, songs.end());
    }
    // The start song stays first; the songs that cannot play go last.
    if (songs.size() > 1) {
        std::stable_partition(songs.begin() + 1, songs.end(), appPlaybackPlays);
    }
    co_return songs;
}

std::vector<apple::SongPtr>
CurrentPlayBasicSongRules::goodSongs(const std::vector<apple::SongPtr> &songs) {
    std::vector<apple::SongPtr> good;
    std::copy_if(songs.begin(), songs.end(), std::back_inserter(good), appPlaybackPlays);
    return good;
}

bool CurrentPlayBasicSongRules::canPlayCurrentSong(const apple::SongPtr &song,
                                                   const std::vector<apple::SongPtr> & /*queue*/) {
    return appPlaybackPlays(song);
}

QCoro::Task<std::vector<apple::SongPtr>>
CurrentPlayBasicSongRules::cachedSongsByIsrcAsync(QStringList keys) {
    if (!hooks_.cachedByIsrc) {
        co_return std::vector<apple::SongPtr>{};
    }
    co_return co_await hooks_.cachedByIsrc(std::move(keys));
}

void CurrentPlayBasicSongRules::warmSongsByIsrc(QStringList keys) {
    if (hooks_.warm) {
        hooks_.warm(std::move(keys));
    }
}

QCoro::Task<apple::SongPtr>
CurrentPlayBasicSongRules::refreshSongByCacheAsync(apple::SongPtr song) {
    if (!hooks_.refresh) {
        co_return song;
    }
    co_return co_await hooks_.refresh(std::move(song));
}

QCoro::Task<void> CurrentPlayBasicSongRules::setDisLikeAsync(QString id, QString isrcKey) {
    if (hooks_.dislike) {
        co_await hooks_.dislike(std::move(id), std::move(isrcKey));
    }
}

} // namespace lirva::app::playback
