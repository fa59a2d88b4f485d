/*
 * Opens the playlist detail page and the all-playlists page over catalogue data held in memory and
 * checks their rows, header, buttons, colours and accessible names. Each of the two fixtures has
 * an open() that builds a page, shows it and pumps a virtual scheduler until it has data or an
 * error, then lets queued events run out. The pages of one test share the fixture's provider,
 * library, theme and counters, and this is how a test sees caching, a refreshed library or a theme
 * change. Anything a page copies from the fixture when it is built has to be set before open().
 * The screenshot tests at the end of each part save pictures without comparing them.
 */
#include "app/apple/playlist/playlist_relationships.h"
#include "app/catalogue/all_playlist_bloc.h"
#include "app/catalogue/all_playlist_provider.h"
#include "app/components/base_icon_button.h"
#include "app/components/cards/resource_grid.h"
#include "app/components/glyph.h"
#include "app/components/lirva_icon.h"
#include "app/components/play_buttons/add_resource_button.h"
#include "app/components/play_buttons/play_action_buttons.h"
#include "app/components/resource_header/collapsing_resource_header.h"
#include "app/components/resource_header/resource_scroll_page.h"
#include "app/components/song/list/song_list_model.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_manager.h"
#include "app/playback/current_play_song_play_port.h"
#include "app/screens/playlist/all_playlist_page.h"
#include "app/screens/playlist/playlist_card.h"
#include "app/screens/playlist/playlist_detail_page.h"
#include "app/ui/theme/contrast.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "tests/app/core/playlist/playlist_test_support.h"
#include "tests/app/screens/album/resource_page_test_support.h"
#include "tests/support/screenshot.h"

#include "app/components/apple_interactive_surface.h"

#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include "app/components/expandable_search.h"
#include "app/components/lookup/lookup_input.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/page_frame.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace lirva::app::screens::playlist {
namespace {

using core::playlist::PlaylistServicesFixture;

// The user's library as the add-to-library button sees it: what it holds
// and what it was asked to add.
class PlaylistPageLibrary final : public components::play_buttons::LibraryPlaylistAccess {
public:
    // Loaded from the start, so a page may ask for membership as soon as it is built.
    [[nodiscard]] bool isLoaded() const override { return true; }
    void fillStore() override {}
    [[nodiscard]] bool containsGlobalId(const QString &id) const override {
        return held.contains(id);
    }
    // An add is only noted. It does not change held, so the test decides when the library is seen
    // to contain the playlist.
    void addToLibrary(const QString &id) override { added << id; }
    void whenRefreshed(QObject *context, std::function<void()> changed) override {
        listeners.push_back({context, std::move(changed)});
    }
    // The library read again after an add.
    void refreshed() const {
        // The library outlives the pages of a test, and their callbacks stay in the list. The
        // QPointer turns null when its page's object is destroyed, and such a callback is skipped,
        // as it may refer to that object.
        for (const auto &[context, changed] : listeners) {
            if (context) {
                changed();
            }
        }
    }
    // Global ids the library claims to contain; tests fill it by hand.
    QStringList held;
    QStringList added;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners;
};

// The playlist page over the real provider and cache and the loopback
// catalogue of the fakes' playlists; the backend's shared playlists and
// owner summaries from the same fixture.
class PlaylistPageTest : public PlaylistServicesFixture {
protected:
    // Each call makes a new bloc over the fixture's one provider. A second page therefore starts
    // without state of its own but can still find what the first one stored in the cache.
    std::shared_ptr<catalogue::PlaylistDetailBloc> makeBloc() {
        catalogue::PlaylistDetailDeps deps{
            .provider = *provider, .authStore = auth, .scheduler = scheduler};
        deps.productName = QStringLiteral("Lirva");
        // An unknown id gives no playlist instead of an error, so the caller has to deal with
        // both.
        deps.sharedPlaylist = [this](QString id, bool) -> QCoro::Task<std::optional<apple::Json>> {
            for (const auto &shared : catalogue["sharedPlaylists"]) {
                if (shared.value("id", std::string()) == id.toStdString()) {
                    co_return shared;
                }
            }
            co_return std::nullopt;
        };
        // Any library id gets the same playlist, named "Sunday Kitchen", with the songs of one
        // catalogue album. The id asked for is put back into the answer.
        deps.libraryPlaylist = [this](QString id, QString,
                                      bool) -> QCoro::Task<std::optional<apple::Playlist>> {
            apple::Playlist playlist;
            playlist.id = id;
            playlist.type = QStringLiteral("library-playlists");
            // The optional must hold a value before its fields are written.
            playlist.attributes.emplace();
            playlist.attributes->name = QStringLiteral("Sunday Kitchen");
            playlist.attributes->lastModifiedDate = QStringLiteral("2026-12-01T10:00:00Z");
            auto relationships = std::make_shared<apple::PlaylistRelationships>();
            relationships->tracks.emplace();
            relationships->tracks->data = songsOf("800100002");
            playlist.relationships = relationships;
            co_return playlist;
        };
        return std::make_shared<catalogue::PlaylistDetailBloc>(std::move(deps));
    }

    // Reads the tracks of one album in their order, as songs of the "us" storefront. An id the
    // catalogue does not have gives an empty list, so a mistyped album shows up as a page without
    // rows.
    std::vector<apple::SongPtr> songsOf(const char *albumId) {
        std::vector<apple::SongPtr> songs;
        for (const auto &album : catalogue["albums"]) {
            if (album.value("id", std::string()) != albumId) {
                continue;
            }
            for (const auto &track : album["relationships"]["tracks"]["data"]) {
                apple::ReadContext context;
                context.currentStoreFront = QStringLiteral("us");
                songs.push_back(apple::Song::fromMap(track, context));
            }
        }
        return songs;
    }

