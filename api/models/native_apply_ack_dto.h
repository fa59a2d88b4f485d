/*
 * Carries the reported result of a command as a flat set of optional values, without nested
 * models. fields() ties each member to a key of the same spelling. commandId, generation and
 * queueRevision also appear in PlaybackCommandRequest under the same keys.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// The host player's acknowledgement of an applied command.
struct NativeApplyAckDto {
    std::optional<QString> commandId;
    std::optional<qint64> generation;
    std::optional<qint64> queueRevision;
    std::optional<QString> actualTrackInstanceId;
    std::optional<QString> playerState;
    // Whole milliseconds: 90500 is one minute and thirty and a half seconds. An engaged 0 is a
    // real position, unlike nullopt.
    std::optional<qint64> positionMs;
    std::optional<qint64> readyQueueCount;
    // Free text rather than an enumeration, so an unfamiliar code still fits; nullopt and an empty
    // text are different states.
    std::optional<QString> errorCode;

    LIRVA_API_MODEL(NativeApplyAckDto);
    static constexpr auto fields() {
        return std::tuple{field("commandId", &NativeApplyAckDto::commandId),
                          field("generation", &NativeApplyAckDto::generation),
                          field("queueRevision", &NativeApplyAckDto::queueRevision),
                          field("actualTrackInstanceId", &NativeApplyAckDto::actualTrackInstanceId),
                          field("playerState", &NativeApplyAckDto::playerState),
                          field("positionMs", &NativeApplyAckDto::positionMs),
                          field("readyQueueCount", &NativeApplyAckDto::readyQueueCount),
                          field("errorCode", &NativeApplyAckDto::errorCode)};
    }
};

} // namespace lirva::api::models
