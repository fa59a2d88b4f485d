#pragma once

#include "app/components/song/card/song_card_host.h"

#include <functional>

namespace lirva::app::services::common {
class PlayControlService;
}

namespace lirva::app::playback {
class CurrentPlayBloc;
} // namespace lirva::app::playback

namespace lirva::app::core::playback_adapters {

// The song rows' host over the current-play bloc of the selected device and
// the play-control service. Analytics, the rating hint, artist ratings and
// the listening filters come from their own services through these hooks;
// a missing hook does nothing (without the filters a song plays when
// `Song::isPlayable` says so).
struct SongCardHostHooks {
    std::function<void(const std::optional<QString> &isrcKey)> logSongTap{};
    std::function<void(const apple::SongPtr &song, int rating)> showRatingHint{};
    std::function<void(const apple::SongPtr &song, int rating)> setArtistRating{};
    // `Song::isPlayable` under the listening filters.
    std::function<bool(const apple::Song &song)> isPlayable{};
    std::function<void()> tapFeedback{};
};

class CurrentPlaySongCardHost final : public components::song::SongCardHost {
    Q_OBJECT

public:
    // Both outlive the host.
    CurrentPlaySongCardHost(playback::CurrentPlayBloc &bloc,
                            services::common::PlayControlService &playControl,
                            SongCardHostHooks hooks, QObject *parent = nullptr);

    [[nodiscard]] bool hasCurrentPlay() const override;
    [[nodiscard]] apple::SongPtr currentSong() const override;
    [[nodiscard]] services::common::PlayerStateType playerState() const override;
    void setCurrentSongRating(int rating) override;
    void dislikeCurrentSong(const apple::SongPtr &song) override;
    void openNowPlaying() override;
    void logSongTap(const std::optional<QString> &isrcKey) override;
    void showRatingHint(const apple::SongPtr &song, int rating) override;
    void setArtistRating(const apple::SongPtr &song, int rating) override;
    [[nodiscard]] bool isPlayable(const apple::Song &song) const override;
    void tapFeedback() override;

private:
    playback::CurrentPlayBloc &bloc_;
    services::common::PlayControlService &playControl_;
    SongCardHostHooks hooks_;
};

} // namespace lirva::app::core::playback_adapters
