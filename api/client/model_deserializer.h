#pragma once

#include "api/models/any_model.h"

#include <optional>
#include <string_view>

namespace lirva::api::client {

// A backend answer read as the model its type name says. Nothing when the
// value is not of the model's JSON kind. A name that is no backend model
// fails with ApiException 500 "Could not find a suitable class for
// deserialization"; an answer the model cannot be read from fails with
// ApiException 500 "Exception during deserialization." carrying the reason.
[[nodiscard]] std::optional<models::AnyModel> deserializeModel(std::string_view typeName,
                                                               const models::Json &value);

} // namespace lirva::api::client
