#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// The ISRCs of the tracks of a synced list.
struct SyncTrackRelationship {
    QStringList data;

    LIRVA_API_MODEL(SyncTrackRelationship);
    static constexpr auto fields() {
        return std::tuple{field("data", &SyncTrackRelationship::data)};
    }
};

} // namespace lirva::api::models
