/*
 * Builds a one-line text of a rating change from its song id and rating alone.
 */
#include "app/catalogue/update_rating_song.h"

namespace lirva::app::catalogue {

QString UpdateRatingSong::toString() const {
    return QStringLiteral("UpdateRatingSong - songId: ") + songId.value_or(QStringLiteral("null")) +
           QStringLiteral(", rating: ") + QString::number(rating);
}

} // namespace lirva::app::catalogue
