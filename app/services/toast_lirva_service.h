#pragma once

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

namespace lirva::app::services {

class ArtistRatings;

namespace settings {
class SettingsService;
}

// The look of the rating hint: its accent follows the rating.
enum class RatingHintAccent {
    like,
    dislike,
    neutral
};

// Shows the "rate twice" hint toast.
class RatingHintPresenter {
public:
    virtual ~RatingHintPresenter() = default;
    virtual void showRatingHint(int rating, RatingHintAccent accent, qint64 durationMs) = 0;
};

// After a song rating, hints that rating the artist too filters the music:
// at most twice per rating value over the life of the settings.
class ToastLirvaService {
public:
    static constexpr qint64 kHintDurationMs = 4000;
    static constexpr qint64 kMaxHintsPerRating = 2;

    ToastLirvaService(settings::SettingsService &settings, ArtistRatings &artists,
                      RatingHintPresenter &presenter)
        : settings_(settings), artists_(artists), presenter_(presenter) {}

    // "toast" + the rating in decimal + "song" ("toast-1song").
    [[nodiscard]] static QString counterKey(int rating);
    [[nodiscard]] static RatingHintAccent accentFor(int rating);

    QCoro::Task<void> doubleRatingForSongAsync(QString artistId, int rating);

private:
    settings::SettingsService &settings_;
    ArtistRatings &artists_;
    RatingHintPresenter &presenter_;
};

} // namespace lirva::app::services
