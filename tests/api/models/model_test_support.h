#pragma once

#include "api/models/model_diagnostics.h"
#include "api/models/model_read_error.h"
#include "api/models/model_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace lirva::api::models::test {

inline Json parseJson(std::string_view text) {
    return Json::parse(text);
}

// What decoding by type name makes of a JSON text, as one comparable string:
// the compact JSON that `toJson` writes, "<null>" when no model came out, or
// "<error>" when reading failed.
inline std::string decodeAndWrite(std::string_view typeName, std::string_view input) {
    const ModelRegistry::Decoder decode = ModelRegistry::instance().find(typeName);
    if (decode == nullptr) {
        ADD_FAILURE() << "unknown type " << typeName;
        return "<unknown>";
    }
    try {
        const std::optional<AnyModel> model = decode(parseJson(input));
        return model ? model->toJson().dump() : "<null>";
    } catch (const ModelReadError &) {
        return "<error>";
    }
}

// Collects dropped-element reports for as long as it lives.
class DroppedElements {
public:
    DroppedElements()
        : previous_(
              ModelDiagnostics::setDroppedElementHandler([this](const DroppedElement &element) {
                  reports_.push_back(std::string(element.model) + "." + std::string(element.field) +
                                     "[" + std::to_string(element.index) + "]");
              })) {}
    ~DroppedElements() { ModelDiagnostics::setDroppedElementHandler(std::move(previous_)); }
    DroppedElements(const DroppedElements &) = delete;
    DroppedElements &operator=(const DroppedElements &) = delete;

    [[nodiscard]] const std::vector<std::string> &reports() const { return reports_; }

private:
    std::vector<std::string> reports_;
    DroppedElementHandler previous_;
};

} // namespace lirva::api::models::test
