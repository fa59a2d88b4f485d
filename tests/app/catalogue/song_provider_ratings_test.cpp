#include "tests/app/catalogue/song_provider_test_support.h"

namespace lirva::app::catalogue {
namespace {

class SongRatingsTest : public SongProviderFixture {
protected:
    void TearDown() override {
        if (provider) {
            settle();
        } else if (repository) {
            // The provider went during the test, but the cache writes its
            // lookups started still pause on this test's clock, which moves
            // no more once the test ends: left there, each would hold its
            // song for ever.
            ASSERT_TRUE(test::pumpAdvancingUntil(
                [this]() { return repository->pendingWrites() == 0; }, scheduler));
        }
    }

    std::vector<apple::SongPtr> byIsrc(const QString &isrc) {
        return drive(provider->lookup().getSongsByIsrcAsync({isrc}));
    }

    // Every rating published for `key`, in order.
    std::vector<int> watch(const QString &key) { return publishedFor.value(key); }

    void SetUp() override {
        QObject::connect(&store, &SongStore::songRating, &store,
                         [this](const UpdateRatingSong &update) {
                             if (update.isrc) {
                                 publishedFor[*update.isrc].push_back(update.rating);
                             }
                         });
    }

    QHash<QString, std::vector<int>> publishedFor;
};

struct SongRatingFillCase {
    const char *name;
    std::optional<int> first;
    std::optional<int> second;
    int resolved;
    QStringList writes;
};

class SongRatingFillTest
    : public SongRatingsTest
    , public ::testing::WithParamInterface<SongRatingFillCase> {};

// Two catalogue ids of one recording: the fill resolves one rating for the
// recording and writes it back when the ids disagree.
TEST_P(SongRatingFillTest, IdsOfOneRecordingAreReconciled) {
    const SongRatingFillCase &c = GetParam();
    addSong(QStringLiteral("900"), QStringLiteral("USREC0000001"));
    addSong(QStringLiteral("901"), QStringLiteral("USREC0000001"));
    if (c.first) {
        personal[QStringLiteral("900")] = *c.first;
    }
    if (c.second) {
        personal[QStringLiteral("901")] = *c.second;
    }
    const auto songs = byIsrc(QStringLiteral("USREC0000001"));
    ASSERT_EQ(songs.size(), 1U);
    EXPECT_EQ(songs[0]->rating(), c.resolved);
    settle();
    QStringList sorted = writes;
    sorted.sort();
    EXPECT_EQ(sorted, c.writes);
    EXPECT_EQ(provider->ratings().personalRating(QStringLiteral("usrec0000001"), std::nullopt),
              c.resolved);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SongRatingFillTest,
    ::testing::Values(
        SongRatingFillCase{"likedAndUnrated",
                           1,
                           std::nullopt,
                           1,
                           {QStringLiteral("900=1"), QStringLiteral("901=1")}},
        // A like and a dislike on two ids of one recording: none is kept and
        // both are cleared.
        SongRatingFillCase{
            "likedAndDisliked", 1, -1, 0, {QStringLiteral("900=0"), QStringLiteral("901=0")}},
        SongRatingFillCase{"bothUnrated", std::nullopt, std::nullopt, 0, {}},
        SongRatingFillCase{"bothDisliked", -1, -1, -1, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SongRatingsTest, FailedRatingReadDoesNotFailTheLookup) {
    failReads = true;
    addSong(QStringLiteral("910"), QStringLiteral("USREAD0000001"));
    const auto songs = byIsrc(QStringLiteral("USREAD0000001"));
    ASSERT_EQ(songs.size(), 1U);
    EXPECT_EQ(songs[0]->id, QStringLiteral("910"));
    EXPECT_TRUE(writes.isEmpty());
    EXPECT_EQ(logger.count(QStringLiteral("Unable to read song ratings")), 1);
}

// How a lookup that ends in a rating read is asked for.
struct SongRatingsGoneCase {
    const char *name;
    bool refresh;
};

QCoro::Task<void> songRatingsGoneRefresh(SongLookup &lookup, apple::SongPtr song) {
    co_await lookup.refreshSongByCacheAsync(std::move(song));
}

QCoro::Task<void> songRatingsGoneByIsrc(SongLookup &lookup, QString isrc) {
    QStringList isrcs;
    isrcs.push_back(std::move(isrc));
    co_await lookup.getSongsByIsrcAsync(std::move(isrcs), false, true);
}

class SongRatingsGoneTest
    : public SongRatingsTest
    , public ::testing::WithParamInterface<SongRatingsGoneCase> {};

TEST_P(SongRatingsGoneTest, ReadsTheServiceGivesUpAfterTheProviderWentTouchNothingOfIt) {
    holdReads = true;
    std::vector<QCoro::Task<void>> lookups;
    for (int index = 1; index <= 3; ++index) {
        const QString isrc = QStringLiteral("USWAIT000000%1").arg(index);
        addSong(QString::number(960 + index), isrc);
        if (GetParam().refresh) {
            // A song known only by its ISRC, as a row of an imported list.
            auto song = std::make_shared<apple::Song>();
            song->attributes.emplace();
            song->attributes->isrc = isrc;
            lookups.push_back(songRatingsGoneRefresh(provider->lookup(), song));
        } else {
            lookups.push_back(songRatingsGoneByIsrc(provider->lookup(), isrc));
        }
    }
    // Two reads hang at the service; the third waits for the service's
    // permit, which comes back only after a second.
    ASSERT_TRUE(test::pumpUntil(
        [this]() { return ratingReads == 2 && ratingService->rateLimiter().waiting() == 1; }));
    provider.reset();
    // The service, going, gives up the waiting read: it resumes into a
    // provider that is gone.
    const std::weak_ptr<services::network::RatingAppleHttpsService> gone = ratingService;
    ratingService.reset();
    container.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(lookups[2].isReady());
}

INSTANTIATE_TEST_SUITE_P(Ways, SongRatingsGoneTest,
                         ::testing::Values(SongRatingsGoneCase{"byIsrc", false},
                                           SongRatingsGoneCase{"refresh", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SongRatingsTest, LikeWritesEveryIdOfTheRecording) {
    addSong(QStringLiteral("920"), QStringLiteral("USLIKE0000001"));
    addSong(QStringLiteral("921"), QStringLiteral("USLIKE0000001"));
    drive(
        provider->ratings().setLikeAsync(QStringLiteral("920"), QStringLiteral(" uslike0000001")));
    QStringList sorted = writes;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{QStringLiteral("920=1"), QStringLiteral("921=1")}));
    // Optimistic, then confirmed.
    EXPECT_EQ(watch(QStringLiteral("USLIKE0000001")), (std::vector<int>{1, 1}));
    EXPECT_EQ(provider->ratings().personalRating(QStringLiteral("USLIKE0000001"), std::nullopt), 1);
}

TEST_F(SongRatingsTest, LastRatingGivenIsTheOneThatStays) {
    addSong(QStringLiteral("930"), QStringLiteral("USLAST0000001"));
    auto both = [](SongProvider &p) -> QCoro::Task<void> {
        auto like =
            p.ratings().setLikeAsync(QStringLiteral("930"), QStringLiteral("USLAST0000001"));
        auto dislike =
            p.ratings().setDisLikeAsync(QStringLiteral("930"), QStringLiteral("USLAST0000001"));
        co_await std::move(like);
        co_await std::move(dislike);
    };
    drive(both(*provider));
    EXPECT_EQ(writes, (QStringList{QStringLiteral("930=1"), QStringLiteral("930=-1")}));
    EXPECT_EQ(personal[QStringLiteral("930")], -1);
    // The like, no longer the latest, neither confirms nor restores.
    EXPECT_EQ(watch(QStringLiteral("USLAST0000001")), (std::vector<int>{1, -1, -1}));
    EXPECT_EQ(provider->ratings().personalRating(QStringLiteral("USLAST0000001"), std::nullopt),
              -1);
}

TEST_F(SongRatingsTest, ARatingWhoseOwnerGoesDuringItsSaveIsSavedAtTheNextStart) {
    addSong(QStringLiteral("945"), QStringLiteral("USGONE0000001"));
    // The save waits on the task store to write the rating down when the
    // user's scope closes.
    QCoro::Task<void> save =
        provider->ratings().setDisLikeAsync(QStringLiteral("945"), QStringLiteral("USGONE0000001"));
    ASSERT_FALSE(save.isReady());
    provider.reset();
    ASSERT_TRUE(test::pumpUntil(
        [&save, this]() {
            scheduler.advance(1);
            return save.isReady();
        },
        scheduler));
    EXPECT_TRUE(writes.isEmpty());

    // The next start finds the rating written down and saves it.
    test::runTask(taskDb->close());
    open();
    drive(provider->ratings().resumeUnsavedRatingsAsync());
    EXPECT_EQ(writes, QStringList{QStringLiteral("945=-1")});
    EXPECT_EQ(provider->ratings().personalRating(QStringLiteral("USGONE0000001"), std::nullopt),
              -1);
}

TEST_F(SongRatingsTest, FailedWriteRestoresTheEarlierRating) {
    addSong(QStringLiteral("940"), QStringLiteral("USFAIL0000009"));
    personal[QStringLiteral("940")] = -1;
    ASSERT_EQ(byIsrc(QStringLiteral("USFAIL0000009")).size(), 1U);
    failWrites = true;
    drive(provider->ratings().setLikeAsync(QStringLiteral("940"), QStringLiteral("USFAIL0000009")));
    EXPECT_EQ(watch(QStringLiteral("USFAIL0000009")), (std::vector<int>{1, -1}));
    EXPECT_EQ(provider->ratings().personalRating(QStringLiteral("USFAIL0000009"), std::nullopt),
              -1);
    EXPECT_EQ(logger.count(QStringLiteral("Unable to save song rating for USFAIL0000009")), 1);
}

TEST_F(SongRatingsTest, RatingWithoutResolvableIsrcFails) {
    EXPECT_THROW(drive(provider->ratings().setLikeAsync(QStringLiteral("999"), std::nullopt)),
                 std::logic_error);
    EXPECT_TRUE(writes.isEmpty());
}

// 100 marks a rating still loading: read back, it is no like and no dislike,
// and the recording's ids are set to "none".
TEST_F(SongRatingsTest, LoadingMarkIsNoRating) {
    addSong(QStringLiteral("950"), QStringLiteral("USLOAD0000001"));
    personal[QStringLiteral("950")] = 100;
    const auto songs = byIsrc(QStringLiteral("USLOAD0000001"));
    ASSERT_EQ(songs.size(), 1U);
    EXPECT_EQ(songs[0]->rating(), 0);
    EXPECT_EQ(provider->ratings().personalRating(QStringLiteral("USLOAD0000001"), std::nullopt), 0);
    settle();
    EXPECT_EQ(writes, QStringList{QStringLiteral("950=0")});
    EXPECT_EQ(provider->ratings().personalRating(std::nullopt, QStringLiteral("950")), 0);
}

TEST_F(SongRatingsTest, AnotherUserSeesNoneOfTheRatings) {
    addSong(QStringLiteral("960"), QStringLiteral("USUSER0000001"));
    drive(provider->ratings().setLikeAsync(QStringLiteral("960"), QStringLiteral("USUSER0000001")));
    auth.token = QStringLiteral("user-token-2");
    EXPECT_FALSE(provider->ratings()
                     .personalRating(QStringLiteral("USUSER0000001"), QStringLiteral("960"))
                     .has_value());
}

TEST_F(SongRatingsTest, RatingMemoryHoldsTwentyThousandEntriesByDefault) {
    const SongProvider::RatingDeps deps{*ratingService, *taskSaver, backend};
    EXPECT_EQ(deps.memoryLimit, 20000);
}

TEST_F(SongRatingsTest, RatingMemoryIsBounded) {
    ratingMemoryLimit = 3;
    restart();
    for (int i = 0; i < 7; ++i) {
        const QString id = QStringLiteral("98") + QString::number(i);
        const QString isrc = QStringLiteral("USBOUND00000") + QString::number(i);
        addSong(id, isrc);
        personal[id] = 1;
        const auto songs = byIsrc(isrc);
        ASSERT_EQ(songs.size(), 1U);
        // Whatever the memory dropped, the song looked up has its rating.
        EXPECT_EQ(songs[0]->rating(), 1) << i;
        EXPECT_LE(store.ratings().size(), 3) << i;
        EXPECT_LE(store.isrcRatings().size(), 3) << i;
    }
}

// ---- Sending to the backend -------------------------------------------------

TEST_F(SongRatingsTest, SendGoesOutOncePerKeyAndValue) {
    EXPECT_TRUE(drive(provider->sendRatingForLirva(
        {QStringLiteral(" usabc1234567 "), QStringLiteral("USABC1234567")}, 1)));
    ASSERT_EQ(backend.bodies.size(), 1U);
    EXPECT_EQ(backend.bodies[0].dump(),
              R"({"data":[{"isrc":"USABC1234567","storeFront":"us","rating":1}]})");
    // The backend has it already.
    EXPECT_TRUE(drive(provider->sendRatingForLirva({QStringLiteral("USABC1234567")}, 1)));
    EXPECT_EQ(backend.bodies.size(), 1U);
    // A changed value goes out again.
    EXPECT_TRUE(drive(provider->sendRatingForLirva({QStringLiteral("USABC1234567")}, -1)));
    EXPECT_EQ(backend.bodies.size(), 2U);
}

TEST_F(SongRatingsTest, RefusedSendIsNotRecordedAsSent) {
    backend.accept = false;
    EXPECT_FALSE(drive(provider->sendRatingForLirva({QStringLiteral("USREF0000001")}, 1)));
    backend.accept = true;
    // The queue tries again: the same value still goes out.
    EXPECT_TRUE(drive(provider->sendRatingForLirva({QStringLiteral("USREF0000001")}, 1)));
    EXPECT_EQ(backend.bodies.size(), 2U);
}

TEST_F(SongRatingsTest, ConfirmedSaveSendsTheValueAgain) {
    addSong(QStringLiteral("970"), QStringLiteral("USAGAIN000001"));
    EXPECT_TRUE(drive(provider->sendRatingForLirva({QStringLiteral("USAGAIN000001")}, 1)));
    drive(provider->ratings().setLikeAsync(QStringLiteral("970"), QStringLiteral("USAGAIN000001")));
    EXPECT_TRUE(drive(provider->sendRatingForLirva({QStringLiteral("USAGAIN000001")}, 1)));
    EXPECT_EQ(backend.bodies.size(), 2U);
}

} // namespace
} // namespace lirva::app::catalogue
