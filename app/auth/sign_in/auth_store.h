#pragma once

#include "app/auth/common/auth_store_reader.h"
#include "app/auth/sign_in/auth_model.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace lirva::app::auth::sign_in {

class AuthStorage;

// The one authorisation record of the process and the getters every
// catalogue request reads. Nothing is loaded until the start-up check asks
// for it. Lives on the UI loop.
class AuthStore final
    : public QObject
    , public AuthStoreReader {
    Q_OBJECT
public:
    // `languageCode` gives the language code of the app's current locale
    // ("en", "ru").
    AuthStore(std::shared_ptr<AuthStorage> storage, std::function<QString()> languageCode,
              QObject *parent = nullptr);
    ~AuthStore() override;

    [[nodiscard]] QCoro::Task<AuthModel> loadAsync();
    // The current model becomes `model`, which is then stored.
    [[nodiscard]] QCoro::Task<void> saveAsync(AuthModel model);
    // Forgets the record and both tokens, then announces `signedOut`.
    [[nodiscard]] QCoro::Task<void> logoutAsync();

    [[nodiscard]] const AuthModel &current() const { return m_current; }
    [[nodiscard]] bool isAuthorized() const { return m_current.hasUserToken(); }

    // AuthStoreReader.
    [[nodiscard]] std::optional<QString> getUserToken() const override;
    // The user's storefront id; the app's language code when none is known.
    [[nodiscard]] QString storeFront() const override;
    [[nodiscard]] QString storeFrontName() const override;
    [[nodiscard]] std::optional<QString> accountId() const override;
    // The storefront chosen for browsing, else storeFront().
    [[nodiscard]] QString selectedStoreFrontId() const;
    // The first language tag of the user's storefront that starts with the
    // app's language code, else storeFront().
    [[nodiscard]] QString languageCode() const;

signals:
    // The record was forgotten (a sign-out).
    void signedOut();

private:
    std::shared_ptr<AuthStorage> m_storage;
    std::function<QString()> m_languageCode;
    AuthModel m_current;
};

} // namespace lirva::app::auth::sign_in
