/*
 * Formats a rating update as one line of text, writing "null" when it carries no song id.
 */
#include "app/components/song/update_rating_song.h"

namespace lirva::app::components::song {

QString UpdateRatingSong::toString() const {
    return QStringLiteral("UpdateRatingSong - songId: ") + songId.value_or(QStringLiteral("null")) +
           QStringLiteral(", rating: ") + QString::number(rating);
}

} // namespace lirva::app::components::song
