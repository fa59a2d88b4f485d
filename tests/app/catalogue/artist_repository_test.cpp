#include "app/catalogue/artist_repository.h"
#include "cache/feature_databases.h"
#include "tests/support/run_task.h"
#include "utils/logger.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace lirva::app::catalogue {
namespace {

using Json = nlohmann::ordered_json;
using test::runTask;

class ArtistRepositoryTestLogger final : public utils::Logger {
public:
    [[nodiscard]] QString name() const override { return QStringLiteral("flowArtist"); }
    void log(const utils::LogRecord &record) override { lines.push_back(record.message); }
    QStringList lines;
    void setLogLevel(utils::LogLevel) override {}
};

// A rating store over a real "artistRating" database in a temporary folder;
// `reopen` starts over on the same file, as after a restart.
class ArtistRepositoryTest : public ::testing::Test {
protected:
    ArtistRepositoryTest() { reopen(); }

    void reopen() {
        repository.reset();
        if (db) {
            runTask(db->close());
        }
        db = std::make_unique<cache::ArtistRatingDriftManager>(folder.path(), scheduler);
        repository = std::make_unique<ArtistRepository>(
            *db, *db, []() { return QStringLiteral("us"); }, logger,
            [this]() -> QCoro::Task<std::optional<QString>> {
                // A copy: co_return moves from an lvalue it is given.
                std::optional<QString> current = userId;
                co_return current;
            });
    }

    std::optional<Json> stored(const QString &key) { return runTask(db->getItemAsync(key)); }
    void store(const QString &key, const Json &value) { runTask(db->putItemAsync(key, value)); }

    QStringList pendingIds() const {
        QStringList ids;
        for (const auto &change : repository->pendingChanges()) {
            ids.push_back(change.operationId);
        }
        return ids;
    }

    static Json change(const char *id, const char *artist, const char *action, int rating) {
        return {{"operationId", id},
                {"artistId", artist},
                {"action", action},
                {"rating", rating},
                {"storeFront", "us"}};
    }

