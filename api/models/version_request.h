/*
 * Declares a request body with a mandatory version text and an optional language code, and pairs
 * each member with its JSON name in one tuple.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Body of the version check.
struct VersionRequest {
    QString version;
    std::optional<QString> languageCode;

    LIRVA_API_MODEL(VersionRequest);
    static constexpr auto fields() {
        return std::tuple{field("version", &VersionRequest::version),
                          field("languageCode", &VersionRequest::languageCode)};
    }
};

} // namespace lirva::api::models
