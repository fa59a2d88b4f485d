// The recent songs, albums and playlists over scripted sources on the
// virtual clock.
#include "app/catalogue/resource_recent_blocs.h"
#include "app/catalogue/song_recent_bloc.h"
#include "app/catalogue/song_store.h"
#include "app/services/network/https/https_exception.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

namespace lirva::app::catalogue {
namespace {

// `attributes` starts out empty, so emplace() has to come before the isrc is written.
apple::SongPtr recentListsSong(const QString &isrc) {
    auto song = std::make_shared<apple::Song>();
    song->id = QStringLiteral("id-") + isrc;
    song->attributes.emplace();
    song->attributes->isrc = isrc;
    return song;
}

// Pads the index to nine digits, so 1 gives QZB000000001, already trimmed and in upper case.
QString recentListsIsrc(int index) {
    return QStringLiteral("QZB%1").arg(index, 9, 10, QLatin1Char('0'));
}

// A test fills `rows`, `cached`, `unknown` and `failChunk`, sends the load event and calls
// settle(). The sources note what they were asked in `chunks` and `refreshed`, and the listener
// notes each shown length in `sizes`. The first source sleeps 10 ms, so no load can finish until
// the clock moves.
class SongRecentBlocTest : public ::testing::Test {
protected:
    SongRecentBlocTest() {
        SongRecentSources sources;
        // This closure is itself a coroutine and reads its captures from the closure object after
        // the sleep, so that object must outlive the call. It moves into the provider, which the
        // fixture owns.
        sources.recentIsrcs = [this]() -> QCoro::Task<QStringList> {
            co_await scheduler.sleepAsync(10);
            co_return rows;
        };
        // One source plays both look-ups: with onlyCache it answers from `cached` and leaves
        // `chunks` alone, otherwise it counts the request and answers all but `unknown`. The isrcs
        // come by value so they survive the sleep in the coroutine frame.
        sources.songsByIsrc = [this](QStringList isrcs,
                                     bool onlyCache) -> QCoro::Task<std::vector<apple::SongPtr>> {
            co_await scheduler.sleepAsync(10);
            std::vector<apple::SongPtr> found;
            if (onlyCache) {
                for (const QString &isrc : isrcs) {
                    if (cached.contains(isrc)) {
                        found.push_back(recentListsSong(isrc));
                    }
                }
                co_return found;
            }
            // Noted before the failure check, so a failing request counts too and failChunk is
            // numbered from 1. Its default 0 never matches.
            chunks.push_back(static_cast<int>(isrcs.size()));
            if (failChunk == static_cast<int>(chunks.size())) {
                throw services::network::UnexpectedResponseException();
            }
            for (const QString &isrc : isrcs) {
                if (!unknown.contains(isrc)) {
                    found.push_back(recentListsSong(isrc));
                }
            }
            co_return found;
        };
        sources.refreshRatings = [this](std::vector<apple::SongPtr> songs) -> QCoro::Task<void> {
            refreshed = static_cast<int>(songs.size());
            co_return;
        };
        provider = std::make_unique<SongRecentProvider>(std::move(sources));
        bloc = std::make_unique<SongRecentBloc>(*provider, &store);
        bloc->listen(&context, [this](const SongRecentState &state) {
            if (state.data()) {
                sizes.push_back(static_cast<int>(state.data()->songs.size()));
            }
        });
    }

    // Goes 500 ms in small steps, turning the event loop after each, because each answer starts
    // the next sleep. Forty uncached rows need about 50 ms: one sleep for the rows, one for the
    // cache, three for the chunks.
    void settle() {
        for (int step = 0; step < 50; ++step) {
            scheduler.advance(10);
            QCoreApplication::processEvents();
        }
    }

