#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Body of registering this installation as a playback device.
struct RegisterOwnerPlaybackDeviceRequest {
    QString name;
    QString platform;

    LIRVA_API_MODEL(RegisterOwnerPlaybackDeviceRequest);
    static constexpr auto fields() {
        return std::tuple{field("name", &RegisterOwnerPlaybackDeviceRequest::name),
                          field("platform", &RegisterOwnerPlaybackDeviceRequest::platform)};
    }
};

} // namespace lirva::api::models
