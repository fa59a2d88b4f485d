/*
 * Holds three optional permission flags for a connection, with their key texts.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// What one connection to a shared session may do.
struct ShareSessionCapabilitiesDto {
    std::optional<bool> isHost;
    // Independent of isHost in this struct. Treat empty as its own case, since testing the
    // optional alone would accept a held false.
    std::optional<bool> canControl;
    std::optional<bool> canListen;

    LIRVA_API_MODEL(ShareSessionCapabilitiesDto);
    static constexpr auto fields() {
        return std::tuple{field("isHost", &ShareSessionCapabilitiesDto::isHost),
                          field("canControl", &ShareSessionCapabilitiesDto::canControl),
                          field("canListen", &ShareSessionCapabilitiesDto::canListen)};
    }
};

} // namespace lirva::api::models
