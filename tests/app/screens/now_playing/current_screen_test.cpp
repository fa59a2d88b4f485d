/*
 * Feeds the now-playing screen hand-built play states and checks which view it shows, how it
 * orders the queue, when it redraws and how many widgets it creates, then saves pictures of it.
 * Songs from screenSong go into the view model of screenData, which screenState wraps for
 * CurrentScreen::render; the tests then read the screen through its accessors. ScreenFixture holds
 * the fakes and the theme, scheduler and store that the screen works with, so a test declares it
 * before the screen and keeps it alive longer.
 */
#include "app/apple/song/song_attributes.h"
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_store.h"
#include "app/components/play_buttons/play_button_source.h"
#include "app/components/song/card/song_card_host.h"
#include "app/components/song/list/song_list_model.h"
#include "app/screens/now_playing/current_screen.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"
#include "toolkit/method_call.h"
#include "utils/virtual_scheduler.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace lirva::app::screens::now_playing {
namespace {

using playback::CurrentPlayModel;
using playback::CurrentPlayState;
using playback::CurrentPlayViewModel;
using services::common::PlayerStateType;

// Song access that changes nothing. Each coroutine reaches co_return without awaiting anything, so
// a test needs no event loop to finish one, and a refresh yields the very pointer it was given.
class ScreenTestAccess final : public catalogue::SongAccess {
public:
    QCoro::Task<apple::SongPtr> refreshSongByCacheAsync(apple::SongPtr song) override {
        co_return song;
    }
    void fillSong(const apple::SongPtr &, const apple::SongPtr &) override {}
    void fillCachedSong(const apple::SongPtr &,
                        const QHash<QString, catalogue::IsrcSong> &) override {}
    QCoro::Task<void> setLikeAsync(QString, std::optional<QString>) override { co_return; }
    QCoro::Task<void> setDisLikeAsync(QString, std::optional<QString>) override { co_return; }
    QCoro::Task<void> deleteRatingAsync(QString, std::optional<QString>) override { co_return; }
};

// A host on which a song is playing and all songs are playable; ratings, taps and navigation are
// swallowed.
class ScreenTestHost final : public components::song::SongCardHost {
public:
    [[nodiscard]] bool hasCurrentPlay() const override { return true; }
    [[nodiscard]] apple::SongPtr currentSong() const override { return current; }
    [[nodiscard]] PlayerStateType playerState() const override { return PlayerStateType::play; }
    void setCurrentSongRating(int) override {}
    void dislikeCurrentSong(const apple::SongPtr &) override {}
    void openNowPlaying() override {}
    void logSongTap(const std::optional<QString> &) override {}
    void showRatingHint(const apple::SongPtr &, int) override {}
    void setArtistRating(const apple::SongPtr &, int) override {}
    [[nodiscard]] bool isPlayable(const apple::Song &) const override { return true; }
    // Null until a test assigns it, so currentSong() may return null even though hasCurrentPlay()
    // is true.
    apple::SongPtr current;
};

class ScreenTestPlay final : public components::play_buttons::PlayButtonSource {
public:
    [[nodiscard]] std::optional<PlayerStateType> playerState() const override {
        return PlayerStateType::play;
    }
    QCoro::Task<void> requestPlaybackAsync(PlayerStateType) override { co_return; }
};

// Long titles in German and Russian, as the catalogue gives them.
apple::SongPtr screenSong(int index) {
    // The list length must stay equal to the 5 in the modulo below; index 7 takes titles[2]. The
    // narrow literals hold non-ASCII text and are read with fromUtf8, so they must be UTF-8 in the
    // built program.
    static const char *const titles[] = {
        "Donaudampfschifffahrtsgesellschaftskapitänsmütze (Live aus der Elbphilharmonie)",
        "Достопримечательности ночного города (Расширенная версия)",
        "Morgenstunde hat Gold im Mund", "Белые ночи над Невой", "Übermorgen vielleicht"};
    auto song = std::make_shared<apple::Song>();
    // The id carries the index, which lets a test tell a row's place in the queue from its song:
    // index 9999 gives "np9999".
    song->id = QStringLiteral("np%1").arg(index);
    song->currentStoreFront = QStringLiteral("de");
    song->userStoreFront = QStringLiteral("de");
    song->loadedIsrc = apple::LoadedState::loaded;
    auto &attributes = song->attributes.emplace();
    attributes.name = QString::fromUtf8(titles[index % 5]);
    attributes.artistName =
        index % 2 ? QStringLiteral("Группа Крови") : QStringLiteral("Die Ärzte");
    attributes.albumName = QStringLiteral("Große Freiheit");
    attributes.releaseDate = QStringLiteral("2021-05-14");
    // The index is padded with zeros to eight digits, so index 7 gives "DENP00000007" and each
    // song of a test queue has its own code.
    attributes.isrc = QStringLiteral("DENP%1").arg(index, 8, 10, QChar(u'0'));
    attributes.durationInMillis = 210000;
    attributes.playParams.emplace();
    apple::Artwork artwork;
    // The modulo keeps the hue within the 0 to 359 that fromHsv accepts while neighbours differ
    // clearly: index 3 gives 141, index 8 gives 376 % 360 = 16.
    artwork.bgColor = QColor::fromHsv((index * 47) % 360, 120, 160);
    attributes.artwork = artwork;
    return song;
}

// Builds count new songs on each call, so two calls with equal arguments give equal content behind
// different pointers. With count 0 the model is present but empty, and current then points at no
// song.
CurrentPlayViewModel screenData(int count, int current, bool station = false) {
    std::vector<apple::SongPtr> songs;
    for (int i = 0; i < count; ++i) {
        songs.push_back(screenSong(i));
    }
    CurrentPlayViewModel vm;
    vm.currentPlayModel =
        CurrentPlayModel(QStringLiteral("Sommerhits"), {.current = current, .songs = songs});
    vm.playerStateType = PlayerStateType::play;
    vm.playbackPosition = 64;
    if (station) {
        vm.stationId = QStringLiteral("ra.1");
    }
    return vm;
}

// Owns what the screen borrows. deps() hands out member addresses and lambdas that capture this,
// so the fixture must not be moved or destroyed while a screen uses them; declared first in a
// test, it is destroyed last.
struct ScreenFixture {
    utils::VirtualScheduler scheduler;
    ui::theme::CustomTheme theme;
    catalogue::SongStore store;
    ScreenTestAccess access;
    ScreenTestHost host;
    ScreenTestPlay play;
    int retries = 0;
    int refreshes = 0;
    std::vector<apple::SongPtr> played;
    explicit ScreenFixture(
        services::settings::Brightness brightness = services::settings::Brightness::light)
        : theme(brightness) {}
    CurrentScreenDeps deps() {
        CurrentScreenDeps d;
        d.songs = &access;
        d.songStore = &store;
        d.host = &host;
        d.playSource = &play;
        d.playFromQueue = [this](const apple::SongPtr &song) { played.push_back(song); };
        // Runs the real recovery check with a fixed German storefront instead of a canned answer,
        // so it is the content of the thrown error that decides whether the storefront panel
        // appears.
        d.diagnose = [](const std::exception_ptr &error) {
            return playback::AppleMusicStorefrontRecovery::fromError(
                error,
                playback::StorefrontIdentity{QStringLiteral("de"), QStringLiteral("Deutschland")});
        };
        d.canRetryNativePlayback = []() { return true; };
        d.retryNativePlayback = [this]() { ++retries; };
        d.refreshNative = [this]() { ++refreshes; };
        return d;
    }
};

CurrentPlayState screenState(std::optional<CurrentPlayViewModel> data, bool loading = false,
                             std::exception_ptr error = nullptr) {
    // Counts up over the whole test process, so two states never share a version even when their
    // data is equal. The number a state gets depends on which tests ran before it, so no test
    // should expect a particular one.
    static int version = 0;
    return CurrentPlayState(++version, loading, std::move(data), std::move(error));
}

TEST(CurrentScreenTest, DispatchesOnTheState) {
    ScreenFixture f;
    CurrentScreen screen({f.theme, f.scheduler}, f.deps());
    screen.resize(599, 900);
    screen.render(screenState(std::nullopt));
    EXPECT_EQ(screen.shownView(), QStringLiteral("empty"));
    // A model without songs counts as no data. In the next step loading with no data gives the
    // header view instead.
    screen.render(screenState(screenData(0, 0)));
    EXPECT_EQ(screen.shownView(), QStringLiteral("empty"));
    screen.render(screenState(std::nullopt, true));
    EXPECT_EQ(screen.shownView(), QStringLiteral("header"));
    screen.render(screenState(screenData(5, 3)));
    EXPECT_EQ(screen.shownView(), QStringLiteral("data"));
    // The queue is a ring that leaves out the current song: with five songs and current 3 it
    // starts at 4, wraps to 0 and ends at 2.
    EXPECT_EQ(screen.queueList()->displayIndexes(), (std::vector<int>{4, 0, 1, 2}));
    // A loading state that keeps the data keeps the layout.
    screen.render(screenState(screenData(5, 3), true));
    EXPECT_EQ(screen.shownView(), QStringLiteral("data"));
}

TEST(CurrentScreenTest, AStateThatShowsTheSameRedrawsNothing) {
    ScreenFixture f;
    CurrentScreen screen({f.theme, f.scheduler}, f.deps());
    screen.resize(1024, 768);
    screen.render(screenState(screenData(5, 1)));
    // Taken after the first render, because that one counts too; only the difference matters
    // below.
    const int renders = screen.renderCount();
    // This state has a new version and new song objects, so the screen can skip the redraw only by
    // comparing what would be shown, not versions or pointers.
    screen.render(screenState(screenData(5, 1)));
    EXPECT_EQ(screen.renderCount(), renders);
    screen.render(screenState(screenData(5, 2)));
    EXPECT_EQ(screen.renderCount(), renders + 1);
}

TEST(CurrentScreenTest, StationShowsItsHistoryWithCount) {
    ScreenFixture f;
    CurrentScreen screen({f.theme, f.scheduler}, f.deps());
    screen.resize(1024, 768);
    screen.render(screenState(screenData(4, 3, true)));
    ASSERT_NE(screen.queueHeader(), nullptr);
    EXPECT_EQ(screen.queueHeader()->title(), QStringLiteral("Recently played on this station"));
    EXPECT_EQ(screen.queueHeader()->count(), QStringLiteral("3 tracks"));
    // A station lists what came before the current song, newest first, and does not wrap: with
    // current 3 that is 2, 1, 0, which also makes the count three.
    EXPECT_EQ(screen.queueList()->displayIndexes(), (std::vector<int>{2, 1, 0}));
}

TEST(CurrentScreenTest, StorefrontErrorRetriesThePlayback) {
    ScreenFixture f;
    CurrentScreen screen({f.theme, f.scheduler}, f.deps());
    screen.resize(1024, 768);
    // These details travel inside the PlatformException to the diagnose callback of the fixture,
    // which reads the error from there.
    toolkit::Value details = {{"domain", "MPMusicPlayerControllerErrorDomain"},
                              {"code", 6},
                              {"stage", "prepare"},
                              {"catalogPlayback", true},
                              {"authorization", "authorized"},
                              {"appStorefrontIdentifier", "143441"}};
    // The state carries three songs as well as the error, so this also shows that an error wins
    // over data.
    screen.render(screenState(screenData(3, 0), false,
                              std::make_exception_ptr(toolkit::PlatformException(
                                  QStringLiteral("queue_prepare_failed"), std::nullopt, details))));
    EXPECT_EQ(screen.shownView(), QStringLiteral("error"));
    ASSERT_NE(screen.storefrontError(), nullptr);
    auto *retry = screen.storefrontError()->findChild<QWidget *>(
        QStringLiteral("apple_music_retry_playback"));
    // Must be an ASSERT: the next line dereferences the pointer.
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isEnabled());
    // Any other error is the shared error panel, whose retry re-reads the host.
    screen.render(
        screenState(screenData(3, 0), false, std::make_exception_ptr(std::runtime_error("boom"))));
    // The same screen showed the storefront panel a moment ago, so null here also proves that the
    // old panel is dropped when the kind of error changes.
    EXPECT_EQ(screen.storefrontError(), nullptr);
}

