// Ratings outlive the program: a burst of song and artist ratings, the
// program killed with SIGKILL while the music service and the backend have
// answered none of them, and the program started again on the same files.
#include "app/services/cache_base/task_manager.h"
#include "tests/app/catalogue/artist_provider_test_support.h"
#include "tests/app/catalogue/song_provider_test_support.h"
#include "tests/support/child_test_environment.h"
#include "utils/spawn.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>

namespace lirva::app::catalogue {
namespace {

// The folder the child rates in; set only for the child.
constexpr auto kRatingKillFolder = "LIRVA_RATING_KILL_FOLDER";

struct BurstSong {
    const char *id;
    const char *isrc;
    int rating;
};

constexpr BurstSong kBurstSongs[] = {
    {"810", "USKILL0000001", 1}, {"811", "USKILL0000002", 1},  {"812", "USKILL0000003", -1},
    {"813", "USKILL0000004", 1}, {"814", "USKILL0000005", -1}, {"815", "USKILL0000006", 1},
};

struct BurstArtist {
    const char *id;
    int rating;
};

constexpr BurstArtist kBurstArtists[] = {{"art-81", 1}, {"art-82", -1}, {"art-83", 1}};

// The song and artist providers over the data folder, as the app makes them.
class RatingKillFixture : public SongProviderFixture {
protected:
    RatingKillFixture() {
        for (const BurstSong &song : kBurstSongs) {
            addSong(QString::fromLatin1(song.id), QString::fromLatin1(song.isrc));
        }
    }

    void TearDown() override {
        settle();
        settleArtists();
    }

    void openArtists() {
        artistDb = std::make_unique<cache::ArtistDriftManager>(dataFolder(), scheduler);
        ratingDb = std::make_unique<cache::ArtistRatingDriftManager>(dataFolder(), scheduler);
        artistRepository = std::make_unique<ArtistRepository>(
            *artistDb, *ratingDb, []() { return QStringLiteral("us"); }, logger,
            []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("user-1"); });
        artists = std::make_unique<ArtistProvider>(*artistRepository, artistStore, *catalog,
                                                   artistBackend, auth, logger);
    }

    void settleArtists() {
        if (!artists) {
            return;
        }
        ASSERT_TRUE(test::pumpUntil(
            [this]() {
                scheduler.advance(1);
                return artistRepository->artistCacheWritesInFlight() == 0 &&
                       artists->ratingChangesInFlight() == 0 && artists->detachedSyncs() == 0 &&
                       !artists->isSyncing();
            },
            scheduler));
    }

