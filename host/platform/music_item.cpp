/*
 * Reads the id and duration out of whichever alternative a queue entry holds; an empty entry has
 * neither, and a song or video of unknown length has an id but no duration.
 */
#include "host/platform/music_item.h"

namespace lirva::host::platform {

std::optional<QString> QueueEntry::itemId() const {
    if (const auto *asSong = std::get_if<Song>(&item)) {
        return asSong->id;
    }
    if (const auto *video = std::get_if<MusicVideo>(&item)) {
        return video->id;
    }
    return std::nullopt;
}

std::optional<double> QueueEntry::durationSeconds() const {
    if (const auto *asSong = std::get_if<Song>(&item)) {
        return asSong->durationSeconds;
    }
    if (const auto *video = std::get_if<MusicVideo>(&item)) {
        return video->durationSeconds;
    }
    return std::nullopt;
}

} // namespace lirva::host::platform
