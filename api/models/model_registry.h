#pragma once

#include "api/models/any_model.h"
#include "api/models/enum_codec.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lirva::api::models {

// Decoding by type name: every backend model and enumeration under its class
// name, exactly and case-sensitively ("ShareLink", "SessionMode"). The
// generated REST client's type switch builds on it.
class ModelRegistry {
public:
    // nullopt when the value is not a JSON object (a model) or names no
    // constant (an enumeration); throws ModelReadError when a required field
    // of a model cannot be read, or when the value nests deeper than JSON
    // text from outside may (BoundedJson::kMaxDepth), before reading any of it.
    using Decoder = std::optional<AnyModel> (*)(const Json &value);

    [[nodiscard]] static const ModelRegistry &instance();

    // nullptr for a name that is no backend model or enumeration.
    [[nodiscard]] Decoder find(std::string_view typeName) const;
    [[nodiscard]] bool isEnum(std::string_view typeName) const;
    // Every known name, sorted.
    [[nodiscard]] std::vector<std::string_view> typeNames() const;
    [[nodiscard]] std::size_t modelCount() const noexcept { return m_modelCount; }
    [[nodiscard]] std::size_t enumCount() const noexcept { return m_enumCount; }

private:
    struct Entry {
        Decoder decode;
        bool isEnum;
    };

    ModelRegistry();

    std::unordered_map<std::string_view, Entry> m_entries;
    std::size_t m_modelCount = 0;
    std::size_t m_enumCount = 0;
};

} // namespace lirva::api::models
