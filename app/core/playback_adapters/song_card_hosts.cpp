/*
 * Builds the objects through which song rows and play buttons reach current play. Optional
 * services are looked up once, while a host is being made, and become its hooks; one registered
 * later does not reach hosts that exist already.
 */
#include "app/core/playback_adapters/song_card_hosts.h"

#include "app/base/di/service_container.h"
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_provider.h"
#include "app/core/playback_adapters/current_play_bloc_button_source.h"
#include "app/core/playback_adapters/current_play_song_card_host.h"
#include "app/playback/current_play_app_playback.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_di.h"
#include "app/services/common/play_control_service.h"
#include "utils/spawn.h"

namespace lirva::app::core::playback_adapters {

std::unique_ptr<components::song::SongCardHost>
makeSongCardHost(base::di::ServiceContainer &container, playback::CurrentPlayBloc &bloc) {
    SongCardHostHooks hooks;
    if (container.isRegistered<catalogue::SongProvider>()) {
        std::shared_ptr<catalogue::SongProvider> songs = container.get<catalogue::SongProvider>();
        // The captured pointer keeps the song provider alive as long as the hook. The hook returns
        // nothing, so the rating task is handed to `spawn` and not awaited.
        hooks.setArtistRating = [songs](const apple::SongPtr &song, int rating) {
            utils::spawn(songs->ratings().setArtistRating(song, rating));
        };
    }
    if (container.isRegistered<playback::CurrentPlayListeningRules>()) {
        std::shared_ptr<playback::CurrentPlayListeningRules> rules =
            container.get<playback::CurrentPlayListeningRules>();
        hooks.isPlayable = [rules](const apple::Song &song) { return rules->isPlayable(song); };
    }
    // The hooks for song taps, the rating hint and tap feedback are not set here, so those calls
    // on this host do nothing.
    return std::make_unique<CurrentPlaySongCardHost>(
        bloc, *container.get<services::common::PlayControlService>(), std::move(hooks));
}

std::unique_ptr<components::song::SongCardHost>
makeSongCardHost(base::di::ServiceContainer &container) {
    // The bloc is resolved once: a host made before another device is selected stays with the
    // earlier bloc.
    return makeSongCardHost(container, *playback::CurrentPlayDi::bloc(container));
}

void SongRowServices::makeRows(base::di::ServiceContainer &container) {
    // The song provider is required here, while `makeSongCardHost` can do without it. A second
    // call replaces both objects.
    songs =
        std::make_unique<catalogue::SongProviderAccess>(*container.get<catalogue::SongProvider>());
    host = makeSongCardHost(container);
}

std::unique_ptr<components::play_buttons::PlayButtonSource>
makePlayButtonSource(playback::CurrentPlayBloc &bloc) {
    return std::make_unique<CurrentPlayBlocButtonSource>(bloc);
}

} // namespace lirva::app::core::playback_adapters
