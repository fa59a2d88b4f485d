// Where the host keeps the music-service user token, run after run: the
// secret store (in memory here, the same store across "restarts"), memory
// for the run on a desktop without one, and an older settings file whose
// token moves out of it. The vault's calls cross to a worker thread of
// their own, as they do to the secret store's worker in the program.
#include "host/platform/music_token_vault.h"
#include "host/secure_storage/secret_items.h"
#include "host/secure_storage/secure_storage_channel_handler.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace lirva::host::platform {
namespace {

using secure_storage::MemorySecretItems;
using secure_storage::SecretItems;
using secure_storage::SecretItemsError;
using Kept = MusicTokenVault::Kept;

constexpr auto kLegacyFile = R"({"userToken": "legacy-token-3f9a", "storefront": "fr"})";

enum class VaultStore {
    present,
    // No secret store on this desktop.
    missing,
    // A store that refuses every call (locked, its prompt dismissed).
    failing,
};

class VaultFailingItems final : public SecretItems {
public:
    std::optional<QByteArray> read(const QString &) override { throw failure(); }
    void write(const QString &, const QByteArray &) override { throw failure(); }
    void remove(const QString &) override { throw failure(); }

private:
    static SecretItemsError failure() { return {SecretItemsError::Kind::failed, "refused"}; }
};

// The secret store's worker: one thread with its own event loop.
class VaultWorker {
public:
    VaultWorker() {
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }
    ~VaultWorker() {
        m_thread.quit();
        m_thread.wait();
    }
    [[nodiscard]] MusicTokenVault::Dispatch dispatch() {
        QObject *context = &m_context;
        return [context](std::function<void()> work) {
            QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
        };
    }

private:
    QThread m_thread;
    QObject m_context;
};

// One run of the program: the window's items over the desktop's store, and
// the vault over the settings file.
struct VaultRun {
    VaultRun(const std::shared_ptr<SecretItems> &store, const QString &path, VaultWorker &worker)
        : items(std::make_shared<secure_storage::RunMemorySecretItems>(
              store, std::vector<QString>{QStringLiteral("musicUserToken")}))
        , vault(MusicUserSettingsFile(path)) {
        vault.attach(items, worker.dispatch());
    }

    std::shared_ptr<SecretItems> items;
    MusicTokenVault vault;
};

struct VaultCase {
    const char *name;
    VaultStore store;
    // The settings file of an older version, with a token.
    bool legacyFile;
    // The first run keeps this token (through the dialog).
    const char *written;
    std::optional<Kept> kept;
    // What the first run reads, and the next one.
    std::optional<QString> firstRun;
    std::optional<QString> nextRun;
    // Whether the store holds a token afterwards, and the file one.
    bool storeHoldsToken;
    bool fileHoldsToken;
};

class MusicTokenVaultTable : public ::testing::TestWithParam<VaultCase> {};

TEST_P(MusicTokenVaultTable, KeepsTheTokenOnlyWhereItBelongs) {
    const VaultCase &c = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lirva/music-service.json"));
    auto memory = std::make_shared<MemorySecretItems>();
    memory->setUnavailable(c.store == VaultStore::missing);
    std::shared_ptr<SecretItems> store = memory;
    if (c.store == VaultStore::failing) {
        store = std::make_shared<VaultFailingItems>();
    }
    if (c.legacyFile) {
        const MusicUserSettingsFile file(path);
        ASSERT_TRUE(file.write(*MusicUserSettingsFile::parse(kLegacyFile)));
    }
    VaultWorker worker;
    {
        VaultRun run(store, path, worker);
        if (c.written != nullptr) {
            EXPECT_EQ(run.vault.write(QString::fromLatin1(c.written)), c.kept);
        }
        EXPECT_EQ(run.vault.read(), c.firstRun);
        // A store that fails is still a store: a token it takes is remembered.
        EXPECT_EQ(run.vault.remembers(), c.store != VaultStore::missing);
    }
    {
        VaultRun restarted(store, path, worker);
        EXPECT_EQ(restarted.vault.read(), c.nextRun);
    }
    if (c.store != VaultStore::failing) {
        EXPECT_EQ(memory->read(QStringLiteral("musicUserToken")).has_value(), c.storeHoldsToken);
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(bytes.contains("legacy-token-3f9a"), c.fileHoldsToken);
        EXPECT_FALSE(bytes.contains("dialog-token"));
        // The storefront stays where it was, and the file its owner's.
        if (c.legacyFile) {
            EXPECT_EQ(MusicUserSettingsFile(path).read().settings.storefront, QStringLiteral("fr"));
        }
        EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                  0);
    } else {
        EXPECT_FALSE(c.fileHoldsToken);
    }
}

