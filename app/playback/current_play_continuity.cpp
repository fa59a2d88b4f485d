/*
 * Holds the rules for station playback: when it is restricted, which native song loads are already
 * running, and which station entries or songs to turn away or forward. The bookkeeping of known
 * ISRCs and rejected entries belongs to one station session. Methods that take a station id first
 * switch to that station's session, which resets both collections when the station changes.
 */
#include "app/playback/current_play_continuity.h"

#include "app/playback/current_play_manager.h"
#include "app/playback/current_play_model.h"

#include <algorithm>

namespace lirva::app::playback {

QString toString(StationPlaybackRestriction restriction) {
    switch (restriction) {
    case StationPlaybackRestriction::remoteControl:
        return QStringLiteral("remoteControl");
    case StationPlaybackRestriction::sharedSession:
        return QStringLiteral("sharedSession");
    }
    return QStringLiteral("null");
}

std::optional<StationPlaybackRestriction>
CurrentPlayStationPolicy::stationPlaybackRestriction() const {
    if (manager_ == nullptr) {
        return std::nullopt;
    }
    // Remote control is tested first, so it is the reason reported even when a shared session is
    // active too.
    if (manager_->isRemoteControlMode()) {
        return StationPlaybackRestriction::remoteControl;
    }
    const auto &link = manager_->activeShareLink();
    // A session without an active link does not restrict stations.
    if (!manager_->hasSharedSession() || !link) {
        return std::nullopt;
    }
    // A link that doesn't say whether it is personal counts as not personal. Only the owner of a
    // personal link with no public invitation active may play stations.
    const bool personal = link->isPersonal.value_or(false);
    if (personal && manager_->role() == SessionRole::Owner && !manager_->publicInvitationActive) {
        return std::nullopt;
    }
    return StationPlaybackRestriction::sharedSession;
}

QString CurrentPlayStationPolicy::messageKey(StationPlaybackRestriction restriction) {
    return restriction == StationPlaybackRestriction::remoteControl
               ? QStringLiteral("stationPlaybackRequiresLocalDevice")
               : QStringLiteral("stationPlaybackUnavailableInSharedSession");
}

// Returns false when the same load is already registered. The key is the whole triple: ("a", 1, 1)
// twice is a duplicate, but ("a", 2, 1) is a new load. Finishing must pass the same three values,
// or the entry stays.
bool CurrentPlayContinuity::beginNativeSongLoad(const QString &id, int transportGeneration,
                                                int projectionGeneration) {
    return nativeLoads_.emplace(id, transportGeneration, projectionGeneration).second;
}

void CurrentPlayContinuity::finishNativeSongLoad(const QString &id, int transportGeneration,
                                                 int projectionGeneration) {
    nativeLoads_.erase({id, transportGeneration, projectionGeneration});
}

void CurrentPlayContinuity::beginStationOnlyNewSession(const QString &stationId) {
    sessionStation_ = stationId;
    knownIsrcs_.clear();
    // Copied once per session, so keys the provider gains later are not seen until the station
    // changes. Values that yield no key are skipped.
    if (deps_.knownIsrcKeys) {
        for (const QString &isrc : deps_.knownIsrcKeys()) {
            if (const auto key = currentPlayIsrcKey(isrc)) {
                knownIsrcs_.insert(*key);
            }
        }
    }
    rejected_.clear();
}

void CurrentPlayContinuity::ensureStationOnlyNewSession(const std::optional<QString> &stationId) {
    // A missing or empty id keeps the current session, as does the same station again, so its
    // rejections survive.
    if (stationId && !stationId->isEmpty() && stationId != sessionStation_) {
        beginStationOnlyNewSession(*stationId);
    }
}

// Prefers the playback entry id and falls back to item id, title and artist. Entry " 42 " gives
// "entry:42"; without one, id "7", title "Sun" and no artist give "item:7|Sun|". With neither id
// there is no key.
std::optional<QString>
CurrentPlayContinuity::stationPlaybackEntryKey(const services::common::NowPlayingItem &item) {
    const QString entry = item.playbackEntryId.value_or(QString()).trimmed();
    if (!entry.isEmpty()) {
        return QStringLiteral("entry:") + entry;
    }
    const QString id = item.id.value_or(QString()).trimmed();
    if (id.isEmpty()) {
        return std::nullopt;
    }
    return QStringLiteral("item:") + id + QLatin1Char('|') +
           item.title.value_or(QString()).trimmed() + QLatin1Char('|') +
           item.artist.value_or(QString()).trimmed();
}

bool CurrentPlayContinuity::wasRejectedStationPlaybackEntry(
    const services::common::NowPlayingItem &item, const std::optional<QString> &stationId) {
    // Runs before the onlyNew() test so the session follows the station even while that mode is
    // off.
    ensureStationOnlyNewSession(stationId);
    if (!onlyNew()) {
        return false;
    }
    const auto key = stationPlaybackEntryKey(item);
    return key && std::find(rejected_.begin(), rejected_.end(), *key) != rejected_.end();
}

void CurrentPlayContinuity::acceptStationPlaybackEntry(const services::common::NowPlayingItem &item,
                                                       const std::optional<QString> &stationId) {
    ensureStationOnlyNewSession(stationId);
    const QString entry = item.playbackEntryId.value_or(QString()).trimmed();
    if (!entry.isEmpty()) {
        const auto key = stationPlaybackEntryKey(item);
        // The key has a value here, because a non-empty entry id always produces one.
        rejected_.erase(std::remove(rejected_.begin(), rejected_.end(), *key), rejected_.end());
        return;
    }
    // Without an entry id, every "item:" rejection is cleared, not just this item's; "entry:"
    // rejections stay.
    rejected_.erase(
        std::remove_if(rejected_.begin(), rejected_.end(),
                       [](const QString &key) { return key.startsWith(QLatin1String("item:")); }),
        rejected_.end());
}

void CurrentPlayContinuity::rejectStationPlaybackEntry(const services::common::NowPlayingItem &item,
                                                       const std::optional<QString> &stationId) {
    ensureStationOnlyNewSession(stationId);
    const auto key = stationPlaybackEntryKey(item);
    if (!key) {
        return;
    }
    rejected_.push_back(*key);
    // Drops the oldest rejections first. Repeats are stored again and count towards the limit,
    // which is why accepting removes all matches.
    while (static_cast<int>(rejected_.size()) > kRejectedEntryLimit) {
        rejected_.pop_front();
    }
}

// True means the song is already familiar: rated 1, known at session start, or present in the
// history. Songs without an ISRC key can't be matched and give false.
bool CurrentPlayContinuity::shouldForwardPlayedStationSong(
    const apple::SongPtr &song, const CurrentPlayModel *history,
    const std::optional<QString> &stationId) {
    ensureStationOnlyNewSession(stationId);
    if (!onlyNew() || !song) {
        return false;
    }
    const auto key = song->isrcKey();
    if (!key) {
        return false;
    }
    const auto rating = deps_.personalRating ? deps_.personalRating(song) : song->rating();
    if (rating == 1) {
        return true;
    }
    if (knownIsrcs_.contains(*key)) {
        return true;
    }
    if (history && history->songs()) {
        for (const auto &played : *history->songs()) {
            // A history song without a key compares unequal, since key is known to hold a value
            // here.
            if (played && played->isrcKey() == key) {
                return true;
            }
        }
    }
    return false;
}

} // namespace lirva::app::playback
