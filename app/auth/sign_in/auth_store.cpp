/*
 * Keeps the authorisation model in memory in step with AuthStorage and answers synchronous getters
 * from it. Loading and logging out replace the model after the storage has answered, while saving
 * replaces it before the write starts. The getters read m_current and never touch the storage, so
 * before the first load or save they work on a default-constructed model.
 */
#include "app/auth/sign_in/auth_store.h"

#include "app/auth/sign_in/auth_storage.h"

#include <QtCore/QPointer>

namespace lirva::app::auth::sign_in {

AuthStore::AuthStore(std::shared_ptr<AuthStorage> storage, std::function<QString()> languageCode,
                     QObject *parent)
    : QObject(parent), m_storage(std::move(storage)), m_languageCode(std::move(languageCode)) {}

AuthStore::~AuthStore() = default;

QCoro::Task<AuthModel> AuthStore::loadAsync() {
    // The store may be destroyed while the load is pending: the guard then skips the member write,
    // and the local shared pointer keeps the storage alive.
    QPointer<AuthStore> self(this);
    std::shared_ptr<AuthStorage> storage = m_storage;
    AuthModel model = co_await storage->loadAsync();
    if (self) {
        m_current = model;
    }
    co_return model;
}

QCoro::Task<void> AuthStore::saveAsync(AuthModel model) {
    // Getters see the new model at once; if the write throws, the caller gets the error and
    // m_current stays replaced.
    m_current = model;
    std::shared_ptr<AuthStorage> storage = m_storage;
    co_await storage->saveAsync(std::move(model));
}

QCoro::Task<void> AuthStore::logoutAsync() {
    QPointer<AuthStore> self(this);
    std::shared_ptr<AuthStorage> storage = m_storage;
    co_await storage->clear();
    // The document is gone by now, so this load returns the storage's copy, which clear() has
    // emptied. The model is replaced before the signal, so slots already read the signed-out
    // record. A throw from either call leaves m_current as it was and emits nothing.
    AuthModel model = co_await storage->loadAsync();
    if (!self) {
        co_return;
    }
    m_current = model;
    emit signedOut();
}

std::optional<QString> AuthStore::getUserToken() const {
    return m_current.userToken;
}

QString AuthStore::storeFront() const {
    if (m_current.storeFront) {
        return m_current.storeFront->id;
    }
    return m_languageCode ? m_languageCode() : QStringLiteral("en");
}

QString AuthStore::storeFrontName() const {
    if (m_current.storeFront && m_current.storeFront->attributes &&
        m_current.storeFront->attributes->name) {
        return *m_current.storeFront->attributes->name;
    }
    return {};
}

std::optional<QString> AuthStore::accountId() const {
    // An account id held by a model that is not signed in is withheld.
    return m_current.isSignedIn() ? m_current.accountId : std::nullopt;
}

QString AuthStore::selectedStoreFrontId() const {
    return m_current.selectedStoreFront ? m_current.selectedStoreFront->id : storeFront();
}

QString AuthStore::languageCode() const {
    const QString language = m_languageCode ? m_languageCode() : QStringLiteral("en");
    if (m_current.storeFront && m_current.storeFront->attributes) {
        // The match is by prefix and the first hit in list order wins: language "en" with tags
        // "fr-CA", "en-CA" gives "en-CA". With language "ru" and the same tags the storefront id
        // is returned.
        for (const QString &tag : m_current.storeFront->attributes->supportedLanguageTags) {
            if (tag.startsWith(language)) {
                return tag;
            }
        }
    }
    return storeFront();
}

} // namespace lirva::app::auth::sign_in
