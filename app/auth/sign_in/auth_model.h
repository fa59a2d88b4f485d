#pragma once

#include "app/auth/sign_in/storefront_data.h"
#include "utils/json_sync.h"

#include <QtCore/QString>

#include <optional>

namespace lirva::app::auth::sign_in {

// The music-service authorisation of this computer: the tokens the catalogue
// requests are signed with and the storefronts they are asked in. The
// tokens are credentials: no text form, log line or document holds one.
struct AuthModel {
    // Absent means not authorised.
    std::optional<QString> userToken;
    // The developer token the user token was issued for.
    std::optional<QString> developerToken;
    // The user's own storefront.
    std::optional<StorefrontData> storeFront;
    // The storefront chosen for browsing; a copy of `storeFront` by default.
    std::optional<StorefrontData> selectedStoreFront;
    // An opaque id of the signed-in account, made at the first sign-in after
    // a sign-out and kept until the next sign-out: what the saved play queue
    // is filed under. Not a credential.
    std::optional<QString> accountId;

    // A user token (non-empty) and a storefront.
    [[nodiscard]] bool isSignedIn() const;
    [[nodiscard]] bool hasUserToken() const { return userToken && !userToken->isEmpty(); }

    // "AuthModel { userTokenPresent: <flag>, developerTokenPresent: <flag> }".
    [[nodiscard]] QString toString() const;

    // The cache document: {"storeFront", "selectedStoreFront", "accountId"},
    // absent members left out. Never a token.
    [[nodiscard]] utils::Json toDocument() const;
    // Reads a cache document (tokens are not read from it). A storefront
    // that cannot be read counts as missing; a missing "selectedStoreFront"
    // is the user's storefront.
    [[nodiscard]] static AuthModel fromDocument(const utils::Json &document);

    friend bool operator==(const AuthModel &, const AuthModel &) = default;
};

} // namespace lirva::app::auth::sign_in
