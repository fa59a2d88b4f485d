/*
 * Compares a desired playback state with an earlier one and turns the difference into at most one
 * command for the host. changedSharedPlaybackControllerDomains lists the areas that differ;
 * deriveSharedPlaybackControllerIntent goes through such a list in a fixed order (queue, track,
 * transport, repeat, seek) and returns the first command still needed. Songs are matched by ISRC,
 * catalogue id or title and artist, and song lists that are rotations of each other count as the
 * same queue. Apart from the constant play and pause intents, nothing is kept between calls.
 */
#include "app/share_link/controller/share_controller_intents.h"

#include "app/playback/current_play_model.h"
#include "app/share_link/share_link_text.h"

#include <cmath>

namespace lirva::app::share_link {

namespace {

using playback::CurrentPlayViewModel;
using services::common::PlayerStateType;
using services::common::ShuffleState;
using shared_playback::Json;
using shared_playback::SharedPlaybackCommandType;

// The catalogue id in the play parameters wins over the song's own id. Identity, comparison and
// queue lookup all go through here, so they agree on which id counts.
std::optional<QString> intentSongCatalogId(const apple::Song &song) {
    if (song.attributes && song.attributes->playParams && song.attributes->playParams->catalogId) {
        return song.attributes->playParams->catalogId;
    }
    return song.id;
}

std::optional<QString> intentSongIsrcKey(const apple::Song &song) {
    return normalizedSongText(song.attributes ? playback::currentPlayIsrcKey(song.attributes->isrc)
                                              : std::nullopt);
}

std::optional<QString> intentSongName(const apple::Song &song) {
    return song.attributes ? song.attributes->name : std::nullopt;
}

std::optional<QString> intentSongArtist(const apple::Song &song) {
    return song.attributes ? song.attributes->artistName : std::nullopt;
}

// Stop and pause are one transport state to the host.
std::optional<PlayerStateType> intentTransportState(std::optional<PlayerStateType> state) {
    // An unset state is not equal to stop and is returned unset.
    if (state == PlayerStateType::stop) {
        return PlayerStateType::pause;
    }
    return state;
}

std::vector<apple::SongPtr> intentSongsOf(const CurrentPlayViewModel &model) {
    if (model.currentPlayModel && model.currentPlayModel->songs()) {
        return *model.currentPlayModel->songs();
    }
    return {};
}

std::optional<int> intentCurrentIndexOf(const CurrentPlayViewModel &model) {
    return model.currentPlayModel ? model.currentPlayModel->current() : std::nullopt;
}

apple::SongPtr intentCurrentSongOf(const CurrentPlayViewModel &model) {
    return model.currentPlayModel ? model.currentPlayModel->currentSong() : nullptr;
}

std::optional<QString> intentQueueNameOf(const CurrentPlayViewModel &model) {
    return model.currentPlayModel ? model.currentPlayModel->name() : std::nullopt;
}

// Half a second is the smallest jump that counts: 10.0 against 10.4 is no difference, 10.0 against
// 10.5 is one. A missing position on either side is no difference.
bool intentPositionsDiffer(const std::optional<double> &a, const std::optional<double> &b) {
    return a && b && std::fabs(*a - *b) >= 0.5;
}

// While this holds, the queue is not replaced and the repeat mode is not changed; track, transport
// and seek commands still go out.
bool intentStationLock(const CurrentPlayViewModel &desired,
                       const shared_playback::PlaybackSnapshot &snapshot) {
    return snapshot.isStationPlayback() && desired.stationId && !desired.stationId->isEmpty();
}

// Builds a replaceQueue command with the complete desired queue, or nothing when none is needed.
// The caller must have checked that snapshot.queue is set, since it is dereferenced here. `stop`
// tells the two empty results apart: false lets the caller try the other domains, true means that
// no command may be sent at all.
std::optional<SharedPlaybackControllerIntent>
intentQueueIntent(const CurrentPlayViewModel &desired, const CurrentPlayViewModel &current,
                  const shared_playback::PlaybackSnapshot &snapshot,
                  PlayableQueueBuilder::UuidSource newUuid, bool &stop) {
    const PlayableQueueBuilder builder(std::move(newUuid));
    const std::vector<apple::SongPtr> songs = intentSongsOf(desired);
    // The window brings its own song list and index; from here on the index belongs to
    // window.songs, not to `songs`. A missing desired index counts as 0.
    const SharedQueueSourceWindow window =
        builder.sourceWindow(songs, intentCurrentIndexOf(desired).value_or(0));
    if (!songs.empty() && !window.currentIndex) {
        // The current song cannot be named yet: no command rather than one
        // that points at the wrong entry.
        stop = true;
        return std::nullopt;
    }
    const std::vector<SharedQueueItem> &authoritative = *snapshot.queue;
    const std::vector<SharedQueueItem> canonical = builder.buildCanonical(
        window.songs, window.currentIndex, snapshot.currentTrackInstanceId, authoritative);
    const std::optional<int> rotation =
        PlayableQueueBuilder::rotationOffset(snapshot.queue, canonical);
    // An unset desired shuffle state means no wish rather than a change; the current state then
    // fills in for the payload below.
    const bool shuffleChanged =
        desired.shuffleState.has_value() && desired.shuffleState != current.shuffleState;
    const std::optional<QString> desiredName = trimmedText(intentQueueNameOf(desired));
    const bool nameChanged = desiredName != trimmedText(intentQueueNameOf(current));
    // A queue that is merely rotated needs no replacement unless the shuffle state or the name
    // changed too. The caller then goes on to the track domain, which can select the entry within
    // the queue the host already has.
    if (intentStationLock(desired, snapshot) || canonical.empty() ||
        (rotation && !shuffleChanged && !nameChanged)) {
        return std::nullopt;
    }
    // Keeps the index inside the canonical queue: 5 against three entries gives 2. This relies on
    // the empty check above, because std::clamp must not get an upper bound of -1.
    const int targetIndex =
        std::clamp(window.currentIndex.value_or(0), 0, int(canonical.size()) - 1);
    SharedPlaybackControllerIntent intent;
    intent.type = SharedPlaybackCommandType::replaceQueue;
    intent.targetTrackInstanceId = canonical[std::size_t(targetIndex)].trackInstanceId;
    const std::optional<ShuffleState> shuffle =
        desired.shuffleState ? desired.shuffleState : current.shuffleState;
    intent.payload = Json::object();
    intent.payload["shuffle"] = shuffle == ShuffleState::shuffle;
    // Without a name the key is left out rather than sent empty.
    if (desiredName) {
        intent.payload["queueName"] = desiredName->toStdString();
    }
    Json items = Json::array();
    for (const SharedQueueItem &item : canonical) {
        items.push_back(item.toJson());
    }
    intent.payload["queue"] = std::move(items);
    return intent;
}

// Finds the entry of the host's queue that the desired index stands for and selects it by its
// instance id. The rotation between the current and desired songs is tried first, then a lookup by
// the song's ids and names, and last the index as it was given.
std::optional<SharedPlaybackControllerIntent>
intentTrackIntent(const CurrentPlayViewModel &desired, const CurrentPlayViewModel &current,
                  const shared_playback::PlaybackSnapshot &snapshot) {
    const std::optional<int> desiredIndex = intentCurrentIndexOf(desired);
    if (!desiredIndex || *desiredIndex < 0 || !snapshot.queue) {
        return std::nullopt;
    }
    const std::vector<SharedQueueItem> &queue = *snapshot.queue;
    const int length = int(queue.size());
    const int clamped = length == 0 ? 0 : std::clamp(*desiredIndex, 0, length - 1);
    const std::vector<apple::SongPtr> desiredSongs = intentSongsOf(desired);
    std::optional<int> target;
    const std::optional<int> offset =
        controller_identity::cyclicSongProjectionOffset(intentSongsOf(current), desiredSongs);
    // With current songs A B C D and desired C D A B the offset is 2; desired index 3 (B) becomes
    // (2 + 3) % 4 = 1, B's place in the current order. The host's queue must have the same length
    // for that place to carry over.
    if (offset && length > 0 && length == int(desiredSongs.size())) {
        target = ((*offset + *desiredIndex) % length + length) % length;
    } else if (const apple::SongPtr song = intentCurrentSongOf(desired)) {
        target = PlayableQueueBuilder::resolveObservedIndex(
            clamped, intentSongCatalogId(*song),
            song->attributes ? playback::currentPlayIsrcKey(song->attributes->isrc) : std::nullopt,
            intentSongName(*song), intentSongArtist(*song), queue);
    }
    // The fallback is the raw index, not the clamped one: index 7 in a queue of five gives no
    // command instead of selecting the last entry.
    const int index = target.value_or(*desiredIndex);
    if (index < 0 || index >= length) {
        return std::nullopt;
    }
    const QString &instance = queue[std::size_t(index)].trackInstanceId;
    // The host is already on this entry, so the caller can move on to the next domain.
    if (snapshot.currentTrackInstanceId == instance) {
        return std::nullopt;
    }
    SharedPlaybackControllerIntent intent;
    intent.type = SharedPlaybackCommandType::selectTrack;
    intent.targetTrackInstanceId = instance;
    return intent;
}

} // namespace

QString toString(SharedPlaybackControllerDomain domain) {
    const QString prefix = QStringLiteral("SharedPlaybackControllerDomain.");
    switch (domain) {
    case SharedPlaybackControllerDomain::transport:
        return prefix + QStringLiteral("transport");
    case SharedPlaybackControllerDomain::seek:
        return prefix + QStringLiteral("seek");
    case SharedPlaybackControllerDomain::track:
        return prefix + QStringLiteral("track");
    case SharedPlaybackControllerDomain::queue:
        return prefix + QStringLiteral("queue");
    case SharedPlaybackControllerDomain::repeat:
        return prefix + QStringLiteral("repeat");
    }
    return prefix;
}

bool containsDomain(const SharedPlaybackControllerDomains &domains,
                    SharedPlaybackControllerDomain domain) {
    return std::find(domains.begin(), domains.end(), domain) != domains.end();
}

// Keeps each domain at most once, in the order of first insertion.
void addDomain(SharedPlaybackControllerDomains &domains, SharedPlaybackControllerDomain domain) {
    if (!containsDomain(domains, domain)) {
        domains.push_back(domain);
    }
}

// One constant object shared by all callers; it has to stay unmodified, so a caller that wants a
// variant works on a copy.
const SharedPlaybackControllerIntent &SharedPlaybackControllerIntent::play() {
    static const SharedPlaybackControllerIntent intent{SharedPlaybackCommandType::play,
                                                       std::nullopt, Json::object()};
    return intent;
}

const SharedPlaybackControllerIntent &SharedPlaybackControllerIntent::pause() {
    static const SharedPlaybackControllerIntent intent{SharedPlaybackCommandType::pause,
                                                       std::nullopt, Json::object()};
    return intent;
}

namespace controller_identity {

// The first key available wins: ISRC, then catalogue id, then title and artist. The prefix keeps
// an ISRC from equalling a catalogue id with the same text. A null song gets the same key as a
// song without any ids or names. Comparing single strings is transitive, which the pattern search
// below needs and sameSong does not offer.
QString songIdentity(const apple::SongPtr &song) {
    if (!song) {
        return QStringLiteral("metadata:|");
    }
    if (const std::optional<QString> isrc = intentSongIsrcKey(*song)) {
        return QStringLiteral("isrc:") + *isrc;
    }
    if (const std::optional<QString> catalog = normalizedSongText(intentSongCatalogId(*song))) {
        return QStringLiteral("catalog:") + *catalog;
    }
    return QStringLiteral("metadata:") +
           normalizedSongText(intentSongName(*song)).value_or(QString()) + QLatin1Char('|') +
           normalizedSongText(intentSongArtist(*song)).value_or(QString());
}

// Any one of three matches is enough, so songs with different identity strings can still be the
// same here, for instance when only one of them has an ISRC. A null song matches nothing, not even
// another null.
bool sameSong(const apple::SongPtr &a, const apple::SongPtr &b) {
    if (!a || !b) {
        return false;
    }
    const std::optional<QString> catalogA = normalizedSongText(intentSongCatalogId(*a));
    // The id must be present first; otherwise two songs without one would compare equal.
    if (catalogA && catalogA == normalizedSongText(intentSongCatalogId(*b))) {
        return true;
    }
    const std::optional<QString> isrcA = intentSongIsrcKey(*a);
    if (isrcA && isrcA == intentSongIsrcKey(*b)) {
        return true;
    }
    const std::optional<QString> nameA = normalizedSongText(intentSongName(*a));
    if (!nameA || nameA != normalizedSongText(intentSongName(*b))) {
        return false;
    }
    // Two missing artists are equal, so the title alone then decides.
    return normalizedSongText(intentSongArtist(*a)) == normalizedSongText(intentSongArtist(*b));
}

// Returns the offset for which candidate[i] is base[(offset + i) % n], or none when the lists are
// not rotations of each other. Base A B C and candidate B C A give 1. With repeated songs several
// offsets can fit and the smallest is returned: A B A B against B A B A gives 1, not 3.
std::optional<int> cyclicSongProjectionOffset(const std::vector<apple::SongPtr> &base,
                                              const std::vector<apple::SongPtr> &candidate) {
    if (base.size() != candidate.size()) {
        return std::nullopt;
    }
    const int n = int(base.size());
    // Two empty lists match; this also keeps pattern[0] below from being read in an empty vector.
    if (n == 0) {
        return 0;
    }
    std::vector<QString> pattern;
    std::vector<QString> text;
    pattern.reserve(std::size_t(n));
    text.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        pattern.push_back(songIdentity(candidate[std::size_t(i)]));
        text.push_back(songIdentity(base[std::size_t(i)]));
    }
    // Knuth-Morris-Pratt over the base followed by the base without its
    // last element: every rotation appears there once.
    std::vector<int> failure(std::size_t(n), 0);
    // failure[i] is the length of the longest proper prefix of the pattern that also ends at i; A
    // A B A gives 0 1 0 1. After a mismatch the search resumes from that length instead of
    // starting over.
    for (int i = 1, k = 0; i < n; ++i) {
        while (k > 0 && pattern[std::size_t(i)] != pattern[std::size_t(k)]) {
            k = failure[std::size_t(k - 1)];
        }
        if (pattern[std::size_t(i)] == pattern[std::size_t(k)]) {
            ++k;
        }
        failure[std::size_t(i)] = k;
    }
    // The last position is 2n - 2, so the last possible start is n - 1. For base A B C and
    // candidate B C A the match is full at position 3, and 3 - 3 + 1 = 1 is the offset. Returning
    // at a full match also keeps `matched` below n for the next read of the pattern.
    for (int position = 0, matched = 0; position <= 2 * n - 2; ++position) {
        const QString &element = text[std::size_t(position % n)];
        while (matched > 0 && element != pattern[std::size_t(matched)]) {
            matched = failure[std::size_t(matched - 1)];
        }
        if (element == pattern[std::size_t(matched)]) {
            ++matched;
        }
        if (matched == n) {
            return position - n + 1;
        }
    }
    return std::nullopt;
}

} // namespace controller_identity

