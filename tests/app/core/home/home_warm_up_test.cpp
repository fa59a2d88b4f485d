/*
 * Checks when the work after the first home page runs, in which order, and when the upload of
 * recent songs is done for good. The harness fills every dependency with a recorder that notes a
 * job's name and the virtual time, as in "feed@11000". A test sets the harness fields, calls
 * make() and start(), then advances the scheduler, so many seconds of waiting pass without real
 * delay. The upload tests then look at the posted songs and at how often the synced mark was set.
 */
#include "app/core/home/home_warm_up.h"

#include "app/apple/common/resource_json.h"
#include "tests/support/recording_logger.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

namespace lirva::app::core::home {
namespace {

// The id serves as the name too. A null isrc leaves the attribute out altogether, which is not the
// same as an empty one.
apple::SongPtr homeWarmUpSong(const char *id, const char *isrc) {
    utils::Json map{{"id", id}, {"type", "songs"}, {"attributes", {{"name", id}}}};
    if (isrc != nullptr) {
        map["attributes"]["isrc"] = isrc;
    }
    return apple::Song::fromMap(map, {});
}

// Records when each job ran on the virtual clock.
struct WarmUpHarness {
    utils::VirtualScheduler scheduler;
    test::RecordingLogger logger;
    QStringList ran;
    bool synced = false;
    bool environmentTest = false;
    int setSynced = 0;
    QSet<QString> known;
    std::optional<std::vector<apple::SongPtr>> recents;
    QStringList posted;
    int artistLoadMs = 0;

    // The returned coroutine lambda holds the harness pointer and a copy of the name, so the
    // lambda object must stay alive while its coroutine runs.
    std::function<QCoro::Task<void>()> job(const QString &name) {
        return [this, name]() -> QCoro::Task<void> {
            ran << name + QLatin1Char('@') + QString::number(scheduler.monotonicMs());
            co_return;
        };
    }

