/*
 * Holds two optional 64-bit clock readings, in milliseconds, with their key texts.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One reading of the backend's clock, for clock synchronisation.
struct ShareClockResponse {
    std::optional<qint64> serverReceiveTimeMs;
    // Subtract only when both readings are set: 1000 received and 1004 sent leave 4 ms between
    // them.
    std::optional<qint64> serverSendTimeMs;

    LIRVA_API_MODEL(ShareClockResponse);
    static constexpr auto fields() {
        return std::tuple{field("serverReceiveTimeMs", &ShareClockResponse::serverReceiveTimeMs),
                          field("serverSendTimeMs", &ShareClockResponse::serverSendTimeMs)};
    }
};

} // namespace lirva::api::models
