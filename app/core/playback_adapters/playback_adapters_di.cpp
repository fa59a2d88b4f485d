#include "app/core/playback_adapters/playback_adapters_di.h"

#include "app/base/di/service_container.h"
#include "app/core/playback_adapters/current_play_resource_group.h"
#include "app/playback/current_play_di.h"
#include "app/playback/song_play_port.h"
#include "app/services/common/audio_service.h"
#include "app/services/common/play_control_service.h"
#include "app/services/reporting/analytic_service.h"

namespace lirva::app::core::playback_adapters {

void PlaybackAdaptersDi::registerScreenUserScope(base::di::ServiceContainer &container,
                                                 base::di::Environment /*environment*/) {
    base::di::ServiceContainer *c = &container;
    // The play buttons of album and playlist groups; the loading of a
    // group's songs is bound by the feature that owns it.
    container.registerLazySingleton<CurrentPlayResourceGroupPlayback>([c]() {
        CurrentPlayResourceGroupPlayback::Hooks hooks;
        hooks.play = playback::CurrentPlayDi::play(*c).get();
        // Looked up at each play: the playlists' feature registers the blocs
        // in its own scope, and without them a group still plays its songs.
        hooks.loadSongs = [c](components::ResourceList resources) {
            std::function<std::shared_ptr<catalogue::PlaylistDetailBloc>()> makeBloc;
            if (c->isRegistered<GroupCollectionBlocs>()) {
                makeBloc = c->get<GroupCollectionBlocs>()->make;
            }
            return loadGroupSongsAsync(std::move(resources), std::move(makeBloc));
        };
        hooks.logPlayAll = [c](const QString &type) {
            if (c->isRegistered<services::reporting::AnalyticService>()) {
                c->get<services::reporting::AnalyticService>()->playAllAction(type);
            }
        };
        services::common::AudioService *audio = nullptr;
        if (c->isRegistered<services::common::AudioService>()) {
            audio = c->get<services::common::AudioService>().get();
        }
        return std::make_shared<CurrentPlayResourceGroupPlayback>(
            audio, c->get<services::common::PlayControlService>().get(), std::move(hooks));
    });
}

} // namespace lirva::app::core::playback_adapters