    // The deps take copies of copyToLibrary and of the library pointer, so a test must set
    // copyToLibrary before it calls this. currentPlay is different: the port asks for it at the
    // time it is needed.
    std::unique_ptr<PlaylistDetailPage> open(PlaylistPageArgs args, QSize size,
                                             Qt::LayoutDirection direction = Qt::LeftToRight) {
        PlaylistPageDeps deps{
            .ui = {theme, scheduler},
            .bloc = makeBloc(),
            .songs = songs,
            .songStore = songStore,
            .host = host,
            .play = &port,
            .home = nullptr,
            .browsingStorefront = [] { return QStringLiteral("us"); },
            .ownStorefront = [] { return QStringLiteral("us"); },
            .productName = QStringLiteral("Lirva"),
            .shareUrl = {},
            .syncPlaylist = {},
            .copyToLibrary = copyToLibrary,
            .library = library,
            .favorites = {},
            .authorSummary = [this](QString,
                                    QString id) -> QCoro::Task<std::optional<utils::Json>> {
                // The counts are sent even for a list the owner hides. It is left to the reader of
                // this answer to drop a count whose flag is false.
                for (const auto &author : catalogue["playlistAuthors"]) {
                    if (author.value("playlistId", std::string()) == id.toStdString()) {
                        co_return utils::Json{{"likesVisible", author["likesVisible"]},
                                              {"likedArtistCount", author["likes"].size()},
                                              {"dislikesVisible", author["dislikesVisible"]},
                                              {"dislikedArtistCount", author["dislikes"].size()}};
                    }
                }
                co_return std::nullopt;
            },
            .random = nullptr,
            .loader = nullptr,
            .rowArtwork = resourcePageRowArtwork()};
        auto page = std::make_unique<PlaylistDetailPage>(std::move(deps), std::move(args));
        page->setLayoutDirection(direction);
        page->resize(size);
        page->show();
        // Either data has arrived or the header has gone, which is how a page without a playlist
        // ends. The result is not checked here, so tests that depend on data assert lastData()
        // themselves.
        test::pumpUntil(
            [&page, this]() {
                scheduler.advance(1);
                return page->lastData().has_value() || !page->scrollPage()->header()->isVisible();
            },
            scheduler);
        // Moves the virtual clock on by 200 in steps of 10, with Qt's events between them, so that
        // delayed work and the layout it causes both get done.
        for (int turn = 0; turn < 20; ++turn) {
            scheduler.advance(10);
            QCoreApplication::processEvents();
        }
        return page;
    }

    // Carries the id alone, so the page has to fetch the playlist.
    static PlaylistPageArgs byId(const QString &id) {
        PlaylistPageArgs args;
        args.id = id;
        return args;
    }

    // Carries the whole playlist and no separate id, so the page has its name and songs from the
    // start. It has a curator but no date, artwork or description, and tests add what they need to
    // the returned value.
    PlaylistPageArgs imported() {
        apple::Playlist playlist;
        playlist.id = QStringLiteral("sp.p-0123456789abcdefghijkl");
        playlist.type = QStringLiteral("spotifyPlaylist");
        playlist.attributes.emplace();
        playlist.attributes->name = QStringLiteral("Imported Road Songs");
        playlist.attributes->curatorName = QStringLiteral("Imported from a link");
        std::vector<std::shared_ptr<const apple::Resource>> resources;
        // Each song is stored as a pointer to its base type and shares ownership with the
        // original.
        for (const apple::SongPtr &song : songsOf("800100002")) {
            resources.push_back(song);
        }
        playlist.resources = resources;
        PlaylistPageArgs args;
        args.playlist = playlist;
        return args;
    }