    QTemporaryDir folder;
    utils::VirtualScheduler scheduler;
    ArtistRepositoryTestLogger logger;
    std::optional<QString> userId;
    std::unique_ptr<cache::DriftManager> db;
    std::unique_ptr<ArtistRepository> repository;
};

TEST_F(ArtistRepositoryTest, RatingsAndPendingChangesSurviveARestart) {
    runTask(repository->load());
    runTask(repository->setRatingAsync(QStringLiteral("a1"), 1));
    runTask(repository->setRatingAsync(QStringLiteral("a2"), -1));
    reopen();
    runTask(repository->load());
    EXPECT_EQ(repository->getRating(QStringLiteral("a1")), 1);
    EXPECT_EQ(repository->getRating(QStringLiteral("a2")), -1);
    EXPECT_EQ(repository->pendingChanges().size(), 2U);
    EXPECT_EQ(repository->getRating(std::nullopt), 0);
}

TEST_F(ArtistRepositoryTest, LikeThenNoneQueuesAddAndRemove) {
    runTask(repository->setRatingAsync(QStringLiteral("a1"), 1));
    runTask(repository->setRatingAsync(QStringLiteral("a1"), 0));
    const auto pending = repository->pendingChanges();
    ASSERT_EQ(pending.size(), 2U);
    EXPECT_EQ(pending[0].action, QStringLiteral("add"));
    EXPECT_EQ(pending[0].rating, 1);
    EXPECT_EQ(pending[1].action, QStringLiteral("remove"));
    EXPECT_EQ(pending[1].rating, 1);
    EXPECT_EQ(repository->getRating(QStringLiteral("a1")), 0);
    // Values outside 1, 0, -1 are ignored.
    runTask(repository->setRatingAsync(QStringLiteral("a1"), 2));
    EXPECT_EQ(repository->pendingChanges().size(), 2U);
}

TEST_F(ArtistRepositoryTest, LegacyCachesAreImportedOnceDislikesFirst) {
    store(QStringLiteral("-1"), Json{{"data", {{{"id", "x"}, {"rating", -1}}}}});
    store(QStringLiteral("1"),
          Json{{"data", {{{"id", "ignored"}}}},
               {"results", {{{"id", "x"}, {"rating", 1}}, {{"id", 7}, {"rating", "1"}}}}});
    runTask(repository->load());
    EXPECT_EQ(repository->getRating(QStringLiteral("x")), -1);
    EXPECT_EQ(repository->getRating(QStringLiteral("7")), 1);
    EXPECT_EQ(repository->getRating(QStringLiteral("ignored")), 0);
    EXPECT_EQ(repository->legacyRatings().size(), 2U);
    ASSERT_TRUE(stored(QStringLiteral("artist-rating-legacy-imported-v2")).has_value());

    // Another scope without a document does not import again.
    userId = QStringLiteral("user-1");
    runTask(db->deleteItemAsync(QStringLiteral("artist-rating-sync-v2:device")));
    runTask(repository->ensureScope());
    EXPECT_EQ(repository->getRating(QStringLiteral("x")), 0);
    EXPECT_TRUE(stored(QStringLiteral("artist-rating-sync-v2:user-1")).has_value());
}

TEST_F(ArtistRepositoryTest, DeviceDocumentIsMergedIntoTheUsersOnSignIn) {
    store(QStringLiteral("artist-rating-sync-v2:device"),
          Json{{"ratings", {{{"id", "d"}, {"rating", 1}, {"storeFront", "us"}}}},
               {"pending", {change("a", "d", "add", 1), change("b", "e", "add", -1)}}});
    store(QStringLiteral("artist-rating-sync-v2:user-1"),
          Json{{"pending", {change("b", "e", "add", -1), change("c", "f", "add", 1)}}});
    userId = QStringLiteral("user-1");
    runTask(repository->load());
    EXPECT_EQ(pendingIds(),
              (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_EQ(repository->getRating(QStringLiteral("d")), 1);
    EXPECT_FALSE(stored(QStringLiteral("artist-rating-sync-v2:device")).has_value());
}

TEST_F(ArtistRepositoryTest, StoredRatingsOutsideLikeAndDislikeAreDropped) {
    store(QStringLiteral("artist-rating-sync-v2:device"),
          Json{{"ratings",
                {{{"id", "zero"}, {"rating", 0}},
                 {{"id", "five"}, {"rating", 5}},
                 {{"id", "ok"}, {"rating", -1}}}},
               // A remove of the other value leaves the stored rating.
               {"pending", {change("r", "ok", "remove", 1)}}});
    runTask(repository->load());
    EXPECT_EQ(repository->getAll().size(), 1U);
    EXPECT_EQ(repository->getRating(QStringLiteral("ok")), -1);
}

TEST_F(ArtistRepositoryTest, DamagedPendingChangeIsDroppedAloneAndTheRestLoads) {
    store(QStringLiteral("artist-rating-sync-v2:device"),
          Json{{"ratings", Json::array()},
               {"pending",
                {change("a", "x", "add", 1), change("bad", "y", "like", 1),
                 change("c", "z", "add", -1)}},
               {"legacy", {{{"id", "l"}, {"rating", 1}}}}});
    runTask(repository->load());
    EXPECT_EQ(pendingIds(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(repository->getRating(QStringLiteral("z")), -1);
    EXPECT_EQ(repository->legacyRatings().size(), 1U);
    // The next write keeps everything that loaded.
    runTask(repository->setRatingAsync(QStringLiteral("w"), 1));
    const auto document = stored(QStringLiteral("artist-rating-sync-v2:device"));
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ((*document)["pending"].size(), 3U);
    EXPECT_EQ((*document)["legacy"].size(), 1U);
}

TEST_F(ArtistRepositoryTest, FailedLoadNeverOverwritesTheSavedDocument) {
    // A legacy cache that is not an object fails the load part way.
    store(QStringLiteral("-1"), Json{{"data", {{{"id", "x"}, {"rating", -1}}}}});
    runTask(db->putStringItemAsync(QStringLiteral("1"), QStringLiteral("[1,2]")));
    runTask(repository->load());
    EXPECT_THROW(runTask(repository->setRatingAsync(QStringLiteral("w"), 1)), std::exception);
    EXPECT_FALSE(stored(QStringLiteral("artist-rating-sync-v2:device")).has_value());
    EXPECT_FALSE(stored(QStringLiteral("artist-rating-legacy-imported-v2")).has_value());
}

} // namespace
} // namespace lirva::app::catalogue
