/*
 * Holds one push record whose eight members may each be absent, and ties them to their key texts
 * in `fields()`.
 */
#pragma once

#include "api/models/content_type_resource.h"
#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A push record as the backend stores it (distinct from the application's notification record of
// the same name).
struct PushUpdate {
    std::optional<QString> id;
    std::optional<QString> userId;
    std::optional<QString> deviceId;
    std::optional<Timestamp> updateAt;
    // Kept apart from contentValue: either can be set without the other, so check both before
    // reading them as a pair.
    std::optional<ContentTypeResource> contentType;
    std::optional<QString> contentValue;
    std::optional<QString> uniqueId;
    std::optional<bool> preRelease;

    LIRVA_API_MODEL(PushUpdate);
    // A member added above needs its own entry here, or code that walks this table will not see
    // it.
    static constexpr auto fields() {
        return std::tuple{field("id", &PushUpdate::id),
                          field("userId", &PushUpdate::userId),
                          field("deviceId", &PushUpdate::deviceId),
                          field("updateAt", &PushUpdate::updateAt),
                          field("contentType", &PushUpdate::contentType),
                          field("contentValue", &PushUpdate::contentValue),
                          field("uniqueId", &PushUpdate::uniqueId),
                          field("preRelease", &PushUpdate::preRelease)};
    }
};

} // namespace lirva::api::models