    ui::theme::CustomTheme theme;
    ResourcePageSongs songs;
    catalogue::SongStore songStore;
    ResourcePageHost host;
    // The manager and currentPlay stand above the port, whose functions reach them through the
    // fixture.
    playback::CurrentPlayManager manager;
    // Left empty, it makes the port find no bloc, which suits the tests that never start playback.
    std::function<std::shared_ptr<playback::CurrentPlayBloc>()> currentPlay;
    // Raised each time the port asks for the now-playing view; tests set it back to 0 when they
    // open several pages.
    int nowPlayingOpens = 0;
    // The pages' road to playback, over whatever bloc `currentPlay` gives.
    playback::CurrentPlaySongPlayPort port{
        {.bloc = [this]() { return currentPlay ? currentPlay() : nullptr; },
         .openNowPlaying = [this]() { ++nowPlayingOpens; },
         .scheduler = scheduler}};
    // Shared with the pages, so what one of them adds is still noted when the next is opened.
    std::shared_ptr<PlaylistPageLibrary> library = std::make_shared<PlaylistPageLibrary>();
    // What the toolbar's copy offers; none shows no copy button.
    std::function<void(QWidget *, std::optional<QString>, std::vector<apple::SongPtr>, QString,
                       bool)>
        copyToLibrary;
};

TEST_F(PlaylistPageTest, ScrollingToTheEndOfTheListLoadsItsNextPage) {
    auto page = open(byId(QString::fromLatin1(kLong)), QSize(599, 900));
    // The first page of the list holds 100 songs, which is the starting point for the counts
    // below.
    EXPECT_EQ(page->rowCount(), 100);
    EXPECT_EQ(page->name(), QStringLiteral("Everything, Slowly"));
    QScrollBar *bar = page->scrollPage()->scrollArea()->verticalScrollBar();
    // The scroll range has to reflect the laid-out rows before its maximum is read.
    QCoreApplication::processEvents();
    bar->setValue(bar->maximum());
    EXPECT_TRUE(test::pumpUntil(
        [&page, this]() {
            scheduler.advance(1);
            return page->rowCount() > 100;
        },
        scheduler));
    EXPECT_EQ(page->rowCount(), 200);
    // With true as second argument the count covers the requests for further pages; the scrolling
    // test below finds it at 0 before the end is near.
    EXPECT_EQ(requests(QString::fromLatin1(kLong), true), 1);
}

// The next page is asked for 20 rows before the end, once per page, and
// the rows already shown stay where they are.
TEST_F(PlaylistPageTest, TheNextPageIsAskedForTwentyRowsBeforeTheEnd) {
    auto page = open(byId(QString::fromLatin1(kLong)), QSize(599, 900));
    ASSERT_EQ(page->rowCount(), 100);
    QScrollBar *bar = page->scrollPage()->scrollArea()->verticalScrollBar();
    // Turns numbers of rows into scroll distances.
    const int row = page->rowHeight();
    const QModelIndex first = page->trackList()->model()->index(0, 0);
    // The first song is remembered by id, to be compared once more rows have come.
    const QVariant firstSong = first.data(components::song::SongListModel::SongIdRole);
    const auto settle = [this] {
        for (int turn = 0; turn < 20; ++turn) {
            scheduler.advance(10);
            QCoreApplication::processEvents();
        }
    };
    // Thirty rows above the bottom lie outside the limit of 20, so even after settling there is no
    // request.
    bar->setValue(bar->maximum() - 30 * row);
    settle();
    EXPECT_EQ(requests(QString::fromLatin1(kLong), true), 0);
    EXPECT_EQ(page->rowCount(), 100);
    // Fifteen rows above the bottom lie within the limit, which starts the load without the end
    // being reached.
    bar->setValue(bar->maximum() - 15 * row);
    // Taken before the new rows arrive. They are appended below, so the maximum grows while this
    // value must not move.
    const int value = bar->value();
    EXPECT_TRUE(test::pumpUntil(
        [&page, this]() {
            scheduler.advance(1);
            return page->rowCount() > 100;
        },
        scheduler));
    settle();
    EXPECT_EQ(page->rowCount(), 200);
    // Settling once more gives a second request the chance to go out, so the count of 1 means that
    // the page was asked for once.
    EXPECT_EQ(requests(QString::fromLatin1(kLong), true), 1);
    EXPECT_EQ(bar->value(), value);
    EXPECT_EQ(
        page->trackList()->model()->index(0, 0).data(components::song::SongListModel::SongIdRole),
        firstSong);
}

TEST_F(PlaylistPageTest, TheKitsPlayPairStartsThePlaylistThenOpensNowPlaying) {
    playback::CurrentPlayBlocDeps deps;
    // Only these three are filled in; the test needs a bloc that accepts the songs, not one that
    // plays them.
    deps.scheduler = &scheduler;
    deps.manager = &manager;
    deps.storefront = []() { return std::optional<QString>(QStringLiteral("us")); };
    auto bloc = std::make_shared<playback::CurrentPlayBloc>(std::move(deps), false);
    currentPlay = [bloc]() { return bloc; };
    for (const QSize size : {QSize(599, 800), QSize(1280, 900)}) {
        auto page = open(byId(QString::fromLatin1(kMix)), size);
        const auto pairs = page->findChildren<components::play_buttons::PlayActionButtons *>();
        // Both the narrow and the wide layout must have one pair, not one for each place it could
        // appear in.
        ASSERT_EQ(pairs.size(), 1) << size.width();
        nowPlayingOpens = 0;
        pairs.front()->pressShuffle();
        // The press itself must not open the view. The opening is queued on the scheduler, and
        // advance(0) runs what is due without moving the clock.
        EXPECT_EQ(nowPlayingOpens, 0) << "opened before the playlist was handed over";
        scheduler.advance(0);
        EXPECT_EQ(nowPlayingOpens, 1);
        pairs.front()->pressPlay();
        scheduler.advance(0);
        // The counter goes on from the shuffle above, so 2 means one more opening for the second
        // press.
        EXPECT_EQ(nowPlayingOpens, 2);
    }
}

TEST_F(PlaylistPageTest, AnEmptyPlaylistsPairStartsNothing) {
    playback::CurrentPlayBlocDeps deps;
    deps.scheduler = &scheduler;
    deps.manager = &manager;
    deps.storefront = []() { return std::optional<QString>(QStringLiteral("us")); };
    auto bloc = std::make_shared<playback::CurrentPlayBloc>(std::move(deps), false);
    currentPlay = [bloc]() { return bloc; };
    PlaylistPageArgs args = imported();
    // An empty list, not an absent one: the page knows its songs and knows there are none.
    args.playlist->resources = std::vector<std::shared_ptr<const apple::Resource>>{};
    auto page = open(args, QSize(1280, 900));
    auto *pair = page->findChild<components::play_buttons::PlayActionButtons *>();
    ASSERT_NE(pair, nullptr);
    pair->pressPlay();
    pair->pressShuffle();
    scheduler.advance(0);
    // The scheduler was advanced just as in the test above, where the same step opened the view,
    // so 0 means that nothing had been queued.
    EXPECT_EQ(nowPlayingOpens, 0);
}

TEST_F(PlaylistPageTest, TheHeaderCountsTheWholePlaylistFromTheServiceAndFromAWarmCache) {
    // A missing label gives an empty string and fails the comparison instead of crashing.
    const auto countShown = [](PlaylistDetailPage &page) {
        auto *label = page.findChild<QLabel *>(QStringLiteral("playlist_song_count"));
        return label != nullptr ? label->text() : QString();
    };
    {
        // The inner scope destroys this page before the second visit, so the second cannot take
        // anything from a page still open.
        auto page = open(byId(QString::fromLatin1(kLong)), QSize(1280, 900));
        EXPECT_EQ(page->rowCount(), 100);
        // The header tells the 1,234 songs of the whole playlist while only 100 are loaded as
        // rows.
        EXPECT_EQ(countShown(*page), QString::fromUtf8("1,234 \u266A"));
    }
    // Lets the work left by the first visit finish, so that the stored copy is there for the next
    // one.
    settle();
    // The second visit reads the stored copy: still the whole length.
    auto again = open(byId(QString::fromLatin1(kLong)), QSize(599, 900));
    // One request for both visits together: the second page got its playlist without asking the
    // service again.
    EXPECT_EQ(requests(QString::fromLatin1(kLong)), 1);
    EXPECT_EQ(countShown(*again), QString::fromUtf8("1,234 \u266A"));
}

TEST_F(PlaylistPageTest, ASharedPlaylistShowsItsOwnerAndTheCountsOfTheirRatings) {
    auto page = open(byId(QStringLiteral("lv.a-fake-shared-1")), QSize(1280, 900));
    auto *panel = page->findChild<PlaylistAuthorRatings *>();
    ASSERT_NE(panel, nullptr);
    // The panel fetches the summary by itself and may still be waiting when the playlist's own
    // data is in.
    test::pumpUntil(
        [panel, this]() {
            scheduler.advance(1);
            return panel->summary().has_value();
        },
        scheduler);
    // The numbers are the lengths of the owner's two lists in the catalogue.
    EXPECT_EQ(panel->summary()->likedArtistCount, 3);
    EXPECT_EQ(panel->summary()->dislikedArtistCount, 1);
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("playlist_author_likes")), nullptr);
    EXPECT_EQ(page->rowCount(), 5);
}

