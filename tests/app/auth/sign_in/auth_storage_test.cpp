/*
 * Checks how the sign-in state is split, kept and forgotten. A save puts the two tokens in the
 * secret store and the rest in the cached "auth" document; a load joins them again, moving tokens
 * out of an older document on the way. The storage also holds a copy in memory, and the store
 * above it answers plain getters without a task. Asynchronous work goes through the rig's drive,
 * which finishes it before the next line, so the order of the lines is the order of the effects.
 */
#include "cache/sqlite_connection.h"
#include "tests/app/auth/sign_in/sign_in_rig.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace lirva::app::auth::sign_in {
namespace {

using rig::SignInRig;

StorefrontData authStorageStorefront(const char *id, const char *name) {
    StorefrontData storefront;
    storefront.id = QString::fromLatin1(id);
    storefront.type = QStringLiteral("storefronts");
    // Filled by position, with the tags first and the name third, so a field added before either
    // would shift the values.
    storefront.attributes = StorefrontAttributes{
        {QStringLiteral("en-US")}, std::nullopt, QString::fromLatin1(name), std::nullopt};
    return storefront;
}

} // namespace

// A named job: the frame that awaits it is not local to this file.
struct AuthStorageCheckpoint {
    void operator()(cache::SqliteConnection &connection) const {
        // TRUNCATE copies the write-ahead log into the main file and then cuts the log to zero
        // bytes, so earlier writes are afterwards found in the main file alone.
        connection.exec("PRAGMA wal_checkpoint(TRUNCATE);");
    }
};

namespace {

// Every byte the auth database keeps on disk: the file and its logs.
QByteArray authStorageDiskBytes(const QString &folder) {
    QByteArray bytes;
    // The star also matches the -wal and -shm files SQLite keeps beside the database, since a
    // token may linger in the log after it has left the main file.
    for (const QString &name : QDir(folder).entryList({QStringLiteral("auth.sqlite*")})) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            bytes += file.readAll();
        }
    }
    return bytes;
}

TEST(AuthStorage, KeepsTheTokensInTheSecretStoreAndTheRestInTheCache) {
    SignInRig rig;
    AuthModel model;
    model.userToken = QStringLiteral("secret-user-token");
    model.developerToken = QStringLiteral("secret-developer-token");
    model.storeFront = authStorageStorefront("de", "Germany");
    model.selectedStoreFront = authStorageStorefront("us", "USA");
    model.accountId = QStringLiteral("account-1");
    rig.drive(rig.storage->saveAsync(model));

    const auto document = rig.drive(rig.cache->getItemAsync(QStringLiteral("auth")));
    ASSERT_TRUE(document.has_value());
    EXPECT_FALSE(document->contains("userToken"));
    EXPECT_FALSE(document->contains("developerToken"));
    EXPECT_EQ((*document)["storeFront"]["id"], "de");
    EXPECT_EQ((*document)["selectedStoreFront"]["id"], "us");
    EXPECT_EQ(rig.drive(rig.secrets->readAsync(QStringLiteral("music.userToken"))),
              QStringLiteral("secret-user-token"));
    EXPECT_FALSE(authStorageDiskBytes(rig.folder.path()).contains("secret-user-token"));

    // A fresh storage over the same database reads it all back.
    AuthStorage again(*rig.cache, rig.secrets, rig.logger);
    const AuthModel loaded = rig.drive(again.loadAsync());
    // Comparing whole models also covers the developer token and the account id, which no check
    // above reads back.
    EXPECT_EQ(loaded, model);
}

TEST(AuthStorage, WithoutADocumentTheLastCopyIsReturned) {
    SignInRig rig;
    AuthModel model;
    model.storeFront = authStorageStorefront("fr", "France");
    rig.drive(rig.storage->saveAsync(model));
    // Removes the document behind the storage's back, so the load finds nothing in the cache and
    // has to answer from memory. The same storage object must be asked, as it is the one that
    // saved.
    rig.drive(rig.cache->deleteItemAsync(QStringLiteral("auth")));
    EXPECT_EQ(rig.drive(rig.storage->loadAsync()).storeFront->id, QStringLiteral("fr"));
}

