/*
 * Captures a session's playback in one object: revision counters, current track, position, modes,
 * station details and the queue. All nineteen members are optionals, so a reader has to handle the
 * unset case for each one it uses. Only the queue holds nested models; the rest are plain texts,
 * numbers and flags. fields() ties each member to a key of the same spelling.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/shared_queue_item_dto.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// The shared session's playback state at one revision, with its queue when sent with one.
struct PlaybackSnapshotDto {
    std::optional<QString> sessionId;
    std::optional<qint64> generation;
    std::optional<qint64> revision;
    // A number of its own beside revision; compare it with another queueRevision, not with
    // revision.
    std::optional<qint64> queueRevision;
    std::optional<QString> currentTrackInstanceId;
    std::optional<QString> playerState;
    // Whole milliseconds, with an engaged 0 distinct from nullopt.
    std::optional<qint64> positionMs;
    // A double, unlike the integer counters, so a fractional rate such as 1.25 fits. An engaged
    // 0.0 is kept by value_or(1.0); the fallback applies only to nullopt.
    std::optional<double> playbackRate;
    std::optional<qint64> positionAtServerTimeMs;
    // Text, where shuffle is a bool, so it can name more than two modes.
    std::optional<QString> repeatMode;
    std::optional<bool> shuffle;
    std::optional<QString> sourceCommandId;
    std::optional<qint64> authorRating;
    std::optional<QString> queueName;
    std::optional<QString> stationId;
    std::optional<QString> stationTitle;
    std::optional<qint64> stationSearchSkippedCount;
    std::optional<bool> stationSearchPaused;
    // nullopt means the snapshot carries no queue, while an engaged empty vector is a queue
    // without items. Replacing nullopt with an empty vector would erase that difference.
    std::optional<std::vector<SharedQueueItemDto>> queue;

    LIRVA_API_MODEL(PlaybackSnapshotDto);
    static constexpr auto fields() {
        return std::tuple{
            field("sessionId", &PlaybackSnapshotDto::sessionId),
            field("generation", &PlaybackSnapshotDto::generation),
            field("revision", &PlaybackSnapshotDto::revision),
            field("queueRevision", &PlaybackSnapshotDto::queueRevision),
            field("currentTrackInstanceId", &PlaybackSnapshotDto::currentTrackInstanceId),
            field("playerState", &PlaybackSnapshotDto::playerState),
            field("positionMs", &PlaybackSnapshotDto::positionMs),
            field("playbackRate", &PlaybackSnapshotDto::playbackRate),
            field("positionAtServerTimeMs", &PlaybackSnapshotDto::positionAtServerTimeMs),
            field("repeatMode", &PlaybackSnapshotDto::repeatMode),
            field("shuffle", &PlaybackSnapshotDto::shuffle),
            field("sourceCommandId", &PlaybackSnapshotDto::sourceCommandId),
            field("authorRating", &PlaybackSnapshotDto::authorRating),
            field("queueName", &PlaybackSnapshotDto::queueName),
            field("stationId", &PlaybackSnapshotDto::stationId),
            field("stationTitle", &PlaybackSnapshotDto::stationTitle),
            field("stationSearchSkippedCount", &PlaybackSnapshotDto::stationSearchSkippedCount),
            field("stationSearchPaused", &PlaybackSnapshotDto::stationSearchPaused),
            field("queue", &PlaybackSnapshotDto::queue)};
    }
};

} // namespace lirva::api::models
