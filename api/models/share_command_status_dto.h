/*
 * Describes one command by id, sequence, status, times and error code, all optional. Both times
 * carry a UTC option in the key table.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/playback_command_status.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// The state of one command, as listed with a snapshot.
struct ShareCommandStatusDto {
    std::optional<QString> commandId;
    std::optional<qint64> commandSequence;
    std::optional<PlaybackCommandStatus> status;
    std::optional<Timestamp> expiresAtUtc;
    // Independent of expiresAtUtc and status; the struct allows any mix of set and empty values.
    std::optional<Timestamp> completedAtUtc;
    std::optional<QString> errorCode;

    LIRVA_API_MODEL(ShareCommandStatusDto);
    static constexpr auto fields() {
        // A new UTC time needs kUtc named in its entry, because neither the member's name nor its
        // type supplies that option.
        return std::tuple{
            field("commandId", &ShareCommandStatusDto::commandId),
            field("commandSequence", &ShareCommandStatusDto::commandSequence),
            field("status", &ShareCommandStatusDto::status),
            field("expiresAtUtc", &ShareCommandStatusDto::expiresAtUtc, field_option::kUtc),
            field("completedAtUtc", &ShareCommandStatusDto::completedAtUtc, field_option::kUtc),
            field("errorCode", &ShareCommandStatusDto::errorCode)};
    }
};

} // namespace lirva::api::models
