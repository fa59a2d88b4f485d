#pragma once

#include "app/apple/song/song.h"
#include "app/apple/station/station.h"
#include "app/services/common/now_playing_item.h"
#include "app/services/common/playback_types.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace lirva::app::playback {

class CurrentPlayManager;
class CurrentPlayModel;

// What keeping music going needs of the catalogue and the settings. Each hook
// may be left empty; an empty one answers the neutral value noted beside it.
struct CurrentPlayContinuityDeps {
    // Whether the listening filters let the song play (the song is usable
    // when empty). `allLoved`: every queue song is liked; `currentPlay`: the
    // song is the one now playing.
    std::function<bool(const apple::SongPtr &song, bool allLoved, bool currentPlay)> canPlaySong{};
    // No song of the list is rated other than liked (also true for none;
    // false when the hook is empty).
    std::function<bool(const std::vector<apple::SongPtr> &songs)> allLoved{};
    // Resolves a song through the caches and the catalogue (fails when empty).
    std::function<QCoro::Task<apple::SongPtr>(apple::SongPtr song)> refreshSong{};
    // The "only new" listening filter (off when empty).
    std::function<bool()> onlyNew{};
    // ISRC keys of the songs the user already knows (none when empty).
    std::function<QSet<QString>()> knownIsrcKeys{};
    // The personal rating of a song's recording (the song's own when empty).
    std::function<std::optional<qint64>(const apple::SongPtr &song)> personalRating{};
    // A song's catalogue station (none when empty).
    std::function<QCoro::Task<std::optional<apple::Station>>(QString songId, QString storefront)>
        songStation{};
    // Stores the "infinitePlayback" setting.
    std::function<void(bool enabled)> setInfinitePlayback{};
    // The stored shuffle setting (none when empty or unknown).
    std::function<QCoro::Task<std::optional<services::common::ShuffleState>>()> shuffle{};
    // The catalogue id of the song now played (the song store's stream).
    std::function<void(const std::optional<QString> &id)> publishNowPlaying{};
};

// Why a station may not start on this device.
enum class StationPlaybackRestriction {
    remoteControl,
    sharedSession
};

[[nodiscard]] QString toString(StationPlaybackRestriction restriction);

// Whether a station may play here: not while this device only controls
// another, and in a shared session only on the owner's own personal link
// without a public invitation. Every view that offers a station asks first.
class CurrentPlayStationPolicy {
public:
    explicit CurrentPlayStationPolicy(const CurrentPlayManager *manager) : manager_(manager) {}

    [[nodiscard]] std::optional<StationPlaybackRestriction> stationPlaybackRestriction() const;
    [[nodiscard]] bool canPlayLocalStation() const {
        return !stationPlaybackRestriction().has_value();
    }
    // The text key a view shows for a restriction.
    [[nodiscard]] static QString messageKey(StationPlaybackRestriction restriction);

private:
    const CurrentPlayManager *manager_;
};

// The bookkeeping a current-play bloc keeps beside its state for the native
// sync, stations and replenishment: host songs being resolved, and the
// only-new session of the station that plays.
class CurrentPlayContinuity {
public:
    // Rejected entries remembered per station; older ones are forgotten.
    static constexpr int kRejectedEntryLimit = 512;
    // Station songs skipped in a row before the search gives up.
    static constexpr int kStationSearchLimit = 40;

    explicit CurrentPlayContinuity(CurrentPlayContinuityDeps deps) : deps_(std::move(deps)) {}

    [[nodiscard]] const CurrentPlayContinuityDeps &deps() const { return deps_; }

    // Resolutions of host songs in flight, by host id and both generations.
    // True when the triple was not loading yet.
    bool beginNativeSongLoad(const QString &id, int transportGeneration, int projectionGeneration);
    void finishNativeSongLoad(const QString &id, int transportGeneration, int projectionGeneration);
    [[nodiscard]] bool isResolvingAny() const { return !nativeLoads_.empty(); }

    // The only-new session of one station.
    void beginStationOnlyNewSession(const QString &stationId);
    // Starts a session for `stationId` when the current one belongs to another.
    void ensureStationOnlyNewSession(const std::optional<QString> &stationId);
    [[nodiscard]] const std::optional<QString> &sessionStationId() const { return sessionStation_; }
    [[nodiscard]] static std::optional<QString>
    stationPlaybackEntryKey(const services::common::NowPlayingItem &item);
    [[nodiscard]] bool wasRejectedStationPlaybackEntry(const services::common::NowPlayingItem &item,
                                                       const std::optional<QString> &stationId);
    void acceptStationPlaybackEntry(const services::common::NowPlayingItem &item,
                                    const std::optional<QString> &stationId);
    void rejectStationPlaybackEntry(const services::common::NowPlayingItem &item,
                                    const std::optional<QString> &stationId);
    // A played station song is skipped in only-new mode when it is liked,
    // known, or already in this station's history.
    [[nodiscard]] bool shouldForwardPlayedStationSong(const apple::SongPtr &song,
                                                      const CurrentPlayModel *history,
                                                      const std::optional<QString> &stationId);
    [[nodiscard]] bool onlyNew() const { return deps_.onlyNew && deps_.onlyNew(); }
    [[nodiscard]] int rejectedEntryCount() const { return static_cast<int>(rejected_.size()); }

private:
    CurrentPlayContinuityDeps deps_;
    std::set<std::tuple<QString, int, int>> nativeLoads_;
    std::optional<QString> sessionStation_;
    QSet<QString> knownIsrcs_;
    std::deque<QString> rejected_;
};

} // namespace lirva::app::playback
