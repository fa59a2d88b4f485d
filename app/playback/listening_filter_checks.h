#pragma once

#include "app/apple/song/song.h"

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::playback {

// The genre filter as playback asks it: false when one of the song's genres
// is switched off. Registered by the genre feature once its store is loaded.
class SongGenreFilter {
public:
    virtual ~SongGenreFilter() = default;
    [[nodiscard]] virtual bool isGood(const apple::Song &song) const = 0;
};

// The release-year filter as playback asks it: false when the song's release
// year lies outside the stored range. Registered by the year feature once its
// store is loaded.
class SongYearFilter {
public:
    virtual ~SongYearFilter() = default;
    [[nodiscard]] virtual bool isValidTime(const apple::Song &song) const = 0;
};

struct CurrentPlayListeningFilters;

// Fills the genre and year checks of the listening filters from the
// container: each check asks the registered filter once it is ready (until
// then nothing is filtered by it).
void currentPlayAddFilterChecks(base::di::ServiceContainer &container,
                                CurrentPlayListeningFilters &filters);

} // namespace lirva::app::playback
