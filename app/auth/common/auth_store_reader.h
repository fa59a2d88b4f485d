#pragma once

#include <QtCore/QString>

#include <optional>

namespace lirva::app::auth {

// What the providers read of the music-service sign-in state; the sign-in
// feature owns that state and implements this.
class AuthStoreReader {
public:
    virtual ~AuthStoreReader() = default;
    // The music-service user token; none while the user has not authorised
    // the music service.
    [[nodiscard]] virtual std::optional<QString> getUserToken() const = 0;
    // The account's storefront, else the language code of the app's locale.
    [[nodiscard]] virtual QString storeFront() const = 0;
    // The storefront the user browses; the account's own when none is
    // selected.
    [[nodiscard]] virtual QString selectedStoreFrontId() const { return storeFront(); }
    // The display name of the account's storefront ("United States"); empty
    // when the account's storefront or its name is not known.
    [[nodiscard]] virtual QString storeFrontName() const { return {}; }
    // An opaque id of the signed-in account (what per-account data such as
    // the saved play queue is filed under); none while signed out.
    [[nodiscard]] virtual std::optional<QString> accountId() const { return std::nullopt; }
};

} // namespace lirva::app::auth
