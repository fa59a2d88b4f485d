// The mini player: which bar it shows for which window, its taps, the
// transport and rating buttons per player state, the pulse of the rating
// buttons, the output volume row, and screenshots of both bars.
#include "app/apple/song/song_attributes.h"
#include "app/apple/song/song_relationships.h"
#include "app/catalogue/song_access.h"
#include "app/components/base_icon_button.h"
#include "app/components/images/image_cache_manager.h"
#include "app/components/images/image_loader.h"
#include "app/components/images/music_image.h"
#include "app/components/lirva_icon.h"
#include "app/components/song_slider/output_volume_control.h"
#include "app/components/song_slider/song_slider_track.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_manager.h"
#include "app/playback/play_store.h"
#include "app/playback/song_slider_bloc.h"
#include "app/screens/now_playing/play_control.h"
#include "app/screens/now_playing/song_slider_view.h"
#include "app/screens/now_playing/transport_buttons.h"
#include "app/services/network/https/http_client.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/components/images/image_test_server.h"
#include "tests/app/screens/now_playing/now_playing_adapters.h"
#include "tests/support/run_task.h"
#include "tests/support/screenshot.h"
#include "utils/image_cache.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <QtGui/QAccessible>

#include <gtest/gtest.h>

#include <map>

namespace lirva::app::screens::now_playing {
namespace {

using playback::CurrentPlayBloc;
using playback::CurrentPlayModel;

// Stands in for the song provider and writes down what it is asked. Likes and cleared ratings are
// recorded, but setDisLikeAsync leaves no trace, so an empty call list after a dislike does not
// mean that the provider was not reached.
class BarTestAccess final : public catalogue::SongAccess {
public:
    QCoro::Task<apple::SongPtr> refreshSongByCacheAsync(apple::SongPtr song) override {
        co_return song;
    }
    void fillSong(const apple::SongPtr &, const apple::SongPtr &) override {}
    void fillCachedSong(const apple::SongPtr &,
                        const QHash<QString, catalogue::IsrcSong> &) override {}
    QCoro::Task<void> setLikeAsync(QString id, std::optional<QString>) override {
        calls << QStringLiteral("like ") + id;
        co_return;
    }
    QCoro::Task<void> setDisLikeAsync(QString, std::optional<QString>) override { co_return; }
    QCoro::Task<void> deleteRatingAsync(QString id, std::optional<QString>) override {
        calls << QStringLiteral("delete ") + id;
        co_return;
    }
    QStringList calls;
};

// A player that stands still at 83.4 s of a 215.2 s song.
class BarSliderPlayer final : public playback::SongSliderPlayer {
public:
    // Local playback: remote control is off and the remote readings are empty, so the slider's
    // figures come from the two async readings below.
    [[nodiscard]] bool isRemoteControlMode() const override { return false; }
    [[nodiscard]] std::optional<double> remotePlaybackPosition() const override { return {}; }
    [[nodiscard]] std::optional<double> remoteTrackDuration() const override { return {}; }
    QCoro::Task<std::optional<double>> currentPlaybackPositionAsync() override { co_return 83.4; }
    QCoro::Task<std::optional<double>> currentTrackDurationAsync() override { co_return 215.2; }
    void seekRemoteControlTo(double) override {}
    QCoro::Task<bool> seekListeningControllerTo(double) override { co_return false; }
    QCoro::Task<void> seekToAsync(double) override { co_return; }
};

// Index 0 gives the id "800000100" that the expected calls name, and a title long enough to crowd
// the bar. The ISRC is written in lower case, "qzfkn2400000", while the published key is expected
// in capitals, so the change of case is covered too. With isrc false the song is still marked as
// loaded but carries no code.
apple::SongPtr barSong(int index, bool isrc = true) {
    auto song = std::make_shared<apple::Song>();
    song->id = QStringLiteral("80000010%1").arg(index);
    song->loadedIsrc = apple::LoadedState::loaded;
    auto &attributes = song->attributes.emplace();
    attributes.name = index == 0 ? QStringLiteral("Morning Tide over the Quiet Harbour")
                                 : QStringLiteral("Song %1").arg(index);
    attributes.artistName = QStringLiteral("Ayla Sorensen");
    attributes.albumName = QStringLiteral("Coastline");
    if (isrc) {
        attributes.isrc = QStringLiteral("qzfkn24%1").arg(index, 5, 10, QChar(u'0'));
    }
    attributes.durationInMillis = 215200;
    attributes.playParams.emplace();
    return song;
}

// Owns what a bar and its bloc point to. Both keep plain pointers or references to these members,
// so a test declares the fixture first and lets the bloc and the windows go before it.
struct BarFixture {
    explicit BarFixture(
        services::settings::Brightness brightness = services::settings::Brightness::light)
        : theme(brightness) {}

    utils::VirtualScheduler scheduler;
    ui::theme::CustomTheme theme;
    BarTestAccess access;
    playback::CurrentPlayManager manager;
    playback::PlayStore store;
    BarSliderPlayer sliderPlayer;
    // Built from the two members it refers to, so sliderPlayer and scheduler must stay declared
    // above it.
    playback::SongSliderBloc slider{sliderPlayer, scheduler};
    int narrowOpens = 0;
    int wideOpens = 0;

    // The bloc gets the fixture's virtual scheduler, so its timed work waits until a test advances
    // the clock. The other dependencies not set here keep their defaults.
    std::shared_ptr<CurrentPlayBloc> makeBloc() {
        playback::CurrentPlayBlocDeps deps;
        deps.scheduler = &scheduler;
        deps.manager = &manager;
        deps.storefront = []() { return std::optional<QString>(QStringLiteral("us")); };
        return std::make_shared<CurrentPlayBloc>(std::move(deps), false);
    }

    // Starts the given songs at index 0 through the same event the app uses, then drives the
    // scheduler until the bloc has handled it. After the call the state holds the queue, so tests
    // read it without waiting. The list must not be empty, since index 0 is named as current.
    void play(CurrentPlayBloc &bloc, std::vector<apple::SongPtr> songs) {
        auto event = std::make_shared<playback::PlaySongsCurrentPlayEvent>();
        event->currentPlayModel =
            CurrentPlayModel(QStringLiteral("Coastline"), {.current = 0, .songs = songs});
        // Taken from the model just stored, so the event's song and the queue's current entry are
        // the same object.
        event->song = event->currentPlayModel.currentSong();
        bloc.add(std::move(event));
        scheduler.advance(0);
        scheduler.runPending();
    }
    // Builds songs 0 to count - 1 and hands them to the overload above; with 3 the queue holds ids
    // 800000100 to 800000102.
    void play(CurrentPlayBloc &bloc, int count) {
        std::vector<apple::SongPtr> songs;
        for (int i = 0; i < count; ++i) {
            songs.push_back(barSong(i));
        }
        play(bloc, std::move(songs));
    }

