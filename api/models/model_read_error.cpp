#include "api/models/model_read_error.h"

namespace lirva::api::models {

ModelReadError::ModelReadError(Kind kind, const std::string &model, const std::string &field,
                               const std::string &detail)
    : std::runtime_error(model + "." + field + ": " + detail)
    , m_kind(kind)
    , m_model(model)
    , m_field(field) {}

} // namespace lirva::api::models
