/*
 * Reports what became of a submitted playback command, with each value optional and bound to its
 * JSON key.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/playback_command_status.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// The backend's answer to a submitted command.
struct SubmitPlaybackCommandResponse {
    std::optional<QString> commandId;
    std::optional<qint64> commandSequence;
    // An enum, while errorCode below is free text; either can be missing, so an empty errorCode
    // alone does not prove success.
    std::optional<PlaybackCommandStatus> status;
    // Registered with field_option::kUtc in fields(), so the option and the member belong
    // together.
    std::optional<Timestamp> expiresAtUtc;
    std::optional<QString> errorCode;

    LIRVA_API_MODEL(SubmitPlaybackCommandResponse);
    static constexpr auto fields() {
        return std::tuple{
            field("commandId", &SubmitPlaybackCommandResponse::commandId),
            field("commandSequence", &SubmitPlaybackCommandResponse::commandSequence),
            field("status", &SubmitPlaybackCommandResponse::status),
            field("expiresAtUtc", &SubmitPlaybackCommandResponse::expiresAtUtc, field_option::kUtc),
            field("errorCode", &SubmitPlaybackCommandResponse::errorCode)};
    }
};

} // namespace lirva::api::models