    // The common wiring, with opens counted instead of shown. The image loader, the shared
    // listening factory and the route closing stay unset, and tests that need them fill them in on
    // the returned value before building the bar.
    PlayControlDeps deps(std::shared_ptr<CurrentPlayBloc> bloc) {
        PlayControlDeps d;
        d.bloc = std::move(bloc);
        d.slider = &slider;
        d.songs = &access;
        d.playStore = &store;
        d.makePlaySource = &test::nowPlayingPlaySource;
        // Captures the fixture itself, so the bar made from these dependencies must not outlive
        // it.
        d.openNarrow = [this]() { ++narrowOpens; };
        d.openWide = [this]() { ++wideOpens; };
        return d;
    }
};

// The bar inside a window of the given width, as the frame places it.
struct BarWindow {
    BarWindow(BarFixture &f, std::shared_ptr<CurrentPlayBloc> bloc, int width) {
        window.resize(width, 400);
        // The window is the bar's parent and deletes it, which is why the member below is a plain
        // pointer.
        bar = new PlayControl({f.theme, f.scheduler}, f.deps(std::move(bloc)), &window);
        bar->setGeometry(0, 0, width, 120);
        window.show();
        // Lets the show and resize events through, so that the look is settled when the
        // constructor returns.
        QApplication::processEvents();
    }
    // Takes the two widths apart because they decide different things: the window's width picks
    // the narrow or the wide bar, and the bar's own width picks the wide bar's row.
    void resize(int windowWidth, int barWidth) {
        window.resize(windowWidth, 400);
        bar->setGeometry(0, 0, barWidth, 120);
        QApplication::processEvents();
    }
    QWidget window;
    PlayControl *bar = nullptr;
};

// A height of 0 in the size hint is what keeps a layout from reserving an empty strip before the
// first song. Starting a queue must bring a look and a height together.
TEST(PlayControlTest, TakesNoRoomUntilASongPlays) {
    BarFixture f;
    auto bloc = f.makeBloc();
    BarWindow w(f, bloc, 1280);
    EXPECT_EQ(w.bar->look(), PlayControl::Look::hidden);
    EXPECT_EQ(w.bar->sizeHint().height(), 0);
    f.play(*bloc, 3);
    EXPECT_NE(w.bar->look(), PlayControl::Look::hidden);
    EXPECT_GT(w.bar->sizeHint().height(), 0);
    EXPECT_EQ(w.bar->shownTitle(), QStringLiteral("Morning Tide over the Quiet Harbour"));
}

struct LookCase {
    const char *name;
    int windowWidth;
    int barWidth;
    PlayControl::Look look;
};

class PlayControlLooks : public ::testing::TestWithParam<LookCase> {};

// The song starts while the window is 1280 wide, and only then do the widths change, so the bar
// has to pick its look again on a resize and not just when it is built.
TEST_P(PlayControlLooks, TheWindowPicksTheBarAndTheBarsWidthItsRow) {
    const auto &c = GetParam();
    BarFixture f;
    auto bloc = f.makeBloc();
    BarWindow w(f, bloc, 1280);
    f.play(*bloc, 3);
    w.resize(c.windowWidth, c.barWidth);
    EXPECT_EQ(w.bar->look(), c.look);
}

// Both limits belong to the larger look: 600 is already wide and 1100 already full. The last two
// rows keep the window at 1280 and change the bar by one pixel, which shows that the full row
// depends on the bar's width and not the window's.
INSTANTIATE_TEST_SUITE_P(
    Widths, PlayControlLooks,
    ::testing::Values(LookCase{"narrow", 599, 599, PlayControl::Look::narrow},
                      LookCase{"wideFrom600", 600, 600, PlayControl::Look::wideCompact},
                      LookCase{"compactBelow1100", 1280, 1099, PlayControl::Look::wideCompact},
                      LookCase{"fullFrom1100", 1280, 1100, PlayControl::Look::wideFull}),
    [](const auto &info) { return std::string(info.param.name); });

// The two bar widths sit on either side of the 1100 limit, so each row of the wide bar is measured
// at its edge.
struct TransportGlyphCase {
    const char *name;
    int barWidth;
    int prevNext;
};

class PlayControlTransportGlyphs : public ::testing::TestWithParam<TransportGlyphCase> {};

// Previous and next: 25 pixels over the full row, 24 over the compact one.
TEST_P(PlayControlTransportGlyphs, PreviousAndNextTakeTheirRowsSize) {
    const auto &c = GetParam();
    BarFixture f;
    auto bloc = f.makeBloc();
    BarWindow w(f, bloc, 1280);
    f.play(*bloc, 3);
    w.resize(1280, c.barWidth);
    QList<components::BaseIconButton *> shown;
    for (auto *button : w.bar->findChildren<components::BaseIconButton *>()) {
        // The rows not in use keep their buttons as hidden children, so the search goes by
        // visibility within the bar. Without that filter the count of two below would take in the
        // other layouts' buttons as well.
        if (button->isVisibleTo(w.bar) && (button->icon() == components::Glyph::skipPrevious ||
                                           button->icon() == components::Glyph::skipNext)) {
            shown << button;
        }
    }
    ASSERT_EQ(shown.size(), 2) << c.name;
    for (auto *button : shown) {
        EXPECT_EQ(button->glyphView()->width(), c.prevNext) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, PlayControlTransportGlyphs,
                         ::testing::Values(TransportGlyphCase{"compact", 1099, 24},
                                           TransportGlyphCase{"full", 1100, 25}),
                         [](const auto &info) { return std::string(info.param.name); });

// With testEnvironment set, the output item in the full row calls closeRoute, counted here. The
// item is found by its object name and stays the same widget when the bar shrinks to the compact
// row: it is hidden, not destroyed, so the pointer can still be asked afterwards.
TEST(PlayControlTest, TheFullRowsOutputRouteItemClosesTheRouteInTheTestEnvironment) {
    BarFixture f;
    auto bloc = f.makeBloc();
    int closed = 0;
    // Changed before the bar is built, since the bar takes the dependencies over by move.
    auto deps = f.deps(bloc);
    deps.testEnvironment = true;
    deps.closeRoute = [&closed]() { ++closed; };
    QWidget window;
    window.resize(1280, 400);
    auto *bar = new PlayControl({f.theme, f.scheduler}, std::move(deps), &window);
    bar->setGeometry(0, 0, 1280, 120);
    window.show();
    f.play(*bloc, 3);
    QApplication::processEvents();
    ASSERT_EQ(bar->look(), PlayControl::Look::wideFull);
    auto *route =
        bar->findChild<components::BaseIconButton *>(QStringLiteral("play_control_air_play"));
    ASSERT_NE(route, nullptr);
    EXPECT_TRUE(route->isVisible());
    QTest::mouseClick(route, Qt::LeftButton);
    EXPECT_EQ(closed, 1);
    // The compact row has no room for it.
    bar->setGeometry(0, 0, 1099, 120);
    QApplication::processEvents();
    EXPECT_EQ(bar->look(), PlayControl::Look::wideCompact);
    EXPECT_FALSE(route->isVisible());
}

// The factory is asked once for each of the three layouts, and the bar then shows the one that
// belongs to its current look. The placements are kept by widget, so the visible button tells
// which form was asked for.
TEST(PlayControlTest, EachLayoutPlacesTheSharedListeningButtonInItsOwnForm) {
    BarFixture f;
    auto bloc = f.makeBloc();
    // What the composition root's factory was asked for, by widget.
    std::map<QWidget *, SharePlaybackPlacement> placed;
    auto deps = f.deps(bloc);
    deps.makeSharePlayback = [&placed](const SharePlaybackPlacement &placement,
                                       QWidget *parent) -> QWidget * {
        // The widget gets the parent it was asked for, so the bar's tree owns it and the map holds
        // plain pointers. They stay valid here because the window lives until the end of the test.
        auto *button = new QWidget(parent);
        button->setObjectName(placement.key);
        placed[button] = placement;
        return button;
    };
    QWidget window;
    window.resize(1280, 400);
    auto *bar = new PlayControl({f.theme, f.scheduler}, std::move(deps), &window);
    bar->setGeometry(0, 0, 1280, 120);
    window.show();
    f.play(*bloc, 3);
    QApplication::processEvents();
    // Reads visibility afresh at each call, so it must come after processEvents has let a new
    // geometry take effect.
    const auto shown = [&placed]() {
        std::vector<SharePlaybackPlacement> result;
        for (const auto &[widget, placement] : placed) {
            if (widget->isVisible()) {
                result.push_back(placement);
            }
        }
        return result;
    };
    // All three buttons exist already while one look is shown; a change of look swaps visibility
    // and does not call the factory again for the check that follows.
    ASSERT_EQ(placed.size(), 3U);
    ASSERT_EQ(bar->look(), PlayControl::Look::wideFull);
    auto visible = shown();
    ASSERT_EQ(visible.size(), 1U);
    EXPECT_TRUE(visible.front().showSessionLabel);
    EXPECT_FALSE(visible.front().pulseWhileBusy);
    EXPECT_EQ(visible.front().key, QStringLiteral("persistent_share_playback"));
    bar->setGeometry(0, 0, 1099, 120);
    QApplication::processEvents();
    visible = shown();
    ASSERT_EQ(visible.size(), 1U);
    EXPECT_FALSE(visible.front().showSessionLabel);
    EXPECT_FALSE(visible.front().dense);
    // Making the bar narrower alone would leave it in the compact row; the narrow bar needs the
    // window itself below 600.
    window.resize(599, 400);
    bar->setGeometry(0, 0, 599, 120);
    QApplication::processEvents();
    ASSERT_EQ(bar->look(), PlayControl::Look::narrow);
    visible = shown();
    ASSERT_EQ(visible.size(), 1U);
    EXPECT_TRUE(visible.front().dense);
    EXPECT_FALSE(visible.front().pulseWhileBusy);
}

// The song's artwork in each bar, as the loopback artwork server gives it.
struct BarArtworkCase {
    // The edge serves twice: it is the widget's width and the size asked for in the artwork's
    // address.
    const char *name;
    int windowWidth;
    int barWidth;
    const char *artworkKey;
    int edge;
};

class PlayControlArtwork : public ::testing::TestWithParam<BarArtworkCase> {};

// Runs the whole path of a picture: the song's URL template, the loader, its two caches, the HTTP
// client and a loopback server that remembers the requests. The loader's parts are declared before
// the window, so the bar that points to the loader is destroyed first.
TEST_P(PlayControlArtwork, TheBarShowsTheSongsArtworkAtItsEdge) {
    const BarArtworkCase &c = GetParam();
    components::images::test::ImageTestServer server;
    QTemporaryDir folder;
    BarFixture f;
    services::network::HttpClient client(f.scheduler);
    // A fresh temporary folder and an empty memory cache mean that the picture cannot come from an
    // earlier run, so a request has to reach the server.
    components::images::ImageCacheManager disk(folder.path(), f.scheduler);
    utils::ImageCache memory;
    components::images::ImageLoader loader(client, disk, memory);
    auto bloc = f.makeBloc();
    QWidget window;
    window.resize(c.windowWidth, 400);
    PlayControlDeps deps = f.deps(bloc);
    deps.imageLoader = &loader;
    auto *bar = new PlayControl({f.theme, f.scheduler}, std::move(deps), &window);
    bar->setGeometry(0, 0, c.barWidth, 120);
    window.show();
    auto song = barSong(0);
    apple::Artwork artwork;
    artwork.url = server.urlTemplate(QStringLiteral("coastline"));
    artwork.bgColor = QColor(0x1d, 0x1d, 0x1f);
    // Set before the song is played, because the bar takes its artwork from the queue that the
    // event carries.
    song->attributes->artwork = artwork;
    f.play(*bloc, {song, barSong(1)});
    QApplication::processEvents();
    auto *art = bar->findChild<components::images::MusicImage *>(QString::fromLatin1(c.artworkKey));
    ASSERT_NE(art, nullptr);
    // The reply arrives over a real socket while timers run on the virtual clock, so the wait is
    // given the scheduler as well as the condition. Advancing the clock alone would not bring the
    // bytes in.
    ASSERT_TRUE(lirva::test::pumpUntil(
        [art]() { return art->phase() == components::images::MusicImage::Phase::loaded; },
        f.scheduler));
    EXPECT_EQ(art->width(), c.edge);
    ASSERT_FALSE(server.seen().empty());
    // One argument fills both places: the narrow bar's 62 gives "/art/coastline/62x62.png". The
    // request must match the shown edge, so no larger picture is fetched and scaled down.
    EXPECT_EQ(server.seen().back().path, QStringLiteral("/art/coastline/%1x%1.png").arg(c.edge));
}

// The two wide rows share one widget name but not one size: 48 in the compact row and 68 in the
// full one.
INSTANTIATE_TEST_SUITE_P(
    Bars, PlayControlArtwork,
    ::testing::Values(BarArtworkCase{"narrow", 420, 420, "play_control_artwork", 62},
                      BarArtworkCase{"wideCompact", 900, 900, "play_control_wide_artwork", 48},
                      BarArtworkCase{"wideFull", 1280, 1280, "play_control_wide_artwork", 68}),
    [](const auto &info) { return std::string(info.param.name); });

// The bar is built in light colours and the theme changes afterwards, so a mark that took its
// colour once at construction would keep the old ink and fail here.
TEST(PlayControlTest, TurningDarkRecoloursTheQueueAndFullScreenMarks) {
    BarFixture f;
    auto bloc = f.makeBloc();
    BarWindow w(f, bloc, 1280);
    f.play(*bloc, 3);
    f.theme.setBrightness(services::settings::Brightness::dark);
    QApplication::processEvents();
    // Read after the change, so it is the dark theme's ink.
    const QColor ink = f.theme.theme().colors.onSurface;
    for (const char *key : {"play_control_full_screen", "play_control_queue"}) {
        auto *button = w.bar->findChild<components::BaseIconButton *>(QString::fromLatin1(key));
        ASSERT_NE(button, nullptr) << key;
        EXPECT_EQ(button->glyphView()->color(), ink) << key;
    }
    auto *upNext = w.bar->findChild<QWidget *>(QStringLiteral("play_control_up_next"));
    ASSERT_NE(upNext, nullptr);
    // The icon carries no name of its own, so the children are searched by type and those that are
    // icons must have the new ink.
    for (const auto *child : upNext->findChildren<QWidget *>()) {
        if (const auto *glyph = dynamic_cast<const components::LirvaIcon *>(child)) {
            EXPECT_EQ(glyph->color(), ink);
        }
    }
}

// Return, a screen reader's press and a mouse click each have to open the page exactly once. The
// running count of 1, 2 and 3 would show both a route that does nothing and one that fires twice.
TEST(PlayControlTest, TheFullRowsUpNextIsAButtonTheKeyboardReaches) {
    BarFixture f;
    auto bloc = f.makeBloc();
    BarWindow w(f, bloc, 1280);
    f.play(*bloc, 3);
    ASSERT_EQ(w.bar->look(), PlayControl::Look::wideFull);
    auto *upNext = w.bar->findChild<QWidget *>(QStringLiteral("play_control_up_next"));
    ASSERT_NE(upNext, nullptr);
    ASSERT_TRUE(upNext->isVisibleTo(&w.window));
    EXPECT_TRUE(upNext->focusPolicy() & Qt::TabFocus);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(upNext);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Up next"));
    QTest::keyClick(upNext, Qt::Key_Return);
    EXPECT_EQ(f.wideOpens, 1);
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.wideOpens, 2);
    QTest::mouseClick(upNext, Qt::LeftButton);
    EXPECT_EQ(f.wideOpens, 3);
}

// The narrow and the wide bar use different widgets for the song and different callbacks, so a row
// names the widget and tells which counter has to move.
struct SongLinkCase {
    const char *name;
    int width;
    const char *key;
    bool wide;
};

class PlayControlSongLinks : public testing::TestWithParam<SongLinkCase> {};

// The title and artist open now playing on a click: the keyboard stops on
// them as a named button, and Return, Space or a screen reader's press open
// it as the click does.
TEST_P(PlayControlSongLinks, TheTitleAndArtistAreAButtonTheKeyboardReaches) {
    const SongLinkCase &c = GetParam();
    BarFixture f;
    auto bloc = f.makeBloc();
    BarWindow w(f, bloc, c.width);
    f.play(*bloc, 3);
    auto *song = w.bar->findChild<QWidget *>(QString::fromLatin1(c.key));
    ASSERT_NE(song, nullptr);
    ASSERT_TRUE(song->isVisibleTo(&w.window));
    EXPECT_EQ(song->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(song);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Button);
    // Title and artist are read as one name with a space between them, since they form one button.
    EXPECT_EQ(node->text(QAccessible::Name),
              QStringLiteral("Morning Tide over the Quiet Harbour Ayla Sorensen"));
    // A reference, so the count is read anew after each action without choosing the counter again.
    int &opens = c.wide ? f.wideOpens : f.narrowOpens;
    QTest::keyClick(song, Qt::Key_Return);
    EXPECT_EQ(opens, 1);
    QTest::keyClick(song, Qt::Key_Space);
    EXPECT_EQ(opens, 2);
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opens, 3);
    // The other bar's callback must stay untouched: a wide bar that opened the narrow page would
    // be caught here.
    EXPECT_EQ(c.wide ? f.narrowOpens : f.wideOpens, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Looks, PlayControlSongLinks,
    testing::Values(SongLinkCase{"narrow", 400, "play_control_song", false},
                    SongLinkCase{"compact", 800, "play_control_song_block", true},
                    SongLinkCase{"full", 1280, "play_control_song_block", true}),
    [](const testing::TestParamInfo<SongLinkCase> &info) { return std::string(info.param.name); });

// The count is 1 straight after the click, without advancing the clock, so the wide bar does not
// hold a click back for a possible second one as the narrow row does.
TEST(PlayControlTest, AClickOnTheWideSongOpensNowPlayingOnce) {
    BarFixture f;
    auto bloc = f.makeBloc();
    BarWindow w(f, bloc, 1280);
    f.play(*bloc, 3);
    auto *song = w.bar->findChild<QWidget *>(QStringLiteral("play_control_song_block"));
    ASSERT_NE(song, nullptr);
    QTest::mouseClick(song, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(f.wideOpens, 1);
}

// In the narrow bar one tap and a double tap mean different things, so the first tap waits out the
// system's double click interval. A second tap within it cancels the opening and publishes the
// song's key instead.
TEST(PlayControlTest, ATapOpensNowPlayingAndADoubleTapPublishesTheSongsKey) {
    BarFixture f;
    auto bloc = f.makeBloc();
    BarWindow w(f, bloc, 400);
    f.play(*bloc, 3);
    ASSERT_EQ(w.bar->look(), PlayControl::Look::narrow);
    std::vector<std::optional<QString>> keys;
    // The window serves as the connection's context, which ends the connection when the window
    // goes.
    QObject::connect(&f.store, &playback::PlayStore::stream, &w.window,
                     [&keys](const std::optional<QString> &key) { keys.push_back(key); });
    auto *row = w.bar->findChild<QWidget *>(QStringLiteral("play_control_song_row"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(120, 20));
    EXPECT_EQ(f.narrowOpens, 0) << "opened before a second tap could come";
    // The virtual clock has to move by the full interval; up to here the tap is pending and
    // nothing has opened.
    f.scheduler.advance(QApplication::doubleClickInterval());
    EXPECT_EQ(f.narrowOpens, 1);
    // A desktop's double click: press, release, the double click, release.
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(120, 20));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(120, 20));
    QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(120, 20));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(120, 20));
    // Gives a leftover single tap the time to fire. The count staying at 1 shows that the double
    // tap dropped it.
    f.scheduler.advance(QApplication::doubleClickInterval());
    EXPECT_EQ(f.narrowOpens, 1);
    ASSERT_EQ(keys.size(), 1U);
    // The song's ISRC is "qzfkn2400000" in lower case; the key goes out in capitals, so a list can
    // match it whatever case its own data came in.
    EXPECT_EQ(keys.front(), std::optional<QString>(QStringLiteral("QZFKN2400000")));
}

