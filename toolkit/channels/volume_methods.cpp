/*
 * Lists the volume method names and converts the arguments of a change to and from a map, where a
 * missing key means "leave as it is".
 */
#include "toolkit/channels/volume_methods.h"

#include "toolkit/channels/argument_readers.h"

namespace lirva::toolkit::channels::volume {

namespace {
constexpr std::array<const char *, kMethodCount> kAll{kGet, kSet};
} // namespace

const std::array<const char *, kMethodCount> &allMethods() {
    return kAll;
}

Value SetArgs::toMap() const {
    Value map = Value::object();
    map[kOutputIdKey] = toStdString(outputId);
    // Tests presence, not value: a volume of 0.0 or a muted of false is still written.
    if (volume) {
        map[kVolumeKey] = *volume;
    }
    if (muted) {
        map[kMutedKey] = *muted;
    }
    return map;
}

std::optional<SetArgs> SetArgs::fromMap(const Value &map) {
    auto outputId = args::text(map, kOutputIdKey);
    // Without an output the change has no target, so the whole map is refused.
    if (!outputId) {
        return std::nullopt;
    }
    SetArgs read;
    read.outputId = std::move(*outputId);
    read.volume = args::number(map, kVolumeKey);
    if (const auto muted = map.find(kMutedKey); muted != map.end() && muted->is_boolean()) {
        read.muted = muted->get<bool>();
    }
    return read;
}

} // namespace lirva::toolkit::channels::volume