    ArtistProviderTestBackend artistBackend;
    ArtistStore artistStore;
    std::unique_ptr<cache::DriftManager> artistDb;
    std::unique_ptr<cache::DriftManager> ratingDb;
    std::unique_ptr<ArtistRepository> artistRepository;
    std::unique_ptr<ArtistProvider> artists;
};

// The program being killed: it rates the burst, and once every song's write
// has reached the music service (which never answers) and every artist's
// rating was taken, it says "rated" and waits for its end.
class RatingKillChild : public RatingKillFixture {};

TEST_F(RatingKillChild, RatesABurstAndWaitsToBeKilled) {
    if (!qEnvironmentVariableIsSet(kRatingKillFolder)) {
        GTEST_SKIP() << "run by RatingKillTest as the program it kills";
    }
    moveTo(qEnvironmentVariable(kRatingKillFolder));
    openArtists();
    holdWrites = true;
    artistBackend.gate = std::make_shared<utils::SharedCompletion<bool>>();
    int artistsTaken = 0;
    auto rateArtist = [](ArtistProvider &provider, QString id, int value,
                         int *taken) -> QCoro::Task<void> {
        co_await provider.setRatingAsync(id, value);
        ++*taken;
    };
    for (const BurstSong &song : kBurstSongs) {
        const QString id = QString::fromLatin1(song.id);
        const QString isrc = QString::fromLatin1(song.isrc);
        utils::spawn(song.rating == 1 ? provider->ratings().setLikeAsync(id, isrc)
                                      : provider->ratings().setDisLikeAsync(id, isrc));
    }
    for (const BurstArtist &artist : kBurstArtists) {
        utils::spawn(
            rateArtist(*artists, QString::fromLatin1(artist.id), artist.rating, &artistsTaken));
    }
    ASSERT_TRUE(test::pumpUntil(
        [this, &artistsTaken]() {
            scheduler.advance(1);
            return held.size() == static_cast<qsizetype>(std::size(kBurstSongs)) &&
                   artistsTaken == static_cast<int>(std::size(kBurstArtists));
        },
        scheduler));
    std::fputs("rated\n", stdout);
    std::fflush(stdout);
    // Killed here; a child left alone fails rather than pass.
    EXPECT_FALSE(test::pumpUntil([]() { return false; }, scheduler));
}

class RatingKillTest : public RatingKillFixture {};

TEST_F(RatingKillTest, EveryRatingOfABurstShowsAndReachesTheServicesAfterSigkill) {
    if (qEnvironmentVariableIsSet(kRatingKillFolder)) {
        GTEST_SKIP() << "the child runs only RatingKillChild";
    }
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    QProcess child;
    QProcessEnvironment environment = test::childTestEnvironment();
    environment.insert(QString::fromLatin1(kRatingKillFolder), data.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RatingKillChild.*")});
    ASSERT_TRUE(child.waitForStarted(10'000));
    QByteArray said;
    while (!said.contains("rated\n")) {
        ASSERT_TRUE(child.waitForReadyRead(60'000))
            << "the child stopped before rating: " << said.toStdString()
            << child.readAllStandardError().toStdString();
        said += child.readAllStandardOutput();
    }
    child.kill(); // SIGKILL: nothing is flushed, closed or finished
    ASSERT_TRUE(child.waitForFinished(10'000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

    // Started again on the same files, the services answering.
    moveTo(data.path());
    openArtists();
    // What the app does once the song provider is made, and home at start.
    drive(provider->ratings().resumeUnsavedRatingsAsync());
    drive(artists->updateArtistsAsync());
    settle();
    settleArtists();

    for (const BurstSong &song : kBurstSongs) {
        const QString id = QString::fromLatin1(song.id);
        const QString isrc = QString::fromLatin1(song.isrc);
        EXPECT_EQ(provider->ratings().personalRating(isrc, id), song.rating) << song.id;
        EXPECT_TRUE(writes.contains(id + u'=' + QString::number(song.rating)))
            << song.id << " never reached the music service: " << writes.join(u',').toStdString();
    }
    std::map<QString, int> synced;
    for (const ArtistProviderTestBackend::Sent &sent : artistBackend.sent) {
        for (const apple::ArtistRatingChange &change : sent.operations) {
            synced[change.artistId] = change.action == QStringLiteral("add") ? change.rating : 0;
        }
    }
    for (const BurstArtist &artist : kBurstArtists) {
        const QString id = QString::fromLatin1(artist.id);
        EXPECT_EQ(artists->getRating(id), artist.rating) << artist.id;
        EXPECT_EQ(synced[id], artist.rating) << artist.id << " never reached the backend";
    }

    // The backend's queue sends every song rating on its next run.
    services::cache_base::TaskManager queue(
        *taskDb, scheduler,
        [this]() -> services::cache_base::RatingSender * { return provider.get(); }, &logger);
    drive(queue.runRatingStepAsync());
    std::map<QString, int> received;
    for (const nlohmann::ordered_json &body : backend.bodies) {
        for (const nlohmann::ordered_json &row : body["data"]) {
            received[QString::fromStdString(row["isrc"].get<std::string>())] =
                row["rating"].get<int>();
        }
    }
    for (const BurstSong &song : kBurstSongs) {
        EXPECT_EQ(received[QString::fromLatin1(song.isrc)], song.rating)
            << song.isrc << " never reached the backend";
    }
}

// A rating left unsaved by one account is never sent for another that signs
// in on the same computer; it waits for its own account.
TEST_F(RatingKillTest, AnUnsavedRatingIsSavedAgainOnlyForTheAccountThatGaveIt) {
    if (qEnvironmentVariableIsSet(kRatingKillFolder)) {
        GTEST_SKIP() << "the child runs only RatingKillChild";
    }
    services::cache_base::TaskSaver::UnsavedRating rating{
        QStringLiteral("USKILL0000001"), QStringLiteral("810"), 1, QStringLiteral("account-a")};
    (void)drive(taskSaver->keepUnsavedRating(rating, 1));

    auth.account = QStringLiteral("account-b");
    drive(provider->ratings().resumeUnsavedRatingsAsync());
    settle();
    EXPECT_FALSE(writes.contains(QStringLiteral("810=1"))) << writes.join(u',').toStdString();

    auth.account = QStringLiteral("account-a");
    drive(provider->ratings().resumeUnsavedRatingsAsync());
    settle();
    EXPECT_TRUE(writes.contains(QStringLiteral("810=1"))) << writes.join(u',').toStdString();
}

} // namespace
} // namespace lirva::app::catalogue