// Of the four calls to navigate one is heard. The first comes before follow, which does not replay
// it; the second carries no key; the last comes after the owner object is gone. That leaves
// "QZFKN2400001".
TEST(PlayControlTest, AFollowingListHearsOnlyLaterPicksWithAKeyWhileItLives) {
    playback::PlayStore store;
    store.navigate(QStringLiteral("QZFKN2400000"));
    QStringList heard;
    auto list = std::make_unique<QObject>();
    store.follow(list.get(), [&heard](const QString &key) { heard << key; });
    store.navigate(std::nullopt);
    store.navigate(QStringLiteral("QZFKN2400001"));
    list.reset();
    store.navigate(QStringLiteral("QZFKN2400002"));
    EXPECT_EQ(heard, QStringList{QStringLiteral("QZFKN2400001")});
}

// Without an ISRC neither rating tap reaches the provider. Publishing still emits, but with an
// empty key: the raw stream passes that on, whereas follow leaves it out.
TEST(PlayControlTest, ASongWithoutIsrcIsNotRatedAndPublishesNoKey) {
    BarFixture f;
    auto bloc = f.makeBloc();
    BarWindow w(f, bloc, 1280);
    f.play(*bloc, {barSong(0, false), barSong(1, false)});
    std::vector<std::optional<QString>> keys;
    QObject::connect(&f.store, &playback::PlayStore::stream, &w.window,
                     [&keys](const std::optional<QString> &key) { keys.push_back(key); });
    w.bar->loveTap();
    w.bar->dislikeTap();
    // Runs whatever the taps may have queued, so the empty call list is not just a matter of
    // looking too early.
    f.scheduler.runPending();
    EXPECT_TRUE(f.access.calls.isEmpty());
    w.bar->publishSong();
    EXPECT_EQ(keys, (std::vector<std::optional<QString>>{std::nullopt}));
}