    // The jobs capture this harness by pointer, so it must stay in place and outlive the
    // HomeWarmUp. environmentTest is copied here and has to be set before the call, while synced,
    // known, recents and artistLoadMs are read when their function runs.
    HomeWarmUp make() {
        HomeWarmUpDeps deps;
        deps.scheduler = &scheduler;
        deps.logger = &logger;
        deps.testEnvironment = environmentTest;
        deps.jobs.loadRecents = job(QStringLiteral("recents"));
        deps.jobs.loadLibrary = job(QStringLiteral("library"));
        deps.jobs.loadArtistRatings = [this]() -> QCoro::Task<void> {
            // Noted before the sleep, so the entry gives the start of the load; artistLoadMs then
            // decides when it ends.
            ran << QStringLiteral("artists@") + QString::number(scheduler.monotonicMs());
            co_await scheduler.sleepAsync(artistLoadMs);
        };
        deps.jobs.loadGenres = [this]() {
            ran << QStringLiteral("genres@") + QString::number(scheduler.monotonicMs());
        };
        deps.jobs.updateArtists = job(QStringLiteral("artistSync"));
        deps.jobs.loadFeed = job(QStringLiteral("feed"));
        deps.upload.librarySynced = [this]() { return synced; };
        // Counted and not stored as a flag, so a test can tell one mark from none or from several.
        // It does not change synced.
        deps.upload.setLibrarySynced = [this]() { ++setSynced; };
        deps.upload.storefront = []() { return QStringLiteral("us"); };
        deps.upload.recentSongs =
            [this]() -> QCoro::Task<std::optional<std::vector<apple::SongPtr>>> {
            ran << QStringLiteral("upload@") + QString::number(scheduler.monotonicMs());
            co_return recents;
        };
        deps.upload.knownKeys = [this]() { return known; };
        deps.upload.postRecent = [this](apple::SongPtr song,
                                        QString storefront) -> QCoro::Task<void> {
            posted << song->id.value_or(QString()) + QLatin1Char('/') + storefront +
                          QLatin1Char('@') + QString::number(scheduler.monotonicMs());
            co_return;
        };
        return HomeWarmUp(std::move(deps));
    }
};

TEST(HomeWarmUpTest, TheFirstHomeSchedulesTheSixJobsAtTheirTimesAndASecondNothing) {
    WarmUpHarness harness;
    HomeWarmUp warmUp = harness.make();
    EXPECT_TRUE(warmUp.start());
    EXPECT_FALSE(warmUp.start());
    // Nothing runs before the first frame can be drawn.
    harness.scheduler.runPending();
    EXPECT_TRUE(harness.ran.isEmpty());
    harness.scheduler.advance(20'000);
    // The first steps come 16 ms apart: 16, 32, 48 and 64. Genres share 48 with the artists
    // because the artist load takes 0 ms here. The feed and the upload have their own times, 11 s
    // and 15 s.
    EXPECT_EQ(harness.ran, (QStringList{"recents@16", "library@32", "artists@48", "genres@48",
                                        "artistSync@64", "feed@11000", "upload@15000"}));
    EXPECT_EQ(harness.logger.count(QStringLiteral("finish updateArtistsAsync")), 1);
    EXPECT_EQ(harness.logger.count(QStringLiteral("finish feed loadAlbumsAsync")), 1);
}

TEST(HomeWarmUpTest, TheGenresLoadWaitsForTheArtistRatings) {
    WarmUpHarness harness;
    harness.artistLoadMs = 500;
    HomeWarmUp warmUp = harness.make();
    warmUp.start();
    harness.scheduler.advance(100);
    EXPECT_TRUE(harness.ran.contains(QStringLiteral("artists@48")));
    EXPECT_FALSE(harness.ran.join(u',').contains(QStringLiteral("genres")));
    harness.scheduler.advance(500);
    // The artist load starts at 48 and takes 500 ms, so genres follow at 548, inside the 600 ms
    // advanced so far.
    EXPECT_TRUE(harness.ran.contains(QStringLiteral("genres@548")));
}

struct UploadGate {
    const char *name;
    bool synced;
    bool environmentTest;
    bool scheduled;
};

class HomeWarmUpUploadGate : public ::testing::TestWithParam<UploadGate> {};

TEST_P(HomeWarmUpUploadGate, TheUploadIsScheduledOnlyOnceAndNeverInTests) {
    const UploadGate &c = GetParam();
    WarmUpHarness harness;
    harness.synced = c.synced;
    harness.environmentTest = c.environmentTest;
    HomeWarmUp warmUp = harness.make();
    warmUp.start();
    harness.scheduler.advance(20'000);
    // 20 s is well past the upload's 15 s, so a missing entry means it was not scheduled, not that
    // it is still due.
    EXPECT_EQ(harness.ran.contains(QStringLiteral("upload@15000")), c.scheduled);
}

INSTANTIATE_TEST_SUITE_P(Gates, HomeWarmUpUploadGate,
                         ::testing::Values(UploadGate{"FirstRun", false, false, true},
                                           UploadGate{"AlreadySynced", true, false, false},
                                           UploadGate{"TestEnvironment", false, true, false}),
                         [](const ::testing::TestParamInfo<UploadGate> &info) {
                             return std::string(info.param.name);
                         });

// With no known keys every recent song would look unknown. Nothing is posted then, and the synced
// mark stays unset so that a later start can try again.
TEST(HomeWarmUpTest, EmptyKnownSongsPostNothingAndLeaveTheUploadForTheNextStart) {
    WarmUpHarness harness;
    harness.recents = std::vector<apple::SongPtr>{homeWarmUpSong("1", "QZAAA2400001")};
    HomeWarmUp warmUp = harness.make();
    warmUp.start();
    harness.scheduler.advance(20'000);
    EXPECT_TRUE(harness.posted.isEmpty());
    EXPECT_EQ(harness.setSynced, 0);
}

TEST(HomeWarmUpTest, PostsOnlyUnknownSongsOneAtATimeThreeHundredMillisecondsApart) {
    WarmUpHarness harness;
    harness.known = {QStringLiteral("QZAAA2400001")};
    // The first ISRC differs from the known key in case and has spaces around it, yet must count
    // as the same song; only a and b are left to post.
    harness.recents = std::vector<apple::SongPtr>{homeWarmUpSong("known", " qzaaa2400001 "),
                                                  homeWarmUpSong("a", "QZAAA2400002"),
                                                  homeWarmUpSong("b", "QZAAA2400003")};
    HomeWarmUp warmUp = harness.make();
    warmUp.start();
    harness.scheduler.advance(15'000);
    EXPECT_EQ(harness.posted, QStringList{"a/us@15000"});
    EXPECT_EQ(harness.setSynced, 0);
    harness.scheduler.advance(300);
    EXPECT_EQ(harness.posted, (QStringList{"a/us@15000", "b/us@15300"}));
    // The pause follows the last post too, then the installation is synced.
    EXPECT_EQ(harness.setSynced, 0);
    // Song a goes out at 15000 and b at 15300, so the mark comes at 15600, after the second pause.
    harness.scheduler.advance(300);
    EXPECT_EQ(harness.setSynced, 1);
}

// recents stays nullopt, so there is nothing to compare. The known keys are filled on purpose:
// without them the upload would stop early and leave the mark unset.
TEST(HomeWarmUpTest, NoRecentSongsStillMarkTheInstallationSynced) {
    WarmUpHarness harness;
    harness.known = {QStringLiteral("QZAAA2400001")};
    HomeWarmUp warmUp = harness.make();
    warmUp.start();
    harness.scheduler.advance(20'000);
    EXPECT_TRUE(harness.posted.isEmpty());
    EXPECT_EQ(harness.setSynced, 1);
}

} // namespace
} // namespace lirva::app::core::home
