#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <exception>
#include <optional>

namespace lirva::app::playback {

// The account's storefront as the recovery needs it: its two-letter code
// and its display name (may be empty).
struct StorefrontIdentity {
    QString code;
    QString name;
};

// Why the system player refused a catalogue queue when the computer's store
// region is not the account's storefront: recognised from the native error
// of a failed queue start, with what the user needs to switch back.
struct AppleMusicStorefrontRecovery {
    // The account storefront's code, trimmed and in lower case.
    QString code;
    // Its name, else its code in capitals.
    QString displayName;
    // The store's numeric id.
    QString storeId;
    // The player reported a store region of its own, and it is another one.
    bool mismatch = false;

    // A diagnosis only for a "queue_prepare_failed" platform error (looked
    // for through up to four nested errors) of the player's catalogue
    // preparation while authorised, and only for a storefront whose numeric
    // store id is known; none for anything else.
    [[nodiscard]] static std::optional<AppleMusicStorefrontRecovery>
    fromError(const std::exception_ptr &error, const std::optional<StorefrontIdentity> &account);
    // The numeric store id of a two-letter storefront code; none when unknown.
    [[nodiscard]] static std::optional<QString> storeIdOf(const QString &code);

    // The store link that switches the store region back to the account's
    // country and then shows the app's page.
    [[nodiscard]] QUrl restoreStoreUri() const;

    bool operator==(const AppleMusicStorefrontRecovery &) const = default;
};

} // namespace lirva::app::playback
