#pragma once

#include "app/playback/song_play_port.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::playback {

class CurrentPlayBloc;

// The playback port over current play: the list becomes one play request
// on the bloc of the device selected at the moment of the tap.
class CurrentPlaySongPlayPort final : public SongPlayPort {
public:
    struct Deps {
        // The bloc that receives commands now (the selected device's); none
        // while current play is not there.
        std::function<std::shared_ptr<CurrentPlayBloc>()> bloc;
        // Opens the now-playing page (none: it never opens).
        std::function<void()> openNowPlaying;
        // Defers the opening to the next turn, after the tap's own work.
        utils::Scheduler &scheduler;
    };

    explicit CurrentPlaySongPlayPort(Deps deps);
    ~CurrentPlaySongPlayPort() override;

    void playSongs(CurrentPlayModel model, apple::SongPtr tapped,
                   SongPlayOptions options = {}) override;

private:
    Deps deps_;
    // Drops a pending opening of now playing with the port.
    QObject context_;
};

} // namespace lirva::app::playback
