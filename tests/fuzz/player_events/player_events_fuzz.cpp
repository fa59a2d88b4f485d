// Any value the host may push on "/player" (given as JSON text, decoded with
// its nesting bounded) is either refused with the event's own error or read
// into an event whose times are finite, within range and not negative,
// whose generation is not negative, whose item (when there is one) is a map
// of the item named by its id, and which writes back to what it read.
#include "app/services/common/now_playing_item.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "toolkit/channels/player_events.h"
#include "toolkit/value.h"
#include "utils/bounded_json.h"

#include <cmath>
#include <cstdlib>

namespace player_events_fuzz {

using lirva::toolkit::Value;
using namespace lirva::toolkit::channels::player;

void expect(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool believable(double seconds) {
    return std::isfinite(seconds) && seconds >= 0.0 && seconds <= kMaxSeconds;
}

void run(const std::uint8_t *data, std::size_t size) {
    std::optional<Value> value;
    try {
        value = lirva::utils::BoundedJson::parse(lirva::fuzz::toBytes(data, size));
    } catch (const std::exception &) {
        return;
    }
    PlayerEvent event;
    try {
        event = PlayerEvent::fromValue(*value);
    } catch (const PlayerEventFormatError &) {
        return;
    }
    expect(!event.state.isEmpty());
    if (!event.isPush) {
        expect(value->is_string());
        return;
    }
    expect(believable(event.position));
    expect(believable(event.duration));
    expect(event.generation >= 0 && event.generation <= kMaxGeneration);
    expect(!event.itemId || !event.itemId->isEmpty());
    if (!event.item.is_null()) {
        expect(event.item.is_object() && event.itemId.has_value());
        // The app's reading of the map never throws.
        const auto item = lirva::app::services::common::NowPlayingItem::fromMap(event.item);
        expect(item.has_value());
    }
    // What was read writes back to a value that reads the same.
    const PlayerEvent again = PlayerEvent::fromValue(event.toValue());
    expect(again.state == event.state && again.itemId == event.itemId &&
           again.position == event.position && again.duration == event.duration &&
           again.generation == event.generation && again.item == event.item);
}

} // namespace player_events_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    player_events_fuzz::run(data, size);
    return 0;
}
