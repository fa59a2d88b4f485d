#pragma once

#include <QtCore/QString>

namespace lirva::app::services {

// The stored artist ratings (the artist provider implements it).
class ArtistRatings {
public:
    virtual ~ArtistRatings() = default;
    // 1 like, -1 dislike, 0 none; 0 also for an empty or unknown id.
    [[nodiscard]] virtual int ratingOf(const QString &artistId) const = 0;
};

} // namespace lirva::app::services
