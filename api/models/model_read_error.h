#pragma once

#include <stdexcept>
#include <string>

namespace lirva::api::models {

// Raised by a model reader when the backend's answer cannot become the model
// at all (a required field that is missing or of another kind, a date beyond
// the representable range, a report whose counts are not numbers, a value
// nested deeper than JSON from outside may be). The text names the model and
// the field, never the value, which may be a credential.
class ModelReadError : public std::runtime_error {
public:
    enum class Kind {
        MissingRequired,
        WrongKind,
        OutOfRange,
        NestedTooDeeply,
    };

    ModelReadError(Kind kind, const std::string &model, const std::string &field,
                   const std::string &detail);

    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    [[nodiscard]] const std::string &model() const noexcept { return m_model; }
    [[nodiscard]] const std::string &field() const noexcept { return m_field; }

private:
    Kind m_kind;
    std::string m_model;
    std::string m_field;
};

} // namespace lirva::api::models