TEST(CurrentScreenTest, AQueueOfTenThousandSongsBuildsNoWidgetPerSong) {
    ScreenFixture f;
    CurrentScreen screen({f.theme, f.scheduler}, f.deps());
    screen.resize(1024, 768);
    // The current song is the last but one, so the ring wraps after a single row. Without the
    // current song 9,999 rows are left.
    screen.render(screenState(screenData(10'000, 9'998)));
    auto &rows = screen.queueList()->songModel();
    // Opening builds the first page of rows only, and no widget per song.
    EXPECT_EQ(rows.rowCount(), 100);
    EXPECT_LT(screen.findChildren<QWidget *>().size(), 400);
    // The empty braces are the invalid root index. A view would fetch further pages while
    // scrolling; the loop does it by hand until the model has no more.
    while (rows.canFetchMore({})) {
        rows.fetchMore({});
    }
    ASSERT_EQ(rows.rowCount(), 9'999);
    // The ring: the last song, then from the first on.
    EXPECT_EQ(rows.entryAt(0).song->id, QStringLiteral("np9999"));
    EXPECT_EQ(rows.entryAt(1).song->id, QStringLiteral("np0"));
    // After row 0, row r holds song r - 1, so the last row, 9,998, holds song 9,997, the one just
    // before the current.
    EXPECT_EQ(rows.entryAt(9'998).song->id, QStringLiteral("np9997"));
    // Checked again with all rows loaded, since the first page alone would not show whether rows
    // cost widgets.
    EXPECT_LT(screen.findChildren<QWidget *>().size(), 400);
}

// Two brightnesses, two directions and five shots give twenty pictures, each with its own fixture
// and window so that nothing carries over.
TEST(CurrentScreenTest, Screenshots) {
    struct Shot {
        const char *name;
        QSize size;
        bool station;
    };
    const Shot shots[] = {{"wide", {1280, 760}, false},
                          {"single_wide", {760, 900}, false},
                          {"single_narrow", {420, 860}, false},
                          {"legacy_landscape", {430, 380}, false},
                          {"wide_station", {1280, 760}, true}};
    for (const auto brightness :
         {services::settings::Brightness::light, services::settings::Brightness::dark}) {
        for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            for (const auto &shot : shots) {
                ScreenFixture f(brightness);
                QWidget window;
                window.setLayoutDirection(direction);
                window.setAutoFillBackground(true);
                window.setPalette(f.theme.theme().palette());
                // The window owns the screen. It is declared after the fixture and so destroyed
                // first, taking the screen along while the fakes still exist.
                auto *screen = new CurrentScreen({f.theme, f.scheduler}, f.deps(), &window);
                window.resize(shot.size);
                // The window has no layout, so resizing it would not resize the screen.
                screen->resize(shot.size);
                const auto data = screenData(40, 1, shot.station);
                // Set before render so that the host and the model agree on the current song while
                // the rows and cards are built.
                f.host.current = data.currentPlayModel->currentSong();
                screen->render(screenState(data));
                window.show();
                // Lets the pending show, layout and paint events run before the picture is taken.
                QApplication::processEvents();
                // Gives names such as "now_playing/wide_station_dark_rtl", one for each
                // combination, so no picture overwrites another.
                const QString name = QStringLiteral("now_playing/%1_%2_%3")
                                         .arg(QString::fromLatin1(shot.name),
                                              brightness == services::settings::Brightness::light
                                                  ? QStringLiteral("light")
                                                  : QStringLiteral("dark"),
                                              direction == Qt::LeftToRight ? QStringLiteral("ltr")
                                                                           : QStringLiteral("rtl"));
                EXPECT_FALSE(test::saveScreenshot(window, name).isEmpty()) << name.toStdString();
            }
        }
    }
}

} // namespace
} // namespace lirva::app::screens::now_playing
