#include "app/auth/sign_in/auth_storage.h"

#include "app/auth/lirva/auth_lirva_repository.h"
#include "cache/drift_manager.h"
#include "cache/sqlite_connection.h"
#include "toolkit/secure_storage_channel.h"
#include "utils/logger.h"

namespace lirva::app::auth::sign_in {

struct AuthStorage::State {
    cache::DriftManager *cache;
    std::shared_ptr<auth::lirva::SecureStorage> secrets;
    utils::Logger *logger;
    AuthModel copy;
};

// The database jobs of the scrub: named types, so that the coroutine
// frames that hold them are not local to this file.
namespace auth_storage_jobs {

struct SecureDelete {
    void operator()(cache::SqliteConnection &connection) const {
        connection.exec("PRAGMA secure_delete = ON;");
    }
};

struct Rebuild {
    void operator()(cache::SqliteConnection &connection) const {
        connection.exec("PRAGMA wal_checkpoint(TRUNCATE);");
        connection.exec("VACUUM;");
        connection.exec("PRAGMA wal_checkpoint(TRUNCATE);");
    }
};

} // namespace auth_storage_jobs

namespace {

using AuthStorageState = AuthStorage::State;

const QString kStorageTag = QString::fromLatin1(AuthStorage::kTag);

std::optional<QString> authStorageLegacyToken(const utils::Json &document, const char *key) {
    const auto it = document.find(key);
    if (it == document.end() || !it->is_string()) {
        return std::nullopt;
    }
    const QString token = QString::fromStdString(it->get<std::string>());
    return token.isEmpty() ? std::nullopt : std::optional<QString>(token);
}

QCoro::Task<std::optional<QString>> authStorageReadSecret(std::shared_ptr<AuthStorageState> state,
                                                          QString key) {
    try {
        std::optional<QString> value = co_await state->secrets->readAsync(key);
        co_return value;
    } catch (const std::exception &error) {
        // A locked or absent store: signed out for now, the next start asks
        // again. The silent check gets a fresh token from the host anyway.
        state->logger->w(QStringLiteral("a token could not be read from the secret store: ") +
                             QString::fromUtf8(error.what()),
                         kStorageTag);
    }
    co_return std::nullopt;
}

// The document is written again without its tokens, and the database is
// made to forget the old text: freed space is overwritten, the write-ahead
// log emptied and the file rebuilt.
QCoro::Task<void> authStorageScrub(std::shared_ptr<AuthStorageState> state, utils::Json cleaned) {
    cache::CacheDatabase &database = state->cache->database();
    auto secureDelete = database.run(auth_storage_jobs::SecureDelete{});
    co_await std::move(secureDelete);
    co_await state->cache->putItemAsync(QString::fromLatin1(AuthStorage::kKey), std::move(cleaned));
    auto rebuild = database.run(auth_storage_jobs::Rebuild{});
    co_await std::move(rebuild);
}

QCoro::Task<void> authStorageMigrate(std::shared_ptr<AuthStorageState> state,
                                     utils::Json document) {
    const std::optional<QString> userToken = authStorageLegacyToken(document, "userToken");
    const std::optional<QString> developerToken =
        authStorageLegacyToken(document, "developerToken");
    // The secret store first: a failure here leaves the document as it was,
    // so nothing is lost and the next read tries again.
    if (userToken) {
        co_await state->secrets->writeAsync(QString::fromLatin1(AuthStorage::kUserTokenKey),
                                            userToken);
    }
    if (developerToken) {
        co_await state->secrets->writeAsync(QString::fromLatin1(AuthStorage::kDeveloperTokenKey),
                                            developerToken);
    }
    document.erase("userToken");
    document.erase("developerToken");
    co_await authStorageScrub(state, std::move(document));
    state->logger->i(QStringLiteral("moved the tokens of the auth document to the secret store"),
                     kStorageTag);
}

QCoro::Task<AuthModel> authStorageLoad(std::shared_ptr<AuthStorageState> state) {
    const QString key = QString::fromLatin1(AuthStorage::kKey);
    std::optional<utils::Json> document = co_await state->cache->getItemAsync(key);
    if (!document) {
        const AuthModel previous = state->copy;
        co_return previous;
    }
    if (document->contains("userToken") || document->contains("developerToken")) {
        co_await authStorageMigrate(state, *document);
    }
    AuthModel model = AuthModel::fromDocument(*document);
    model.userToken =
        co_await authStorageReadSecret(state, QString::fromLatin1(AuthStorage::kUserTokenKey));
    model.developerToken =
        co_await authStorageReadSecret(state, QString::fromLatin1(AuthStorage::kDeveloperTokenKey));
    state->copy = model;
    co_return model;
}

std::optional<QString> authStorageNonEmpty(const std::optional<QString> &token) {
    return token && !token->isEmpty() ? token : std::nullopt;
}

QCoro::Task<void> authStorageSave(std::shared_ptr<AuthStorageState> state, AuthModel model) {
    state->copy = model;
    co_await state->cache->putItemAsync(QString::fromLatin1(AuthStorage::kKey), model.toDocument());
    co_await state->secrets->writeAsync(QString::fromLatin1(AuthStorage::kUserTokenKey),
                                        authStorageNonEmpty(model.userToken));
    co_await state->secrets->writeAsync(QString::fromLatin1(AuthStorage::kDeveloperTokenKey),
                                        authStorageNonEmpty(model.developerToken));
    (void)co_await authStorageLoad(state);
}

QCoro::Task<void> authStorageClear(std::shared_ptr<AuthStorageState> state) {
    state->copy = AuthModel{};
    co_await state->cache->deleteItemAsync(QString::fromLatin1(AuthStorage::kKey));
    co_await state->secrets->writeAsync(QString::fromLatin1(AuthStorage::kUserTokenKey),
                                        std::nullopt);
    co_await state->secrets->writeAsync(QString::fromLatin1(AuthStorage::kDeveloperTokenKey),
                                        std::nullopt);
    // The host's own copy of the user token goes too: signed out means the
    // next sign-in asks for a token again.
    co_await state->secrets->writeAsync(
        QString::fromLatin1(toolkit::secure_storage::kMusicUserTokenKey), std::nullopt);
}

} // namespace

AuthStorage::AuthStorage(cache::DriftManager &cache,
                         std::shared_ptr<auth::lirva::SecureStorage> secrets, utils::Logger &logger)
    : m_state(std::make_shared<State>(State{&cache, std::move(secrets), &logger, AuthModel{}})) {}

QCoro::Task<AuthModel> AuthStorage::loadAsync() {
    return authStorageLoad(m_state);
}

QCoro::Task<void> AuthStorage::saveAsync(AuthModel model) {
    return authStorageSave(m_state, std::move(model));
}

QCoro::Task<void> AuthStorage::clear() {
    return authStorageClear(m_state);
}

const AuthModel &AuthStorage::copy() const {
    return m_state->copy;
}

} // namespace lirva::app::auth::sign_in
