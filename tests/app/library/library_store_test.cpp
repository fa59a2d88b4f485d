/*
 * Drives the library list from a scripted service through the provider and the store into the
 * cache, and on to the bloc. A test first sets the route's answer, then runs a fill or adds a load
 * event, and then checks the store's ids, the bloc's state or the number of requests. Cache writes
 * can still be under way when a fill returns, so the tests that read the cache back wait for them
 * with pumpCache.
 */
#include "app/library/library_bloc.h"
#include "app/library/library_conversion.h"
#include "app/library/library_errors.h"
#include "tests/app/library/library_test_support.h"

#include "app/apple/playlist/playlist_relationships.h"

namespace lirva::app::library {
namespace {

using test::runTask;

class LibraryStoreTest : public LibraryFixture {};

TEST_F(LibraryStoreTest, FirstFillReadsTheServiceSortsAndCachesTheList) {
    // The rows are served in neither date order nor name order, so the expected ids can only come
    // from sorting: 2025 before 2023, and the playlist without a date last.
    serveLibrary(utils::Json::array({
        libraryTestPlaylist("p.old", "Old", "2023-01-01T00:00:00Z", true),
        libraryTestPlaylist("p.none", "None", std::nullopt, false),
        libraryTestPlaylist("p.new", "New", "2025-01-01T00:00:00Z", true),
    }));
    runTask(store->fillStore(false));
    EXPECT_EQ(ids(), (QStringList{"p.new", "p.old", "p.none"}));
    EXPECT_EQ(listRequests, 1);
    // A second store over the same file reads the cached list, no request.
    LibraryStore again(*db, *provider);
    // The first fill's write may still be queued. Waiting here makes the unchanged request count
    // below depend on the cache alone.
    pumpCache();
    runTask(again.fillStore(false));
    ASSERT_TRUE(again.current());
    EXPECT_EQ(again.current()->size(), 3U);
    EXPECT_EQ(listRequests, 1);
}

TEST_F(LibraryStoreTest, FailedFillOverAnEmptyCacheIsAnErrorAndTheNextLoadAsksAgain) {
    failLibrary(404);
    EXPECT_ANY_THROW(runTask(store->fillStore(false)));
    // Not an empty library: there is still no list.
    EXPECT_FALSE(store->current().has_value());
    // Setting the route again replaces the 404 answer. The failure must not have been kept, or
    // this fill with false would not ask the service.
    serveLibrary(utils::Json::array({libraryTestPlaylist("p.1", "One", std::nullopt, true)}));
    runTask(store->fillStore(false));
    EXPECT_EQ(ids(), QStringList{"p.1"});
}

TEST_F(LibraryStoreTest, FillsRunOneAfterAnotherAndTheLastStarterWins) {
    int served = 0;
    server.route(QStringLiteral("/v1/me/library/playlists"), [&served](const ScriptedRequest &) {
        ++served;
        // Each answer carries its own id, p.fill1 and then p.fill2, so the list at the end tells
        // which request it came from.
        const std::string id = "p.fill" + std::to_string(served);
        return ScriptedReply::json(200, libraryTestData(utils::Json::array({libraryTestPlaylist(
                                            id, "Fill", "2024-01-01T00:00:00Z", true)})));
    });
    bool firstDone = false;
    // The pointers are parameters because a coroutine copies its parameters into its own frame,
    // while captures would stay behind in the lambda object.
    auto first = [](LibraryStore *s, bool *done) -> QCoro::Task<void> {
        co_await s->fillStore(true);
        *done = true;
    };
    // A QCoro task starts running when it is called, so the first fill is already under way before
    // the second one begins.
    auto firstTask = first(store.get(), &firstDone);
    runTask(store->fillStore(true));
    // The second fill waited for the first: both ran, in order.
    EXPECT_TRUE(firstDone);
    EXPECT_EQ(served, 2);
    EXPECT_EQ(ids(), QStringList{"p.fill2"});
    // Awaiting the finished task would bring out an exception that it still held.
    runTask(std::move(firstTask));
}

TEST_F(LibraryStoreTest, PlaylistAddedBeforeAnyFillJoinsTheFirstList) {
    QStringList told;
    // Declared after told, so it is destroyed first and takes the connection with it before the
    // list the slot writes to is gone.
    QObject context;
    QObject::connect(store.get(), &LibraryStore::playlistAdded, &context,
                     [&told](const LibraryPlaylist &playlist) { told.push_back(playlist.id); });
    LibraryPlaylist made;
    made.id = QStringLiteral("p.made");
    made.attributes.emplace();
    made.attributes->dateAdded = QStringLiteral("2026-01-01T00:00:00Z");
    store->addPlaylist(made);
    // Adding an equal playlist again sends no second signal, even while there is no list yet.
    store->addPlaylist(made);
    EXPECT_EQ(told, QStringList{"p.made"});
    // The service does not know p.made, so its place in the filled list can only come from the
    // earlier add. Its 2026 date puts it before the undated p.1.
    serveLibrary(utils::Json::array({libraryTestPlaylist("p.1", "One", std::nullopt, true)}));
    runTask(store->fillStore(false));
    EXPECT_EQ(ids(), (QStringList{"p.made", "p.1"}));
    // Once there is a list an equal playlist changes nothing.
    store->addPlaylist(made);
    EXPECT_EQ(told, QStringList{"p.made"});
}

TEST_F(LibraryStoreTest, BlocShowsAnErrorAfterAFailedFirstLoadThenTheListOnRetry) {
    failLibrary(404);
    LibraryBloc bloc(*store);
    bloc.add(std::make_shared<LoadLibraryEvent>(false));
    // Adding an event only queues it, so the scheduler has to be pumped until the failed load has
    // reached the state.
    ASSERT_TRUE(test::pumpUntil([&bloc] { return bloc.state().error() != nullptr; }, scheduler));
    EXPECT_FALSE(bloc.state().isLoading());
    serveLibrary(utils::Json::array({libraryTestPlaylist("p.1", "One", std::nullopt, true)}));
    bloc.add(std::make_shared<LoadLibraryEvent>(true));
    ASSERT_TRUE(test::pumpUntil(
        [&bloc] {
            // The old error state and the loading state of the retry must both be passed over, so
            // the wait ends only when items are there and loading is over.
            return bloc.state().data() && bloc.state().data()->items && !bloc.state().isLoading();
        },
        scheduler));
    EXPECT_EQ(bloc.state().data()->items->size(), 1U);
    EXPECT_EQ(bloc.state().error(), nullptr);
}

// The library page can go (and the store with the signed-in user) while its
// load waits for the service: the answer then resumes the load with neither
// there, and it must touch neither. The copy picker's load waits the same way.
TEST_F(LibraryStoreTest, ALoadWhoseBlocAndStoreWentWhileTheServiceAnsweredTouchesNeither) {
    serveLibrary(utils::Json::array({libraryTestPlaylist("p.1", "One", std::nullopt, true)}));
    auto bloc = std::make_shared<LibraryBloc>(*store);
    std::vector<bool> loading;
    QObject listener;
    bloc->listen(&listener,
                 [&loading](const LibraryState &state) { loading.push_back(state.isLoading()); });
    bloc->add(std::make_shared<LoadLibraryEvent>(true));
    // The wait stops once the service has seen the request, which is before the load has gone on
    // with the answer.
    ASSERT_TRUE(test::pumpUntil([this] { return listRequests == 1; }, scheduler));
    // The bloc refers to the store, so it is closed and released before the store is destroyed.
    bloc->close();
    bloc.reset();
    store.reset();
    ASSERT_TRUE(test::settleRequests(scheduler));
    pumpCache();
    // Only the start of loading was reported. A second entry would mean that the late answer still
    // reached the listener.
    EXPECT_EQ(loading, std::vector<bool>{true});
}

TEST_F(LibraryStoreTest, OnePlaylistComesWithAllItsTracksAndIsCachedWithoutTypeOrHref) {
    answer(QStringLiteral("/v1/me/library/playlists/p.7"),
           libraryTestData(utils::Json::array(
               {libraryTestPlaylist("p.7", "Seven", "2024-01-01T00:00:00Z", true)})));
    answer(QStringLiteral("/v1/me/library/playlists/p.7/tracks"),
           utils::JsonSync::encodeBytes(utils::Json{
               {"data", utils::Json::array({utils::Json{{"id", "i.1"},
                                                        {"type", "library-songs"},
                                                        {"attributes", {{"name", "Song"}}}}})}}));
    // With false as the last argument the playlist comes from the service. The same call with true
    // is answered further down without a new request.
    const std::optional<LibraryPlaylist> fetched =
        runTask(provider->fetchAsync(QStringLiteral("p.7"), std::nullopt, false));
    ASSERT_TRUE(fetched);
    // The scripted playlist does carry a type, so the fetch itself must have removed it.
    EXPECT_FALSE(fetched->type);
    EXPECT_FALSE(fetched->href);
    const std::size_t before = server.requests().size();
    pumpCache();
    const std::optional<LibraryPlaylist> cached =
        runTask(provider->fetchAsync(QStringLiteral("p.7"), std::nullopt, true));
    ASSERT_TRUE(cached);
    EXPECT_EQ(server.requests().size(), before);
    // The time is passed in, so the modified date is known exactly: 5 ms is padded to three digits
    // and gives 03:02:01.005Z.
    const std::optional<apple::Playlist> playlist =
        playlistFromLibrary(*cached, QDateTime(QDate(2026, 5, 4), QTime(3, 2, 1, 5), Qt::UTC));
    ASSERT_TRUE(playlist && playlist->attributes && playlist->relationships);
    EXPECT_EQ(playlist->attributes->lastModifiedDate, QStringLiteral("2026-05-04 03:02:01.005Z"));
    ASSERT_TRUE(playlist->relationships->tracks && playlist->relationships->tracks->data);
    EXPECT_EQ(playlist->relationships->tracks->data->size(), 1U);
}

} // namespace
} // namespace lirva::app::library
