/*
 * Carries the settings of a new link, each optional, and maps them to JSON keys through fields().
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/session_mode.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Body of a new invitation link.
struct CreateShareLinkRequest {
    // An unset name differs from a set but empty one; leave the optional empty when no name was
    // chosen.
    std::optional<QString> name;
    std::optional<SessionMode> mode;
    // Independent of mode in this struct: nothing here ties a device to a particular mode.
    std::optional<QString> playbackDeviceId;

    LIRVA_API_MODEL(CreateShareLinkRequest);
    static constexpr auto fields() {
        return std::tuple{field("name", &CreateShareLinkRequest::name),
                          field("mode", &CreateShareLinkRequest::mode),
                          field("playbackDeviceId", &CreateShareLinkRequest::playbackDeviceId)};
    }
};

} // namespace lirva::api::models