SharedPlaybackControllerDomains
changedSharedPlaybackControllerDomains(const CurrentPlayViewModel &desired,
                                       const CurrentPlayViewModel &previous) {
    SharedPlaybackControllerDomains domains;
    // A rotated song list alone is no queue change; it can still show up as a track change through
    // the index.
    if (desired.shuffleState != previous.shuffleState ||
        intentQueueNameOf(desired) != intentQueueNameOf(previous) ||
        !controller_identity::cyclicSongProjectionOffset(intentSongsOf(previous),
                                                         intentSongsOf(desired))) {
        addDomain(domains, SharedPlaybackControllerDomain::queue);
    }
    const apple::SongPtr desiredSong = intentCurrentSongOf(desired);
    const apple::SongPtr previousSong = intentCurrentSongOf(previous);
    // The index counts as well as the song, since a queue may hold the same song twice and moving
    // between the two is still a track change.
    const bool trackChanged = (bool(desiredSong) != bool(previousSong)) ||
                              (desiredSong && previousSong &&
                               !controller_identity::sameSong(previousSong, desiredSong)) ||
                              intentCurrentIndexOf(desired) != intentCurrentIndexOf(previous);
    if (trackChanged) {
        addDomain(domains, SharedPlaybackControllerDomain::track);
    }
    if (intentTransportState(desired.playerStateType) !=
        intentTransportState(previous.playerStateType)) {
        addDomain(domains, SharedPlaybackControllerDomain::transport);
    }
    if (desired.repeatState != previous.repeatState) {
        addDomain(domains, SharedPlaybackControllerDomain::repeat);
    }
    // A new track brings its own position, so going from 120 s to 0 s by skipping must not be
    // reported as a seek.
    if (!trackChanged &&
        intentPositionsDiffer(desired.playbackPosition, previous.playbackPosition)) {
        addDomain(domains, SharedPlaybackControllerDomain::seek);
    }
    return domains;
}

