/*
 * Covers a playlist page from the id in its route to the songs it shows: which loader an id picks,
 * how the bloc turns the loader's answer into state, how the provider pages, batches and caches,
 * and how stored rows and backend objects are read. The fixture supplies the scripted server, the
 * store and a virtual scheduler, so time moves when a test advances it and waits have to pump.
 * Tests that expect a cached answer call settle() after the first fetch, which gives the write to
 * the store its turn. Request counts on the server tell a cached answer from a fetched one.
 */
#include "app/apple/album/album.h"
#include "app/apple/playlist/playlist_relationships.h"
#include "app/apple/song/song.h"
#include "app/catalogue/collected_genre_names.h"
#include "app/catalogue/playlist_author.h"
#include "app/catalogue/playlist_detail_bloc.h"
#include "app/catalogue/read_context.h"
#include "app/catalogue/user_playlist.h"
#include "tests/app/catalogue/recording_genre_sink.h"
#include "tests/app/core/playlist/playlist_test_support.h"
#include "utils/shared_completion.h"

#include <QtCore/QSet>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <mutex>

namespace lirva::app::core::playlist {
namespace {

using catalogue::LoadMorePlaylistTracksEvent;
using catalogue::LoadPlaylistDetailEvent;
using catalogue::PlaylistDetailBloc;
using catalogue::PlaylistDetailState;
using catalogue::PlaylistIdKind;
using catalogue::PlaylistResources;

// The object is an apple::Playlist whatever type is asked for; the type text is what marks it as a
// song, an album or a playlist. Code that cast by that text would find the wrong class here.
std::shared_ptr<const apple::Resource> playlistTestResource(const char *type, const char *id) {
    auto resource = std::make_shared<apple::Playlist>();
    resource->type = QString::fromLatin1(type);
    resource->id = QString::fromLatin1(id);
    return resource;
}

struct IdKindCase {
    const char *name;
    std::optional<QString> id;
    std::vector<const char *> resourceTypes;
    std::optional<QString> playlistType;
    PlaylistIdKind expected;
};

class PlaylistIdKindTest : public ::testing::TestWithParam<IdKindCase> {};

TEST_P(PlaylistIdKindTest, ChoosesTheFirstMatchingLoader) {
    const IdKindCase &c = GetParam();
    PlaylistResources resources;
    for (const char *type : c.resourceTypes) {
        resources.push_back(playlistTestResource(type, "1"));
    }
    std::optional<apple::Playlist> playlist;
    // No type in the case means that no playlist is handed over at all, which differs from a
    // playlist without a type.
    if (c.playlistType) {
        playlist.emplace();
        playlist->type = c.playlistType;
    }
    EXPECT_EQ(catalogue::playlistIdKind(c.id, resources, playlist), c.expected);
}

// Several rows differ by a single input, to pin which rule wins. The same sp.p- id is an import
// when alone and a collection when it comes with albums, yet songs beside the albums keep an sp.a-
// id an import. pl.x would look like a catalogue id, but the handed-over type makes it an import.
// p.AbC and pl.u-123 differ by one letter in the prefix and go to the library and the catalogue.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PlaylistIdKindTest,
    ::testing::Values(
        IdKindCase{"importedPlaylist",
                   QStringLiteral("sp.p-0123456789abcdefghijkl"),
                   {},
                   {},
                   PlaylistIdKind::imported},
        IdKindCase{"importedWithSongs",
                   QStringLiteral("sp.a-0123456789abcdefghijkl"),
                   {"albums", "songs"},
                   {},
                   PlaylistIdKind::imported},
        // Albums only: a collection, not an import.
        IdKindCase{"importedIdWithAlbums",
                   QStringLiteral("sp.p-0123456789abcdefghijkl"),
                   {"albums"},
                   {},
                   PlaylistIdKind::collection},
        IdKindCase{"handedOverImport",
                   QStringLiteral("pl.x"),
                   {},
                   QStringLiteral("spotifyPlaylist"),
                   PlaylistIdKind::imported},
        IdKindCase{"library", QStringLiteral("p.AbC"), {}, {}, PlaylistIdKind::library},
        IdKindCase{"shared", QStringLiteral("lv.a-123"), {}, {}, PlaylistIdKind::shared},
        IdKindCase{"sharedMix", QStringLiteral("ai.m-123"), {}, {}, PlaylistIdKind::shared},
        IdKindCase{"allRecommendations",
                   QStringLiteral("id.all"),
                   {"albums"},
                   {},
                   PlaylistIdKind::allRecommendations},
        IdKindCase{"collection",
                   QStringLiteral("id.resource"),
                   {"playlists"},
                   {},
                   PlaylistIdKind::collection},
        IdKindCase{"nothing", std::nullopt, {}, {}, PlaylistIdKind::none},
        IdKindCase{"emptyId", QString(), {}, {}, PlaylistIdKind::none},
        IdKindCase{"catalogue", QStringLiteral("pl.u-123"), {}, {}, PlaylistIdKind::catalogue}),
    [](const auto &info) { return std::string(info.param.name); });

// The playlist bloc over the real provider and cache, with the backend's
// shared playlists of the fixture and a library of one playlist.
class PlaylistDetailBlocTest : public PlaylistServicesFixture {
protected:
    std::shared_ptr<PlaylistDetailBloc> makeBloc() {
        catalogue::PlaylistDetailDeps deps{
            .provider = *provider, .authStore = auth, .scheduler = scheduler};
        // Shows up as the curator of a shared playlist in the Favorites test below.
        deps.productName = QStringLiteral("Lirva");
        // Each live copy of a loader below holds one reference.
        const std::shared_ptr<long> held = loaderCopies;
        deps.sharedPlaylist = [this, held](QString id,
                                           bool) -> QCoro::Task<std::optional<apple::Json>> {
            if (answerLater) {
                auto wait = answerLater->waitAsync();
                // Copied before the wait on purpose: a lambda coroutine's captures live in the
                // lambda object and not in the coroutine's frame. After the wait the captured
                // pointer can be read only while that object exists, whereas own lies in the frame
                // and stays valid.
                const std::shared_ptr<long> own = held;
                co_await std::move(wait);
                *own = own.use_count() - 2;
            }
            // Here catalogue is the fixture's JSON, although catalogue:: in this same function
            // names the namespace. Both work, because a name before :: is looked up among
            // namespaces and types and passes over the member.
            for (const auto &shared : catalogue["sharedPlaylists"]) {
                if (shared.value("id", std::string()) == id.toStdString()) {
                    co_return shared;
                }
            }
            co_return std::nullopt;
        };
        deps.libraryPlaylist =
            [this, held](QString id, QString storeFront,
                         bool useCache) -> QCoro::Task<std::optional<apple::Playlist>> {
            // Noted before the wait and before the failure, so a request counts as soon as it is
            // made, even if its answer comes late or is an exception. A cached read of p.mine is
            // noted as "p.mine us cache".
            libraryCalls.push_back(id + u' ' + storeFront + u' ' +
                                   (useCache ? QStringLiteral("cache") : QStringLiteral("fresh")));
            if (answerLater) {
                auto wait = answerLater->waitAsync();
                const std::shared_ptr<long> own = held;
                co_await std::move(wait);
                *own = own.use_count() - 2;
            }
            if (libraryFails) {
                throw std::runtime_error("library request failed");
            }
            // The library holds just p.mine; other ids get an empty answer and no error.
            if (id != QStringLiteral("p.mine")) {
                co_return std::nullopt;
            }
            apple::Playlist playlist;
            playlist.id = id;
            playlist.type = QStringLiteral("library-playlists");
            playlist.attributes.emplace();
            playlist.attributes->name = QStringLiteral("Mine");
            co_return playlist;
        };
        deps.importedPlaylist = [this,
                                 held](QString id) -> QCoro::Task<std::optional<apple::Playlist>> {
            if (answerLater) {
                auto wait = answerLater->waitAsync();
                const std::shared_ptr<long> own = held;
                co_await std::move(wait);
                *own = own.use_count() - 2;
            }
            apple::Playlist playlist;
            playlist.id = id;
            playlist.type = QStringLiteral("spotifyPlaylist");
            // An import answers for whatever id it is given, and its one song is a bare
            // placeholder that carries an ISRC.
            playlist.resources = PlaylistResources{apple::Song::placeholder(QStringLiteral("QZ1"))};
            co_return playlist;
        };
        deps.warmIsrcs = [this](std::vector<apple::SongPtr> songs) -> QCoro::Task<void> {
            // Counts songs and not calls, so one warm-up of five songs leaves 5.
            warmed += int(songs.size());
            co_return;
        };
        return std::make_shared<PlaylistDetailBloc>(std::move(deps));
    }

