#pragma once

#include "app/apple/rating/rating_models.h"
#include "app/catalogue/isrc_song.h"
#include "app/catalogue/native_song.h"
#include "app/catalogue/update_rating_song.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace lirva::app::catalogue {

class SongRatings;
class SongLibrary;

// The app-wide news about songs and the in-memory rating, known-song and
// library maps. Each signal is a broadcast without replay: a listener sees
// only what is published after it connected.
//
// Anyone may read the maps; only the song provider's parts change them (the
// personal ratings and the library), so a view can never put the app's idea
// of a rating out of step with what was saved.
class SongStore final : public QObject {
    Q_OBJECT

public:
    explicit SongStore(QObject *parent = nullptr) : QObject(parent) {}

    // Catalogue id -> the personal rating record of the music service.
    [[nodiscard]] const QHash<QString, apple::RatingData> &ratings() const { return m_ratings; }
    // ISRC key -> the rating last sent to the backend.
    [[nodiscard]] const QHash<QString, int> &sentRatings() const { return m_sentRatings; }
    // ISRC key -> the resolved personal rating 1, -1 or 0.
    [[nodiscard]] const QHash<QString, int> &isrcRatings() const { return m_isrcRatings; }
    // ISRC keys of songs the user already listened to.
    [[nodiscard]] const QSet<QString> &recents() const { return m_recents; }
    // A song the user started playing becomes known (the "only new" filter
    // leaves it out from then on).
    void addRecent(const QString &isrcKey) { m_recents.insert(isrcKey); }
    // The known songs as loaded (the saved set, then the backend's list).
    void setRecents(QSet<QString> isrcKeys) { m_recents = std::move(isrcKeys); }
    // Library songs by id; none until the library was first loaded.
    [[nodiscard]] const std::optional<QHash<QString, NativeSong>> &librarySongs() const {
        return m_librarySongs;
    }

signals:
    // An ISRC key the catalogue knows no song for.
    void notAvailable(const QString &isrcKey);
    // The catalogue id of the song now played.
    void play(const std::optional<QString> &songId);
    void artistRating(const catalogue::UpdateRatingSong &update);
    // A personal rating changed; the update carries the new song object when
    // the provider knows the recording.
    void songRating(const catalogue::UpdateRatingSong &update);
    // Every ISRC lookup result, from cache or network.
    void loaded(const catalogue::IsrcSong &result);
    // An id newly added to the user's library.
    void library(const std::optional<QString> &songId);
    // The known songs were replaced by a loaded list.
    void recentsChanged();

private:
    friend class SongRatings;
    friend class SongLibrary;

    QHash<QString, apple::RatingData> m_ratings;
    QHash<QString, int> m_sentRatings;
    QHash<QString, int> m_isrcRatings;
    QSet<QString> m_recents;
    std::optional<QHash<QString, NativeSong>> m_librarySongs;
};

} // namespace lirva::app::catalogue