// The store's stream is a plain signal without memory. A listener that needs the present song has
// to get it some other way than by connecting.
TEST(PlayControlTest, AListenerHearsOnlyKeysPublishedAfterItConnected) {
    playback::PlayStore store;
    store.navigate(QStringLiteral("EARLY"));
    std::vector<std::optional<QString>> keys;
    QObject context;
    QObject::connect(&store, &playback::PlayStore::stream, &context,
                     [&keys](const std::optional<QString> &key) { keys.push_back(key); });
    store.navigate(QStringLiteral("LATE"));
    EXPECT_EQ(keys, (std::vector<std::optional<QString>>{QStringLiteral("LATE")}));
}

// A rating of 100 marks a song whose real rating is still awaited. The bar treats it as not liked,
// so the first tap sets 1 and sends a like; the second finds 1, clears it and sends a delete.
TEST(PlayControlTest, LoveLikesThenClearsAndAPlaceholderRatingBecomesALike) {
    BarFixture f;
    auto bloc = f.makeBloc();
    BarWindow w(f, bloc, 1280);
    // withRating gives back a song with the rating set, and that result is what goes into the
    // queue.
    auto placeholder = barSong(0)->withRating(100);
    f.play(*bloc, {placeholder, barSong(1)});
    auto *love = w.bar->findChild<QWidget *>(QStringLiteral("play_control_love"));
    ASSERT_NE(love, nullptr);
    // Asks the accessible state at each call, so it reports the button as it is after the latest
    // tap.
    const auto loveIsOn = [love]() {
        return QAccessible::queryAccessibleInterface(love)->state().checked;
    };
    w.bar->loveTap();
    f.scheduler.runPending();
    EXPECT_EQ(bloc->state().data()->currentPlayModel->currentSong()->rating(), 1);
    // A screen reader hears what the colour shows.
    EXPECT_TRUE(loveIsOn());
    w.bar->loveTap();
    f.scheduler.runPending();
    // A cleared rating may be empty or 0, and value_or lets both pass.
    EXPECT_EQ(bloc->state().data()->currentPlayModel->currentSong()->rating().value_or(0), 0);
    EXPECT_FALSE(loveIsOn());
    EXPECT_EQ(f.access.calls,
              (QStringList{QStringLiteral("like 800000100"), QStringLiteral("delete 800000100")}));
}

// ---- the transport and rating buttons ----

struct ModeCase {
    const char *name;
    bool viewModel;
    std::optional<QString> station;
    services::common::ShuffleState shuffle;
    services::common::RepeatState repeat;
    bool enabled;
    bool shuffleOn;
    bool repeatOn;
};

class TransportButtonStates : public ::testing::TestWithParam<ModeCase> {};

