/*
 * Holds a storefront's name, content policy and languages, and maps them to JSON keys through
 * fields().
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A storefront's attributes.
struct Attributes {
    // Not optional, so it may be empty; nothing here makes sure that it contains
    // defaultLanguageTag, which can also be unset.
    QStringList supportedLanguageTags;
    std::optional<QString> explicitContentPolicy;
    std::optional<QString> name;
    std::optional<QString> defaultLanguageTag;

    LIRVA_API_MODEL(Attributes);
    static constexpr auto fields() {
        return std::tuple{field("supportedLanguageTags", &Attributes::supportedLanguageTags),
                          field("explicitContentPolicy", &Attributes::explicitContentPolicy),
                          field("name", &Attributes::name),
                          field("defaultLanguageTag", &Attributes::defaultLanguageTag)};
    }
};

} // namespace lirva::api::models