TEST(AuthStorage, ClearForgetsTheDocumentBothTokensAndTheHostsCopy) {
    SignInRig rig;
    AuthModel model;
    model.userToken = QStringLiteral("u");
    model.developerToken = QStringLiteral("d");
    model.storeFront = authStorageStorefront("us", "USA");
    rig.drive(rig.storage->saveAsync(model));
    // The token the host keeps for the music service, beside the app's.
    rig.drive(rig.secrets->writeAsync(QStringLiteral("musicUserToken"), QStringLiteral("u")));
    // One call has to empty the host's musicUserToken, the memory copy, the auth document and the
    // app's own two tokens. Each was filled above, so an absent value below means it was removed.
    rig.drive(rig.storage->clear());
    EXPECT_FALSE(rig.drive(rig.secrets->readAsync(QStringLiteral("musicUserToken"))).has_value());
    EXPECT_EQ(rig.storage->copy(), AuthModel{});
    EXPECT_FALSE(rig.drive(rig.cache->getItemAsync(QStringLiteral("auth"))).has_value());
    EXPECT_FALSE(rig.drive(rig.secrets->readAsync(QStringLiteral("music.userToken"))).has_value());
    EXPECT_FALSE(
        rig.drive(rig.secrets->readAsync(QStringLiteral("music.developerToken"))).has_value());
}

// Older versions kept the tokens in the document itself.
TEST(AuthStorage, ALegacyDocumentLosesItsTokensAndLeavesNoCopyOnDisk) {
    SignInRig rig;
    const char *legacyUser = "legacy-user-token-5f2c9a";
    const char *legacyDeveloper = "legacy-developer-token-77b1e0";
    utils::Json legacy{{"userToken", legacyUser},
                       {"developerToken", legacyDeveloper},
                       {"storeFront", {{"id", "ru"}, {"type", "storefronts"}}}};
    // Put straight into the cache, because saveAsync would send the tokens to the secret store and
    // the old layout would not arise.
    rig.drive(rig.cache->putItemAsync(QStringLiteral("auth"), legacy));
    // The old text is in the main file, as after any checkpoint.
    auto checkpoint = rig.cache->database().run(AuthStorageCheckpoint{});
    rig.drive(std::move(checkpoint));
    // Shows that the scan can find the token before the load; without this the absence checked
    // later would prove nothing.
    ASSERT_TRUE(authStorageDiskBytes(rig.folder.path()).contains(legacyUser));

    const AuthModel loaded = rig.drive(rig.storage->loadAsync());
    EXPECT_EQ(loaded.userToken, QString::fromLatin1(legacyUser));
    EXPECT_EQ(loaded.developerToken, QString::fromLatin1(legacyDeveloper));
    ASSERT_TRUE(loaded.storeFront);
    EXPECT_EQ(loaded.storeFront->id, QStringLiteral("ru"));
    // The missing browsing storefront is the user's.
    ASSERT_TRUE(loaded.selectedStoreFront);
    EXPECT_EQ(loaded.selectedStoreFront->id, QStringLiteral("ru"));

    // The test forces no checkpoint after the load, so the load itself must have removed the
    // tokens from the main file and the log. Rewriting the row is not enough: SQLite can leave
    // replaced text in freed pages.
    const QByteArray disk = authStorageDiskBytes(rig.folder.path());
    EXPECT_FALSE(disk.contains(legacyUser));
    EXPECT_FALSE(disk.contains(legacyDeveloper));
    const auto document = rig.drive(rig.cache->getItemAsync(QStringLiteral("auth")));
    ASSERT_TRUE(document.has_value());
    EXPECT_FALSE(document->contains("userToken"));
    EXPECT_EQ(rig.drive(rig.secrets->readAsync(QStringLiteral("music.userToken"))),
              QString::fromLatin1(legacyUser));
}

// A secret store that cannot be reached (a locked keyring).
class AuthStorageLockedSecrets final : public auth::lirva::SecureStorage {
public:
    QCoro::Task<std::optional<QString>> readAsync(QString) override {
        throw std::runtime_error("locked");
        // Not reached, but a co_return in the body is what makes this a coroutine: the exception
        // is then held in the task and comes out where it is awaited, not at the call.
        co_return std::nullopt;
    }
    QCoro::Task<void> writeAsync(QString, std::optional<QString>) override {
        throw std::runtime_error("locked");
        co_return;
    }
};