// Renders a shuffle and a repeat button from one hand-made view model and compares what is drawn
// with what assistive technology is told. The buttons take their state from the render call, so no
// song has to play.
TEST_P(TransportButtonStates, FollowTheViewModel) {
    const auto &c = GetParam();
    BarFixture f;
    auto bloc = f.makeBloc();
    PlayModeButton shuffle({f.theme, f.scheduler}, PlayModeButton::Mode::shuffle);
    PlayModeButton repeat({f.theme, f.scheduler}, PlayModeButton::Mode::repeat);
    playback::CurrentPlayViewModel vm;
    vm.stationId = c.station;
    vm.shuffleState = c.shuffle;
    vm.repeatState = c.repeat;
    // A null view model stands for a player that has no state yet, though the bloc itself is
    // there.
    const TransportTarget target{bloc.get(), c.viewModel ? &vm : nullptr};
    shuffle.render(target);
    repeat.render(target);
    const auto &theme = f.theme.theme();
    EXPECT_EQ(shuffle.isActive(), c.enabled);
    // Repeat is judged by the station alone: without a view model the widget stays enabled, while
    // shuffle counts as inactive. An empty station id is the same as none.
    EXPECT_EQ(repeat.button()->isEnabled(), !c.station || c.station->isEmpty());
    EXPECT_EQ(shuffle.isOn(), c.shuffleOn);
    EXPECT_EQ(repeat.isOn(), c.repeatOn);
    // With no view model the glyph takes the hint colour. Otherwise it has the primary colour
    // exactly when the mode is on, so the comparisons catch a wrong highlight in both directions.
    if (!c.viewModel) {
        EXPECT_EQ(shuffle.glyphColor(), theme.hint);
    } else {
        EXPECT_EQ(shuffle.glyphColor() == theme.colors.primary, c.shuffleOn);
        EXPECT_EQ(repeat.glyphColor() == theme.colors.primary, c.repeatOn);
    }
    // Repeating one song changes the glyph as well as the colour, since "all" and "one" both count
    // as on.
    EXPECT_EQ(repeat.button()->icon(), c.viewModel && c.repeat == services::common::RepeatState::one
                                           ? components::Glyph::repeatOne
                                           : components::Glyph::repeat);
    // A screen reader reads each mode as a toggle, on or off as shown.
    for (auto [button, on] : {std::pair{&shuffle, c.shuffleOn}, std::pair{&repeat, c.repeatOn}}) {
        const QAccessible::State state =
            QAccessible::queryAccessibleInterface(button->button())->state();
        // Without a view model there is nothing to toggle, so the button is not announced as one
        // and not as checked either.
        EXPECT_EQ(state.checkable, c.viewModel);
        EXPECT_EQ(state.checked, c.viewModel && on);
    }
}

using services::common::RepeatState;
using services::common::ShuffleState;

