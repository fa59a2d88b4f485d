/*
 * Checks how artists are looked up through memory, the cache database and a scripted catalogue
 * service, and how two storefronts' album lists are merged. A test registers artists and album
 * pages, calls the provider, and then compares the result with the requests that were counted. A
 * restart between calls empties memory but keeps the database, which is how the tests tell the two
 * caches apart. Switches that hold or fail replies let others check the limits on parallel
 * requests, and there the test itself must move the scheduler's clock so that held requests time
 * out.
 */
#include "tests/app/catalogue/artist_provider_test_support.h"

#include "app/apple/artist/artist_relationships.h"
#include "app/services/network/https/https_exception.h"

#include <algorithm>

namespace lirva::app::catalogue {
namespace {

using Json = nlohmann::ordered_json;

class ArtistProviderTest : public ArtistProviderFixture {};

// Writes "?" for an artist without an id, so a missing id shows up as a mismatch in the
// comparison.
QStringList artistProviderTestIds(const std::vector<apple::Artist> &artists) {
    QStringList ids;
    for (const apple::Artist &artist : artists) {
        ids.push_back(artist.id.value_or(QStringLiteral("?")));
    }
    return ids;
}

TEST_F(ArtistProviderTest, DetailsFollowEveryAlbumPageUntilAnOffsetRepeats) {
    // The links lead from offset 100 to 200 and back to 100. Following them without remembering
    // the offsets would never end.
    addArtist(QStringLiteral("us"), QStringLiteral("1"), {artistProviderAlbum("a1", "One")},
              QStringLiteral("/v1/catalog/us/artists/1/albums?offset=100"));
    // The second page repeats a known album; the third links back to the
    // second page.
    addPage(QStringLiteral("us"), QStringLiteral("1"), QStringLiteral("100"),
            {artistProviderAlbum("a1", "One"), artistProviderAlbum("a2", "Two")},
            QStringLiteral("/v1/catalog/us/artists/1/albums?offset=200"));
    addPage(QStringLiteral("us"), QStringLiteral("1"), QStringLiteral("200"),
            {artistProviderAlbum("a3", "Three")},
            QStringLiteral("/v1/catalog/us/artists/1/albums?offset=100"));

    const std::optional<apple::Artist> artist =
        drive(provider->getArtistDetailsByIdAsync(QStringLiteral("1")));
    ASSERT_TRUE(artist);
    // "One" is listed by the artist and again by the page at 100, but appears once in the result.
    EXPECT_EQ(albumNames(*artist), (QStringList{"One", "Two", "Three"}));
    // Entries read as artist id and offset. The link back to 100 caused no third request.
    EXPECT_EQ(pageOffsets, (QStringList{"1@100", "1@200"}));
    // The service sent no latest release: an empty one marks the details.
    ASSERT_TRUE(artist->views && artist->views->latestRelease);
    EXPECT_TRUE(artist->views->latestRelease->data.empty());

    // Served from memory the second time.
    const std::optional<apple::Artist> again =
        drive(provider->getArtistDetailsByIdAsync(QStringLiteral("1")));
    ASSERT_TRUE(again);
    EXPECT_EQ(albumNames(*again), (QStringList{"One", "Two", "Three"}));
    // Neither counter has moved since the first call, so the second one asked the service for
    // neither details nor pages.
    EXPECT_EQ(detailRequests, 1);
    EXPECT_EQ(pageOffsets.size(), 2);
}

TEST_F(ArtistProviderTest, ALinkWithoutAnOffsetEndsThePagingAtOnce) {
    // The link has a page number but no offset, so there is nothing to follow. The albums already
    // received are kept and the call still succeeds.
    addArtist(QStringLiteral("us"), QStringLiteral("1"), {artistProviderAlbum("a1", "One")},
              QStringLiteral("/v1/catalog/us/artists/1/albums?page=2"));
    const std::optional<apple::Artist> artist =
        drive(provider->getArtistDetailsByIdAsync(QStringLiteral("1")));
    ASSERT_TRUE(artist);
    EXPECT_EQ(albumNames(*artist), (QStringList{"One"}));
    EXPECT_TRUE(pageOffsets.isEmpty());
}

TEST_F(ArtistProviderTest, DetailsSurviveARestartInTheCacheButABatchEntryDoesNotCount) {
    addArtist(QStringLiteral("us"), QStringLiteral("1"), {artistProviderAlbum("a1", "One")});
    // The batch path stores the artist without views.
    ASSERT_EQ(drive(provider->getArtistsByIdAsync({QStringLiteral("1")})).size(), 1U);
    // The batch lookup goes through another request, so the counter for details is still 0.
    EXPECT_EQ(detailRequests, 0);
    restart();
    ASSERT_TRUE(drive(provider->getArtistDetailsByIdAsync(QStringLiteral("1"))));
    // The stored entry lacks the latest-release view that marks full details, so it is not taken
    // for them and the service is asked.
    EXPECT_EQ(detailRequests, 1);

    // Now the details are in the cache database: a restart reads them there.
    restart();
    const std::optional<apple::Artist> cached =
        drive(provider->getArtistDetailsByIdAsync(QStringLiteral("1")));
    ASSERT_TRUE(cached);
    EXPECT_EQ(detailRequests, 1);
    EXPECT_EQ(albumNames(*cached), (QStringList{"One"}));

    // Without the caches the catalogue is asked again.
    ASSERT_TRUE(
        drive(provider->getArtistDetailsByIdAsync(QStringLiteral("1"), std::nullopt, false)));
    // The last argument turns the caches off: the count rises to 2 although the details are both
    // in memory and in the database.
    EXPECT_EQ(detailRequests, 2);
}

TEST_F(ArtistProviderTest, BatchesGoTwelveARequestAfterTheCachedOnes) {
    QStringList ids;
    for (int i = 1; i <= 26; ++i) {
        const QString id = QString::number(i);
        addArtist(QStringLiteral("us"), id, {});
        ids.push_back(id);
    }
    // Puts artist 7 into the cache first. The list is cleared afterwards, so that this request of
    // one does not count below.
    ASSERT_EQ(drive(provider->getArtistsByIdAsync({QStringLiteral("7")})).size(), 1U);
    batches.clear();

    // An id the service does not know. It is asked for but has no artist in the result.
    ids.push_back(QStringLiteral("404"));
    const std::vector<apple::Artist> artists = drive(provider->getArtistsByIdAsync(ids));
    // 27 ids less the cached 7 leave 26 to ask for, which makes 12, 12 and 2.
    EXPECT_EQ(batches, (std::vector<int>{12, 12, 2}));
    ASSERT_EQ(artists.size(), 26U);
    // The cached artist comes ahead of the fetched ones, so the result does not follow the order
    // asked. Callers must match artists by id and not by position.
    EXPECT_EQ(artists.front().id, QStringLiteral("7"));
    EXPECT_EQ(artists[1].id, QStringLiteral("1"));

    // All cached now: no request, in the order of the ids.
    batches.clear();
    const std::vector<apple::Artist> cached = drive(provider->getArtistsByIdAsync(
        {QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_TRUE(batches.empty());
    EXPECT_EQ(artistProviderTestIds(cached), (QStringList{"3", "1", "2"}));
}

TEST_F(ArtistProviderTest, AnUnreadableCacheEntryIsFetchedAgain) {
    addArtist(QStringLiteral("us"), QStringLiteral("5"), {});
    // The key is made of storefront and id. Attributes given as text instead of an object make the
    // entry unreadable as an artist, so it has to count as missing rather than fail the call.
    test::runTask(artistDb->putItemAsync(QStringLiteral("us.5"),
                                         Json{{"id", "5"}, {"attributes", "broken"}}));
    const std::vector<apple::Artist> artists =
        drive(provider->getArtistsByIdAsync({QStringLiteral("5")}));
    ASSERT_EQ(artists.size(), 1U);
    EXPECT_EQ(batches, (std::vector<int>{1}));
}

// The cached ids are looked up before a restart, and the requests field lists the expected batch
// sizes of the second lookup only.
struct ArtistProviderSummaryCase {
    const char *name;
    QStringList cached;
    QStringList asked;
    std::vector<int> requests;
    QStringList found;
};

class ArtistProviderSummaryTest
    : public ArtistProviderFixture
    , public ::testing::WithParamInterface<ArtistProviderSummaryCase> {};

TEST_P(ArtistProviderSummaryTest, SummariesComeInTheOrderOfTheIds) {
    const ArtistProviderSummaryCase &c = GetParam();
    for (int i = 1; i <= 70; ++i) {
        // Artist 2 is left out so that one id asked for below is unknown to the service.
        if (i != 2) {
            addArtist(QStringLiteral("us"), QString::number(i), {});
        }
    }
    if (!c.cached.isEmpty()) {
        (void)drive(provider->getArtistSummariesByIdAsync(c.cached));
        // Empties memory, so the cached artists have to come from the database.
        restart();
    }
    summaryBatches.clear();
    const std::vector<apple::Artist> artists =
        drive(provider->getArtistSummariesByIdAsync(c.asked));
    // The chunks run at once and may reach the server in any order.
    std::vector<int> expected = c.requests;
    // Both lists are sorted, so only the sizes of the batches are compared and not their order of
    // arrival.
    std::sort(expected.begin(), expected.end());
    std::sort(summaryBatches.begin(), summaryBatches.end());
    EXPECT_EQ(summaryBatches, expected);
    EXPECT_EQ(artistProviderTestIds(artists), c.found);
    for (const apple::Artist &artist : artists) {
        // Summaries carry no relationships, whether they came from a request or from the cache.
        EXPECT_FALSE(artist.relationships);
    }
}

// Both ends are included: 11 to 70 gives 60 ids. The list is empty if from is above to.
QStringList artistProviderRange(int from, int to) {
    QStringList ids;
    for (int i = from; i <= to; ++i) {
        ids.push_back(QString::number(i));
    }
    return ids;
}

// Summaries go 25 a request, so 60 missing ids make 25, 25 and 10. In the first case 1 is cached,
// so 3 and 2 share a request of two, and the result keeps the order asked without the unknown 2.
// Cached artists are not moved to the front here, unlike in the batch lookup.
INSTANTIATE_TEST_SUITE_P(
    Lookups, ArtistProviderSummaryTest,
    ::testing::Values(
        // 2 is unknown to the service; 1 comes from the cache database.
        ArtistProviderSummaryCase{"OneCachedOneUnknown", {"1"}, {"3", "1", "2"}, {2}, {"3", "1"}},
        ArtistProviderSummaryCase{"AllCached", {"4", "5"}, {"5", "4"}, {}, {"5", "4"}},
        ArtistProviderSummaryCase{"SixtyMissing",
                                  {},
                                  artistProviderRange(11, 70),
                                  {25, 25, 10},
                                  artistProviderRange(11, 70)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ArtistProviderTest, AtMostThreeSummaryRequestsRunAtOnce) {
    // 100 artists at 25 a request need four requests, one more than may run at once.
    for (int i = 1; i <= 100; ++i) {
        addArtist(QStringLiteral("us"), QString::number(i), {});
    }
    // Keeps the service from answering, so that requests in flight pile up to the limit.
    hold = true;
    bool done = false;
    std::exception_ptr error;
    QEventLoop loop;
    std::optional<std::vector<apple::Artist>> value;
    auto capture = test::detail::capture<std::vector<apple::Artist>>(
        provider->getArtistSummariesByIdAsync(artistProviderRange(1, 100)), &value, &error, &done,
        &loop);
    ASSERT_TRUE(test::pumpUntil([this]() { return inFlight == 3; }, scheduler));
    // Give a fourth request every chance to leave.
    for (int turn = 0; turn < 200; ++turn) {
        QCoreApplication::processEvents();
        scheduler.advance(1);
    }
    EXPECT_EQ(inFlight, 3);
    EXPECT_EQ(summaryBatches.size(), 3U);

    // The held requests time out (their retries are answered); the call
    // ends once every chunk has.
    hold = false;
    scheduler.advance(91'000);
    ASSERT_TRUE(test::pumpUntil(
        [this, &done]() {
            scheduler.advance(1);
            return done;
        },
        scheduler));
}

TEST_F(ArtistProviderTest, AtMostThreeArtistsOfBatchesAreCompletedAtOnce) {
    for (int i = 1; i <= 5; ++i) {
        const QString id = QString::number(i);
        addArtist(QStringLiteral("us"), id, {artistProviderAlbum("x", "X")},
                  QStringLiteral("/v1/catalog/us/artists/") + id +
                      QStringLiteral("/albums?offset=100"));
    }
    // Five batch calls at once, each of one artist with a second album page.
    holdPages = true;
    std::vector<QCoro::Task<std::vector<apple::Artist>>> calls;
    for (int i = 1; i <= 5; ++i) {
        // A QCoro task starts running when it is created, so all five calls are under way before
        // the first is awaited.
        calls.push_back(provider->getArtistsByIdAsync({QString::number(i)}));
    }
    ASSERT_TRUE(test::pumpUntil([this]() { return pagesHeld == 3; }, scheduler));
    // Give a fourth page every chance to leave.
    for (int turn = 0; turn < 200; ++turn) {
        QCoreApplication::processEvents();
        scheduler.advance(1);
    }
    // All five batch requests went out, so the limit covers completing the artists and not the
    // batch request. It is shared between calls, as each call here has just one artist.
    EXPECT_EQ(batches.size(), 5U);
    EXPECT_EQ(pagesHeld, 3);

    // The held pages time out and fail their calls; the two that waited for
    // a permit then finish normally.
    holdPages = false;
    scheduler.advance(91'000);
    int answered = 0;
    for (auto &call : calls) {
        bool done = false;
        std::exception_ptr error;
        QEventLoop loop;
        std::optional<std::vector<apple::Artist>> value;
        // Waits for the calls one by one. A call may have finished earlier, during the wait for
        // another, and is then collected at once.
        auto capture = test::detail::capture<std::vector<apple::Artist>>(std::move(call), &value,
                                                                         &error, &done, &loop);
        ASSERT_TRUE(test::pumpUntil(
            [this, &done]() {
                scheduler.advance(1);
                return done;
            },
            scheduler));
        // A failed call leaves value empty and is not counted, nor does its exception end the
        // test.
        answered += value ? 1 : 0;
    }
    // A lower bound, because only the two calls that waited for a permit have to succeed.
    EXPECT_GE(answered, 2);
}

TEST_F(ArtistProviderTest, AFailedBatchGivesItsPermitBack) {
    for (int i = 1; i <= 4; ++i) {
        const QString id = QString::number(i);
        addArtist(QStringLiteral("us"), id, {},
                  QStringLiteral("/v1/catalog/us/artists/") + id +
                      QStringLiteral("/albums?offset=100"));
    }
    failPages = true;
    // Three failures match the number of permits. If a failed call kept its permit, none would be
    // left and the lookup of artist 4 below could not finish.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_THROW((void)drive(provider->getArtistsByIdAsync({QString::number(i)})),
                     services::network::HttpsException);
    }
    failPages = false;
    EXPECT_EQ(drive(provider->getArtistsByIdAsync({QStringLiteral("4")})).size(), 1U);
}

TEST_F(ArtistProviderTest, MemoryKeepsAtMostFiveHundredArtists) {
    for (int i = 1; i <= 520; ++i) {
        addArtist(QStringLiteral("us"), QString::number(i), {});
    }
    EXPECT_EQ(drive(provider->getArtistSummariesByIdAsync(artistProviderRange(1, 520))).size(),
              520U);
    // 520 artists against a limit of 500 push 20 out of memory, though the call itself still
    // returned all of them.
    EXPECT_EQ(provider->memoryArtistCount(), 500);
    // The oldest left memory but not the cache database.
    summaryBatches.clear();
    EXPECT_EQ(drive(provider->getArtistSummariesByIdAsync({QStringLiteral("1")})).size(), 1U);
    // No request was needed for artist 1, so being pushed out of memory costs a read from the
    // database and not a new fetch.
    EXPECT_TRUE(summaryBatches.empty());
}

// The albums of one artist as two storefronts list them.
TEST_F(ArtistProviderTest, FillAlbumMarksWhatOnlyOneStorefrontListsAndLeavesTheCacheAlone) {
    // The names "Hello" and "hello" differ only in case and count as the same album. Each
    // storefront also has one album the other lacks.
    addArtist(QStringLiteral("ru"), QStringLiteral("9"),
              {artistProviderAlbum("r1", "Hello"), artistProviderAlbum("r2", "Only Here")});
    addArtist(QStringLiteral("us"), QStringLiteral("9"),
              {artistProviderAlbum("u1", "hello"), artistProviderAlbum("u2", "Only There")});
    // The second visit reads the cached artist again. Had the merge changed the cached albums, the
    // marks would show up twice, or the other storefront's album would already be in the list.
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        std::optional<apple::Artist> artist =
            drive(provider->getArtistDetailsByIdAsync(QStringLiteral("9"), QStringLiteral("ru")));
        const std::optional<apple::Artist> other =
            drive(provider->getArtistByIdAsync(QStringLiteral("9")));
        ASSERT_TRUE(artist && other);
        // The artist being filled comes first and is changed; the other is only read. The
        // storefronts follow in the opposite order, first the other's and then the artist's own.
        ArtistProvider::fillAlbum(&*artist, &*other, QStringLiteral("us"), QStringLiteral("ru"));
        // The artist's own albums keep their order and their spelling, marked where the other
        // storefront lacks them. What only the other lists is added at the end with its own mark.
        EXPECT_EQ(albumNames(*artist), (QStringList{"Hello", "[RU] Only Here", "[US] Only There"}));
        EXPECT_EQ(albumNames(*other), (QStringList{"hello", "Only There"}));
        // The added album keeps its id from the other storefront; only the name gets the mark.
        EXPECT_EQ(artist->relationships->albums->data.back().id, QStringLiteral("u2"));
    }
    // One details request for two visits confirms that the second one really worked on cached
    // data.
    EXPECT_EQ(detailRequests, 1);
}

TEST_F(ArtistProviderTest, FillAlbumWithoutBothAlbumListsDoesNothing) {
    apple::Artist artist;
    artist.id = QStringLiteral("1");
    auto relationships = std::make_shared<apple::ArtistRelationships>();
    // An album list that is present but empty, set against an artist with no relationships at all:
    // one side alone is not enough for a merge.
    relationships->albums = apple::AlbumRelationship{};
    artist.relationships = relationships;
    apple::Artist other;
    ArtistProvider::fillAlbum(&artist, &other, QStringLiteral("us"), QStringLiteral("ru"));
    // Either pointer may be null, and the call then returns without doing anything.
    ArtistProvider::fillAlbum(&artist, nullptr, QStringLiteral("us"), QStringLiteral("ru"));
    ArtistProvider::fillAlbum(nullptr, &artist, QStringLiteral("us"), QStringLiteral("ru"));
    // Compares the pointers and not the contents, so even replacing the relationships by an equal
    // copy would fail.
    EXPECT_EQ(artist.relationships, relationships);
}

} // namespace
} // namespace lirva::app::catalogue
