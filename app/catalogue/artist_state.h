#pragma once

#include "app/apple/artist/artist.h"
#include "bloc/qv_state.h"

#include <optional>

namespace lirva::app::catalogue {

// One artist as a page or a row shows it: the catalogue artist (none when
// nothing was found) and the user's rating of it (1, -1 or 0).
struct ArtistViewModel {
    std::optional<apple::Artist> artist;
    int rating = 0;

    [[nodiscard]] ArtistViewModel copyWith(int newRating) const { return {artist, newRating}; }
    bool operator==(const ArtistViewModel &other) const {
        return rating == other.rating && artist == other.artist;
    }
    [[nodiscard]] QString toString() const {
        const QString id = artist && artist->id ? *artist->id : QStringLiteral("null");
        return QStringLiteral("ArtistViewModel(artist: ") + id + QStringLiteral(", rating: ") +
               QString::number(rating) + QLatin1Char(')');
    }
};

class ArtistState final : public bloc::QvStateBase<ArtistState, ArtistViewModel> {
public:
    using QvStateBase::QvStateBase;
};

} // namespace lirva::app::catalogue
