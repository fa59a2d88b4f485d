#pragma once

#include "api/models/model_codec.h"
#include "api/models/playback_snapshot_dto.h"
#include "api/models/share_command_status_dto.h"
#include "api/models/share_session_status.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A snapshot with the session's state and its commands (distinct from the sharing engine's class
// of the same name).
struct ShareSnapshotResponse {
    std::optional<PlaybackSnapshotDto> snapshot;
    std::optional<ShareSessionStatus> status;
    std::optional<bool> requiresHostObservation;
    std::optional<std::vector<ShareCommandStatusDto>> commands;

    LIRVA_API_MODEL(ShareSnapshotResponse);
    static constexpr auto fields() {
        return std::tuple{
            field("snapshot", &ShareSnapshotResponse::snapshot),
            field("status", &ShareSnapshotResponse::status),
            field("requiresHostObservation", &ShareSnapshotResponse::requiresHostObservation),
            field("commands", &ShareSnapshotResponse::commands)};
    }
};

} // namespace lirva::api::models
