/*
 * Exercises song lookups against a scripted catalogue server: by ISRC, by catalogue id and for a
 * single song object. Keys are tidied up, answered from memory or the song cache where possible,
 * and the rest is asked in batches whose sizes the fixture records in isrcBatches and idBatches.
 * An id leads to its ISRC and from there to the song, so both ways meet in one entry for each
 * recording. Tests add songs to the server first, clear the batch lists before the step they
 * measure, and use restart() to lose the memory but keep the databases. Cache writes outlast the
 * lookup that started them, so teardown settles them.
 */
#include "tests/app/catalogue/song_provider_test_support.h"

namespace lirva::app::catalogue {
namespace {

using test::runTask;

class SongProviderLookupTest : public SongProviderFixture {
protected:
    void TearDown() override { settle(); }

    // With `onlyCache` set the catalogue is not asked, and keys that are not cached are missing
    // from the result.
    std::vector<apple::SongPtr> byIsrcs(QStringList isrcs, bool onlyCache = false) {
        return drive(provider->lookup().getSongsByIsrcAsync(std::move(isrcs), onlyCache));
    }
    std::vector<apple::SongPtr> byIds(QStringList ids) {
        return drive(provider->lookup().getSongsByIdAsync(std::move(ids)));
    }
    // Pads the number to seven digits, so each one gives a twelve-character key: 5 becomes
    // USAAA0000005.
    static QString isrcOf(int n) { return QStringLiteral("USAAA%1").arg(n, 7, 10, QChar(u'0')); }
};

// ---- Lookup by ISRC --------------------------------------------------------

struct SongIsrcChunkCase {
    const char *name;
    int keys;
    // The sizes of the requests expected, in the order sent; together they add up to `keys`.
    std::vector<int> batches;
};

class SongProviderIsrcChunkTest
    : public SongProviderLookupTest
    , public ::testing::WithParamInterface<SongIsrcChunkCase> {};

// At most 17 keys go into one request, so 40 keys are sent as 17, 17 and 6. The result keeps the
// order asked across these borders: entry i has the id 1000 + i.
TEST_P(SongProviderIsrcChunkTest, MissingKeysAreAskedInChunksOfSeventeen) {
    QStringList isrcs;
    for (int i = 0; i < GetParam().keys; ++i) {
        addSong(QString::number(1000 + i), isrcOf(i));
        // Lower case with whitespace around: the same key.
        isrcs.push_back(QStringLiteral("  ") + isrcOf(i).toLower() + QStringLiteral(" "));
    }
    const auto songs = byIsrcs(isrcs);
    EXPECT_EQ(isrcBatches, GetParam().batches);
    ASSERT_EQ(songs.size(), static_cast<std::size_t>(GetParam().keys));
    for (int i = 0; i < GetParam().keys; ++i) {
        EXPECT_EQ(songs[static_cast<std::size_t>(i)]->id, QString::number(1000 + i));
        EXPECT_EQ(songs[static_cast<std::size_t>(i)]->loadedIsrc, apple::LoadedState::loaded);
    }
    // A second lookup is answered from memory.
    isrcBatches.clear();
    // The untidy spellings are used again, so the memory too has to be searched by the tidied key.
    EXPECT_EQ(byIsrcs(isrcs).size(), static_cast<std::size_t>(GetParam().keys));
    EXPECT_TRUE(isrcBatches.empty());
}

// 17 and 18 are the two sides of the border: the first must not send an empty second batch, the
// second must send its one key left over.
INSTANTIATE_TEST_SUITE_P(Chunks, SongProviderIsrcChunkTest,
                         ::testing::Values(SongIsrcChunkCase{"one", 1, {1}},
                                           SongIsrcChunkCase{"exactlyOneChunk", 17, {17}},
                                           SongIsrcChunkCase{"oneOver", 18, {17, 1}},
                                           SongIsrcChunkCase{"forty", 40, {17, 17, 6}}),
                         [](const auto &info) { return std::string(info.param.name); });

// Blank keys are dropped before any request is made, so a list of nothing but blanks ends like an
// empty one.
TEST_F(SongProviderLookupTest, EmptyAndBlankIsrcsAskNothing) {
    EXPECT_TRUE(byIsrcs({}).empty());
    EXPECT_TRUE(byIsrcs({QStringLiteral(""), QStringLiteral("   ")}).empty());
    EXPECT_TRUE(server.requests().empty());
}

// Duplicates are recognised after trimming and upper-casing. Compared as given, the two spellings
// would make a batch of two and list the song twice.
TEST_F(SongProviderLookupTest, OneIsrcInTwoSpellingsIsOneSong) {
    addSong(QStringLiteral("7"), QStringLiteral("GBXYZ0100001"));
    const auto songs = byIsrcs({QStringLiteral(" gbxyz0100001 "), QStringLiteral("GBXYZ0100001")});
    ASSERT_EQ(songs.size(), 1U);
    EXPECT_EQ(isrcBatches, std::vector<int>{1});
}

// A key is reported only when its whole batch came back without a song. Silence therefore does not
// mean that a key was found: USNONE0000003 below is just missing from the result, because the
// other key of its batch was answered.
TEST_F(SongProviderLookupTest, UnansweredBatchPublishesEveryKeyAsNotAvailable) {
    QStringList published;
    QObject::connect(&store, &SongStore::notAvailable, &store,
                     [&published](const QString &key) { published.push_back(key); });
    EXPECT_TRUE(
        byIsrcs({QStringLiteral("USNONE0000001"), QStringLiteral("USNONE0000002")}).empty());
    EXPECT_EQ(published,
              (QStringList{QStringLiteral("USNONE0000001"), QStringLiteral("USNONE0000002")}));

    // A batch of which only some keys were answered publishes none.
    published.clear();
    addSong(QStringLiteral("8"), QStringLiteral("USSOME0000001"));
    EXPECT_EQ(byIsrcs({QStringLiteral("USSOME0000001"), QStringLiteral("USNONE0000003")}).size(),
              1U);
    EXPECT_TRUE(published.isEmpty());
}

// Song 500 was added first and stays the main song although 400 is smaller. The ids of further
// songs go in front of the main one, which gives 400, 500; 300 is left out.
TEST_F(SongProviderLookupTest, FurtherSongsOfOneIsrcListTheirIdsFirst) {
    addSong(QStringLiteral("500"), QStringLiteral("USDUP0000001"));
    addSong(QStringLiteral("400"), QStringLiteral("USDUP0000001"));
    // Without play parameters a song adds no id.
    addSong(QStringLiteral("300"), QStringLiteral("USDUP0000001"), false);
    const auto results = drive(
        provider->lookup().getIsrcResultsAsync({QStringLiteral("USDUP0000001")}, false, true));
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0].song->id, QStringLiteral("500"));
    EXPECT_EQ(results[0].songsIds,
              (std::vector<QString>{QStringLiteral("400"), QStringLiteral("500")}));
}

