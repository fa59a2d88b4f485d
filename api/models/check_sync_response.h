#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// The ids of the resources the backend asks to be synced.
struct CheckSyncResponse {
    QStringList data;

    LIRVA_API_MODEL(CheckSyncResponse);
    static constexpr auto fields() { return std::tuple{field("data", &CheckSyncResponse::data)}; }
};

} // namespace lirva::api::models
