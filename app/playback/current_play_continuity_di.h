#pragma once

#include "app/playback/current_play_continuity.h"
#include "app/services/network/https/apis/https_apis_fwd.h"

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::playback {

// A song's catalogue station: the first entry of the song's "station"
// relationship in the storefront; none when the catalogue has none.
QCoro::Task<std::optional<apple::Station>>
currentPlaySongStationAsync(services::network::CatalogAppleHttpsService &catalog, QString songId,
                            QString storefront);

// The hooks the registered services can answer today (settings, the
// catalogue's song stations, the song side when registered); the others stay
// empty.
[[nodiscard]] CurrentPlayContinuityDeps
currentPlayContinuityDeps(base::di::ServiceContainer &container);

} // namespace lirva::app::playback