// Here the first song, 500, has no play parameters, so 400 takes its place as the main song. The
// id 500 stays in the list all the same, unlike the further song 300 of the test above.
TEST_F(SongProviderLookupTest, MainSongWithoutPlayParamsGivesWayToSmallerId) {
    addSong(QStringLiteral("500"), QStringLiteral("USDUP0000002"), false);
    addSong(QStringLiteral("400"), QStringLiteral("USDUP0000002"));
    const auto results = drive(
        provider->lookup().getIsrcResultsAsync({QStringLiteral("USDUP0000002")}, false, true));
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0].song->id, QStringLiteral("400"));
    EXPECT_EQ(results[0].songsIds,
              (std::vector<QString>{QStringLiteral("400"), QStringLiteral("500")}));
}

// An error from the server reaches the caller as an exception. It is not taken for "no such song",
// which would give a shorter list and no error.
TEST_F(SongProviderLookupTest, CatalogueFailureFailsTheLookup) {
    server.route(QStringLiteral("/v1/catalog/us/songs"), [](const test::ScriptedRequest &) {
        return test::ScriptedReply::json(500, R"({"errors":[]})");
    });
    EXPECT_ANY_THROW(byIsrcs({QStringLiteral("USFAIL0000001")}));
}

TEST_F(SongProviderLookupTest, ResultsSurviveARestartInTheSongCache) {
    addSong(QStringLiteral("11"), QStringLiteral("USKEEP0000001"));
    ASSERT_EQ(byIsrcs({QStringLiteral("USKEEP0000001")}).size(), 1U);
    restart();
    isrcBatches.clear();
    // The lookup may not use the network and the memory went with the restart, so the id and name
    // below were read back from the database.
    const auto songs = byIsrcs({QStringLiteral("USKEEP0000001")}, true);
    ASSERT_EQ(songs.size(), 1U);
    EXPECT_EQ(songs[0]->id, QStringLiteral("11"));
    EXPECT_EQ(songs[0]->attributes->name, QStringLiteral("Song 11"));
    EXPECT_TRUE(isrcBatches.empty());
}

