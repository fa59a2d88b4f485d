#include "app/catalogue/song_di.h"

#include "app/base/di/service_container.h"
#include "app/catalogue/artist_provider.h"
#include "app/catalogue/artist_rating_sync.h"
#include "app/catalogue/artist_repository.h"
#include "app/catalogue/artist_store.h"
#include "app/services/reporting/analytic_service.h"
#include "tests/app/catalogue/song_provider_test_support.h"
#include "tests/app/services/reporting/recording_backends.h"
#include "utils/logger_di.h"

namespace lirva::app::catalogue {
namespace {

// Answers a sync with no response, so artist ratings stay as they were written locally.
class SongDiTestArtistBackend final : public catalogue::ArtistRatingBackend {
public:
    QCoro::Task<std::optional<catalogue::ArtistRatingSyncResponse>>
    syncArtistRatingsAsync(std::vector<apple::ArtistRatingChange>,
                           std::vector<apple::ArtistRating>) override {
        co_return std::nullopt;
    }
};

// The registrations as the app makes them, with the sign-in state, the
// backend, the rating queue and the artist feature stood in for.
class SongDiTest : public services::network::ApisServicesFixture {
protected:
    // The order matters: what the song scope resolves from the container is registered first, the
    // scope itself follows, and allReady completes whatever start-up is asynchronous.
    SongDiTest() {
        container.registerSingleton<auth::AuthStoreReader>(auth);
        container.registerSingleton<apple::SongRatingBackend>(backend);
        taskDb = std::make_shared<cache::TaskDriftManager>(folder.path(), scheduler);
        container.registerSingleton(
            std::make_shared<services::cache_base::TaskSaver>(*taskDb, scheduler));
        artistDb = std::make_unique<cache::ArtistDriftManager>(folder.path(), scheduler);
        ratingDb = std::make_unique<cache::ArtistRatingDriftManager>(folder.path(), scheduler);
        // The repository is fixed to the "us" storefront by the first callback, and the second one
        // yields no value.
        artistRepository = std::make_unique<catalogue::ArtistRepository>(
            *artistDb, *ratingDb, []() { return QStringLiteral("us"); }, logger,
            []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
        container.registerSingleton(std::make_shared<catalogue::ArtistProvider>(
            *artistRepository, artistStore,
            *service<services::network::CatalogAppleHttpsService>("_catalogAppleHttpsService"),
            artistBackend, *auth, logger));
        SongDi(folder.path()).registerServiceBaseScope(container, base::di::Environment::test);
        test::runTask(container.allReady());
    }
    // The provider replays the last run's unsaved ratings when it is made:
    // that read of the task store ends before the store goes with the test.
    ~SongDiTest() override {
        // Asking for the provider would build it, so a test that never used it skips the wait and
        // does not start a replay during tear-down.
        if (container.isBuilt<SongProvider>()) {
            const std::shared_ptr<SongProvider> provider = SongDi::provider(container);
            (void)test::pumpUntil(
                [this, &provider]() {
                    // Saves may wait on the manual scheduler, so time moves on with each poll
                    // until the count of saves in flight is zero.
                    scheduler.advance(1);
                    return provider->ratings().ratingSavesInFlight() == 0;
                },
                scheduler);
        }
    }

    // Members are destroyed in reverse order. The folder stands first so that the databases below
    // are gone before their directory is removed, and the repository stands last so that it goes
    // before the two databases it reads.
    QTemporaryDir folder;
    services::network::ApisServicesTestLogger logger;
    std::shared_ptr<SongProviderTestAuth> auth = std::make_shared<SongProviderTestAuth>();
    std::shared_ptr<SongProviderTestBackend> backend = std::make_shared<SongProviderTestBackend>();
    SongDiTestArtistBackend artistBackend;
    catalogue::ArtistStore artistStore;
    std::shared_ptr<cache::DriftManager> taskDb;
    std::unique_ptr<cache::DriftManager> artistDb;
    std::unique_ptr<cache::DriftManager> ratingDb;
    std::unique_ptr<catalogue::ArtistRepository> artistRepository;
};

TEST_F(SongDiTest, OneProviderServesTheAppAndTheRatingQueue) {
    const std::shared_ptr<SongProvider> provider = SongDi::provider(container);
    ASSERT_TRUE(provider);
    EXPECT_EQ(SongDi::provider(container), provider);
    // Raw pointers are compared because the two handles have different types. The rating queue
    // must send through the same object that the app uses.
    EXPECT_EQ(container.get<services::cache_base::RatingSender>().get(), provider.get());
    EXPECT_EQ(SongDi::repository(container), SongDi::repository(container));
    for (const auto &manager :
         {SongDi::songCacheManager(container), SongDi::songIdCacheManager(container),
          SongDi::songIsrcCacheManager(container)}) {
        EXPECT_TRUE(manager);
    }
    // Seven days for the song cache.
    ASSERT_TRUE(SongDi::songCacheManager(container)->defaultExpiry());
    EXPECT_EQ(SongDi::songCacheManager(container)->defaultExpiry()->count(), 604800);
}

TEST_F(SongDiTest, EachRoleIsRegisteredAsThatPartOfTheOneProvider) {
    const std::shared_ptr<SongProvider> provider = SongDi::provider(container);
    // The address of the registered role must be that of the provider's own part. A separate
    // object of the same type would keep its own state and miss what the provider does.
    EXPECT_EQ(container.get<SongLookup>().get(), &provider->lookup());
    EXPECT_EQ(container.get<SongRatings>().get(), &provider->ratings());
    EXPECT_EQ(container.get<SongLibrary>().get(), &provider->library());
}

TEST_F(SongDiTest, TheProviderRatesSongsArtistsThroughTheRegisteredArtistFeature) {
    const std::shared_ptr<SongProvider> provider = SongDi::provider(container);
    apple::ReadContext context;
    const apple::SongPtr read = apple::Song::fromMap(
        songProviderSongJson(QStringLiteral("1"), QStringLiteral("USDI00000001")), context);
    // The rating is readable as soon as this task ends, whatever becomes of the sync with the
    // backend.
    test::runTask(provider->ratings().setArtistRating(read, 1));
    EXPECT_EQ(provider->ratings().artistRating(read), 1);
    // The sync runs detached from the task above. Waiting for the count to reach zero keeps it
    // from still using the artist backend and stores when the fixture is destroyed.
    ASSERT_TRUE(test::pumpUntil(
        [this]() {
            scheduler.advance(1);
            return container.get<catalogue::ArtistProvider>()->detachedSyncs() == 0;
        },
        scheduler));
}

TEST_F(SongDiTest, EveryRatingWrittenIsReportedToTheRegisteredAnalytics) {
    services::reporting::test::RecordingAnalytics events;
    services::reporting::test::RecordingCrashes crashes;
    services::reporting::ErrorFilter filter;
    // The recording service is registered before this test first asks for the provider.
    container.registerSingleton(std::make_shared<services::reporting::AnalyticService>(
        true, events, crashes, filter,
        utils::LoggerDi::logger(QStringLiteral("serviceAnalytics"))));
    const std::shared_ptr<SongProvider> provider = SongDi::provider(container);
    const QString isrc = QStringLiteral("USDI00000001");
    // The three writes run one after another on the same song, which fixes the order of the events
    // expected below.
    test::runTaskAdvancing(provider->ratings().setLikeAsync(QStringLiteral("1"), isrc), scheduler);
    test::runTaskAdvancing(provider->ratings().setDisLikeAsync(QStringLiteral("1"), isrc),
                           scheduler);
    test::runTaskAdvancing(provider->ratings().deleteRatingAsync(QStringLiteral("1"), isrc),
                           scheduler);
    // A write may end before its report has arrived, so the test waits for at least three events
    // before it looks at them.
    ASSERT_TRUE(test::pumpUntil(
        [&events, this]() {
            scheduler.advance(1);
            return events.events.size() >= 3;
        },
        scheduler));
    std::vector<std::pair<QString, toolkit::Value>> seen;
    for (const auto &event : events.events) {
        // Events with other names are left out, so the comparison covers ratings alone.
        if (event.name.startsWith(QStringLiteral("rating_"))) {
            seen.emplace_back(event.name, event.parameters);
        }
    }
    // The whole parameter value is compared: the ISRC is reported, and the song id "1" passed to
    // the calls must not be.
    const toolkit::Value key = {{"isrc", "USDI00000001"}};
    EXPECT_EQ(seen, (std::vector<std::pair<QString, toolkit::Value>>{
                        {QStringLiteral("rating_love"), key},
                        {QStringLiteral("rating_disLike"), key},
                        {QStringLiteral("rating_delete"), key}}));
}

} // namespace
} // namespace lirva::app::catalogue
