#pragma once

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace lirva::app::apple {
class Song;
}

namespace lirva::app::catalogue {

// A song or artist rating change as published on the song store; listeners
// decide with the match methods whether it concerns their song.
struct UpdateRatingSong {
    std::optional<QString> songId;
    int rating = 0;
    std::optional<QString> isrc{};
    std::optional<QString> storeFront{};
    // Only artist-rating messages carry it.
    std::optional<QString> artistId{};
    // Personal ratings: the recording's main song as it now is, a new object
    // carrying the new rating (songs once published never change); none when
    // the provider has not looked the recording up. A listener that holds
    // another song of the recording makes its own rated copy.
    std::shared_ptr<const apple::Song> song{};

    [[nodiscard]] QString toString() const;
};

} // namespace lirva::app::catalogue