INSTANTIATE_TEST_SUITE_P(
    MusicTokenVault, MusicTokenVaultTable,
    ::testing::Values(VaultCase{"nothingKept", VaultStore::present, false, nullptr, std::nullopt,
                                std::nullopt, std::nullopt, false, false},
                      VaultCase{"storeKeepsItAcrossRuns", VaultStore::present, false,
                                "dialog-token", Kept::remembered, QStringLiteral("dialog-token"),
                                QStringLiteral("dialog-token"), true, false},
                      VaultCase{"noStoreKeepsItForTheRun", VaultStore::missing, false,
                                "dialog-token", Kept::forThisRun, QStringLiteral("dialog-token"),
                                std::nullopt, false, false},
                      VaultCase{"oldFileMovesIntoTheStore", VaultStore::present, true, nullptr,
                                std::nullopt, QStringLiteral("legacy-token-3f9a"),
                                QStringLiteral("legacy-token-3f9a"), true, false},
                      // Never left in the file: without a store it lives for this run.
                      VaultCase{"oldFileWithoutAStore", VaultStore::missing, true, nullptr,
                                std::nullopt, QStringLiteral("legacy-token-3f9a"), std::nullopt,
                                false, false},
                      // A store that fails loses nothing: the file stays until it works.
                      VaultCase{"oldFileWithAFailingStore", VaultStore::failing, true, nullptr,
                                std::nullopt, QStringLiteral("legacy-token-3f9a"),
                                QStringLiteral("legacy-token-3f9a"), false, true},
                      // A new token replaces an old file's one, which leaves the file.
                      VaultCase{"newTokenOverAnOldFile", VaultStore::present, true, "dialog-token",
                                Kept::remembered, QStringLiteral("dialog-token"),
                                QStringLiteral("dialog-token"), true, false}),
    [](const ::testing::TestParamInfo<VaultCase> &info) { return std::string(info.param.name); });

// Signing out deletes the item through the app's secret-storage channel;
// the host's vault then has no token, with or without a store.
class MusicTokenVaultSignOut : public ::testing::TestWithParam<VaultStore> {};

TEST_P(MusicTokenVaultSignOut, TheChannelsDeleteLeavesNoToken) {
    QTemporaryDir folder;
    auto store = std::make_shared<MemorySecretItems>();
    store->setUnavailable(GetParam() == VaultStore::missing);
    VaultWorker worker;
    VaultRun run(store, folder.filePath(QStringLiteral("music-service.json")), worker);
    (void)run.vault.write(QStringLiteral("dialog-token"));
    ASSERT_EQ(run.vault.read(), QStringLiteral("dialog-token"));

    const toolkit::MethodResult result = secure_storage::SecureStorageChannelHandler::handle(
        *run.items,
        toolkit::MethodCall{QStringLiteral("delete"), toolkit::Value{{"key", "musicUserToken"}}});
    ASSERT_TRUE(std::holds_alternative<toolkit::Value>(result));
    EXPECT_EQ(run.vault.read(), std::nullopt);
    EXPECT_EQ(store->size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(MusicTokenVault, MusicTokenVaultSignOut,
                         ::testing::Values(VaultStore::present, VaultStore::missing),
                         [](const ::testing::TestParamInfo<VaultStore> &info) {
                             return info.param == VaultStore::present
                                        ? std::string("withAStore")
                                        : std::string("withoutAStore");
                         });

// The secret store's worker is gone (the window closed first): a call
// fails at once, as a store that did not answer, instead of waiting 20 s.
TEST(MusicTokenVault, AWorkerThatDropsTheJobEndsTheCallAtOnce) {
    QTemporaryDir folder;
    MusicTokenVault vault(MusicUserSettingsFile(folder.filePath(QStringLiteral("a.json"))));
    vault.attach(std::make_shared<MemorySecretItems>(), [](std::function<void()> work) {
        // Dropped unrun.
        work = nullptr;
    });
    EXPECT_EQ(vault.read(), std::nullopt);
    EXPECT_THROW((void)vault.write(QStringLiteral("dialog-token")), SecretItemsError);
    EXPECT_FALSE(vault.remembers());
}

TEST(MusicTokenVault, AStoredValueThatCannotGoIntoAHeaderIsNotUsed) {
    QTemporaryDir folder;
    auto store = std::make_shared<MemorySecretItems>();
    store->write(QStringLiteral("musicUserToken"), "two words");
    VaultWorker worker;
    VaultRun run(store, folder.filePath(QStringLiteral("music-service.json")), worker);
    EXPECT_EQ(run.vault.read(), std::nullopt);
}

} // namespace
} // namespace lirva::host::platform
