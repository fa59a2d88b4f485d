/*
 * Serves station cards by asking its dependencies anew at each call, so a change of the selected
 * device or storefront counts from the next call on. Playing a station only adds an event to the
 * bloc; opening the now-playing page is a separate call.
 */
#include "app/core/playback_adapters/current_play_station_playback.h"

#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_continuity.h"

namespace lirva::app::core::playback_adapters {

using components::cards::StationRestriction;

StationRestriction CurrentPlayStationPlayback::stationRestriction() {
    const auto restriction =
        playback::CurrentPlayStationPolicy(deps_.manager).stationPlaybackRestriction();
    if (!restriction) {
        return StationRestriction::none;
    }
    // Any restriction other than `remoteControl` is reported as `sharedSession`, so a new kind in
    // the policy needs its own case here.
    return *restriction == playback::StationPlaybackRestriction::remoteControl
               ? StationRestriction::remoteControl
               : StationRestriction::sharedSession;
}

QString CurrentPlayStationPlayback::selectedStorefront() {
    return deps_.selectedStorefront ? deps_.selectedStorefront() : QString();
}

QString CurrentPlayStationPlayback::musicWebHost() {
    return deps_.musicWebHost ? deps_.musicWebHost() : QString();
}

void CurrentPlayStationPlayback::playStation(const components::cards::StationPlayRequest &request) {
    const auto bloc = deps_.bloc ? deps_.bloc() : nullptr;
    // Without a bloc, or with one that is closing, the request is dropped and the card is not
    // told.
    if (!bloc || bloc->isClosing()) {
        return;
    }
    auto event = std::make_shared<playback::PlayStationCurrentPlayEvent>();
    event->stationId = request.id;
    event->storefront = request.storefront;
    event->title = request.title;
    // An unusable address leaves the event's `url` at its default instead of sending an empty
    // text.
    if (request.url.isValid() && !request.url.isEmpty()) {
        event->url = request.url.toString();
    }
    event->play = request.play;
    bloc->add(std::move(event));
}

void CurrentPlayStationPlayback::openNowPlaying() {
    if (deps_.openNowPlaying) {
        deps_.openNowPlaying();
    }
}

} // namespace lirva::app::core::playback_adapters
