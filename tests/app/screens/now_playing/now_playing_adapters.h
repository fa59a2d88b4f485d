#pragma once

// The composition root's adapters to the kit, as the app hands them to the
// now-playing page and the mini player.
#include "app/core/playback_adapters/current_play_bloc_button_source.h"
#include "app/core/playback_adapters/current_play_song_card_host.h"
#include "app/services/common/play_control_service.h"

#include <functional>
#include <memory>

namespace lirva::test {

inline std::function<
    std::unique_ptr<app::components::song::SongCardHost>(app::playback::CurrentPlayBloc &)>
nowPlayingSongCardHosts(app::services::common::PlayControlService &playControl) {
    return [&playControl](app::playback::CurrentPlayBloc &bloc) {
        return std::unique_ptr<app::components::song::SongCardHost>(
            std::make_unique<app::core::playback_adapters::CurrentPlaySongCardHost>(
                bloc, playControl, app::core::playback_adapters::SongCardHostHooks{}));
    };
}

inline std::unique_ptr<app::components::play_buttons::PlayButtonSource>
nowPlayingPlaySource(app::playback::CurrentPlayBloc &bloc) {
    return std::make_unique<app::core::playback_adapters::CurrentPlayBlocButtonSource>(bloc);
}

} // namespace lirva::test
