#pragma once

#include "app/playback/current_play_view_model.h"
#include "app/share_link/playable_queue_builder.h"
#include "app/shared_playback/shared_playback_models.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

namespace lirva::app::share_link {

// What a controlling participant may want changed in shared playback, one
// command kind per area. The declared order means nothing.
enum class SharedPlaybackControllerDomain {
    transport,
    seek,
    track,
    queue,
    repeat
};

// "SharedPlaybackControllerDomain.<value>".
[[nodiscard]] QString toString(SharedPlaybackControllerDomain domain);

// Domains in the order they were first added, each once.
using SharedPlaybackControllerDomains = std::vector<SharedPlaybackControllerDomain>;

[[nodiscard]] bool containsDomain(const SharedPlaybackControllerDomains &domains,
                                  SharedPlaybackControllerDomain domain);
// Appends `domain` unless it is there already.
void addDomain(SharedPlaybackControllerDomains &domains, SharedPlaybackControllerDomain domain);

// The one command a controller sends for a difference between what it wants
// and what the host last committed.
struct SharedPlaybackControllerIntent {
    shared_playback::SharedPlaybackCommandType type =
        shared_playback::SharedPlaybackCommandType::play;
    std::optional<QString> targetTrackInstanceId;
    shared_playback::Json payload = shared_playback::Json::object();

    [[nodiscard]] static const SharedPlaybackControllerIntent &play();
    [[nodiscard]] static const SharedPlaybackControllerIntent &pause();

    bool operator==(const SharedPlaybackControllerIntent &other) const = default;
};

// The areas in which `desired` differs from `previous`: queue (shuffle,
// name, or songs that are not a rotation of the previous ones), track,
// transport (stop counts as pause), repeat, and seek (half a second or more,
// only when the track stays).
[[nodiscard]] SharedPlaybackControllerDomains
changedSharedPlaybackControllerDomains(const playback::CurrentPlayViewModel &desired,
                                       const playback::CurrentPlayViewModel &previous);

// The first command, by a fixed priority (queue, track, transport, repeat,
// seek), that brings the host from `current` towards `desired` in one of
// `domains`; none when there is nothing to send. `newUuid` names entries the
// shared queue does not hold yet.
[[nodiscard]] std::optional<SharedPlaybackControllerIntent>
deriveSharedPlaybackControllerIntent(const SharedPlaybackControllerDomains &domains,
                                     const playback::CurrentPlayViewModel &desired,
                                     const playback::CurrentPlayViewModel &current,
                                     const shared_playback::PlaybackSnapshot &snapshot,
                                     PlayableQueueBuilder::UuidSource newUuid = {});

// The domain a command of `type` settles; none for a type no controller
// derives.
[[nodiscard]] std::optional<SharedPlaybackControllerDomain>
controllerDomainForIntent(shared_playback::SharedPlaybackCommandType type);

namespace controller_identity {
// "isrc:<key>", else "catalog:<id>", else "metadata:<name>|<artist>".
[[nodiscard]] QString songIdentity(const apple::SongPtr &song);
// Catalogue id first, then ISRC, then name with artist.
[[nodiscard]] bool sameSong(const apple::SongPtr &a, const apple::SongPtr &b);
// How far `candidate` is `base` rotated (by song identity); none when it is
// not a rotation. Both empty: 0.
[[nodiscard]] std::optional<int>
cyclicSongProjectionOffset(const std::vector<apple::SongPtr> &base,
                           const std::vector<apple::SongPtr> &candidate);
} // namespace controller_identity

} // namespace lirva::app::share_link
