#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A body that carries a single value.
struct ValueDto {
    QString value;

    LIRVA_API_MODEL(ValueDto);
    static constexpr auto fields() { return std::tuple{field("value", &ValueDto::value)}; }
};

} // namespace lirva::api::models