// One call gives at most one command, even when several domains are listed. A listed domain is
// only a candidate: each step compares the desired state again with `current` or the snapshot, so
// a change that has already taken effect yields nothing and the next domain gets its turn.
std::optional<SharedPlaybackControllerIntent> deriveSharedPlaybackControllerIntent(
    const SharedPlaybackControllerDomains &domains, const CurrentPlayViewModel &desired,
    const CurrentPlayViewModel &current, const shared_playback::PlaybackSnapshot &snapshot,
    PlayableQueueBuilder::UuidSource newUuid) {
    const bool locked = intentStationLock(desired, snapshot);
    if (containsDomain(domains, SharedPlaybackControllerDomain::queue) && snapshot.queue) {
        bool stop = false;
        std::optional<SharedPlaybackControllerIntent> intent =
            intentQueueIntent(desired, current, snapshot, std::move(newUuid), stop);
        // Ends the whole derivation, so not even a pause goes out while the current song cannot be
        // named.
        if (stop) {
            return std::nullopt;
        }
        if (intent) {
            return intent;
        }
    }
    if (containsDomain(domains, SharedPlaybackControllerDomain::track)) {
        if (std::optional<SharedPlaybackControllerIntent> intent =
                intentTrackIntent(desired, current, snapshot)) {
            return intent;
        }
    }
    if (containsDomain(domains, SharedPlaybackControllerDomain::transport) &&
        intentTransportState(desired.playerStateType) !=
            intentTransportState(current.playerStateType)) {
        // Any other wanted state, an unset one included, has no command here and falls through to
        // repeat and seek.
        const std::optional<PlayerStateType> wanted = intentTransportState(desired.playerStateType);
        if (wanted == PlayerStateType::play) {
            return SharedPlaybackControllerIntent::play();
        }
        if (wanted == PlayerStateType::pause) {
            return SharedPlaybackControllerIntent::pause();
        }
    }
    // An unset desired repeat state is no wish, even if changedSharedPlaybackControllerDomains
    // listed the domain for it.
    if (!locked && containsDomain(domains, SharedPlaybackControllerDomain::repeat) &&
        desired.repeatState && desired.repeatState != current.repeatState) {
        SharedPlaybackControllerIntent intent;
        intent.type = SharedPlaybackCommandType::setRepeat;
        intent.payload =
            Json{{"mode", services::common::valueName(*desired.repeatState).toStdString()}};
        return intent;
    }
    // The check is true only when both positions are set, which the dereference below depends on.
    // A position of 12.3456 s is sent as 12346 ms.
    if (containsDomain(domains, SharedPlaybackControllerDomain::seek) &&
        intentPositionsDiffer(desired.playbackPosition, current.playbackPosition)) {
        SharedPlaybackControllerIntent intent;
        intent.type = SharedPlaybackCommandType::seek;
        // std::llround rounds halves away from zero.
        intent.payload = Json{{"positionMs", std::llround(*desired.playbackPosition * 1000.0)}};
        return intent;
    }
    return std::nullopt;
}

// Maps a command back to the domain it settles. It also covers setShuffle and forward, which the
// derivation above does not produce: there a shuffle change travels inside replaceQueue.
std::optional<SharedPlaybackControllerDomain>
controllerDomainForIntent(SharedPlaybackCommandType type) {
    switch (type) {
    case SharedPlaybackCommandType::replaceQueue:
    case SharedPlaybackCommandType::setShuffle:
        return SharedPlaybackControllerDomain::queue;
    case SharedPlaybackCommandType::selectTrack:
        return SharedPlaybackControllerDomain::track;
    case SharedPlaybackCommandType::play:
    case SharedPlaybackCommandType::pause:
    case SharedPlaybackCommandType::forward:
        return SharedPlaybackControllerDomain::transport;
    case SharedPlaybackCommandType::setRepeat:
        return SharedPlaybackControllerDomain::repeat;
    case SharedPlaybackCommandType::seek:
        return SharedPlaybackControllerDomain::seek;
    }
    return std::nullopt;
}

} // namespace lirva::app::share_link
