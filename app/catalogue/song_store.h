#pragma once

#include "app/apple/rating/rating_models.h"
#include "app/catalogue/isrc_song.h"
#include "app/catalogue/update_rating_song.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace lirva::app::catalogue {

// The app-wide news about songs and the in-memory rating and known-song maps.
// Each signal is a broadcast without replay: a listener sees only what is
// published after it connected.
class SongStore final : public QObject {
    Q_OBJECT

public:
    explicit SongStore(QObject *parent = nullptr) : QObject(parent) {}

    // Catalogue id -> the personal rating record of the music service.
    QHash<QString, apple::RatingData> ratings;
    // ISRC key -> the rating last sent to the backend.
    QHash<QString, int> sentRatings;
    // ISRC key -> the resolved personal rating 1, -1 or 0.
    QHash<QString, int> isrcRatings;
    // ISRC keys of songs the user already listened to.
    QSet<QString> recents;

signals:
    // An ISRC key the catalogue knows no song for.
    void notAvailable(const QString &isrcKey);
    // The catalogue id of the song now played.
    void play(const std::optional<QString> &songId);
    void artistRating(const catalogue::UpdateRatingSong &update);
    void songRating(const catalogue::UpdateRatingSong &update);
    // Every ISRC lookup result, from cache or network.
    void loaded(const catalogue::IsrcSong &result);
    // An id newly added to the user's library.
    void library(const std::optional<QString> &songId);
};

} // namespace lirva::app::catalogue
