#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// The curators' ids of a synced playlist.
struct SyncCuratorRelationship {
    QStringList data;

    LIRVA_API_MODEL(SyncCuratorRelationship);
    static constexpr auto fields() {
        return std::tuple{field("data", &SyncCuratorRelationship::data)};
    }
};

} // namespace lirva::api::models