TEST_F(SongProviderLookupTest, WritesUnderWayWhenTheRepositoryGoesStillLand) {
    addSong(QStringLiteral("12"), QStringLiteral("USKEEP0000002"));
    ASSERT_EQ(byIsrcs({QStringLiteral("USKEEP0000002")}).size(), 1U);
    // Makes sure that writes are really under way; otherwise the rest of the test would prove
    // nothing.
    ASSERT_GT(repository->pendingWrites(), 0);
    // The count is shared, so it can still be polled after the repository that handed it out is
    // gone.
    const std::shared_ptr<const int> writes = repository->pendingWritesCount();
    // The user's scope closes while the writes pause between their rows.
    provider.reset();
    repository.reset();
    ASSERT_TRUE(test::pumpUntil(
        [&]() {
            scheduler.advance(1);
            return *writes == 0;
        },
        scheduler));
    // The last of the writes filed the catalogue id under its ISRC.
    EXPECT_EQ(runTask(idDb->getStringItemAsync(QStringLiteral("12"))),
              std::optional<QString>(QStringLiteral("USKEEP0000002")));
    // Teardown calls settle(), so the provider and repository are opened again first.
    open();
}

// A bad row must neither fail the lookup nor be returned. It counts as not cached: the catalogue
// is asked once for the key and its song is the one returned.
TEST_F(SongProviderLookupTest, DamagedOrMisfiledCacheRowsCountAsMissing) {
    // The first three rows have a wrong type at different places: a string for the song, a number
    // for the id list and a number for the attributes. The fourth has the right shape, so only
    // comparing its ISRC with the key can rule it out.
    const std::vector<nlohmann::ordered_json> rows = {
        {{"song", "not an object"}},
        {{"songsIds", 5}},
        {{"song", {{"attributes", 7}}}},
        // A song of another recording stored under this key.
        {{"song", songProviderSongJson(QStringLiteral("99"), QStringLiteral("USOTHER000001"))},
         {"storeFront", "us"},
         {"songsIds", {"99"}}},
    };
    int n = 0;
    for (nlohmann::ordered_json row : rows) {
        // One ISRC per row: the catalogue's response cache would answer a
        // repeated request without reaching the server.
        const QString isrc = QStringLiteral("USBAD000000") + QString::number(++n);
        const QString id = QString::number(800 + n);
        addSong(id, isrc);
        // Each row gets the ISRC it is filed under, so a wrong `isrc` field cannot be what rules
        // it out.
        row["isrc"] = isrc.toStdString();
        // Written directly to the database under the key the lookup uses, storefront and ISRC,
        // such as "us-USBAD0000001". Under another key the lookup would not meet the row, and the
        // test would pass without trying it.
        test::runTask(songDb->putItemAsync(QStringLiteral("us-") + isrc, row));
        isrcBatches.clear();
        const auto songs = byIsrcs({isrc});
        ASSERT_EQ(songs.size(), 1U) << row.dump();
        EXPECT_EQ(songs[0]->id, id);
        EXPECT_EQ(isrcBatches, std::vector<int>{1}) << row.dump();
    }
}

// The signal belongs to the result, not to the request: the second lookup of the same key needs no
// new fetch and is published too.
TEST_F(SongProviderLookupTest, EveryResultIsPublishedAsLoaded) {
    addSong(QStringLiteral("13"), QStringLiteral("USLOAD0000001"));
    int published = 0;
    QObject::connect(&store, &SongStore::loaded, &store,
                     [&published](const IsrcSong &) { ++published; });
    byIsrcs({QStringLiteral("USLOAD0000001")});
    byIsrcs({QStringLiteral("USLOAD0000001")});
    EXPECT_EQ(published, 2);
}

// ---- Lookup by catalogue id ------------------------------------------------

TEST_F(SongProviderLookupTest, IdsAreAskedInBatchesOfThreeHundred) {
    // 650 ids are asked as 300, 300 and 50. Ids without a song count towards the batches, since
    // that is known only from the answer. 65 of them are multiples of ten, which leaves 585 songs,
    // and 20000 is one of those, so the first song is 20001.
    QStringList ids;
    for (int i = 0; i < 650; ++i) {
        ids.push_back(QString::number(20000 + i));
        // Every tenth id has no song in the user's storefront.
        if (i % 10 != 0) {
            addSong(ids.back(), isrcOf(20000 + i));
        }
    }
    const auto songs = byIds(ids);
    EXPECT_EQ(idBatches, (std::vector<int>{300, 300, 50}));
    EXPECT_EQ(songs.size(), 585U);
    EXPECT_EQ(songs.front()->id, QStringLiteral("20001"));
}

