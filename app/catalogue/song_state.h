#pragma once

#include "app/apple/song/song.h"
#include "bloc/qv_state.h"

namespace lirva::app::catalogue {

// The song one card or page shows. Every emitted state carries a new view
// model, also around the same song object, because songs change in place.
struct SongViewModel {
    apple::SongPtr song;

    bool operator==(const SongViewModel &other) const {
        if (song == other.song) {
            return true;
        }
        return song && other.song && *song == *other.song;
    }
    [[nodiscard]] QString toString() const {
        return song ? QStringLiteral("SongViewModel ") + song->toString()
                    : QStringLiteral("SongViewModel null");
    }
};

class SongState final : public bloc::QvStateBase<SongState, SongViewModel> {
public:
    using QvStateBase::QvStateBase;
};

} // namespace lirva::app::catalogue
