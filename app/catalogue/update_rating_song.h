#pragma once

#include <QtCore/QString>

#include <optional>

namespace lirva::app::catalogue {

// A song or artist rating change as published on the song store; listeners
// decide with the match methods whether it concerns their song.
struct UpdateRatingSong {
    std::optional<QString> songId;
    int rating = 0;
    std::optional<QString> isrc;
    std::optional<QString> storeFront{};
    // Only artist-rating messages carry it.
    std::optional<QString> artistId{};

    [[nodiscard]] QString toString() const;
};

} // namespace lirva::app::catalogue
