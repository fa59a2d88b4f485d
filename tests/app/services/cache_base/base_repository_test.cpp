/*
 * Runs a small repository of playlists over a real cache database in a temporary folder, with a
 * virtual clock. The tests put JSON objects in, either through the repository or straight into the
 * cache, and read them back as typed items. Entries are keyed by storefront and id, and an entry
 * that is absent, expired or cannot be converted comes back as a miss, not as an error. Each
 * asynchronous call is run to its end before its result is compared.
 */
#include "app/services/cache_base/base_repository.h"

#include "cache/drift_manager.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace lirva::app::services::cache_base {
namespace {

using test::runTask;
using Json = nlohmann::ordered_json;

// Comparison covers all three fields, so a test that compares whole items also checks the
// storefront.
struct Playlist {
    QString id;
    QString name;
    QString storefront;
    friend bool operator==(const Playlist &, const Playlist &) = default;
};

class FixedStorefront final : public SelectedStorefront {
public:
    QString id = QStringLiteral("us");
    [[nodiscard]] QString selectedStorefrontId() const override { return id; }
};

class PlaylistRepository final : public BaseRepository<Playlist> {
public:
    using BaseRepository::BaseRepository;

protected:
    // The storefront is taken from the argument, since the stored object does not hold one. The
    // throw stands for an object the repository cannot use; the tests expect it to end as a miss
    // and not to reach the caller.
    [[nodiscard]] Playlist fromMap(const Json &map, const QString &storefrontId) const override {
        if (!map.contains("name")) {
            throw std::runtime_error("playlist without name");
        }
        return Playlist{QString::fromStdString(map.at("id").get<std::string>()),
                        QString::fromStdString(map.at("name").get<std::string>()), storefrontId};
    }
};

class BaseRepositoryTest : public ::testing::Test {
protected:
    // Entries live for six days, 518,400 seconds. The folder, pool, scheduler and storefront are
    // declared ahead of the cache and the repository, which are built from them and destroyed
    // before them.
    BaseRepositoryTest()
        : m_cache(std::make_unique<cache::CacheDatabase>(QStringLiteral("playlistDetail"),
                                                         m_dir.path(), m_pool),
                  std::chrono::seconds(6 * 24 * 3600), m_scheduler)
        , m_repository(m_cache, m_storefront) {}

    // Writes past the repository, under the key it is expected to look up: storefront "de" and id
    // "pl.1" give "de.pl.1".
    void store(const QString &storefront, const QString &id, const QString &name) {
        runTask(m_cache.putItemAsync(storefront + QLatin1Char('.') + id,
                                     Json{{"id", id.toStdString()}, {"name", name.toStdString()}}));
    }

    QTemporaryDir m_dir;
    cache::SharedIsolatePool m_pool;
    utils::VirtualScheduler m_scheduler;
    FixedStorefront m_storefront;
    cache::DriftManager m_cache;
    PlaylistRepository m_repository;
};

TEST_F(BaseRepositoryTest, SavedItemReadsBackUnderItsStorefront) {
    // The save is not awaited, yet the read after it must already find the item.
    m_repository.saveCacheAsync(QStringLiteral("pl.1"), QStringLiteral("us"),
                                Json{{"id", "pl.1"}, {"name", "Mix"}});
    const auto item = runTask(m_repository.getCacheAsync(QStringLiteral("pl.1")));
    EXPECT_EQ(item,
              (Playlist{QStringLiteral("pl.1"), QStringLiteral("Mix"), QStringLiteral("us")}));
    EXPECT_TRUE(runTask(m_cache.containsKeyAsync(QStringLiteral("us.pl.1"))));
}

TEST_F(BaseRepositoryTest, ItemOfAnotherStorefrontIsAMiss) {
    store(QStringLiteral("de"), QStringLiteral("pl.1"), QStringLiteral("Mix"));
    // Without a storefront argument the selected one applies, here "us", so the entry under "de"
    // is not found until it is named.
    EXPECT_EQ(runTask(m_repository.getCacheAsync(QStringLiteral("pl.1"))), std::nullopt);
    EXPECT_TRUE(runTask(m_repository.getCacheAsync(QStringLiteral("pl.1"), QStringLiteral("de")))
                    .has_value());
}

TEST_F(BaseRepositoryTest, BatchLooksEachDistinctIdUpOnceKeepingOrder) {
    store(QStringLiteral("us"), QStringLiteral("b"), QStringLiteral("B"));
    store(QStringLiteral("us"), QStringLiteral("a"), QStringLiteral("A"));
    store(QStringLiteral("de"), QStringLiteral("c"), QStringLiteral("C"));
    // Of a, x, b, a, c the second a is dropped; a and b are found, x was never stored and c exists
    // only under "de". Storing b before a shows that the order comes from the request.
    const CacheGeneric<Playlist> result = runTask(m_repository.getFromCacheAsync(
        {QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("b"), QStringLiteral("a"),
         QStringLiteral("c")}));
    ASSERT_EQ(result.items.size(), 2u);
    EXPECT_EQ(result.items[0].id, QStringLiteral("a"));
    EXPECT_EQ(result.items[1].id, QStringLiteral("b"));
    EXPECT_EQ(result.missingIds, (QStringList{QStringLiteral("x"), QStringLiteral("c")}));
}

TEST_F(BaseRepositoryTest, EmptyBatchAnswersEmpty) {
    const CacheGeneric<Playlist> result = runTask(m_repository.getFromCacheAsync({}));
    EXPECT_TRUE(result.items.empty());
    EXPECT_TRUE(result.missingIds.isEmpty());
}

TEST_F(BaseRepositoryTest, RejectedObjectIsAMissAndStaysStored) {
    // Valid JSON without a name, so the conversion throws. Both the single and the batch read must
    // turn that into a miss and leave the row alone.
    runTask(m_cache.putItemAsync(QStringLiteral("us.bad"), Json{{"id", "bad"}}));
    EXPECT_EQ(runTask(m_repository.getCacheAsync(QStringLiteral("bad"))), std::nullopt);
    const auto batch = runTask(m_repository.getFromCacheAsync({QStringLiteral("bad")}));
    EXPECT_EQ(batch.missingIds, QStringList{QStringLiteral("bad")});
    EXPECT_TRUE(runTask(m_cache.containsKeyAsync(QStringLiteral("us.bad"))));
}

TEST_F(BaseRepositoryTest, ExpiredEntryIsAMissAndIsDeletedByTheRead) {
    store(QStringLiteral("us"), QStringLiteral("old"), QStringLiteral("Old"));
    // Six days in milliseconds plus two seconds, 518,402,000, just past the lifetime.
    m_scheduler.advance(6LL * 24 * 3600 * 1000 + 2000);
    EXPECT_EQ(runTask(m_repository.getCacheAsync(QStringLiteral("old"))), std::nullopt);
    // Asks the cache itself, because a miss from the repository would not show whether the row is
    // gone.
    EXPECT_FALSE(runTask(m_cache.getStringItemAsync(QStringLiteral("us.old"), false)).has_value());
}

} // namespace
} // namespace lirva::app::services::cache_base
