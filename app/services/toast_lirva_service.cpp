/*
 * Shows a limited number of hints after song ratings, with one counter per rating value kept in
 * the settings.
 */
#include "app/services/toast_lirva_service.h"

#include "app/services/artist_ratings.h"
#include "app/services/settings/settings_keys.h"
#include "app/services/settings/settings_service.h"

namespace lirva::app::services {

QString ToastLirvaService::counterKey(int rating) {
    return settings::KeyConfig::toastSong(rating);
}

RatingHintAccent ToastLirvaService::accentFor(int rating) {
    if (rating == 1) {
        return RatingHintAccent::like;
    }
    return rating == -1 ? RatingHintAccent::dislike : RatingHintAccent::neutral;
}

QCoro::Task<void> ToastLirvaService::doubleRatingForSongAsync(QString artistId, int rating) {
    // Rating 0 for an artist already at 0 ends here, before a counter is read or used up.
    if (rating == 0 && artists_.ratingOf(artistId) == 0) {
        co_return;
    }
    const int count = co_await settings_.toastSong(rating);
    // Stored counts 0 and 1 show the hint and become 1 and 2; from 2 on the call ends here.
    if (count >= kMaxHintsPerRating) {
        co_return;
    }
    presenter_.showRatingHint(rating, accentFor(rating), kHintDurationMs);
    settings_.setToastSong(rating, count + 1);
}

} // namespace lirva::app::services
