#pragma once

#include "app/components/play_buttons/play_button_source.h"
#include "app/components/song/card/song_card_host.h"

#include <memory>

namespace lirva::app::base::di {
class ServiceContainer;
}
namespace lirva::app::playback {
class CurrentPlayBloc;
}
namespace lirva::app::catalogue {
class SongProviderAccess;
}

namespace lirva::app::core::playback_adapters {

// The song rows' host every list of the app gets: over `bloc` and the
// play-control service, with the song provider's artist ratings and the
// listening rules' `isPlayable` when the container has them. `bloc` and the
// container outlive the host.
[[nodiscard]] std::unique_ptr<components::song::SongCardHost>
makeSongCardHost(base::di::ServiceContainer &container, playback::CurrentPlayBloc &bloc);
// The same over the bloc of the device selected now.
[[nodiscard]] std::unique_ptr<components::song::SongCardHost>
makeSongCardHost(base::di::ServiceContainer &container);

// The roads of a page's song rows: the song provider for what the rows look
// up and rate, and the rows' host over current play. A feature's page
// services derive from it, so that each feature keeps its own.
struct SongRowServices {
    std::unique_ptr<catalogue::SongProviderAccess> songs;
    std::unique_ptr<components::song::SongCardHost> host;

    // Makes both from `container`, which has the song provider and the
    // play-control service and outlives them.
    void makeRows(base::di::ServiceContainer &container);
};

// A play button's source over `bloc`, which outlives it.
[[nodiscard]] std::unique_ptr<components::play_buttons::PlayButtonSource>
makePlayButtonSource(playback::CurrentPlayBloc &bloc);

} // namespace lirva::app::core::playback_adapters