    // Sends one load event and pumps until the bloc is no longer loading, a finished load and a
    // failed one alike; callers have to check which it was. The wait looks at nothing but
    // isLoading(), so it relies on the event putting the bloc into loading before the first look.
    // The state is returned by value and stays as it was when later events change the bloc.
    PlaylistDetailState load(PlaylistDetailBloc &bloc, std::optional<QString> id,
                             PlaylistResources resources = {}, bool useCache = true) {
        auto event = std::make_shared<LoadPlaylistDetailEvent>();
        event->id = std::move(id);
        event->resources = std::move(resources);
        event->useCache = useCache;
        bloc.add(event);
        test::pumpUntil(
            [&bloc, this]() {
                // Work that waits on the virtual clock gets on only if the clock moves, so each
                // look also moves it by one.
                scheduler.advance(1);
                return !bloc.state().isLoading();
            },
            scheduler);
        return bloc.state();
    }

    // The loader's calls in the order they were made, as "id storefront cache" or "id storefront
    // fresh".
    std::vector<QString> libraryCalls;
    bool libraryFails = false;
    // When set, the injected loaders answer only once it completes.
    std::optional<utils::SharedCompletion<bool>> answerLater;
    // How many copies of the loaders were alive when one answered late,
    // less the fixture's reference and the loader's own.
    std::shared_ptr<long> loaderCopies = std::make_shared<long>(-1);
    // Songs handed to the ISRC warm-up, added up over all calls of it.
    int warmed = 0;
};

TEST_F(PlaylistDetailBlocTest, ACataloguePlaylistShowsTheTrackPageThatCameWithIt) {
    auto bloc = makeBloc();
    const PlaylistDetailState state = load(*bloc, QString::fromLatin1(kLong));
    ASSERT_TRUE(state.data());
    ASSERT_TRUE(state.data()->dataPlaylist);
    EXPECT_EQ(state.data()->dataPlaylist->attributes->name, QStringLiteral("Everything, Slowly"));
    EXPECT_EQ(state.data()->songs.size(), 100U);
    EXPECT_TRUE(bloc->hasMoreTracks());
    // The second argument narrows the count to requests for track pages. The 100 songs came inside
    // the playlist's own answer, so there are none yet, though more tracks remain.
    EXPECT_EQ(requests(QString::fromLatin1(kLong), true), 0);
    bloc->close();
}

TEST_F(PlaylistDetailBlocTest, AMissingCataloguePlaylistIsDataWithoutPlaylistNotAnError) {
    auto bloc = makeBloc();
    const PlaylistDetailState state = load(*bloc, QStringLiteral("pl.nothing-here"));
    // Data without a playlist lets the page tell "there is no such playlist" from a failed
    // request, which would set the error.
    ASSERT_TRUE(state.data());
    EXPECT_FALSE(state.data()->dataPlaylist);
    EXPECT_TRUE(state.data()->songs.empty());
    EXPECT_FALSE(state.error());
    bloc->close();
}

TEST_F(PlaylistDetailBlocTest, ALikeStreamWithoutNameIsFavoritesWithOnePlaceholderPerIsrc) {
    auto bloc = makeBloc();
    const PlaylistDetailState state = load(*bloc, QStringLiteral("lv.a-fake-shared-1"));
    ASSERT_TRUE(state.data() && state.data()->dataPlaylist);
    const apple::Playlist &playlist = *state.data()->dataPlaylist;
    // The name is the bloc's fallback for a like stream that has none, and the curator is the
    // product name set in makeBloc.
    EXPECT_EQ(playlist.attributes->name, QStringLiteral("Favorites"));
    EXPECT_EQ(playlist.attributes->curatorName, QStringLiteral("Lirva"));
    EXPECT_EQ(playlist.attributes->lastModifiedDate, QStringLiteral("2026-11-02"));
    ASSERT_TRUE(playlist.attributes->artwork && playlist.attributes->artwork->bgColor);
    EXPECT_EQ(*playlist.attributes->artwork->bgColor, QColor(0x7a, 0x2e, 0x4f));
    ASSERT_EQ(state.data()->songs.size(), 5U);
    const apple::SongPtr &first = state.data()->songs.front();
    EXPECT_EQ(first->attributes->isrc, QStringLiteral("QZGEN2310000"));
    EXPECT_EQ(first->rating(), 100);
    EXPECT_EQ(first->userStoreFront, QStringLiteral("us"));
    // The songs are placeholders known by their ISRC; their catalogue data is still to be loaded,
    // which is why all five also go to the warm-up.
    EXPECT_EQ(first->loadedIsrc, apple::LoadedState::unload);
    EXPECT_EQ(warmed, 5);
    bloc->close();
}

TEST_F(PlaylistDetailBlocTest, ASharedPlaylistTheBackendDoesNotKnowIsAnEmptyPlaceholder) {
    auto bloc = makeBloc();
    const PlaylistDetailState state = load(*bloc, QStringLiteral("lv.a-unknown"));
    ASSERT_TRUE(state.data() && state.data()->dataPlaylist);
    // Differs from the missing catalogue playlist above: a playlist object does exist here, with
    // an empty name and no songs.
    EXPECT_EQ(state.data()->dataPlaylist->attributes->name, QString());
    EXPECT_TRUE(state.data()->songs.empty());
    EXPECT_FALSE(state.error());
    bloc->close();
}

TEST_F(PlaylistDetailBlocTest, ALibraryPlaylistIsReadCachedAndRefreshedForTheNextVisit) {
    auto bloc = makeBloc();
    const PlaylistDetailState state = load(*bloc, QStringLiteral("p.mine"));
    ASSERT_TRUE(state.data() && state.data()->dataPlaylist);
    EXPECT_EQ(state.data()->dataPlaylist->attributes->name, QStringLiteral("Mine"));
    // The state is ready after the cached read. One more step lets the second, fresh read run,
    // whose result is meant for the store and not for this state.
    scheduler.advance(1);
    EXPECT_EQ(libraryCalls, (std::vector<QString>{QStringLiteral("p.mine us cache"),
                                                  QStringLiteral("p.mine us fresh")}));
    bloc->close();
}

TEST_F(PlaylistDetailBlocTest, AFailedLoaderEndsInTheErrorState) {
    // The loader throws inside its coroutine, and the bloc has to catch that and end the loading;
    // otherwise load() would go on waiting.
    libraryFails = true;
    auto bloc = makeBloc();
    const PlaylistDetailState state = load(*bloc, QStringLiteral("p.mine"));
    EXPECT_TRUE(state.error());
    EXPECT_FALSE(state.isLoading());
    bloc->close();
}

TEST_F(PlaylistDetailBlocTest, ARouteWithoutIdOrResourcesEndsInAnErrorNotEndlessLoading) {
    auto bloc = makeBloc();
    const PlaylistDetailState state = load(*bloc, std::nullopt);
    EXPECT_FALSE(state.isLoading());
    // Must stop the test when there is no error, because rethrowing a null exception pointer is
    // undefined.
    ASSERT_TRUE(state.error());
    EXPECT_THROW(std::rethrow_exception(state.error()), catalogue::PlaylistNothingToLoadError);
    EXPECT_EQ(server.requests().size(), 0U);
    bloc->close();
}

TEST_F(PlaylistDetailBlocTest, ACollectionListsEachPlaylistOnceWithAllItsTracks) {
    auto bloc = makeBloc();
    const PlaylistDetailState state =
        load(*bloc, QStringLiteral("id.resource"),
             {playlistTestResource("playlists", kMix), playlistTestResource("songs", "1"),
              playlistTestResource("playlists", kMix)});
    ASSERT_TRUE(state.data() && state.data()->dataPlaylist);
    EXPECT_EQ(state.data()->dataPlaylist->id, QStringLiteral("id.resource"));
    // Of the three resources the song is passed over and the repeated mix counts once, so the 12
    // songs are one listing of it. The single request below shows that the repeat is dropped
    // before fetching as well.
    EXPECT_EQ(state.data()->songs.size(), 12U);
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/catalog/us/playlists")), 1);
    bloc->close();
}

TEST_F(PlaylistDetailBlocTest, APersonalMixIsAlwaysFetchedAndStillStored) {
    auto bloc = makeBloc();
    load(*bloc, QString::fromLatin1(kMix));
    // The first answer needs the chance to be stored before the second load. Otherwise a second
    // request would prove nothing, as there would be no cached copy to pass over.
    settle();
    load(*bloc, QString::fromLatin1(kMix));
    EXPECT_EQ(requests(QString::fromLatin1(kMix)), 2);
    settle();
    // Reads the store directly, since the bloc skips the cache for a mix and could not show
    // whether a row was written.
    const std::optional<apple::Playlist> stored = test::runTaskAdvancing(
        repository->getPlaylistCacheAsync(QString::fromLatin1(kMix)), scheduler);
    EXPECT_TRUE(stored);
    bloc->close();
}

TEST_F(PlaylistDetailBlocTest, TheListGrowsPageByPageToAllTwelveHundredThirtyFourTracks) {
    auto bloc = makeBloc();
    load(*bloc, QString::fromLatin1(kLong));
    int pages = 0;
    // The limit of 20 lies well above the 12 pages needed and keeps a list that never reports its
    // end from looping forever.
    while (bloc->hasMoreTracks() && pages < 20) {
        bloc->add(std::make_shared<LoadMorePlaylistTracksEvent>());
        // Read after the event is added, so the wait below works because the new songs arrive
        // later and not within add(). The second half of its condition covers a last page that
        // brings no songs.
        const std::size_t before = bloc->state().data()->songs.size();
        test::pumpUntil(
            [&bloc, before, this]() {
                scheduler.advance(1);
                return bloc->state().data()->songs.size() != before || !bloc->hasMoreTracks();
            },
            scheduler);
        ++pages;
    }
    // The first 100 tracks came with the playlist, which leaves 1134: eleven pages of 100 and a
    // last one of 34 make 12.
    EXPECT_EQ(pages, 12);
    EXPECT_EQ(bloc->state().data()->songs.size(), 1234U);
    EXPECT_EQ(requests(QString::fromLatin1(kLong), true), 12);
    EXPECT_EQ(bloc->state().data()->songs.back()->attributes->isrc, QStringLiteral("QZPLA2611233"));
    // The cache now holds the whole playlist: the next visit needs no page.
    settle();
    // A second bloc over the same provider and store stands for the next visit. It starts with all
    // 1234 songs and nothing left to page.
    auto again = makeBloc();
    const PlaylistDetailState state = load(*again, QString::fromLatin1(kLong));
    EXPECT_EQ(state.data()->songs.size(), 1234U);
    EXPECT_FALSE(again->hasMoreTracks());
    bloc->close();
    again->close();
}

// Back pressed while the playlist loads destroys the page and its bloc; the
// answer that comes afterwards must not reach either.
TEST_F(PlaylistDetailBlocTest, ACatalogueAnswerAfterTheBlocIsGoneIsDropped) {
    int ratingFills = 0;
    // Swaps in a provider that counts its rating fills. This has to come before makeBloc(), which
    // hands the bloc a reference to the provider in place at that moment.
    provider = std::make_unique<catalogue::PlaylistDetailProvider>(
        *repository, source, auth, logger, [&ratingFills](apple::Playlist) -> QCoro::Task<void> {
            ++ratingFills;
            co_return;
        });
    auto bloc = makeBloc();
    const QString id = QString::fromLatin1(kLong);
    // The page goes while the catalogue is still working on the request.
    server.route(QStringLiteral("/v1/catalog/us/playlists/") + id,
                 [this, &bloc](const test::ScriptedRequest &request) {
                     // Resetting inside the server's handler puts the bloc's end after the request
                     // went out and before its answer exists, a moment the test could not hit
                     // reliably from outside.
                     bloc.reset();
                     return playlistAnswer(request);
                 });
    auto event = std::make_shared<LoadPlaylistDetailEvent>();
    event->id = id;
    bloc->add(event);
    // The answer is still stored for the next visit...
    const auto stored = [this, &id]() {
        return test::runTaskAdvancing(repository->getPlaylistCacheAsync(id), scheduler).has_value();
    };
    // The store is asked again on every turn, because no page is left whose state could say when
    // the answer has arrived.
    ASSERT_TRUE(test::pumpAdvancingUntil(stored, scheduler));
    EXPECT_FALSE(bloc);
    EXPECT_EQ(requests(id), 1);
    // ...but the gone page's songs are not rated.
    scheduler.advance(1);
    // The cached row shows that the provider finished its work, so a count of 0 means the fill was
    // skipped and not just late.
    EXPECT_EQ(ratingFills, 0);
    // The handler above refers to this test's local bloc. The fixture's plain answer goes back in
    // before that variable leaves scope.
    server.route(QStringLiteral("/v1/catalog/us/playlists/") + id, playlistAnswer);
}

struct GoneLoaderCase {
    const char *name;
    const char *id;
    // The library is asked once, for the cached copy, before it answers.
    std::size_t libraryCalls;

