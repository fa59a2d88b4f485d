/*
 * Writes player events as channel values and reads them back strictly. An event has two shapes: a
 * bare state text or, when isPush is set, a map with item, times and generation. fromValue() picks
 * the shape by the value's kind and checks the map entry by entry; the first one that breaks a
 * rule throws a PlayerEventFormatError naming its key, so a partly filled event is never returned.
 */
#include "toolkit/channels/player_events.h"

#include "toolkit/value.h"

#include <cmath>
#include <string>

namespace lirva::toolkit::channels::player {

namespace {

// This must throw on every path: the helpers below rely on it not returning, and
// playerEventGeneration() ends with it in place of a return.
[[noreturn]] void playerEventRefuse(const char *key, const std::string &why) {
    throw PlayerEventFormatError(std::string("player event: \"") + key + "\" " + why);
}

// The reference points into `map`. A key holding null counts as present, so the caller still has
// to check the kind.
const Value &playerEventRequired(const Value &map, const char *key) {
    const auto found = map.find(key);
    if (found == map.end()) {
        playerEventRefuse(key, "is missing");
    }
    return *found;
}

double playerEventSeconds(const Value &map, const char *key) {
    const Value &value = playerEventRequired(map, key);
    if (!value.is_number()) {
        playerEventRefuse(key, "is not a number");
    }
    const double read = value.get<double>();
    // NaN needs this test of its own, because both comparisons below are false for it and would
    // let it through.
    if (!std::isfinite(read)) {
        playerEventRefuse(key, "is not finite");
    }
    if (read < 0.0) {
        playerEventRefuse(key, "is negative");
    }
    // Both ends are allowed: 0 and kMaxSeconds itself pass.
    if (read > kMaxSeconds) {
        playerEventRefuse(key, "is out of range");
    }
    return read;
}

long long playerEventGeneration(const Value &map) {
    const Value &value = playerEventRequired(map, kGenerationKey);
    // Tested before the signed branch because is_number_integer also holds for unsigned numbers.
    // Read as a long long, 2^63 would not fit, so the limit is compared while the value is still
    // unsigned.
    if (value.is_number_unsigned()) {
        if (value.get<unsigned long long>() > static_cast<unsigned long long>(kMaxGeneration)) {
            playerEventRefuse(kGenerationKey, "is out of range");
        }
        return static_cast<long long>(value.get<unsigned long long>());
    }
    if (value.is_number_integer()) {
        const long long read = value.get<long long>();
        if (read < 0) {
            playerEventRefuse(kGenerationKey, "is negative");
        }
        return read;
    }
    // Floats end up here even when they are whole, so 3.0 is refused.
    playerEventRefuse(kGenerationKey, "is not an integer");
}

} // namespace

Value PlayerEvent::toValue() const {
    // The text shape carries the state alone; the other fields are not written.
    if (!isPush) {
        return toStdString(state);
    }
    Value map = Value::object();
    map[kStateKey] = toStdString(state);
    map[kItemIdKey] = itemId ? Value(toStdString(*itemId)) : Value(nullptr);
    map[kPositionKey] = position;
    map[kDurationKey] = duration;
    map[kGenerationKey] = generation;
    map[kItemKey] = item;
    return map;
}

PlayerEvent PlayerEvent::fromValue(const Value &value) {
    PlayerEvent event;
    if (value.is_string()) {
        event.state = toQString(value.get<std::string>());
        if (event.state.isEmpty()) {
            playerEventRefuse(kStateKey, "is empty");
        }
        return event;
    }
    if (!value.is_object()) {
        throw PlayerEventFormatError("player event: neither a state text nor a map");
    }
    event.isPush = true;
    const Value &state = playerEventRequired(value, kStateKey);
    if (!state.is_string() || state.get_ref<const std::string &>().empty()) {
        playerEventRefuse(kStateKey, "is not a state text");
    }
    event.state = toQString(state.get<std::string>());

    const Value &itemId = playerEventRequired(value, kItemIdKey);
    if (itemId.is_string()) {
        // An empty text leaves itemId unset, just as null does.
        if (!itemId.get_ref<const std::string &>().empty()) {
            event.itemId = toQString(itemId.get<std::string>());
        }
    } else if (!itemId.is_null()) {
        playerEventRefuse(kItemIdKey, "is neither a text nor null");
    }
    event.position = playerEventSeconds(value, kPositionKey);
    event.duration = playerEventSeconds(value, kDurationKey);
    event.generation = playerEventGeneration(value);

    // The item is optional: a host may send the id alone.
    const auto item = value.find(kItemKey);
    if (item != value.end() && !item->is_null()) {
        if (!item->is_object()) {
            playerEventRefuse(kItemKey, "is neither a map nor null");
        }
        const auto storeId = item->find(kItemStoreIdKey);
        // An unset itemId makes this false, so an item sent beside a null or empty "itemId" is
        // refused. The store id must also be a text: the number 12 does not match "12".
        const bool sameId = storeId != item->end() && storeId->is_string() && event.itemId &&
                            toQString(storeId->get<std::string>()) == *event.itemId;
        if (!sameId) {
            playerEventRefuse(kItemKey, "does not describe the item of \"itemId\"");
        }
        // The map is copied whole; of its entries, only the store id has been checked here.
        event.item = *item;
    }
    return event;
}

} // namespace lirva::toolkit::channels::player
