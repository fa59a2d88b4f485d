/*
 * Derives new view models from old ones and gives them their map, JSON, text and equality forms.
 * copyWith is the centre: it copies the whole object, then lays the changes over it, with a clear
 * flag winning over a new value for the same field. The original is never altered, so states that
 * hold it stay valid. The clock passed in is used just for the loading start and the remote
 * stopwatch. toJson dumps what toMap builds, so a field missing from the map is missing from the
 * JSON too.
 */
#include "app/playback/current_play_view_model.h"

#include "toolkit/value.h"

namespace lirva::app::playback {

namespace {

using toolkit::Value;

// An empty change means "keep", so this helper cannot empty a field; that takes one of the clear
// flags.
template <typename T>
void viewModelTake(std::optional<T> &field, const std::optional<T> &change) {
    if (change) {
        field = change;
    }
}

Value viewModelText(const std::optional<QString> &text) {
    return text ? Value(toolkit::toStdString(*text)) : Value(nullptr);
}

} // namespace

CurrentPlayViewModel CurrentPlayViewModel::copyWith(const Changes &c,
                                                    const utils::Clock &clock) const {
    CurrentPlayViewModel next = *this;
    // Loading song: a new id stamps a new start; the same id keeps its first.
    if (c.clearLoadingSongCatalogId) {
        next.loadingSongCatalogId.reset();
        next.loadingSongStartedAt.reset();
    } else {
        next.loadingSongCatalogId =
            c.loadingSongCatalogId ? c.loadingSongCatalogId : loadingSongCatalogId;
        // An explicit start wins over every other case. Otherwise, with X loading since 1000, a
        // change naming X keeps 1000, a change naming Y takes the clock's present time, and a
        // change naming no song keeps 1000.
        if (c.loadingSongStartedAt) {
            next.loadingSongStartedAt = c.loadingSongStartedAt;
        } else if (!c.loadingSongCatalogId) {
            next.loadingSongStartedAt = loadingSongStartedAt;
        } else if (c.loadingSongCatalogId == loadingSongCatalogId && loadingSongStartedAt) {
            next.loadingSongStartedAt = loadingSongStartedAt;
        } else {
            next.loadingSongStartedAt = clock.nowMs();
        }
        // A start time never stands without a song id, even if the change brought one.
        if (!next.loadingSongCatalogId) {
            next.loadingSongStartedAt.reset();
        }
    }
    // Restarts on request or on the step into play; a change from play to play keeps the running
    // stopwatch. A new object is made instead of resetting the shared one, so older copies go on
    // measuring from their own start.
    if (c.resetRemoteElapsedClock ||
        (c.playerStateType == PlayerStateType::play && playerStateType != PlayerStateType::play)) {
        next.remoteElapsedClock = std::make_shared<const ElapsedClock>(clock);
    }
    if (c.clearResolvingNativeSong) {
        next.resolvingNativeSongId.reset();
    } else {
        viewModelTake(next.resolvingNativeSongId, c.resolvingNativeSongId);
    }
    // Position and time belong together and are cleared as a pair; a time left behind would be
    // applied to a later seek.
    if (c.clearPendingSeekPosition) {
        next.pendingSeekPosition.reset();
        next.pendingSeekAtMs.reset();
    } else {
        viewModelTake(next.pendingSeekPosition, c.pendingSeekPosition);
        viewModelTake(next.pendingSeekAtMs, c.pendingSeekAtMs);
    }
    // Clearing the station drops the search count as well and ignores any station values in the
    // same change. Ending just the search keeps the id and title, so playback still counts as a
    // station.
    if (c.clearStationPlayback) {
        next.stationId.reset();
        next.stationTitle.reset();
        next.stationSearchSkippedCount.reset();
    } else {
        viewModelTake(next.stationId, c.stationId);
        viewModelTake(next.stationTitle, c.stationTitle);
        if (c.clearStationSongSearch) {
            next.stationSearchSkippedCount.reset();
        } else {
            viewModelTake(next.stationSearchSkippedCount, c.stationSearchSkippedCount);
        }
    }
    viewModelTake(next.showControlPanel, c.showControlPanel);
    viewModelTake(next.nowPlayingItem, c.nowPlayingItem);
    viewModelTake(next.currentPlayModel, c.currentPlayModel);
    viewModelTake(next.repeatState, c.repeatState);
    viewModelTake(next.shuffleState, c.shuffleState);
    viewModelTake(next.playerStateType, c.playerStateType);
    viewModelTake(next.playbackPosition, c.playbackPosition);
    viewModelTake(next.timestamp, c.timestamp);
    viewModelTake(next.wsEpoch, c.wsEpoch);
    viewModelTake(next.sharedTrackInstanceId, c.sharedTrackInstanceId);
    viewModelTake(next.loadedSongsCount, c.loadedSongsCount);
    next.isReplenishing = c.isReplenishing.value_or(isReplenishing);
    next.infinitePlayback = c.infinitePlayback.value_or(infinitePlayback);
    return next;
}

// The panel flag and the player state hide the control only when they are set to false and none.
// Left unset, they compare unequal and do not hide it, but a current song is still needed.
bool CurrentPlayViewModel::showControl() const {
    if (showControlPanel == false || playerStateType == PlayerStateType::none) {
        return false;
    }
    return currentPlayModel && currentPlayModel->currentSong() != nullptr;
}

// Absent values are written as null, so each key is present in every map. Position, timestamp,
// player state and the seek and resolving fields are not included, so the map alone cannot restore
// a full view model.
Value CurrentPlayViewModel::toMap() const {
    Value map = Value::object();
    map["showControlPanel"] = showControlPanel ? Value(*showControlPanel) : Value(nullptr);
    map["nowPlayingItem"] = nowPlayingItem ? nowPlayingItem->toMap() : Value(nullptr);
    map["currentPlayModel"] = currentPlayModel ? currentPlayModel->toMap() : Value(nullptr);
    map["repeatState"] =
        repeatState ? viewModelText(services::common::valueName(*repeatState)) : Value(nullptr);
    map["shuffleState"] =
        shuffleState ? viewModelText(services::common::valueName(*shuffleState)) : Value(nullptr);
    map["loadingSongCatalogId"] = viewModelText(loadingSongCatalogId);
    map["sharedTrackInstanceId"] = viewModelText(sharedTrackInstanceId);
    map["infinitePlayback"] = infinitePlayback;
    map["stationId"] = viewModelText(stationId);
    map["stationTitle"] = viewModelText(stationTitle);
    return map;
}

QString CurrentPlayViewModel::toJson() const {
    return toolkit::toQString(toMap().dump());
}

QString CurrentPlayViewModel::toString() const {
    // The conditional may yield a temporary, which the const reference keeps alive for the rest of
    // the method. No model and a model without songs both print null, while an empty queue prints
    // 0.
    const auto &songs = currentPlayModel ? currentPlayModel->songs() : std::nullopt;
    return QStringLiteral("CurrentPlayViewModel: l=") +
           (songs ? QString::number(songs->size()) : QStringLiteral("null")) +
           QStringLiteral("} playerStateType=") +
           (playerStateType ? services::common::toString(*playerStateType)
                            : QStringLiteral("null"));
}

// Two absent values are equal, an absent and a set one are not. The list is kept by hand: a new
// field must be added here, or models differing only in it compare equal.
bool CurrentPlayViewModel::operator==(const CurrentPlayViewModel &o) const {
    return showControlPanel == o.showControlPanel && nowPlayingItem == o.nowPlayingItem &&
           currentPlayModel == o.currentPlayModel && repeatState == o.repeatState &&
           shuffleState == o.shuffleState && playerStateType == o.playerStateType &&
           playbackPosition == o.playbackPosition && timestamp == o.timestamp &&
           wsEpoch == o.wsEpoch && sharedTrackInstanceId == o.sharedTrackInstanceId &&
           loadingSongCatalogId == o.loadingSongCatalogId &&
           loadingSongStartedAt == o.loadingSongStartedAt &&
           resolvingNativeSongId == o.resolvingNativeSongId &&
           pendingSeekPosition == o.pendingSeekPosition && pendingSeekAtMs == o.pendingSeekAtMs &&
           loadedSongsCount == o.loadedSongsCount && isReplenishing == o.isReplenishing &&
           infinitePlayback == o.infinitePlayback && stationId == o.stationId &&
           stationTitle == o.stationTitle &&
           stationSearchSkippedCount == o.stationSearchSkippedCount;
}

} // namespace lirva::app::playback
