/*
 * Bundles a player snapshot with the connection, lease and revision data sent along with it.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/native_apply_ack_dto.h"
#include "api/models/playback_snapshot_dto.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// What the host commits about its own player.
struct HostObservationRequest {
    // Connection, lease and snapshot are required: reading throws without them, and toJson writes
    // them even when left at their defaults, an unset text as "".
    QString connectionId;
    // Marked kSecret, so it reaches the JSON but not the text form.
    QString hostLeaseId;
    // Left out of the JSON when unset, which differs from sending 0.
    std::optional<qint64> generation;
    std::optional<qint64> baseRevision;
    std::optional<QString> sourceCommandId;
    PlaybackSnapshotDto snapshot;
    std::optional<NativeApplyAckDto> nativeAck;

    LIRVA_API_MODEL(HostObservationRequest);
    static constexpr auto fields() {
        return std::tuple{
            field("connectionId", &HostObservationRequest::connectionId),
            field("hostLeaseId", &HostObservationRequest::hostLeaseId, field_option::kSecret),
            field("generation", &HostObservationRequest::generation),
            field("baseRevision", &HostObservationRequest::baseRevision),
            field("sourceCommandId", &HostObservationRequest::sourceCommandId),
            field("snapshot", &HostObservationRequest::snapshot),
            field("nativeAck", &HostObservationRequest::nativeAck)};
    }
};

} // namespace lirva::api::models