    utils::VirtualScheduler scheduler;
    SongStore store;
    QObject context;
    QStringList rows;
    QSet<QString> cached;
    QSet<QString> unknown;
    std::vector<int> chunks;
    std::vector<int> sizes;
    int failChunk = 0;
    // -1 tells a refresh that never ran from one given no songs.
    int refreshed = -1;
    // The provider and then the bloc built on it come last. Members are destroyed in reverse, so
    // both go before the data and the scheduler that the source closures use.
    std::unique_ptr<SongRecentProvider> provider;
    std::unique_ptr<SongRecentBloc> bloc;
};

// At most 17 songs are asked for at once: 40 = 17 + 17 + 6. Each chunk shows as it arrives, giving
// 17, 34, 40, and the empty cache answer adds no entry before them.
TEST_F(SongRecentBlocTest, FortyUncachedSongsComeInChunksOfSeventeen) {
    for (int i = 0; i < 40; ++i) {
        rows.push_back(recentListsIsrc(i));
    }
    bloc->emplace<LoadSongRecentEvent>();
    settle();
    EXPECT_EQ(chunks, (std::vector<int>{17, 17, 6}));
    EXPECT_EQ(sizes, (std::vector<int>{17, 34, 40}));
    EXPECT_EQ(refreshed, 40);
}

// The first row is trimmed and upper-cased to QZB000000001, so the third repeats it, and the empty
// row is dropped. Of the three songs left, the cached one shows alone, then one request for two
// completes the list. Row order wins over arrival: song 3 came first but ends last.
TEST_F(SongRecentBlocTest, CachedSongsShowFirstAndRowsDifferingInCaseCountOnce) {
    rows = {QStringLiteral(" qzb000000001 "), recentListsIsrc(2), recentListsIsrc(1), QString(),
            recentListsIsrc(3)};
    cached = {recentListsIsrc(3)};
    bloc->emplace<LoadSongRecentEvent>();
    settle();
    EXPECT_EQ(chunks, (std::vector<int>{2}));
    EXPECT_EQ(sizes, (std::vector<int>{1, 3}));
    const auto &songs = bloc->state().data()->songs;
    EXPECT_EQ(songs[0]->attributes->isrc, recentListsIsrc(1));
    EXPECT_EQ(songs[2]->attributes->isrc, recentListsIsrc(3));
}

struct SongRecentEndCase {
    const char *name;
    int rows;
    int failChunk;
    std::vector<int> sizes;
    bool error;
};

class SongRecentEndTest
    : public SongRecentBlocTest
    , public ::testing::WithParamInterface<SongRecentEndCase> {};

TEST_P(SongRecentEndTest, TheLoadEndsAsTheTableSays) {
    const SongRecentEndCase &c = GetParam();
    for (int i = 0; i < c.rows; ++i) {
        rows.push_back(recentListsIsrc(i));
    }
    // The std::string makes this compare text; two const char pointers would compare addresses.
    if (c.name == std::string("allUnresolved")) {
        unknown = QSet<QString>(rows.begin(), rows.end());
    }
    failChunk = c.failChunk;
    bloc->emplace<LoadSongRecentEvent>();
    settle();
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(static_cast<bool>(bloc->state().error()), c.error);
    EXPECT_FALSE(bloc->state().isLoading());
}

// Twenty rows make chunks of 17 and 3. If the first fails, nothing was shown and the load ends as
// an error; if the second fails, the 17 stay and no error is reported. No rows, or five without a
// song, show one empty list, which is not the same as showing nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SongRecentEndTest,
    ::testing::Values(SongRecentEndCase{"empty", 0, 0, {0}, false},
                      SongRecentEndCase{"allUnresolved", 5, 0, {0}, false},
                      SongRecentEndCase{"firstChunkFails", 20, 1, {}, true},
                      SongRecentEndCase{"laterChunkFailsKeepsWhatWasFound", 20, 2, {17}, false}),
    [](const ::testing::TestParamInfo<SongRecentEndCase> &info) { return info.param.name; });

// The checks run before the clock moves, so the reload is still unfinished: its row source has 10
// ms to sleep. The last settle() lets it end before the fixture is torn down.
TEST_F(SongRecentBlocTest, AReloadKeepsTheListOnScreen) {
    rows = {recentListsIsrc(1)};
    bloc->emplace<LoadSongRecentEvent>();
    settle();
    bloc->emplace<LoadSongRecentEvent>();
    EXPECT_FALSE(bloc->state().isLoading());
    EXPECT_EQ(bloc->state().data()->songs.size(), 1U);
    settle();
}

// The second load comes at 500 ms, inside the first one's second, and starts no read. By 510 ms
// the first load alone has filled the list.
TEST(AlbumRecentBlocTest, LoadsWithinOneSecondMakeOneRequestAndIdsAreAskedOnce) {
    utils::VirtualScheduler scheduler;
    int reads = 0;
    QStringList asked;
    AlbumRecentSources sources;
    sources.recentIds = [&reads]() -> QCoro::Task<std::optional<QStringList>> {
        ++reads;
        co_return QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")};
    };
    sources.albumsById = [&asked](QStringList ids) -> QCoro::Task<std::vector<apple::Album>> {
        asked = ids;
        co_return std::vector<apple::Album>(static_cast<std::size_t>(ids.size()));
    };
    AlbumRecentProvider provider(std::move(sources));
    AlbumRecentBloc bloc(provider, scheduler);
    bloc.emplace<LoadAlbumRecentEvent>();
    scheduler.advance(500);
    bloc.emplace<LoadAlbumRecentEvent>();
    scheduler.advance(10);
    QCoreApplication::processEvents();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    ASSERT_TRUE(bloc.state().data() && bloc.state().data()->albums);
    EXPECT_EQ(bloc.state().data()->albums->size(), 2U);
}

// The lv.a- row needs no look-up: its name is the product name and the id's last four characters,
// Lirva 9f3c. id.all is neither asked for nor shown. Unlike album ids, repeated playlists are
// kept, so pl.known is asked for and shown twice.
TEST(PlaylistRecentBlocTest, BackendKeptPlaylistsAreNamedAndUnknownOnesLeftOut) {
    utils::VirtualScheduler scheduler;
    PlaylistRecentSources sources;
    sources.recentIds = []() -> QCoro::Task<std::optional<QStringList>> {
        co_return QStringList{QStringLiteral("lv.a-77779f3c"), QStringLiteral("id.all"),
                              QStringLiteral("pl.known"), QStringLiteral("pl.gone"),
                              QStringLiteral("pl.known")};
    };
    sources.catalogPlaylists = [](QStringList ids) -> QCoro::Task<std::vector<apple::Playlist>> {
        // EXPECT and not ASSERT: a fatal assertion leaves by a plain return, which a coroutine may
        // not contain.
        EXPECT_EQ(ids, (QStringList{QStringLiteral("pl.known"), QStringLiteral("pl.gone"),
                                    QStringLiteral("pl.known")}));
        apple::Playlist known;
        known.id = QStringLiteral("pl.known");
        co_return std::vector<apple::Playlist>{known};
    };
    sources.productName = QStringLiteral("Lirva");
    PlaylistRecentProvider provider(std::move(sources));
    PlaylistRecentBloc bloc(provider, scheduler);
    bloc.emplace<LoadPlaylistRecentEvent>();
    scheduler.advance(10);
    QCoreApplication::processEvents();
    ASSERT_TRUE(bloc.state().data().has_value());
    const std::vector<apple::Playlist> &playlists = bloc.state().data()->playlists;
    ASSERT_EQ(playlists.size(), 3U);
    EXPECT_EQ(playlists[0].attributes->name, QStringLiteral("Lirva 9f3c"));
    EXPECT_EQ(playlists[1].id, QStringLiteral("pl.known"));
    EXPECT_EQ(playlists[2].id, QStringLiteral("pl.known"));
}

// The catalogue and the imported playlists are looked up together, and the
// list keeps the backend's row order across the three kinds.
TEST(PlaylistRecentBlocTest, TheTwoLookUpsRunTogetherAndTheRowsKeepTheirOrder) {
    utils::VirtualScheduler scheduler;
    auto trace = std::make_shared<QStringList>();
    PlaylistRecentSources sources;
    sources.recentIds = []() -> QCoro::Task<std::optional<QStringList>> {
        co_return QStringList{QStringLiteral("sp.p-mix"),   QStringLiteral("pl.cat"),
                              QStringLiteral("id.all"),     QStringLiteral("lv.a-12345678"),
                              QStringLiteral("pl.unknown"), QStringLiteral("sp.p-gone")};
    };
    sources.catalogPlaylists =
        [&scheduler, trace](QStringList ids) -> QCoro::Task<std::vector<apple::Playlist>> {
        *trace << QStringLiteral("catalogue asked");
        co_await scheduler.sleepAsync(100);
        *trace << QStringLiteral("catalogue answered");
        EXPECT_EQ(ids, (QStringList{QStringLiteral("pl.cat"), QStringLiteral("pl.unknown")}));
        apple::Playlist found;
        found.id = QStringLiteral("pl.cat");
        co_return std::vector<apple::Playlist>{found};
    };
    sources.importedPlaylists =
        [&scheduler, trace](QStringList ids) -> QCoro::Task<QHash<QString, apple::Playlist>> {
        *trace << QStringLiteral("imported asked");
        co_await scheduler.sleepAsync(100);
        *trace << QStringLiteral("imported answered");
        EXPECT_EQ(ids, (QStringList{QStringLiteral("sp.p-mix"), QStringLiteral("sp.p-gone")}));
        apple::Playlist found;
        found.id = QStringLiteral("sp.p-mix");
        co_return QHash<QString, apple::Playlist>{{QStringLiteral("sp.p-mix"), found}};
    };
    sources.productName = QStringLiteral("Lirva");
    PlaylistRecentProvider provider(std::move(sources));
    PlaylistRecentBloc bloc(provider, scheduler);
    bloc.emplace<LoadPlaylistRecentEvent>();
    // Turns the event loop before the clock moves, so that both sleeps count from 0 and fall due
    // at 100 ms.
    QCoreApplication::processEvents();
    // 100 ms later both have answered: neither waited for the other.
    scheduler.advance(100);
    QCoreApplication::processEvents();
    // Run one after the other, the second look-up would be asked at 100 ms at the earliest, after
    // the first answer, and its own answer would be missing here.
    EXPECT_EQ(
        *trace,
        (QStringList{QStringLiteral("catalogue asked"), QStringLiteral("imported asked"),
                     QStringLiteral("catalogue answered"), QStringLiteral("imported answered")}));
    ASSERT_TRUE(bloc.state().data().has_value());
    const std::vector<apple::Playlist> &playlists = bloc.state().data()->playlists;
    // Six rows leave three: id.all is skipped, and pl.unknown and sp.p-gone got no answer.
    ASSERT_EQ(playlists.size(), 3U);
    EXPECT_EQ(playlists[0].id, QStringLiteral("sp.p-mix"));
    EXPECT_EQ(playlists[1].id, QStringLiteral("pl.cat"));
    EXPECT_EQ(playlists[2].attributes->name, QStringLiteral("Lirva 5678"));
}

TEST(PlaylistRecentBlocTest, AnyFailureOfTheImportedLookUpLeavesTheOthersShown) {
    utils::VirtualScheduler scheduler;
    PlaylistRecentSources sources;
    sources.recentIds = []() -> QCoro::Task<std::optional<QStringList>> {
        co_return QStringList{QStringLiteral("sp.p-mix"), QStringLiteral("pl.cat")};
    };
    sources.catalogPlaylists = [](QStringList) -> QCoro::Task<std::vector<apple::Playlist>> {
        apple::Playlist found;
        found.id = QStringLiteral("pl.cat");
        co_return std::vector<apple::Playlist>{found};
    };
    sources.importedPlaylists = [](QStringList) -> QCoro::Task<QHash<QString, apple::Playlist>> {
        // Not even a standard exception.
        throw 42;
        // Never reached, but the keyword makes the lambda a coroutine, so the throw happens inside
        // the task and not in the plain call.
        co_return QHash<QString, apple::Playlist>{};
    };
    PlaylistRecentProvider provider(std::move(sources));
    PlaylistRecentBloc bloc(provider, scheduler);
    bloc.emplace<LoadPlaylistRecentEvent>();
    scheduler.advance(10);
    QCoreApplication::processEvents();
    ASSERT_TRUE(bloc.state().data().has_value());
    const std::vector<apple::Playlist> &playlists = bloc.state().data()->playlists;
    ASSERT_EQ(playlists.size(), 1U);
    EXPECT_EQ(playlists[0].id, QStringLiteral("pl.cat"));
}

} // namespace
} // namespace lirva::app::catalogue