TEST_F(PlaylistPageTest, AnOwnerWhoHidesLikesOpensOnDislikes) {
    auto page = open(byId(QStringLiteral("lv.a-fake-shared-2")), QSize(1280, 900));
    auto *panel = page->findChild<PlaylistAuthorRatings *>();
    ASSERT_NE(panel, nullptr);
    test::pumpUntil(
        [panel, this]() {
            scheduler.advance(1);
            return panel->summary().has_value();
        },
        scheduler);
    // authorSummary did send a number here, so the count is missing because likesVisible is false.
    EXPECT_FALSE(panel->summary()->likedArtistCount);
    EXPECT_FALSE(panel->opensLikes());
    // A hidden count gets no widget at all, so there is nothing to press that would lead to a
    // closed list.
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("playlist_author_likes")), nullptr);
}

TEST_F(PlaylistPageTest, ARouteWithoutIdShowsTheErrorPanelNotEndlessLoading) {
    auto page = open(PlaylistPageArgs{}, QSize(1024, 768));
    // The hidden header is what ended the wait in open(); the page never gets data for a route
    // like this.
    EXPECT_FALSE(page->scrollPage()->header()->isVisible());
    EXPECT_EQ(page->rowCount(), 0);
    // With neither an id nor songs there is nothing a share could hold.
    EXPECT_FALSE(page->shareShown());
}

TEST_F(PlaylistPageTest, TheHeadersTextsStartWhereThePageReadsFrom) {
    struct Case {
        Qt::LayoutDirection direction;
        Qt::Alignment side;
    };
    const Case cases[] = {{Qt::LeftToRight, Qt::AlignLeft}, {Qt::RightToLeft, Qt::AlignRight}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.direction));
        auto page = open(byId(QString::fromLatin1(kLong)), QSize(599, 800), c.direction);
        // The title and the short description are the two header texts that run from the leading
        // edge.
        for (const char *key : {"playlist_expanded_title", "playlist_short_notes"}) {
            auto *label = page->findChild<QLabel *>(QString::fromLatin1(key));
            ASSERT_NE(label, nullptr) << key;
            // Absolute, so that the Latin text's own direction does not win.
            EXPECT_EQ(label->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute),
                      c.side | Qt::AlignAbsolute)
                << key;
        }
    }
}

TEST_F(PlaylistPageTest, ShareShowsForPublicIdsAndForListsWithSongs) {
    auto catalogue = open(byId(QString::fromLatin1(kMix)), QSize(1024, 768));
    EXPECT_TRUE(catalogue->shareShown());
    auto library = open(byId(QStringLiteral("p.kitchen")), QSize(1024, 768));
    // A library playlist has no public link, but its songs can be shared.
    EXPECT_TRUE(library->shareShown());
    // The twelve songs come from the album used by libraryPlaylist, and they are what makes
    // sharing possible here.
    EXPECT_EQ(library->rowCount(), 12);
}

TEST_F(PlaylistPageTest, OnlyACataloguePlaylistOffersToBeAddedToTheLibrary) {
    struct Kind {
        const char *name;
        // A function and not a value, so that each opening gets arguments of its own.
        std::function<PlaylistPageArgs()> args;
        bool offered;
    };
    const std::vector<Kind> kinds{
        {"catalogue", [] { return byId(QStringLiteral("pl.fake000000000000000000001234")); }, true},
        {"library", [] { return byId(QStringLiteral("p.kitchen")); }, false},
        {"shared", [] { return byId(QStringLiteral("lv.a-fake-shared-1")); }, false},
        {"imported", [this] { return imported(); }, false}};
    for (const Kind &kind : kinds) {
        for (const QSize size : {QSize(599, 800), QSize(1280, 900)}) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(size.width()));
            auto page = open(kind.args(), size);
            // Data must be there first; a page still loading would have no button either and would
            // pass for the wrong reason.
            ASSERT_TRUE(page->lastData().has_value());
            EXPECT_EQ(page->addButton() != nullptr, kind.offered);
            // The accessor and a search through the children must agree, so a button that is built
            // but not exposed is found as well.
            EXPECT_EQ(page->findChild<components::play_buttons::AddResourceButton *>() != nullptr,
                      kind.offered);
        }
    }
}

