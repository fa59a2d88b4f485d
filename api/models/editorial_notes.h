/*
 * Carries two optional note texts between JSON and C++.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Editorial texts: the full and the short note.
struct EditorialNotes {
    std::optional<QString> standard;
    // The word short is a C++ keyword, so the member has another name; JSON and the text form both
    // use "short".
    std::optional<QString> shortNote;

    LIRVA_API_MODEL(EditorialNotes);
    static constexpr auto fields() {
        return std::tuple{field("standard", &EditorialNotes::standard),
                          keyedField("short", "short", &EditorialNotes::shortNote)};
    }
};

} // namespace lirva::api::models
