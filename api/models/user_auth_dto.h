/*
 * Gathers a system id and a storefront, both plain members, with optional account details. The
 * members for Sign in with Apple are separate optionals, so the type itself does not enforce that
 * they are set together.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Body of the device sign-in; the Sign in with Apple fields are filled only when that flow ran.
struct UserAuthDto {
    QString systemId;
    // Independent of appleEmail below; nothing here copies one to the other.
    std::optional<QString> email;
    QString storeFront;
    std::optional<qint64> build;
    // The token, the authorization code and the nonce are listed in fields() with
    // field_option::kSecret. Keep that option when an entry is edited, and decide on it for each
    // credential that is added.
    std::optional<QString> appleIdentityToken;
    std::optional<QString> appleAuthorizationCode;
    std::optional<QString> appleNonce;
    std::optional<QString> appleUserIdentifier;
    std::optional<QString> appleEmail;
    std::optional<QString> appleGivenName;
    std::optional<QString> appleFamilyName;

    LIRVA_API_MODEL(UserAuthDto);
    static constexpr auto fields() {
        return std::tuple{
            field("systemId", &UserAuthDto::systemId),
            field("email", &UserAuthDto::email),
            field("storeFront", &UserAuthDto::storeFront),
            field("build", &UserAuthDto::build),
            field("appleIdentityToken", &UserAuthDto::appleIdentityToken, field_option::kSecret),
            field("appleAuthorizationCode", &UserAuthDto::appleAuthorizationCode,
                  field_option::kSecret),
            field("appleNonce", &UserAuthDto::appleNonce, field_option::kSecret),
            field("appleUserIdentifier", &UserAuthDto::appleUserIdentifier),
            field("appleEmail", &UserAuthDto::appleEmail),
            field("appleGivenName", &UserAuthDto::appleGivenName),
            field("appleFamilyName", &UserAuthDto::appleFamilyName)};
    }
};

} // namespace lirva::api::models