// An imported playlist has no date: its header has no date label to read
// out empty; a catalogue playlist shows its date as before.
TEST_F(PlaylistPageTest, AnImportedPlaylistHasNoEmptyDateLabel) {
    for (const QSize size : {QSize(599, 800), QSize(1280, 900)}) {
        SCOPED_TRACE(size.width());
        auto page = open(imported(), size);
        ASSERT_TRUE(page->lastData().has_value());
        for (const QLabel *label : page->findChildren<QLabel *>()) {
            if (label->objectName() == QStringLiteral("playlist_last_modified")) {
                EXPECT_FALSE(label->text().isEmpty());
            }
        }
        // The label must not exist at all: an empty one would still be reached by a screen reader.
        EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("playlist_last_modified")), nullptr);
    }
}

// A catalogue playlist offers two ways into the library: adding the
// playlist itself, and copying its songs into a playlist of the library. A
// screen reader heard both as "Add to library"; each is named for what it
// does, and does only that.
TEST_F(PlaylistPageTest, AddingThePlaylistAndCopyingItsSongsAreNamedApart) {
    int copies = 0;
    // Set before open(), which copies it into the page's deps. Left empty, it would mean no copy
    // button.
    copyToLibrary = [&copies](QWidget *, std::optional<QString>, std::vector<apple::SongPtr>,
                              QString, bool) { ++copies; };
    const QString id = QStringLiteral("pl.fake000000000000000000001234");
    for (const QSize size : {QSize(599, 800), QSize(1280, 900)}) {
        SCOPED_TRACE(size.width());
        // Both records live in the fixture and would otherwise carry over from the first size to
        // the second.
        copies = 0;
        library->added.clear();
        auto page = open(byId(id), size);
        ASSERT_NE(page->addButton(), nullptr);
        // The button's object name ends in the playlist's id.
        auto *copy = page->findChild<components::BaseIconButton *>(
            QStringLiteral("copy_to_library_button_") + id);
        ASSERT_NE(copy, nullptr);
        // Reads the name through Qt's accessibility interface, which is what a screen reader is
        // given.
        const auto name = [](QWidget *widget) {
            return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
        };
        EXPECT_EQ(name(page->addButton()->button()), QStringLiteral("Add to library"));
        EXPECT_EQ(name(copy), QStringLiteral("Copy to library"));
        QTest::mouseClick(copy, Qt::LeftButton);
        // The first press must reach the copy alone, the second below the library alone; both
        // records are checked after each.
        EXPECT_EQ(copies, 1);
        EXPECT_TRUE(library->added.isEmpty());
        QTest::mouseClick(page->addButton()->button(), Qt::LeftButton);
        EXPECT_EQ(library->added, QStringList{id});
        EXPECT_EQ(copies, 1);
    }
}

TEST_F(PlaylistPageTest, TheAddButtonAsksTheLibraryForTheGlobalIdThenShowsTheCheck) {
    auto page = open(byId(QStringLiteral("pl.fake000000000000000000001234")), QSize(599, 800));
    ASSERT_NE(page->addButton(), nullptr);
    EXPECT_FALSE(page->addButton()->isAdded());
    // The glyph is checked along with isAdded(), so that the state and its picture cannot drift
    // apart.
    EXPECT_EQ(page->addButton()->button()->icon(), components::Glyph::add);
    QTest::mouseClick(page->addButton()->button(), Qt::LeftButton);
    EXPECT_EQ(library->added, QStringList{QStringLiteral("pl.fake000000000000000000001234")});
    // Until the library was read again the page still offers the add.
    library->held << QStringLiteral("pl.fake000000000000000000001234");
    // The button goes by its last reading of the library, so the changed content stays unseen
    // until the listeners are told.
    EXPECT_FALSE(page->addButton()->isAdded());
    library->refreshed();
    EXPECT_TRUE(page->addButton()->isAdded());
    EXPECT_EQ(page->addButton()->button()->icon(), components::Glyph::check);
    QTest::mouseClick(page->addButton()->button(), Qt::LeftButton);
    // The check is no longer an offer: pressing it asks for nothing, and the one add from before
    // remains.
    EXPECT_EQ(library->added.size(), 1);
}