// An id is resolved in two steps, from id to ISRC and from ISRC to song. Entries put straight into
// `byId` answer only the first step: 31 has an ISRC that finds nothing, and 32 has none to go on
// with. Both are left out without an error.
TEST_F(SongProviderLookupTest, IdWhoseIsrcHasNoSongIsLeftOut) {
    // Known in the storefront it came from, but its ISRC has no song here.
    byId[QStringLiteral("31")] =
        songProviderSongJson(QStringLiteral("31"), QStringLiteral("USGONE0000001"));
    // A song without an ISRC.
    nlohmann::ordered_json bare = songProviderSongJson(QStringLiteral("32"), QString());
    // Removes the key itself, so the song has no ISRC attribute at all instead of a blank one.
    bare["attributes"].erase("isrc");
    byId[QStringLiteral("32")] = bare;
    EXPECT_TRUE(byIds({QStringLiteral("31"), QStringLiteral("32")}).empty());
}

TEST_F(SongProviderLookupTest, CachedIdsAreServedWithoutTheNetworkAfterARestart) {
    addSong(QStringLiteral("41"), QStringLiteral("USIDS0000001"));
    addSong(QStringLiteral("42"), QStringLiteral("USIDS0000002"));
    ASSERT_EQ(byIds({QStringLiteral("41"), QStringLiteral("42")}).size(), 2U);
    restart();
    idBatches.clear();
    isrcBatches.clear();
    // 43 is not cached, and the lookup returns the two songs it has instead of failing or asking
    // for the third.
    const auto cached = drive(provider->lookup().getSongsByIdCacheOnlyAsync(
        {QStringLiteral("41"), QStringLiteral("42"), QStringLiteral("43")}));
    ASSERT_TRUE(cached.has_value());
    ASSERT_EQ(cached->size(), 2U);
    EXPECT_EQ((*cached)[0]->id, QStringLiteral("41"));
    EXPECT_TRUE(idBatches.empty());
    EXPECT_TRUE(isrcBatches.empty());

    // The uncached id alone goes to the network, after the cached ones.
    addSong(QStringLiteral("43"), QStringLiteral("USIDS0000003"));
    // Asked as 43, 41 and answered as 41, 43: cached songs come first, so a caller must match
    // results by id and not by position.
    const auto songs = byIds({QStringLiteral("43"), QStringLiteral("41")});
    ASSERT_EQ(songs.size(), 2U);
    EXPECT_EQ(songs[0]->id, QStringLiteral("41"));
    EXPECT_EQ(songs[1]->id, QStringLiteral("43"));
    EXPECT_EQ(idBatches, std::vector<int>{1});
}

// When none of the ids is cached the result is an empty optional, not an empty list.
TEST_F(SongProviderLookupTest, CacheOnlyWithNothingCachedGivesNone) {
    EXPECT_FALSE(drive(provider->lookup().getSongsByIdCacheOnlyAsync(
                           {QStringLiteral("0"), QStringLiteral("77")}))
                     .has_value());
    EXPECT_TRUE(server.requests().empty());
}

// Ids 600 and 700 share one ISRC and so one cached entry, whose main song is 600. Asking for 700
// gives a separate object with the id and play parameters changed to 700 and no `catalogId`.
TEST_F(SongProviderLookupTest, SecondIdOfOneIsrcGivesACopyWithThatId) {
    addSong(QStringLiteral("600"), QStringLiteral("USTWO0000001"));
    addSong(QStringLiteral("700"), QStringLiteral("USTWO0000001"));
    // This one lookup by ISRC files both ids in the cache, which the lookup by id after the
    // restart depends on.
    ASSERT_EQ(byIsrcs({QStringLiteral("USTWO0000001")}).size(), 1U);
    restart();
    const auto cached = runTask(provider->lookup().getSongsByIdCacheOnlyAsync(
        {QStringLiteral("600"), QStringLiteral("700")}));
    ASSERT_TRUE(cached.has_value());
    ASSERT_EQ(cached->size(), 2U);
    const apple::SongPtr main = (*cached)[0];
    const apple::SongPtr copy = (*cached)[1];
    EXPECT_EQ(main->id, QStringLiteral("600"));
    EXPECT_EQ(copy->id, QStringLiteral("700"));
    EXPECT_NE(main.get(), copy.get());
    ASSERT_TRUE(copy->attributes && copy->attributes->playParams);
    EXPECT_EQ(copy->attributes->playParams->id, QStringLiteral("700"));
    EXPECT_FALSE(copy->attributes->playParams->catalogId.has_value());
    // Would fail if the copy shared its play parameters with the main song, as rewriting them for
    // 700 would change both.
    EXPECT_EQ(main->attributes->playParams->id, QStringLiteral("600"));
}

