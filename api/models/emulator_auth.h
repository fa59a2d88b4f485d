/*
 * Carries an id, three credentials and a store front between JSON and C++, with the credentials
 * kept out of the text form.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/store_front.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A sign-in record for an emulator.
struct EmulatorAuth {
    std::optional<QString> id;
    // This and the next two are marked kSecret: toString omits even their names, while toJson,
    // equality and the hash still use them.
    std::optional<QString> userToken;
    std::optional<QString> developerToken;
    std::optional<QString> jwt;
    std::optional<StoreFront> storeFront;

    LIRVA_API_MODEL(EmulatorAuth);
    static constexpr auto fields() {
        return std::tuple{
            field("id", &EmulatorAuth::id),
            field("userToken", &EmulatorAuth::userToken, field_option::kSecret),
            field("developerToken", &EmulatorAuth::developerToken, field_option::kSecret),
            field("jwt", &EmulatorAuth::jwt, field_option::kSecret),
            field("storeFront", &EmulatorAuth::storeFront)};
    }
};

} // namespace lirva::api::models