// An imported playlist is copied from its toolbar: the copy glyph (and the
// favourite heart beside it) stand light on the artwork like the share
// glyph, not in the theme's dark ink (1.05:1 on a dark picture), and take
// the theme's ink once the bar's glass is under them.
TEST_F(PlaylistPageTest, TheToolbarsGlyphsReadOverTheArtworkAndOverTheGlass) {
    int copies = 0;
    copyToLibrary = [&copies](QWidget *, std::optional<QString>, std::vector<apple::SongPtr>,
                              QString, bool) { ++copies; };
    PlaylistPageArgs args = imported();
    // A dark artwork, as the import the user copied had.
    apple::Artwork artwork;
    // Only the artwork's background colour is given and no loader is set, so this dark colour is
    // what the header has to go by.
    artwork.bgColor = QColor(0x1D, 0x24, 0x33);
    args.playlist->attributes->artwork = artwork;
    auto page = open(args, QSize(599, 800));
    ASSERT_TRUE(page->lastData().has_value());
    const QString id = QStringLiteral("sp.p-0123456789abcdefghijkl");
    auto *copy = page->findChild<components::BaseIconButton *>(
        QStringLiteral("copy_to_library_button_") + id);
    auto *share =
        page->findChild<components::BaseIconButton *>(QStringLiteral("playlist_share_button"));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(share, nullptr);
    const QColor white = ui::theme::UiKitColors::of(ui::theme::Brightness::light).white;
    // rgb() leaves the alpha out, so a slightly translucent white would still count as white.
    EXPECT_EQ(copy->glyphView()->color().rgb(), white.rgb());
    EXPECT_EQ(copy->glyphView()->color(), share->glyphView()->color());
    // Against what lies under the button, as painted: 3:1 for a glyph.
    const QRect spot(copy->mapTo(page.get(), QPoint(0, 0)), copy->size());
    // Hidden while the page is grabbed, since its own white glyph would lighten the measured
    // background.
    copy->hide();
    // Scaling down to a single pixel gives one averaged colour for the whole area under the
    // button.
    const QImage under =
        page->grab(spot).toImage().scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    copy->show();
    EXPECT_GE(ui::theme::contrastRatio(copy->glyphView()->color(), under.pixelColor(0, 0)), 3.0);
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(copies, 1);
    // Scrolled under the glass: the theme's ink, as dark as the share glyph.
    QScrollBar *bar = page->scrollPage()->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    // Gives the bar time to change over, as the glyph colour is read right after.
    for (int turn = 0; turn < 20; ++turn) {
        scheduler.advance(10);
        QCoreApplication::processEvents();
    }
    EXPECT_NE(copy->glyphView()->color().rgb(), white.rgb());
    // The two glyphs must agree in both states, whatever colour the theme uses.
    EXPECT_EQ(copy->glyphView()->color(), share->glyphView()->color());
}

// The description under the songs takes the theme's ink when the theme
// changes under an open page: it stayed dark on the dark page (1.15:1).
TEST_F(PlaylistPageTest, TheDescriptionFollowsTheTheme) {
    PlaylistPageArgs args = imported();
    // The imported playlist has no description of its own, so without this the label would not be
    // shown.
    args.playlist->attributes->description =
        apple::EditorialNotes{QStringLiteral("Songs for a slow drive"), std::nullopt};
    auto page = open(args, QSize(1280, 900));
    auto *notes = page->findChild<QLabel *>(QStringLiteral("playlist_notes"));
    ASSERT_NE(notes, nullptr);
    ASSERT_TRUE(notes->isVisible());
    // Two different settings in a row, so at least the second is a real change under the open
    // page, whatever the theme began with.
    for (const auto brightness : {ui::theme::Brightness::dark, ui::theme::Brightness::light}) {
        theme.setBrightness(brightness);
        QCoreApplication::processEvents();
        EXPECT_EQ(notes->palette().color(QPalette::WindowText), theme.theme().colors.onSurface);
        // The ratio of 4.5:1 is the usual minimum for normal text. It is checked besides the
        // colour itself, so a theme with a poor pair of colours fails too.
        EXPECT_GE(ui::theme::contrastRatio(notes->palette().color(QPalette::WindowText),
                                           theme.theme().colors.surface),
                  4.5);
    }
}

TEST_F(PlaylistPageTest, APageShownAgainReadsTheLibraryAgain) {
    auto page = open(byId(QStringLiteral("pl.fake000000000000000000001234")), QSize(1280, 900));
    ASSERT_NE(page->addButton(), nullptr);
    EXPECT_FALSE(page->addButton()->isAdded());
    // Added from another page meanwhile.
    library->held << QStringLiteral("pl.fake000000000000000000001234");
    // Hiding and showing is what happens to a page that is covered and returned to; the object
    // stays the same.
    page->hide();
    page->show();
    EXPECT_TRUE(page->addButton()->isAdded());
}

TEST_F(PlaylistPageTest, PagesPictured) {
    struct Kind {
        const char *name;
        std::function<PlaylistPageArgs()> args;
    };
    // One for each source of a playlist: the service, the shared lists, the user's library and an
    // import passed in whole.
    const std::vector<Kind> kinds{
        {"catalogue", [] { return byId(QString::fromLatin1(kLong)); }},
        {"shared", [] { return byId(QStringLiteral("lv.a-fake-shared-2")); }},
        {"user", [] { return byId(QStringLiteral("p.kitchen")); }},
        {"imported", [this] { return imported(); }}};
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        // Set before the page is opened, so that its first painting already uses these colours.
        theme.setBrightness(brightness);
        const QString tone = brightness == ui::theme::Brightness::light ? QStringLiteral("light")
                                                                        : QStringLiteral("dark");
        for (const Kind &kind : kinds) {
            for (const QSize size : {QSize(599, 800), QSize(1280, 900)}) {
                for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                    auto page = open(kind.args(), size, direction);
                    // Kind, tone, width and direction all go into the name, as in
                    // "playlist/playlist_shared_dark_1280_rtl", so none of the 32 pictures
                    // overwrites another.
                    const QString name =
                        QStringLiteral("playlist/playlist_") + QString::fromLatin1(kind.name) +
                        u'_' + tone + u'_' + QString::number(size.width()) +
                        (direction == Qt::RightToLeft ? QStringLiteral("_rtl") : QString());
                    EXPECT_FALSE(test::saveScreenshot(*page, name).isEmpty());
                }
            }
        }
    }
}

