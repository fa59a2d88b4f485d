/*
 * Describes one command together with the state numbers it refers to. The two leading ids are
 * plain texts and the payload is raw Json, while the other six members are optionals. fields()
 * ties all nine to their keys, and type is a PlaybackCommandType rather than free text.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/playback_command_type.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A playback command sent by a participant.
struct PlaybackCommandRequest {
    // Not an optional, so it has no separate unset state: in a default-constructed request this
    // and commandId are null QStrings.
    QString connectionId;
    QString commandId;
    std::optional<qint64> generation;
    // Distinct from queueRevision, just as PlaybackSnapshotDto keeps revision and queueRevision
    // apart.
    std::optional<qint64> baseRevision;
    std::optional<qint64> queueRevision;
    std::optional<PlaybackCommandType> type;
    std::optional<QString> expectedTrackInstanceId;
    std::optional<QString> targetTrackInstanceId;
    // Untyped, so the compiler does not check that its shape suits the value of type.
    Json payload;

    LIRVA_API_MODEL(PlaybackCommandRequest);
    static constexpr auto fields() {
        return std::tuple{
            field("connectionId", &PlaybackCommandRequest::connectionId),
            field("commandId", &PlaybackCommandRequest::commandId),
            field("generation", &PlaybackCommandRequest::generation),
            field("baseRevision", &PlaybackCommandRequest::baseRevision),
            field("queueRevision", &PlaybackCommandRequest::queueRevision),
            field("type", &PlaybackCommandRequest::type),
            field("expectedTrackInstanceId", &PlaybackCommandRequest::expectedTrackInstanceId),
            field("targetTrackInstanceId", &PlaybackCommandRequest::targetTrackInstanceId),
            field("payload", &PlaybackCommandRequest::payload)};
    }
};

} // namespace lirva::api::models