// The station row shows that on and enabled are independent: shuffle stays lit while the button
// cannot be used. "emptyStationId" gives an id that is present but has no text, which must behave
// like "allOff".
INSTANTIATE_TEST_SUITE_P(
    States, TransportButtonStates,
    ::testing::Values(ModeCase{"noViewModel", false, std::nullopt, ShuffleState::none,
                               RepeatState::none, false, false, false},
                      ModeCase{"allOff", true, std::nullopt, ShuffleState::none, RepeatState::none,
                               true, false, false},
                      ModeCase{"shuffleAndRepeatAll", true, std::nullopt, ShuffleState::shuffle,
                               RepeatState::all, true, true, true},
                      ModeCase{"repeatOne", true, std::nullopt, ShuffleState::none,
                               RepeatState::one, true, false, true},
                      ModeCase{"station", true, QStringLiteral("ra.1"), ShuffleState::shuffle,
                               RepeatState::none, false, true, false},
                      ModeCase{"emptyStationId", true, QString(), ShuffleState::none,
                               RepeatState::none, true, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// The direction follows the locale's language, not its region or the application's layout: es_AR
// is Spanish and points left, although its region code looks like the code for Arabic.
TEST(TransportButtonsTest, PreviousPointsBackTheWayTheLanguageReads) {
    BarFixture f;
    PreviousButton english({f.theme, f.scheduler}, QLocale(QStringLiteral("en_US")), 24);
    PreviousButton arabic({f.theme, f.scheduler}, QLocale(QStringLiteral("ar_EG")), 24);
    PreviousButton hebrew({f.theme, f.scheduler}, QLocale(QStringLiteral("he_IL")), 24);
    // Argentina's region code is not a language that reads right to left.
    PreviousButton argentina({f.theme, f.scheduler}, QLocale(QStringLiteral("es_AR")), 24);
    EXPECT_FALSE(english.pointsRight());
    EXPECT_TRUE(arabic.pointsRight());
    EXPECT_TRUE(hebrew.pointsRight());
    EXPECT_FALSE(argentina.pointsRight());
}

// The scale swings between 0.95 and 1.05, two seconds up and two seconds down. On the virtual
// clock it is 0.95 at 0 ms, about 1 at 1000, 1.05 at 2000, 0.95 at 4000 and 1.05 at 6000. Hiding
// the button puts it back to 0.95, so the next showing starts from the small end.
TEST(TransportButtonsTest, TheRatingButtonsBreatheTwoSecondsEachWayWhileShown) {
    BarFixture f;
    auto bloc = f.makeBloc();
    f.play(*bloc, 2);
    RatingPulseButton dislike({f.theme, f.scheduler}, RatingPulseButton::Kind::dislike, &f.access);
    // The target points into the bloc's own state and copies nothing, so the bloc has to outlive
    // the button's use of it.
    dislike.render({bloc.get(), &*bloc->state().data()});
    dislike.show();
    EXPECT_DOUBLE_EQ(dislike.pulseScale(), 0.95);
    f.scheduler.advance(1000);
    // The midpoint gets a tolerance, unlike the two ends, which are compared as exact doubles.
    EXPECT_GT(dislike.pulseScale(), 0.99);
    EXPECT_LT(dislike.pulseScale(), 1.01);
    f.scheduler.advance(1000);
    EXPECT_DOUBLE_EQ(dislike.pulseScale(), 1.05);
    f.scheduler.advance(2000);
    EXPECT_DOUBLE_EQ(dislike.pulseScale(), 0.95);
    f.scheduler.advance(2000);
    EXPECT_DOUBLE_EQ(dislike.pulseScale(), 1.05);
    dislike.hide();
    EXPECT_DOUBLE_EQ(dislike.pulseScale(), 0.95);
}

// Pressing dislike on a song rated -1 takes the rating back. The id checked below is still the
// first song's, so the queue has not moved on, and the provider sees one delete.
TEST(TransportButtonsTest, DislikeOnADislikedSongClearsItAndDoesNotSkip) {
    BarFixture f;
    auto bloc = f.makeBloc();
    f.play(*bloc, {barSong(0)->withRating(-1), barSong(1)});
    RatingPulseButton dislike({f.theme, f.scheduler}, RatingPulseButton::Kind::dislike, &f.access);
    dislike.render({bloc.get(), &*bloc->state().data()});
    EXPECT_TRUE(dislike.isSelected());
    dislike.press();
    f.scheduler.runPending();
    const auto current = bloc->state().data()->currentPlayModel->currentSong();
    EXPECT_EQ(*current->id, QStringLiteral("800000100"));
    EXPECT_EQ(current->rating().value_or(0), 0);
    EXPECT_EQ(f.access.calls, QStringList{QStringLiteral("delete 800000100")});
}

// While the rating is still the placeholder 100, this button shows its loading heart and ignores a
// click. That differs from the bar's own loveTap, which turns the same placeholder into a like.
TEST(TransportButtonsTest, APlaceholderRatingShowsTheLoadingHeartAndNoPress) {
    BarFixture f;
    auto bloc = f.makeBloc();
    f.play(*bloc, {barSong(0)->withRating(100), barSong(1)});
    RatingPulseButton like({f.theme, f.scheduler}, RatingPulseButton::Kind::like, &f.access);
    like.render({bloc.get(), &*bloc->state().data()});
    EXPECT_TRUE(like.isLoadingHeart());
    EXPECT_FALSE(like.isSelected());
    like.show();
    QTest::mouseClick(&like, Qt::LeftButton);
    // Gives a press that slipped through the chance to reach the provider before the call list is
    // read.
    f.scheduler.runPending();
    EXPECT_TRUE(f.access.calls.isEmpty());
}

// A screen reader reads the like as a toggle that is on for a liked song and
// presses it; a keyboard reaches it with Tab and presses it with Return.
TEST(TransportButtonsTest, TheLikeIsAToggleForScreenReadersAndTheKeyboard) {
    BarFixture f;
    auto bloc = f.makeBloc();
    f.play(*bloc, {barSong(0)->withRating(0), barSong(1)});
    RatingPulseButton like({f.theme, f.scheduler}, RatingPulseButton::Kind::like, &f.access);
    like.render({bloc.get(), &*bloc->state().data()});
    like.show();
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(&like);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Like"));
    EXPECT_TRUE(node->state().checkable);
    EXPECT_FALSE(node->state().checked);
    ASSERT_NE(node->actionInterface(), nullptr);
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    f.scheduler.advance(0);
    f.scheduler.runPending();
    // The button shows the state it was last rendered with and does not follow the bloc here, so
    // it is given the new state before its checked flag is read. The same holds after the key
    // press.
    like.render({bloc.get(), &*bloc->state().data()});
    EXPECT_TRUE(node->state().checked);
    EXPECT_EQ(f.access.calls, QStringList{QStringLiteral("like 800000100")});

    // Tab alone: a mouse click does not take the keyboard focus to the button.
    EXPECT_EQ(like.focusPolicy(), Qt::TabFocus);
    QTest::keyClick(&like, Qt::Key_Return);
    f.scheduler.advance(0);
    f.scheduler.runPending();
    like.render({bloc.get(), &*bloc->state().data()});
    EXPECT_FALSE(node->state().checked);
    EXPECT_EQ(f.access.calls.last(), QStringLiteral("delete 800000100"));
}

// The three lists separate the effects of one press, so a row can expect a hint without a review
// count, or no recorded provider call.
struct RatingPressCase {
    const char *name;
    RatingPulseButton::Kind kind;
    int ratingBefore;
    int ratingAfter;
    // What the hint hears, the review count, the provider.
    QStringList hints;
    QStringList reviews;
    QStringList calls;
};

class RatingPressTest : public testing::TestWithParam<RatingPressCase> {};

// Presses once and compares four results: the rating in the queue, the hint, the review count and
// the provider's calls. The song needs an artist relationship, because the hint is given the
// artist's id and not the name.
TEST_P(RatingPressTest, APressRatesHintsAndCountsTowardTheReview) {
    const auto &c = GetParam();
    BarFixture f;
    auto bloc = f.makeBloc();
    auto first = barSong(0);
    auto relationships = std::make_shared<apple::SongRelationships>();
    auto artists = std::make_shared<apple::ArtistRelationship>();
    apple::Artist artist;
    artist.id = QStringLiteral("900100001");
    artists->data = std::vector<apple::Artist>{artist};
    relationships->artists = artists;
    first->relationships = relationships;
    f.play(*bloc, {first->withRating(c.ratingBefore), barSong(1)});
    QStringList hints;
    QStringList reviews;
    // The button holds callbacks that refer to the two lists above, so the lists are declared
    // before it.
    RatingPulseButton button({f.theme, f.scheduler}, c.kind, &f.access);
    button.setFeedback({.ratingHint =
                            [&hints](const QString &artist, int rating) {
                                hints << artist + QLatin1Char(' ') + QString::number(rating);
                            },
                        .review =
                            [&reviews](bool like) {
                                reviews
                                    << (like ? QStringLiteral("like") : QStringLiteral("disLike"));
                            }});
    button.render({bloc.get(), &*bloc->state().data()});
    button.press();
    f.scheduler.advance(0);
    f.scheduler.runPending();
    // Takes the first song of the queue and not the current one, so the rated song is still found
    // if a dislike has moved playback on to the next.
    const auto song = bloc->state().data()->currentPlayModel->songs()->front();
    EXPECT_EQ(song->rating().value_or(0), c.ratingAfter);
    EXPECT_EQ(hints, c.hints);
    EXPECT_EQ(reviews, c.reviews);
    EXPECT_EQ(f.access.calls, c.calls);
}

// A new like or dislike counts toward the review; taking one back does not, though the hint still
// hears it with a rating of 0. The call list for the new dislike is empty because the test
// provider does not record dislikes.
INSTANTIATE_TEST_SUITE_P(Cases, RatingPressTest,
                         testing::Values(RatingPressCase{"likeAnUnratedSong",
                                                         RatingPulseButton::Kind::like,
                                                         0,
                                                         1,
                                                         {QStringLiteral("900100001 1")},
                                                         {QStringLiteral("like")},
                                                         {QStringLiteral("like 800000100")}},
                                         RatingPressCase{"likeALikedSongClearsWithoutReview",
                                                         RatingPulseButton::Kind::like,
                                                         1,
                                                         0,
                                                         {QStringLiteral("900100001 0")},
                                                         {},
                                                         {QStringLiteral("delete 800000100")}},
                                         RatingPressCase{"dislikeAnUnratedSong",
                                                         RatingPulseButton::Kind::dislike,
                                                         0,
                                                         -1,
                                                         {QStringLiteral("900100001 -1")},
                                                         {QStringLiteral("disLike")},
                                                         {}},
                                         RatingPressCase{"dislikeADislikedSongClearsWithoutReview",
                                                         RatingPulseButton::Kind::dislike,
                                                         -1,
                                                         0,
                                                         {QStringLiteral("900100001 0")},
                                                         {},
                                                         {QStringLiteral("delete 800000100")}}),
                         [](const testing::TestParamInfo<RatingPressCase> &info) {
                             return info.param.name;
                         });

// ---- the output volume row ----

using components::song_slider::OutputVolumeControl;
using components::song_slider::OutputVolumeValues;

// An output that can be muted and controlled, with the id "sink-1". Tests change single fields
// afterwards; calling this twice gives the same output id, so the row takes the values as news of
// one output.
OutputVolumeValues volumeValues(const QString &name, std::optional<double> volume, bool settable) {
    OutputVolumeValues values;
    values.outputId = QStringLiteral("sink-1");
    values.outputName = name;
    values.volume = volume;
    values.canSetVolume = settable;
    values.canMute = true;
    values.canControl = true;
    return values;
}

// The three flags say which extra parts the row shows; the last one says whether the mute button
// wears its "off" look.
struct VolumeCase {
    const char *name;
    OutputVolumeValues values;
    QString shownName;
    bool companion;
    bool unsupported;
    bool install;
    QString percent;
    bool muteOff;
};

class OutputVolumeRows : public ::testing::TestWithParam<VolumeCase> {};

// Sets the values once on a row without callbacks and reads back what it shows. The tooltip is the
// same for each case, whatever the volume.
TEST_P(OutputVolumeRows, ShowWhatTheOutputAllows) {
    const auto &c = GetParam();
    BarFixture f;
    OutputVolumeControl control({f.theme, f.scheduler}, {});
    control.setValues(c.values);
    EXPECT_EQ(control.shownName(), c.shownName);
    EXPECT_EQ(control.showsCompanionLink(), c.companion);
    EXPECT_EQ(control.showsUnsupported(), c.unsupported);
    EXPECT_EQ(control.showsInstallLink(), c.install);
    EXPECT_EQ(control.percentText(), c.percent);
    EXPECT_EQ(control.muteShowsOff(), c.muteOff);
    EXPECT_EQ(control.muteTooltip(), QStringLiteral("Mute output"));
}

// A name ending in the companion app's mark loses that ending and gains the link. Of the two
// outputs whose volume cannot be set, one make also gets an install link; the same make gets none
// when its volume is settable. An unknown volume shows a dash and a volume of 0 shows "0%", and
// both draw the mute button as off although no mute was reported.
INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputVolumeRows,
    ::testing::Values(
        VolumeCase{"plain", volumeValues(QStringLiteral("Speakers"), 0.42, true),
                   QStringLiteral("Speakers"), false, false, false, QStringLiteral("42%"), false},
        VolumeCase{"companion", volumeValues(QStringLiteral("Desk DAC · Pexa"), 0.5, true),
                   QStringLiteral("Desk DAC"), true, false, false, QStringLiteral("50%"), false},
        VolumeCase{
            "audientUnsupported", volumeValues(QStringLiteral("AUDIENT iD14 USB"), 1.0, false),
            QStringLiteral("AUDIENT iD14 USB"), false, true, true, QStringLiteral("100%"), false},
        VolumeCase{"audientSettable", volumeValues(QStringLiteral("Audient iD14"), 0.3, true),
                   QStringLiteral("Audient iD14"), false, false, false, QStringLiteral("30%"),
                   false},
        VolumeCase{"otherUnsupported", volumeValues(QStringLiteral("HDMI"), 0.8, false),
                   QStringLiteral("HDMI"), false, true, false, QStringLiteral("80%"), false},
        VolumeCase{"noVolume", volumeValues(QStringLiteral("Speakers"), std::nullopt, true),
                   QStringLiteral("Speakers"), false, false, false, QStringLiteral("—"), true},
        VolumeCase{"zeroNotMuted", volumeValues(QStringLiteral("Speakers"), 0.0, true),
                   QStringLiteral("Speakers"), false, false, false, QStringLiteral("0%"), true}),
    [](const auto &info) { return std::string(info.param.name); });

// While a drag is on, its value covers whatever the output reports. The drag belongs to one
// output, so a new output id ends it and the reported 0.2 shows again. The switch itself sends
// nothing, so the new output does not receive the old one's 0.7.
TEST(OutputVolumeTest, ADragSendsEveryStepAndASwitchOfOutputDropsIt) {
    BarFixture f;
    std::vector<double> sent;
    OutputVolumeControl control({f.theme, f.scheduler},
                                {.volumeChanged = [&sent](double v) { sent.push_back(v); }});
    auto values = volumeValues(QStringLiteral("Speakers"), 0.2, true);
    control.setValues(values);
    control.dragTo(0.6);
    control.dragTo(0.7);
    EXPECT_DOUBLE_EQ(control.displayedVolume(), 0.7);
    // The output reports the old volume meanwhile: the finger wins.
    control.setValues(values);
    EXPECT_DOUBLE_EQ(control.displayedVolume(), 0.7);
    values.outputId = QStringLiteral("sink-2");
    control.setValues(values);
    EXPECT_FALSE(control.dragValue());
    EXPECT_DOUBLE_EQ(control.displayedVolume(), 0.2);
    EXPECT_EQ(sent, (std::vector<double>{0.6, 0.7}));
}

// Reading and controlling are separate: the slider and the mute button are off, yet the figure is
// shown. The volume asked for comes before the one reported, so 0.5 wins over 0.35 and reads
// "50%".
TEST(OutputVolumeTest, AFollowerWithoutControlSeesTheValuesDisabled) {
    BarFixture f;
    OutputVolumeControl control({f.theme, f.scheduler}, {});
    auto values = volumeValues(QStringLiteral("Speakers"), 0.35, true);
    values.canControl = false;
    values.desiredVolume = 0.5;
    control.setValues(values);
    EXPECT_FALSE(control.sliderEnabled());
    EXPECT_FALSE(control.muteEnabled());
    EXPECT_EQ(control.percentText(), QStringLiteral("50%"));
}

// Starts at 40%, steps up by key and down by the assistive action, and ends with the row disabled.
// The window owns the control, and the list of sent volumes is declared before the window because
// the callback writes to it.
TEST(OutputVolumeTest, KeysStepFivePercentAndReadAsAPercentage) {
    BarFixture f;
    std::vector<double> sent;
    QWidget window;
    auto *control = new OutputVolumeControl(
        {f.theme, f.scheduler}, {.volumeChanged = [&sent](double v) { sent.push_back(v); }},
        &window);
    window.resize(600, 120);
    window.show();
    auto values = volumeValues(QStringLiteral("Speakers"), 0.4, true);
    control->setValues(values);
    auto *slider = control->findChild<components::song_slider::SongSliderTrack *>(
        QStringLiteral("output_volume_slider"));
    ASSERT_NE(slider, nullptr);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(slider);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Slider);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Volume on this computer"));
    EXPECT_EQ(node->text(QAccessible::Value), QStringLiteral("40%"));
    QTest::keyClick(slider, Qt::Key_Right);
    // Each step is a whole drag: sent as it moves and once more as it ends,
    // and the row then follows the controller again.
    EXPECT_FALSE(control->dragValue());
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_DOUBLE_EQ(sent[0], 0.45);
    EXPECT_DOUBLE_EQ(sent[1], 0.45);
    // The controller takes it as the volume asked for.
    values.desiredVolume = 0.45;
    // The finished step no longer covers the reported 0.4, so this is what keeps the row at 45%.
    // Without it the step down would start from 0.4 and send 0.35.
    control->setValues(values);
    EXPECT_EQ(node->text(QAccessible::Value), QStringLiteral("45%"));
    node->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    // The step down is again sent twice, which brings the count from 2 to 4, with 0.4 as the last
    // value.
    ASSERT_EQ(sent.size(), 4U);
    EXPECT_DOUBLE_EQ(sent[3], 0.4);
    // A disabled slider takes no step.
    values.canControl = false;
    control->setValues(values);
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(sent.size(), 4U);
}

// ---- the position slider by keyboard and assistive technology ----

// A player at 83.4 s of a 215.2 s song that records the seeks it is asked for.
class SeekRecordingPlayer final : public playback::SongSliderPlayer {
public:
    // As with the player for the bar, remote control is off. The refusal from
    // seekListeningControllerTo leaves the seek to seekToAsync, the one place where it is
    // recorded.
    [[nodiscard]] bool isRemoteControlMode() const override { return false; }
    [[nodiscard]] std::optional<double> remotePlaybackPosition() const override { return {}; }
    [[nodiscard]] std::optional<double> remoteTrackDuration() const override { return {}; }
    QCoro::Task<std::optional<double>> currentPlaybackPositionAsync() override { co_return 83.4; }
    QCoro::Task<std::optional<double>> currentTrackDurationAsync() override { co_return 215.2; }
    void seekRemoteControlTo(double) override {}
    QCoro::Task<bool> seekListeningControllerTo(double) override { co_return false; }
    QCoro::Task<void> seekToAsync(double seconds) override {
        seeks.push_back(seconds);
        co_return;
    }
    std::vector<double> seeks;
};

// The expected value is both the position drawn after the last key and the single seek, in
// seconds.
struct SliderKeyCase {
    const char *name;
    Qt::LayoutDirection direction;
    std::vector<Qt::Key> keys;
    double expected;
};

class SongSliderKeys : public ::testing::TestWithParam<SliderKeyCase> {};

// A step moves the drawn position at once, while the player is left alone until the keys have
// rested. A held key therefore costs one seek and not one for each step.
TEST_P(SongSliderKeys, StepFiveSecondsAndSeekOnceAfterTheLastStep) {
    const auto &c = GetParam();
    utils::VirtualScheduler scheduler;
    ui::theme::CustomTheme theme(services::settings::Brightness::light);
    SeekRecordingPlayer player;
    playback::SongSliderBloc bloc(player, scheduler);
    QWidget window;
    // Set on the window before the slider is made, so the slider inherits the direction.
    window.setLayoutDirection(c.direction);
    auto *view =
        new SongSliderView({theme, scheduler}, &bloc,
                           {.compact = false, .showTimes = true, .showRemaining = true}, &window);
    view->setGeometry(0, 0, 600, 60);
    window.resize(600, 60);
    window.show();
    bloc.add(std::make_shared<playback::ChangeSongSliderEvent>());
    scheduler.advance(250);
    // The position and duration come from coroutines, so the state is awaited. A key pressed
    // before that would have no position to step from.
    ASSERT_TRUE(test::pumpUntil([&bloc]() { return bloc.state().data().has_value(); }, scheduler));
    auto *track = view->track();
    EXPECT_EQ(track->focusPolicy(), Qt::TabFocus);
    for (const auto key : c.keys) {
        QTest::keyClick(track, key);
        // A pause short enough to count as one run of keys: the check after the loop finds that
        // 100 ms after the last key no seek has gone out.
        scheduler.advance(100);
        test::pumpUntil([]() { return true; }, scheduler);
    }
    EXPECT_DOUBLE_EQ(track->drawnPosition(), c.expected);
    EXPECT_TRUE(player.seeks.empty());
    scheduler.advance(250);
    ASSERT_TRUE(test::pumpUntil([&player]() { return !player.seeks.empty(); }, scheduler));
    ASSERT_EQ(player.seeks.size(), 1U);
    // The seek goes to the end of the run: three steps right from 83.4 give one seek to 98.4, not
    // three.
    EXPECT_DOUBLE_EQ(player.seeks.front(), c.expected);
}

// A step is 5 seconds from 83.4, so left gives 78.4, and up, up, down gives 88.4. In a
// right-to-left window the horizontal keys swap, so right goes back to 78.4. Home goes to 0, and a
// step left from there stays at 0 instead of reaching -5.
INSTANTIATE_TEST_SUITE_P(
    Keys, SongSliderKeys,
    ::testing::Values(
        SliderKeyCase{"rightThreeTimes",
                      Qt::LeftToRight,
                      {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right},
                      98.4},
        SliderKeyCase{"left", Qt::LeftToRight, {Qt::Key_Left}, 78.4},
        SliderKeyCase{"upAndDown", Qt::LeftToRight, {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down}, 88.4},
        SliderKeyCase{"rightInARightToLeftWindowGoesBack", Qt::RightToLeft, {Qt::Key_Right}, 78.4},
        SliderKeyCase{"leftInARightToLeftWindowGoesOn", Qt::RightToLeft, {Qt::Key_Left}, 88.4},
        SliderKeyCase{"home", Qt::LeftToRight, {Qt::Key_Home}, 0},
        SliderKeyCase{
            "homeThenLeftStaysAtTheStart", Qt::LeftToRight, {Qt::Key_Home, Qt::Key_Left}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Uses the compact slider without time labels, so the clock read out cannot come from text on the
// screen. Before the first reading it offers no actions; afterwards the steps work as the keys do
// and end in one seek.
TEST(SongSliderAccessTest, ReadsItsClockAndStepsByTheAssistiveActions) {
    utils::VirtualScheduler scheduler;
    ui::theme::CustomTheme theme(services::settings::Brightness::light);
    SeekRecordingPlayer player;
    playback::SongSliderBloc bloc(player, scheduler);
    QWidget window;
    auto *view =
        new SongSliderView({theme, scheduler}, &bloc,
                           {.compact = true, .showTimes = false, .showRemaining = false}, &window);
    window.resize(600, 40);
    window.show();
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(view->track());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Slider);
    // Named by what it moves (it was a nameless slider).
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Now Playing"));
    // Before the first reading: the loading look, nothing to step.
    EXPECT_EQ(node->text(QAccessible::Value), QStringLiteral("0:00 / 0:00"));
    ASSERT_NE(node->actionInterface(), nullptr);
    EXPECT_TRUE(node->actionInterface()->actionNames().isEmpty());

    bloc.add(std::make_shared<playback::ChangeSongSliderEvent>());
    scheduler.advance(250);
    ASSERT_TRUE(test::pumpUntil([&bloc]() { return bloc.state().data().has_value(); }, scheduler));
    // The clock as the full row reads it, though this look hides its labels.
    EXPECT_EQ(node->text(QAccessible::Value), QStringLiteral("1:23 / 3:36"));
    node->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    node->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    node->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    // Two steps up and one down from 83.4 leave 88.4. The drawn position changes before the player
    // has been asked for anything.
    EXPECT_DOUBLE_EQ(view->track()->drawnPosition(), 88.4);
    scheduler.advance(250);
    ASSERT_TRUE(test::pumpUntil([&player]() { return !player.seeks.empty(); }, scheduler));
    EXPECT_EQ(player.seeks, std::vector<double>{88.4});
    // The spoken position follows the seek: 88.4 s reads "1:28". The length of 215.2 s is 3:35 and
    // a fraction and reads "3:36", so it is rounded up.
    EXPECT_EQ(node->text(QAccessible::Value), QStringLiteral("1:28 / 3:36"));
}

// ---- screenshots ----

TEST(PlayControlTest, Screenshots) {
    struct Shot {
        const char *name;
        int width;
    };
    const Shot shots[] = {{"narrow", 420}, {"wide_compact", 900}, {"wide_full", 1280}};
    for (const auto brightness :
         {services::settings::Brightness::light, services::settings::Brightness::dark}) {
        for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            for (const auto &shot : shots) {
                // A new fixture for each picture, so the clock, the queue and the pulse start from
                // the same point and one picture does not affect the next.
                BarFixture f(brightness);
                auto bloc = f.makeBloc();
                f.play(*bloc, 3);
                f.slider.add(std::make_shared<playback::ChangeSongSliderEvent>());
                // Lets the slider take its reading, so the pictures show a position and not the
                // loading look.
                f.scheduler.advance(250);
                // Declared after the fixture and the bloc, so the window and its widgets are
                // destroyed before what they point to.
                QWidget window;
                window.setLayoutDirection(direction);
                window.setAutoFillBackground(true);
                window.setPalette(f.theme.theme().palette());
                auto *column = new QVBoxLayout(&window);
                column->setContentsMargins(0, 0, 0, 0);
                // The column layout places this bar by its size hint, which has a height because
                // the song was started above.
                auto *bar = new PlayControl({f.theme, f.scheduler}, f.deps(bloc), &window);
                auto *volume = new OutputVolumeControl({f.theme, f.scheduler}, {}, &window);
                auto values = volumeValues(QStringLiteral("Desk DAC · Pexa"), 0.64, true);
                volume->setValues(values);
                auto *unsupported = new OutputVolumeControl({f.theme, f.scheduler}, {}, &window);
                values = volumeValues(QStringLiteral("Audient iD14"), 1.0, false);
                values.hasError = true;
                unsupported->setValues(values);
                auto *pulse = new RatingPulseButton(
                    {f.theme, f.scheduler}, RatingPulseButton::Kind::like, &f.access, &window);
                // The stretch takes the spare height, so the rows sit at the bottom and the bar
                // comes last, at the window's edge.
                column->addStretch(1);
                column->addWidget(volume);
                column->addWidget(unsupported);
                column->addWidget(pulse, 0, Qt::AlignHCenter);
                column->addWidget(bar);
                window.resize(shot.width, 420);
                window.show();
                pulse->render({bloc.get(), &*bloc->state().data()});
                QApplication::processEvents();
                // A size that differs by one pixel makes Qt send another resize, so the widgets
                // are laid out once more after the first events. Asking for the same size again
                // would do nothing.
                window.resize(shot.width, 420 + 1);
                QApplication::processEvents();
                // The three parts are filled in one pass, giving names such as
                // "now_playing/mini_player_wide_full_dark_rtl". Width, brightness and direction
                // are all in the name, so no picture overwrites another.
                const QString name = QStringLiteral("now_playing/mini_player_%1_%2_%3")
                                         .arg(QString::fromLatin1(shot.name),
                                              brightness == services::settings::Brightness::light
                                                  ? QStringLiteral("light")
                                                  : QStringLiteral("dark"),
                                              direction == Qt::LeftToRight ? QStringLiteral("ltr")
                                                                           : QStringLiteral("rtl"));
                // An empty result means that no picture was saved; the name in the message tells
                // which of the twelve it was.
                EXPECT_FALSE(test::saveScreenshot(window, name).isEmpty()) << name.toStdString();
            }
        }
    }
}

} // namespace
} // namespace lirva::app::screens::now_playing