// The all-playlists page over the real provider with the shipped list.
class AllPlaylistPageTest : public ::testing::Test {
protected:
    // Each object is built on the one before it: the repository on the database, the provider on
    // the repository, the bloc on the provider and the random source on the bloc.
    AllPlaylistPageTest() {
        db = std::make_unique<cache::AllPlaylistDriftManager>(folder.path(), scheduler);
        repository = std::make_unique<catalogue::AllPlaylistRepository>(
            *db, [this](QString) -> std::optional<QByteArray> {
                // Copies the catalogue's entries into a fresh {"data": [...]} document and returns
                // its bytes, whatever name the repository asks for.
                nlohmann::ordered_json data = nlohmann::ordered_json::array();
                for (const auto &entry : catalogue["allPlaylists"]["data"]) {
                    data.push_back(entry);
                }
                return QByteArray::fromStdString(nlohmann::ordered_json{{"data", data}}.dump());
            });
        // No backend is given, so the list can come only from the repository.
        provider = std::make_unique<catalogue::AllPlaylistProvider>(
            catalogue::AllPlaylistProvider::Deps{.repository = *repository,
                                                 .backend = {},
                                                 .storeFront = [] { return QStringLiteral("us"); },
                                                 .storeVersion = {},
                                                 .random = {},
                                                 .scheduler = scheduler,
                                                 .logger = logger});
        bloc = std::make_shared<catalogue::AllPlaylistBloc>(catalogue::AllPlaylistBloc::Deps{
            .provider = *provider, .random = {}, .openRandom = {}, .logRandom = {}});
        source = std::make_unique<AllPlaylistRandomSource>(bloc, [] { return -1; });
    }

