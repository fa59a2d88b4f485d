/*
 * Registers the slider for signed-in users and hooks it to the audio service. The slider is built
 * on first request, which may come from one of the hooks, and those turn player callbacks into
 * slider events.
 */
#include "app/playback/song_slider_di.h"

#include "app/base/di/service_container.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/song_slider_bloc.h"
#include "app/services/common/audio_service.h"
#include "utils/qt_scheduler.h"

namespace lirva::app::playback {

namespace {

// The player adapter lives as long as the bloc that reads it.
struct SongSliderHolder {
    // Declared before the bloc so that it is destroyed after it; the bloc holds a plain reference
    // to this adapter.
    std::unique_ptr<AudioSongSliderPlayer> player;
    std::shared_ptr<SongSliderBloc> bloc;
};

} // namespace

void SongSliderDi::registerScreenBaseScope(base::di::ServiceContainer &container) {
    Q_UNUSED(container);
}

void SongSliderDi::registerScreenUserScope(base::di::ServiceContainer &container,
                                           base::di::Environment environment) {
    Q_UNUSED(environment);
    // Without the audio service neither slider nor hooks are set up, so that service has to be
    // registered earlier.
    if (!container.isRegistered<services::common::AudioService>()) {
        return;
    }
    std::shared_ptr<services::common::AudioService> audio =
        container.get<services::common::AudioService>();
    // Capturing the shared pointer keeps the service alive for the adapter, which only refers to
    // it.
    container.registerLazySingleton<SongSliderBloc>([audio]() {
        auto holder = std::make_shared<SongSliderHolder>();
        holder->player = std::make_unique<AudioSongSliderPlayer>(*audio);
        holder->bloc =
            std::make_shared<SongSliderBloc>(*holder->player, utils::QtScheduler::instance());
        // The bloc shares its holder's life: the adapter goes with it.
        SongSliderBloc *raw = holder->bloc.get();
        return std::shared_ptr<SongSliderBloc>(holder, raw);
    });
    // The hooks outlive this call and keep the container's address, so the container must still
    // exist whenever they fire.
    base::di::ServiceContainer *c = &container;
    audio->setSliderHooks(
        [c]() {
            if (c->isRegistered<CurrentPlayBloc>()) {
                change(*c, false);
            }
        },
        [c]() {
            if (auto slider = bloc(*c)) {
                slider->add(std::make_shared<PositionSongSliderEvent>());
            }
        });
}

std::shared_ptr<SongSliderBloc> SongSliderDi::bloc(base::di::ServiceContainer &container) {
    if (!container.isRegistered<SongSliderBloc>()) {
        return nullptr;
    }
    return container.get<SongSliderBloc>();
}

void SongSliderDi::change(base::di::ServiceContainer &container, bool onlyWithData) {
    const auto slider = bloc(container);
    // With onlyWithData false, an empty slider is let through, which is how it gets its first
    // model.
    if (!slider || (onlyWithData && !slider->state().data())) {
        return;
    }
    slider->add(std::make_shared<ChangeSongSliderEvent>());
}

} // namespace lirva::app::playback