TEST(AuthStorage, ATokenTheStoreCannotGiveReadsAsAbsent) {
    SignInRig rig;
    AuthModel model;
    model.storeFront = authStorageStorefront("us", "USA");
    rig.drive(rig.cache->putItemAsync(QStringLiteral("auth"), model.toDocument()));
    AuthStorage locked(*rig.cache, std::make_shared<AuthStorageLockedSecrets>(), rig.logger);
    // drive rethrows whatever escapes the task, so reaching the checks already shows that the load
    // caught the "locked" error and went on with the document.
    const AuthModel loaded = rig.drive(locked.loadAsync());
    EXPECT_FALSE(loaded.userToken.has_value());
    EXPECT_EQ(loaded.storeFront->id, QStringLiteral("us"));
}

TEST(AuthStore, AnswersTheGettersEveryRequestReads) {
    SignInRig rig;
    // Nothing known yet: the app's language stands in for the storefront.
    rig.language = QStringLiteral("ru");
    EXPECT_EQ(rig.store->storeFront(), QStringLiteral("ru"));
    EXPECT_EQ(rig.store->selectedStoreFrontId(), QStringLiteral("ru"));
    EXPECT_EQ(rig.store->languageCode(), QStringLiteral("ru"));
    EXPECT_FALSE(rig.store->isAuthorized());
    EXPECT_FALSE(rig.store->accountId().has_value());
    EXPECT_EQ(rig.store->storeFrontName(), QString());

    AuthModel model;
    model.userToken = QStringLiteral("u");
    model.storeFront = authStorageStorefront("de", "Germany");
    model.storeFront->attributes->supportedLanguageTags = {QStringLiteral("de-DE"),
                                                           QStringLiteral("ru-RU")};
    model.selectedStoreFront = authStorageStorefront("us", "USA");
    model.accountId = QStringLiteral("account-1");
    rig.drive(rig.store->saveAsync(model));
    EXPECT_EQ(rig.store->storeFront(), QStringLiteral("de"));
    // The account's own storefront's name, not the browsed one's.
    EXPECT_EQ(rig.store->storeFrontName(), QStringLiteral("Germany"));
    EXPECT_EQ(rig.store->selectedStoreFrontId(), QStringLiteral("us"));
    // The app language ru is matched to the account storefront's tag ru-RU, and the whole tag is
    // returned. With fr, neither de-DE nor ru-RU fits and the answer becomes de. The browsed
    // storefront us, whose only tag is en-US, plays no part.
    EXPECT_EQ(rig.store->languageCode(), QStringLiteral("ru-RU"));
    rig.language = QStringLiteral("fr");
    EXPECT_EQ(rig.store->languageCode(), QStringLiteral("de"));
    EXPECT_TRUE(rig.store->isAuthorized());
    EXPECT_EQ(rig.store->accountId(), QStringLiteral("account-1"));
    EXPECT_EQ(rig.store->getUserToken(), QStringLiteral("u"));
}

TEST(AuthStore, LogoutForgetsEverythingAndSaysSo) {
    SignInRig rig;
    AuthModel model;
    model.userToken = QStringLiteral("u");
    model.storeFront = authStorageStorefront("de", "Germany");
    rig.drive(rig.store->saveAsync(model));
    int signedOut = 0;
    QObject::connect(rig.store.get(), &AuthStore::signedOut, rig.store.get(),
                     [&signedOut]() { ++signedOut; });
    // The slot runs directly inside the logout, as sender and receiver are the same object on one
    // thread, so the counter is up to date when drive returns.
    rig.drive(rig.store->logoutAsync());
    EXPECT_EQ(signedOut, 1);
    EXPECT_EQ(rig.store->current(), AuthModel{});
    EXPECT_FALSE(rig.store->getUserToken().has_value());
}

} // namespace
} // namespace lirva::app::auth::sign_in