    ~AllPlaylistPageTest() override {
        // Goes the way of the constructor backwards. The source lets go of the bloc, the bloc is
        // closed, and the long advance lets pending work run out while the database is still open.
        // Closing the database first would leave that work without its storage.
        source.reset();
        bloc->close();
        scheduler.advance(10'000);
        test::runTask(db->close());
    }

    std::unique_ptr<AllPlaylistPage> open(QSize size, Qt::LayoutDirection direction) {
        auto page =
            std::make_unique<AllPlaylistPage>(AllPlaylistPageDeps{.ui = {theme, scheduler},
                                                                  .bloc = bloc,
                                                                  .source = source.get(),
                                                                  .cards = &cards,
                                                                  .loader = nullptr,
                                                                  .version = [] { return -1; }});
        page->setLayoutDirection(direction);
        page->resize(size);
        page->show();
        // shownCount() is negative until the list has arrived, so a loaded but empty list would
        // end the wait too.
        test::pumpUntil(
            [&page, this]() {
                scheduler.advance(1);
                return page->shownCount() >= 0;
            },
            scheduler);
        for (int turn = 0; turn < 10; ++turn) {
            scheduler.advance(10);
            QCoreApplication::processEvents();
        }
        return page;
    }

    nlohmann::ordered_json catalogue = core::playlist::playlistTestCatalogue();
    // Declared above the database, so the folder is removed only after the database object has
    // been destroyed.
    QTemporaryDir folder;
    utils::VirtualScheduler scheduler;
    test::RecordingLogger logger;
    ui::theme::CustomTheme theme;
    std::vector<QString> opened;
    // Opening a card only records the playlist's id. opened is declared above it because the
    // callback writes there.
    PlaylistCardFactory cards{{theme, scheduler}, [this](const apple::Playlist &playlist) {
                                  opened.push_back(playlist.id.value_or(QString()));
                              }};
    std::unique_ptr<cache::DriftManager> db;
    std::unique_ptr<catalogue::AllPlaylistRepository> repository;
    std::unique_ptr<catalogue::AllPlaylistProvider> provider;
    std::shared_ptr<catalogue::AllPlaylistBloc> bloc;
    std::unique_ptr<AllPlaylistRandomSource> source;
};

TEST_F(AllPlaylistPageTest, TheSearchLeavesTheMatchingPlaylistsForTheRandomPick) {
    auto page = open(QSize(1024, 768), Qt::LeftToRight);
    EXPECT_EQ(page->shownCount(), 4);
    source->setQuery(QStringLiteral("road"));
    // The source is asked and not the grid, because the random pick draws from what the source has
    // left. The query is in lower case and still finds "Road Trip".
    EXPECT_EQ(source->visibleCount(), 1);
    EXPECT_EQ(source->visible().front().attributes->name, QStringLiteral("Road Trip"));
}

TEST_F(AllPlaylistPageTest, ATileOpensItsPlaylist) {
    auto page = open(QSize(1024, 768), Qt::LeftToRight);
    ASSERT_GT(page->grid()->cellCount(), 0);
    auto *card = page->grid()->cellAt(0)->findChild<PlaylistCard *>();
    // findChild looks only at descendants, so a cell that is itself the card has to be tried
    // separately.
    if (card == nullptr) {
        card = qobject_cast<PlaylistCard *>(page->grid()->cellAt(0));
    }
    ASSERT_NE(card, nullptr);
    // The name draws in the theme's on-surface colour, whichever role the
    // grid gives it.
    auto *name = card->findChild<QLabel *>(QStringLiteral("playlist_card_name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->palette().color(name->foregroundRole()), theme.theme().colors.onSurface);
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(name);
    ASSERT_NE(read, nullptr);
    // The accessible name must carry the whole title, even where the drawn text could be cut
    // short.
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Everything, Slowly"));
    auto *surface = card->findChild<components::AppleInteractiveSurface *>();
    ASSERT_NE(surface, nullptr);
    QTest::mouseClick(surface, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1U);
    // A card's object name begins with its playlist's id, which ties the opened id to the tile
    // that was pressed.
    EXPECT_TRUE(card->objectName().startsWith(opened.front())) << opened.front().toStdString();
}

// Ctrl+F finds the search field: above the grid on narrower windows, in the
// app bar's 360-pixel slot from 1024 pixels.
TEST_F(AllPlaylistPageTest, CtrlFFocusesTheSearchAboveTheGridOrInTheAppBar) {
    auto page = open(QSize(800, 900), Qt::LeftToRight);
    ASSERT_TRUE(page->inlineSearch()->isVisible());
    EXPECT_FALSE(page->inlineSearch()->field()->isExpanded());
    // Keyboard shortcuts work only in the active window, and showing the page does not guarantee
    // that it is the one.
    QApplication::setActiveWindow(page.get());
    QTest::keyClick(page.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(page->inlineSearch()->field()->isExpanded());
    const ui::PageFrame *frame = ui::PageFrame::of(page.get());
    ASSERT_NE(frame, nullptr);
    // Exactly the first width at which the search belongs to the app bar.
    page->resize(1024, 900);
    QWidget bar;
    const std::vector<QWidget *> actions = frame->appBarActions(&bar);
    ASSERT_EQ(actions.size(), 1U);
    EXPECT_EQ(actions.front()->objectName(), QStringLiteral("all_playlists_header_search_slot"));
    EXPECT_EQ(actions.front()->width(), 360);
    // The two places exclude each other, so the shortcut has one field to go to.
    EXPECT_FALSE(page->inlineSearch()->isVisible());
    ASSERT_NE(page->appBarSearch(), nullptr);
    // The field in the bar starts collapsed although the inline one was expanded before, so the
    // next key press has something to show.
    EXPECT_FALSE(page->appBarSearch()->field()->isExpanded());
    QTest::keyClick(page.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(page->appBarSearch()->field()->isExpanded());
    // Narrower than 1024 the bar has no search.
    page->resize(1023, 900);
    // A fresh widget, so that nothing made for the wide bar can be mistaken for an action of this
    // one.
    QWidget narrowBar;
    EXPECT_TRUE(frame->appBarActions(&narrowBar).empty());
}

// A window width and the number of placeholder tiles expected at it.
struct PlaceholderCase {
    int width;
    int tiles;
};

class AllPlaylistPlaceholders
    : public AllPlaylistPageTest
    , public ::testing::WithParamInterface<PlaceholderCase> {};

// Until the list is there the grid shows placeholder tiles: 110 from 769
// pixels, 55 below.
TEST_P(AllPlaylistPlaceholders, FollowTheWindowWidth) {
    // Built by hand, since the fixture's open() waits for the list and by then the placeholders
    // are gone.
    AllPlaylistPage page(AllPlaylistPageDeps{.ui = {theme, scheduler},
                                             .bloc = bloc,
                                             .source = source.get(),
                                             .cards = &cards,
                                             .loader = nullptr,
                                             .version = [] { return -1; }});
    page.resize(GetParam().width, 800);
    page.show();
    // Makes sure that the cells counted next are placeholders and not loaded playlists.
    ASSERT_FALSE(bloc->state().data().has_value());
    EXPECT_EQ(page.grid()->cellCount(), GetParam().tiles);
    // Lets the load finish while the page still exists, so that none of it is left for the
    // teardown.
    ASSERT_TRUE(test::pumpUntil(
        [&page, this]() {
            scheduler.advance(1);
            return page.shownCount() >= 0;
        },
        scheduler));
}

// 768 and 769 are the two sides of the limit. The width alone names each case and therefore has to
// be unique.
INSTANTIATE_TEST_SUITE_P(Widths, AllPlaylistPlaceholders,
                         ::testing::Values(PlaceholderCase{768, 55}, PlaceholderCase{769, 110},
                                           PlaceholderCase{1280, 110}),
                         [](const auto &info) { return std::to_string(info.param.width); });

// Each opening of the page loads the list again, and so does a pull.
TEST_F(AllPlaylistPageTest, EveryOpeningAndEveryPullLoadsTheList) {
    int loads = 0;
    QObject context;
    // Counts finished loads only: a state that is still loading, or one without data, does not add
    // to the number.
    bloc->listen(&context, [&loads](const catalogue::AllPlaylistState &state) {
        if (!state.isLoading() && state.data()) {
            ++loads;
        }
    });
    // The count runs over the whole test, so the caller passes the total so far and not the number
    // of new loads.
    const auto settled = [this, &loads](int expected) {
        return test::pumpUntil(
            [this, &loads, expected]() {
                scheduler.advance(1);
                return loads >= expected && !bloc->state().isLoading();
            },
            scheduler);
    };
    {
        // The scope closes this page before the next one opens, while the bloc and its list live
        // on.
        auto page = open(QSize(1024, 768), Qt::LeftToRight);
        ASSERT_TRUE(settled(1));
    }
    auto page = open(QSize(1024, 768), Qt::LeftToRight);
    // The bloc still has the first list, so the new page can show rows at once. Only the count
    // tells that a second load took place.
    ASSERT_TRUE(settled(2));
    ASSERT_NE(page->refresher(), nullptr);
    // Starts the refresh from code, in place of the gesture.
    page->refresher()->triggerRefresh();
    ASSERT_TRUE(settled(3));
    EXPECT_EQ(page->shownCount(), 4);
}

TEST_F(AllPlaylistPageTest, PagesPictured) {
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        // The theme is shared by all pages of the test and keeps this setting until the next
        // round.
        theme.setBrightness(brightness);
        const QString tone = brightness == ui::theme::Brightness::light ? QStringLiteral("light")
                                                                        : QStringLiteral("dark");
        for (const QSize size : {QSize(599, 800), QSize(1280, 900)}) {
            for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                auto page = open(size, direction);
                // Tone, width and direction make eight names, such as
                // "playlist/all_playlists_light_599_rtl".
                const QString name =
                    QStringLiteral("playlist/all_playlists_") + tone + u'_' +
                    QString::number(size.width()) +
                    (direction == Qt::RightToLeft ? QStringLiteral("_rtl") : QString());
                EXPECT_FALSE(test::saveScreenshot(*page, name).isEmpty());
            }
        }
    }
}

} // namespace
} // namespace lirva::app::screens::playlist
