#include "app/services/toast_lirva_service.h"

#include "app/services/artist_ratings.h"
#include "app/services/key_value_store.h"

namespace lirva::app::services {

QString ToastLirvaService::counterKey(int rating) {
    return QStringLiteral("toast") + QString::number(rating) + QStringLiteral("song");
}

RatingHintAccent ToastLirvaService::accentFor(int rating) {
    if (rating == 1) {
        return RatingHintAccent::like;
    }
    return rating == -1 ? RatingHintAccent::dislike : RatingHintAccent::neutral;
}

QCoro::Task<void> ToastLirvaService::doubleRatingForSongAsync(QString artistId, int rating) {
    if (rating == 0 && artists_.ratingOf(artistId) == 0) {
        co_return;
    }
    const QString key = counterKey(rating);
    const qint64 count = settings_.intValue(key, 0);
    if (count >= kMaxHintsPerRating) {
        co_return;
    }
    presenter_.showRatingHint(rating, accentFor(rating), kHintDurationMs);
    settings_.setValue(key, count + 1);
}

} // namespace lirva::app::services