// ---- Single songs ----------------------------------------------------------

TEST_F(SongProviderLookupTest, PlaceholderIsFilledInPlace) {
    addSong(QStringLiteral("51"), QStringLiteral("USFILL0000001"));
    const apple::SongPtr placeholder = apple::Song::placeholder(QStringLiteral("usfill0000001"));
    // Filling changes the id and the loaded state, but subscribers are to be told once for the
    // whole change.
    int told = 0;
    (void)placeholder->subscribe([&told]() { ++told; });
    const apple::SongPtr resolved = drive(provider->lookup().refreshSongByCacheAsync(placeholder));
    EXPECT_EQ(resolved.get(), placeholder.get());
    EXPECT_EQ(placeholder->id, QStringLiteral("51"));
    EXPECT_TRUE(placeholder->loaded());
    EXPECT_EQ(told, 1);
}

// With neither an id nor an ISRC there is no key to search by, so the same pointer comes back and
// the server is not asked.
TEST_F(SongProviderLookupTest, SongWithoutIdOrIsrcIsReturnedUnchanged) {
    auto song = std::make_shared<apple::Song>();
    EXPECT_EQ(drive(provider->lookup().refreshSongByCacheAsync(song)).get(), song.get());
    EXPECT_TRUE(server.requests().empty());
}

// The two placeholders are different objects with one ISRC. The second refresh joins the run of
// the first, and both callers receive the same pointer, so a caller has to go on with the returned
// song and not with the one it passed in.
TEST_F(SongProviderLookupTest, ConcurrentRefreshesOfOneSongShareOneRun) {
    addSong(QStringLiteral("61"), QStringLiteral("USSHARE000001"));
    const apple::SongPtr first = apple::Song::placeholder(QStringLiteral("USSHARE000001"));
    const apple::SongPtr second = apple::Song::placeholder(QStringLiteral("USSHARE000001"));
    // The lambda captures nothing and takes the songs by value, because a coroutine keeps its
    // parameters in its frame but not the captures of its lambda.
    auto both = [](SongProvider &p, apple::SongPtr a,
                   apple::SongPtr b) -> QCoro::Task<std::pair<apple::SongPtr, apple::SongPtr>> {
        // Both refreshes are started before either is awaited. Awaiting the first one here would
        // end its run before the second began, and there would be nothing to share.
        auto taskA = p.lookup().refreshSongByCacheAsync(a);
        auto taskB = p.lookup().refreshSongByCacheAsync(b);
        apple::SongPtr resultA = co_await std::move(taskA);
        apple::SongPtr resultB = co_await std::move(taskB);
        co_return std::make_pair(resultA, resultB);
    };
    const auto results = drive(both(*provider, first, second));
    EXPECT_EQ(isrcBatches, std::vector<int>{1});
    // The second caller gets the result of the first run.
    EXPECT_EQ(results.first.get(), results.second.get());
    // The entry for the shared run is gone once it ends, so a later refresh starts a run of its
    // own.
    EXPECT_EQ(provider->lookup().refreshesInFlight(), 0);
}

// The source is only a placeholder and has nothing to give, so the target must stay equal to the
// copy taken before, field for field.
TEST_F(SongProviderLookupTest, FillSongWithUnloadedSongChangesNothing) {
    const apple::SongPtr placeholder = apple::Song::placeholder(QStringLiteral("USNOFILL00001"));
    const apple::Song before = *placeholder;
    provider->lookup().fillSong(placeholder,
                                apple::Song::placeholder(QStringLiteral("USNOFILL00001")));
    EXPECT_EQ(*placeholder, before);
}

// Ratings at the service are kept by catalogue id while the lookup goes by ISRC, so -1 can be
// found only through the id "71" of the song the catalogue returned.
TEST_F(SongProviderLookupTest, PersonalRatingIsReadForFoundSongs) {
    personal[QStringLiteral("71")] = -1;
    addSong(QStringLiteral("71"), QStringLiteral("USRATE0000001"));
    const auto songs = byIsrcs({QStringLiteral("usrate0000001")});
    ASSERT_EQ(songs.size(), 1U);
    EXPECT_EQ(songs[0]->rating(), -1);
}

} // namespace
} // namespace lirva::app::catalogue
