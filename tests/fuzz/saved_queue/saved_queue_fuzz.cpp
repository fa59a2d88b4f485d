// The saved queue as it is read back from disk: text decoded as the cache
// decodes a stored object, then read as a station or as a queue. Reading
// never throws; a restored queue's current index names one of its songs (or
// is the saved value untouched when it named none), and what it writes reads
// back to the same queue.
#include "app/playback/current_play_model.h"
#include "app/playback/saved_station_playback.h"
#include "cache/cache_value_codec.h"
#include "tests/fuzz/support/fuzz_input.h"

#include <QtCore/QtGlobal>

#include <cstdlib>

using lirva::app::playback::CurrentPlayModel;
using lirva::app::playback::SavedStationPlayback;
using lirva::cache::CacheValueCodec;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const auto decoded = CacheValueCodec::decode(lirva::fuzz::toText(data, size),
                                                 CacheValueCodec::JsonShape::object);
    if (decoded.status != CacheValueCodec::DecodeStatus::ok) {
        return 0;
    }
    const auto &state = decoded.value;
    if (state.contains("station")) {
        if (const auto station = SavedStationPlayback::fromMap(state["station"])) {
            if (SavedStationPlayback::fromMap(station->toMap()) != station) {
                std::abort();
            }
        }
        return 0;
    }
    const auto model = CurrentPlayModel::fromDtoMap(state, QStringLiteral("us"));
    const auto &songs = model.songs();
    if (songs && !songs->empty() && model.current() && model.currentSong() == nullptr) {
        // Only an index that named no saved entry may stay out of range.
        const auto &list = state["songs"];
        const int saved = *model.current();
        if (list.is_array() && saved >= 0 && saved < static_cast<int>(list.size())) {
            std::abort();
        }
    }
    const auto again = CurrentPlayModel::fromDtoMap(model.toDtoMap(), QStringLiteral("us"));
    if (again.songs().has_value() != songs.has_value() ||
        (songs && again.songs()->size() != songs->size())) {
        std::abort();
    }
    return 0;
}