    // GoogleTest finds this overload by argument lookup and prints the case's name in messages in
    // place of its raw bytes.
    friend void PrintTo(const GoneLoaderCase &c, std::ostream *out) { *out << c.name; }
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring a second Test base.
class PlaylistDetailGoneBlocTest
    : public PlaylistDetailBlocTest
    , public ::testing::WithParamInterface<GoneLoaderCase> {};

TEST_P(PlaylistDetailGoneBlocTest, ALoaderAnsweringAfterTheBlocIsGoneIsDropped) {
    // Must be set before the event is added: the loaders look at it when they are called and would
    // otherwise answer without waiting.
    answerLater.emplace();
    auto bloc = makeBloc();
    auto event = std::make_shared<LoadPlaylistDetailEvent>();
    event->id = QString::fromLatin1(GetParam().id);
    bloc->add(event);
    // Makes sure the load is still under way. If it had already finished, the reset below would
    // test nothing.
    ASSERT_TRUE(bloc->state().isLoading());
    bloc.reset();
    answerLater->complete(true);
    // Wakes the waiting loader and leaves ample time for any follow-up work to show itself. When
    // the loader counts, three references are alive: the fixture's, its own and the one in its
    // captures, so 3 - 2 = 1. Had it not answered, loaderCopies would still hold its starting -1.
    scheduler.advance(3'000);
    // The loader answered with its captures still there...
    EXPECT_EQ(*loaderCopies, 1);
    // ...and neither the ISRC warm-up nor the library refresh runs for a gone
    // page.
    EXPECT_EQ(warmed, 0);
    // For the library the one call is the cached read made before the reset; the background
    // refresh would have been a second.
    EXPECT_EQ(libraryCalls.size(), GetParam().libraryCalls);
}

INSTANTIATE_TEST_SUITE_P(Loaders, PlaylistDetailGoneBlocTest,
                         ::testing::Values(GoneLoaderCase{"library", "p.mine", 1},
                                           GoneLoaderCase{"shared", "lv.a-fake-shared-1", 0},
                                           GoneLoaderCase{"imported", "sp.p-0123456789abcdefghijkl",
                                                          0}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- The provider ----

using PlaylistDetailProviderTest = PlaylistServicesFixture;

TEST_F(PlaylistDetailProviderTest, ABatchPagesEveryPlaylistToItsEndAndStoresIt) {
    // Four ids go in, one of them twice and one unknown. Two playlists come out, with the repeat
    // and the missing one dropped and the rest in the order asked.
    const std::vector<apple::Playlist> playlists = test::runTaskAdvancing(
        provider->getPlaylistsByIdAsync({QString::fromLatin1(kLong), QString::fromLatin1(kMix),
                                         QString::fromLatin1(kLong), QStringLiteral("pl.none")}),
        scheduler);
    ASSERT_EQ(playlists.size(), 2U) << logger.all().toStdString();
    EXPECT_EQ(playlists[0].id, QString::fromLatin1(kLong));
    EXPECT_EQ(catalogue::playlistTracks(playlists[0]).size(), 1234U);
    EXPECT_FALSE(catalogue::playlistTracksNext(playlists[0]));
    // Twelve page requests, not 24: the long playlist is paged once although its id was passed
    // twice.
    EXPECT_EQ(requests(QString::fromLatin1(kLong), true), 12);
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/catalog/us/playlists")), 1);
    const std::optional<apple::Playlist> stored = test::runTaskAdvancing(
        repository->getPlaylistCacheAsync(QString::fromLatin1(kLong)), scheduler);
    ASSERT_TRUE(stored);
    // The stored copy holds all pages, so it was written after the paging and not from the first
    // answer with its 100 tracks.
    EXPECT_EQ(catalogue::playlistTracks(*stored).size(), 1234U);
}

TEST_F(PlaylistDetailProviderTest, WithoutTracksNothingIsPaged) {
    // The false turns off paging, not tracks altogether: the 100 that come with the answer stay,
    // and so does the link to the next page.
    const std::vector<apple::Playlist> playlists = test::runTaskAdvancing(
        provider->getPlaylistsByIdAsync({QString::fromLatin1(kLong)}, false), scheduler);
    ASSERT_EQ(playlists.size(), 1U);
    EXPECT_EQ(catalogue::playlistTracks(playlists[0]).size(), 100U);
    EXPECT_TRUE(catalogue::playlistTracksNext(playlists[0]));
    EXPECT_EQ(requests(QString::fromLatin1(kLong), true), 0);
}

TEST_F(PlaylistDetailProviderTest, FiftyMissingIdsAreAskedForTwentyFourAtATime) {
    QStringList ids;
    for (int index = 0; index < 50; ++index) {
        ids.push_back(QStringLiteral("pl.missing-") + QString::number(index));
    }
    const std::vector<apple::Playlist> playlists =
        test::runTaskAdvancing(provider->getPlaylistsByIdAsync(ids), scheduler);
    EXPECT_TRUE(playlists.empty());
    std::vector<int> sizes;
    for (const test::ScriptedRequest &request : server.requests()) {
        if (request.path == QStringLiteral("/v1/catalog/us/playlists")) {
            // The ids travel as one comma-separated value. It is decoded in full, so that a
            // percent-encoded comma still splits the list.
            const QString asked = app::services::network::apisQueryOf(request).queryItemValue(
                QStringLiteral("ids"), QUrl::FullyDecoded);
            sizes.push_back(int(asked.split(u',').size()));
        }
    }
    // 50 ids make 24 + 24 + 2. Missing ids are not asked for again one by one, since these three
    // are all the batch requests there are.
    EXPECT_EQ(sizes, (std::vector<int>{24, 24, 2}));
}

TEST_F(PlaylistDetailProviderTest, TheCacheAnswersForSixDaysAndNotAfter) {
    const QString id = QString::fromLatin1(kMix);
    EXPECT_TRUE(test::runTaskAdvancing(provider->fetchAsync(QStringLiteral("us"), id), scheduler));
    // Gives the first answer time to reach the store, where the next fetch must find it.
    settle();
    // A minute short of six days: the waits above and below move the
    // virtual clock a millisecond a turn, which a loaded machine turns often.
    // The cache reads the time through a memo that lapses after a second.
    scheduler.setWallMs(scheduler.nowMs() + 518'400'000 - 60'000);
    scheduler.advance(1'000);
    EXPECT_TRUE(test::runTaskAdvancing(provider->fetchAsync(QStringLiteral("us"), id), scheduler));
    EXPECT_EQ(requests(id), 1);
    // Six days are 6 x 86'400'000 = 518'400'000 ms. This step adds the minute held back above, and
    // with the second already advanced the row is now older than that, so the next fetch goes to
    // the server.
    scheduler.setWallMs(scheduler.nowMs() + 60'000);
    scheduler.advance(1'000);
    EXPECT_TRUE(test::runTaskAdvancing(provider->fetchAsync(QStringLiteral("us"), id), scheduler));
    EXPECT_EQ(requests(id), 2);
}

TEST_F(PlaylistDetailProviderTest, APlaylistReadAgainHasSongsOfItsOwnAndGoesWithItsStoredRow) {
    const QString id = QString::fromLatin1(kMix);
    EXPECT_TRUE(test::runTaskAdvancing(provider->fetchAsync(QStringLiteral("us"), id), scheduler));
    settle();
    // Any link of the chain may be absent, which gives an empty list. The returned vector is a
    // copy, but its pointers still lead to the playlist's own songs, so the rating set below
    // through it does change first.
    const auto songsOf = [](const std::optional<apple::Playlist> &playlist) {
        return playlist && playlist->relationships && playlist->relationships->tracks &&
                       playlist->relationships->tracks->data
                   ? *playlist->relationships->tracks->data
                   : std::vector<apple::SongPtr>{};
    };
    const std::optional<apple::Playlist> first =
        test::runTaskAdvancing(provider->fetchAsync(QStringLiteral("us"), id), scheduler);
    const std::optional<apple::Playlist> second =
        test::runTaskAdvancing(provider->fetchAsync(QStringLiteral("us"), id), scheduler);
    // One request in all, so both first and second were read from the store. That is the case
    // where two visits could end up sharing song objects.
    EXPECT_EQ(requests(id), 1);
    ASSERT_FALSE(songsOf(first).empty());
    // Equal sizes and a filled first list guarantee that second has a front() to compare.
    ASSERT_EQ(songsOf(first).size(), songsOf(second).size());
    // A page rates the songs it shows: another visit's songs stay as read.
    songsOf(first).front()->attributes->rating = 1;
    EXPECT_NE(songsOf(first).front(), songsOf(second).front());
    EXPECT_NE(songsOf(second).front()->attributes->rating, 1);
    // Without its stored row the playlist is asked for again.
    test::runTask(
        db->deleteItemAsync(catalogue::PlaylistDetailRepository::key(QStringLiteral("us"), id)));
    EXPECT_TRUE(test::runTaskAdvancing(provider->fetchAsync(QStringLiteral("us"), id), scheduler));
    // The second request shows that no copy in memory goes on answering once the row is deleted.
    EXPECT_EQ(requests(id), 2);
}

// A read from the stored row hands the app's genre filter each name once,
// on the filter's own thread.
TEST_F(PlaylistDetailProviderTest, AStoredPlaylistsGenreNamesReachTheAppsSinkOnceOnItsOwnThread) {
    const QString id = QString::fromLatin1(kLong);
    // Fetching by batch pages the playlist to its end, so the stored row has all 1234 tracks and
    // their genre names.
    ASSERT_EQ(test::runTaskAdvancing(provider->getPlaylistsByIdAsync({id}), scheduler).size(), 1U);
    settle();
    // The first visit of a session: a repository that has read nothing yet.
    catalogue::PlaylistDetailRepository fresh(
        *db, [] { return QStringLiteral("us"); }, logger);
    // Made after the fetch that filled the store, so the names it receives come from the read
    // below.
    test::RecordingGenreSink genres;
    const std::optional<apple::Playlist> stored =
        test::runTaskAdvancing(fresh.getPlaylistCacheAsync(id), scheduler);
    ASSERT_TRUE(stored);
    EXPECT_EQ(catalogue::playlistTracks(*stored).size(), 1234U);
    const QStringList names = genres.received();
    EXPECT_FALSE(names.isEmpty());
    // A set drops repeats, so equal sizes mean that no name was delivered twice, although many of
    // the 1234 tracks may share a genre.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    EXPECT_FALSE(genres.offThread());
}

TEST_F(PlaylistDetailProviderTest, FetchingWithoutTheCacheAlwaysAsksAndRewrites) {
    const QString id = QString::fromLatin1(kMix);
    for (int round = 0; round < 2; ++round) {
        // The final false passes over the cache. settle() after the first round makes sure a fresh
        // row is there to be ignored, so the second request is a real choice and not a cache miss.
        EXPECT_TRUE(test::runTaskAdvancing(provider->fetchAsync(QStringLiteral("us"), id, false),
                                           scheduler));
        settle();
    }
    EXPECT_EQ(requests(id), 2);
}

// A row stored in the playlist cache's format reads back as the playlist the
// whole stored object makes, with the same songs and genre names, though its
// tracks are read one by one as the row's text is.
struct StoredRowCase {
    const char *name;
    const char *row;
};

class PlaylistStoredRowTest
    : public PlaylistServicesFixture
    , public ::testing::WithParamInterface<StoredRowCase> {};

// The playlist as written, its tracks' count kept beside the pages.
std::string playlistStoredRowWritten(const std::optional<apple::Playlist> &playlist) {
    if (!playlist) {
        // A missing playlist gets a text of its own, so that a row both readings reject compares
        // as equal.
        return "none";
    }
    std::string text = playlist->toMap().dump();
    if (playlist->relationships && playlist->relationships->tracks &&
        playlist->relationships->tracks->meta) {
        text += " meta " + playlist->relationships->tracks->meta->toMap().dump();
    }
    return text;
}

TEST_P(PlaylistStoredRowTest, ReadsAsTheWholeStoredObject) {
    const QString id = QStringLiteral("pl.stored-row");
    // The row goes straight into the store under the repository's own key, without passing through
    // the code that normally writes it. Texts which that code would not produce can be tested this
    // way.
    test::runTask(
        db->putStringItemAsync(catalogue::PlaylistDetailRepository::key(QStringLiteral("us"), id),
                               QString::fromUtf8(GetParam().row)));
    std::optional<apple::Playlist> expected;
    catalogue::CollectedGenreNames expectedGenres;
    try {
        apple::ReadContext context = catalogue::storeFrontReadContext(QStringLiteral("us"));
        // The reference reading collects its genre names in a list of its own, apart from the sink
        // that receives those of the repository.
        context.genres = &expectedGenres;
        expected = apple::Playlist::fromMap(apple::Json::parse(GetParam().row), context);
    } catch (const std::exception &) {
        // If the row as a whole cannot be read, the expected result is no playlist at all, not one
        // with the readable part of its tracks.
        expected.reset();
    }

    test::RecordingGenreSink genres;
    // A new repository has read nothing before, so the answer must come from the row's text.
    catalogue::PlaylistDetailRepository fresh(
        *db, [] { return QStringLiteral("us"); }, logger);
    const std::optional<apple::Playlist> stored =
        test::runTaskAdvancing(fresh.getPlaylistCacheAsync(id), scheduler);
    EXPECT_EQ(playlistStoredRowWritten(stored), playlistStoredRowWritten(expected));
    // A rejected row must hand over no names, not even those of tracks that were read before the
    // bad one.
    EXPECT_EQ(genres.received(), expected ? expectedGenres.take() : QStringList{});
}

// The expected result is worked out from each row by the whole-object reading, so a new case needs
// just a name and a text. The rows aim at places where reading track by track could differ: a bare
// string and the number 7 among the tracks, a data key that appears twice, a track whose artwork
// is a list, an object in place of the track list, and no tracks at all.
INSTANTIATE_TEST_SUITE_P(
    Rows, PlaylistStoredRowTest,
    ::testing::Values(
        StoredRowCase{
            "theCurrentFormat",
            R"({"id":"pl.stored-row","type":"playlists",)"
            R"("href":"/v1/catalog/us/playlists/pl.stored-row",)"
            R"("attributes":{"name":"Stored","curatorName":"Lirva",)"
            R"("playParams":{"id":"pl.stored-row","kind":"playlist"}},)"
            R"("relationships":{"tracks":{"data":[)"
            R"({"id":"101","type":"songs","currentStoreFront":"us","userStoreFront":"us",)"
            R"("attributes":{"name":"First","isrc":"USAAA0000101","durationInMillis":200000,)"
            R"("genreNames":["Pop","Music"],"playParams":{"id":"101","kind":"song"}},)"
            R"("relationships":{"artists":{"data":[{"id":"a1","type":"artists"}]}}},)"
            R"("USAAA0000102",7,)"
            R"({"id":"103","type":"songs","attributes":{"name":"Third","isrc":"USAAA0000103",)"
            R"("genreNames":["Rock","Pop"]}}],)"
            R"("href":"/v1/catalog/us/playlists/pl.stored-row/tracks","meta":{"total":4}}}})"},
        StoredRowCase{
            "theTracksWrittenTwice",
            R"({"id":"pl.stored-row","relationships":{"tracks":{)"
            R"("data":[{"id":"1","type":"songs","attributes":{"genreNames":["Jazz"]}}],)"
            R"("data":[{"id":"2","type":"songs","attributes":{"genreNames":["Soul"]}}]}}})"},
        StoredRowCase{"aTrackOfTheWrongShape",
                      R"({"id":"pl.stored-row","relationships":{"tracks":{"data":[)"
                      R"({"id":"1","type":"songs","attributes":{"genreNames":["Jazz"]}},)"
                      R"({"id":"2","type":"songs","attributes":{"artwork":[1]}}]}}})"},
        StoredRowCase{"tracksThatAreNoList",
                      R"({"id":"pl.stored-row","relationships":{"tracks":{"data":{"id":"1"}}}})"},
        StoredRowCase{"noTracks", R"({"id":"pl.stored-row","attributes":{"name":"Empty"}})"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- The backend's shared playlist ----

TEST(UserPlaylistTest, ReadsTheBackendObjectLenientlyAndWritesItBack) {
    const apple::Json map = apple::Json::parse(R"({
        "deviceId": "d", "userId": 42, "userPlaylistType": -1, "created": "2026-01-02",
        "userPlaylistData": {"name": null, "songIsrcs": ["A", null, "B"], "bgColor": "#80ff0000",
                             "accessMode": 2, "imageUrl": "https://img/{w}x{h}.png"}})");
    const catalogue::UserPlaylist playlist = catalogue::UserPlaylist::fromMap(map);
    // The backend may send the user id as a number; it is kept as text.
    EXPECT_EQ(playlist.userId, QStringLiteral("42"));
    EXPECT_EQ(playlist.userPlaylistType, -1);
    ASSERT_TRUE(playlist.userPlaylistData);
    EXPECT_FALSE(playlist.userPlaylistData->name);
    // The null entry is dropped from the list, while the null name above becomes an absent value.
    EXPECT_EQ(playlist.userPlaylistData->songIsrcs,
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // In the eight-digit form alpha comes first: #80ff0000 is alpha 0x80 = 128 and red 0xff = 255.
    EXPECT_EQ(playlist.userPlaylistData->bgColor, QColor(255, 0, 0, 128));
    // Writing and reading again must give an equal object, so toJson() may not lose a field or
    // change its meaning.
    EXPECT_EQ(catalogue::UserPlaylist::fromMap(playlist.toJson()), playlist);
    // A colour that cannot be read costs just the colour; the data around it survives. Likewise an
    // array in place of the object gives a default playlist and no exception.
    const catalogue::UserPlaylist broken = catalogue::UserPlaylist::fromMap(
        apple::Json::parse(R"({"userPlaylistData": {"bgColor": "null"}})"));
    ASSERT_TRUE(broken.userPlaylistData);
    EXPECT_FALSE(broken.userPlaylistData->bgColor);
    EXPECT_EQ(catalogue::UserPlaylist::fromMap(apple::Json::array()), catalogue::UserPlaylist{});
}

TEST(PlaylistAnswerNumbersTest, NumbersBeyondAnIntegersRangeSaturateOrAreAbsent) {
    struct Case {
        // Pasted into the JSON as it stands, so "\"7\"" becomes a string and the others become
        // numbers.
        const char *value;
        // Expected for fields read as an int: fractions are cut towards zero (4.7 gives 4, -2.9
        // gives -2), numbers too large stop at the int limits, and a string counts as absent.
        std::optional<int> count;
        // Expected for the playlist type, which follows other rules: 1e300 is absent instead of
        // being limited, and the string "7" is read as 7.
        std::optional<qint64> kind;
    };
    const Case cases[] = {
        {"4.7", 4, 4},
        {"-2.9", -2, -2},
        {"1e300", 2147483647, std::nullopt},
        {"-1e300", -2147483648, std::nullopt},
        {"\"7\"", std::nullopt, 7},
    };
    for (const Case &c : cases) {
        // Names the value in the message of a failed check, since all cases share the same lines.
        SCOPED_TRACE(c.value);
        const apple::Json summary = apple::Json::parse(
            std::string(R"({"likesVisible": true, "likedArtistCount": )") + c.value + "}");
        EXPECT_EQ(catalogue::PlaylistAuthorSummary::fromJson(summary).likedArtistCount, c.count);
        const apple::Json page = apple::Json::parse(
            std::string(R"({"items": [], "totalCount": 0, "offset": )") + c.value + "}");
        // The page's offset follows the same rule as the count, but it is required. Where the
        // summary just leaves its count absent, as for the string "7", the page is refused with an
        // exception.
        if (c.count) {
            EXPECT_EQ(
                catalogue::PlaylistAuthorArtistsPage::fromJson(page, QStringLiteral("us")).offset,
                *c.count);
        } else {
            EXPECT_THROW(
                (void)catalogue::PlaylistAuthorArtistsPage::fromJson(page, QStringLiteral("us")),
                catalogue::PlaylistAuthorPageError);
        }
        const apple::Json shared =
            apple::Json::parse(std::string(R"({"userPlaylistType": )") + c.value + "}");
        EXPECT_EQ(catalogue::UserPlaylist::fromMap(shared).userPlaylistType, c.kind);
    }
}

} // namespace
} // namespace lirva::app::core::playlist
