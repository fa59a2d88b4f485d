#pragma once

#include "toolkit/value.h"

#include <QtCore/QString>

#include <optional>
#include <stdexcept>

// The "/player" event: what the host's player is doing, pushed on every
// change so the app need not ask again. The host sends a map; a host of an
// earlier build sent the state text alone, which still reads (`isPush`
// false: the app then asks the host for the rest, as it used to).
namespace lirva::toolkit::channels::player {

inline constexpr auto kStateKey = "state";
inline constexpr auto kItemIdKey = "itemId";
inline constexpr auto kPositionKey = "position";
inline constexpr auto kDurationKey = "duration";
inline constexpr auto kGenerationKey = "generation";
// The "nowPlayingInfo" map of the current item (or null), so the app can
// show it without a round trip.
inline constexpr auto kItemKey = "item";
// The key of the item's catalogue id inside that map.
inline constexpr auto kItemStoreIdKey = "MPMediaItemPropertyPlaybackStoreID";

// Positions and durations past this (ten days) are not a song's: a value
// beyond it is refused rather than believed.
inline constexpr double kMaxSeconds = 864'000.0;
// A generation past this does not survive a trip through a double.
inline constexpr long long kMaxGeneration = 9'007'199'254'740'991LL;

// A "/player" value that is neither a state text nor a well-formed map.
class PlayerEventFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PlayerEvent {
    // "MPMusicPlaybackStatePlaying", ... (the text earlier hosts sent alone).
    QString state;
    // False for a bare state text: none of the fields below was sent.
    bool isPush = false;
    // The catalogue id of the current item; none when nothing is current.
    std::optional<QString> itemId;
    double position = 0.0;
    double duration = 0.0;
    // Bumped by the host on every change of its queue or current item: an
    // event with a lower one than the last seen is stale.
    long long generation = 0;
    // The current item's "nowPlayingInfo" map; null when the current entry
    // holds no song.
    Value item;

    [[nodiscard]] Value toValue() const;
    // Throws PlayerEventFormatError naming the key at fault: a missing
    // state, a field of the wrong kind, a negative, non-finite or huge
    // number, or an item whose id is not `itemId`.
    [[nodiscard]] static PlayerEvent fromValue(const Value &value);
};

} // namespace lirva::toolkit::channels::player
