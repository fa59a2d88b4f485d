/*
 * Drives the now playing page with real blocs and a virtual scheduler, and checks what it shows
 * and which callbacks it makes. PageFixture owns the state that blocs and pages point to, and its
 * callbacks record source openings, log lines, ratings and library additions in plain lists. A
 * typical test builds a fixture, a bloc and a page, sends a queue through the bloc with play, and
 * then inspects widgets or those lists. Bloc events take effect once the scheduler is drained, so
 * a test that adds an event itself must advance and run it before looking. The fixture has to be
 * declared first so that it outlives the page.
 */
#include "app/apple/song/song_attributes.h"
#include "app/catalogue/native_song.h"
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_store.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_device_registry.h"
#include "app/playback/current_play_events.h"
#include "app/playback/current_play_manager.h"
#include "app/screens/now_playing/current_play_page.h"
#include "app/screens/now_playing/current_screen.h"
#include "app/services/common/play_control_service.h"
#include "app/ui/page_frame.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/screens/now_playing/now_playing_adapters.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <cmath>

namespace lirva::app::screens::now_playing {
namespace {

using playback::CurrentPlayBloc;
using playback::CurrentPlayModel;

// Stands in for the song provider without changing any song. Just the like call leaves a trace, in
// liked; refresh hands back the song it was given, and the other calls finish at once.
class PageTestAccess final : public catalogue::SongAccess {
public:
    QCoro::Task<apple::SongPtr> refreshSongByCacheAsync(apple::SongPtr song) override {
        co_return song;
    }
    void fillSong(const apple::SongPtr &, const apple::SongPtr &) override {}
    void fillCachedSong(const apple::SongPtr &,
                        const QHash<QString, catalogue::IsrcSong> &) override {}
    QCoro::Task<void> setLikeAsync(QString id, std::optional<QString>) override {
        liked.push_back(id);
        co_return;
    }
    QCoro::Task<void> setDisLikeAsync(QString, std::optional<QString>) override { co_return; }
    QCoro::Task<void> deleteRatingAsync(QString, std::optional<QString>) override { co_return; }
    QStringList liked;
};

// Songs are told apart by index: index 0 has the id 700000100, which the tests expect as the
// current song, and index 1 has 700000101. The ISRC pads the index to five digits, so index 3
// gives QZFKN2400003. Each call makes a new object, so two queues with the same ids don't share
// song state.
apple::SongPtr pageSong(int index) {
    auto song = std::make_shared<apple::Song>();
    song->id = QStringLiteral("70000010%1").arg(index);
    song->loadedIsrc = apple::LoadedState::loaded;
    auto &attributes = song->attributes.emplace();
    attributes.name = QStringLiteral("Lied %1").arg(index);
    attributes.isrc = QStringLiteral("QZFKN24%1").arg(index, 5, 10, QChar(u'0'));
    attributes.durationInMillis = 200000;
    attributes.playParams.emplace();
    return song;
}

// The deps hold raw pointers to these members and lambdas that capture this, so a fixture must
// stay in place while a bloc or page made from it is alive. The scheduler is declared before
// playControl because playControl is constructed with it.
struct PageFixture {
    utils::VirtualScheduler scheduler;
    ui::theme::CustomTheme theme;
    catalogue::SongStore store;
    PageTestAccess access;
    playback::CurrentPlayManager manager;
    services::common::PlayControlService playControl{scheduler, {}};
    std::vector<CurrentPlaySource> opened;
    QStringList logged;
    std::vector<CurrentPlayBloc *> followed;
    QStringList reviews;
    // Starts without a value, which is distinct from a library that is loaded but lacks the song.
    // Tests that look at the library button fill it first.
    std::optional<QHash<QString, catalogue::NativeSong>> library;
    QStringList addedToLibrary;

    std::shared_ptr<CurrentPlayBloc> makeBloc() {
        playback::CurrentPlayBlocDeps deps;
        deps.scheduler = &scheduler;
        deps.manager = &manager;
        deps.storefront = []() { return std::optional<QString>(QStringLiteral("us")); };
        return std::make_shared<CurrentPlayBloc>(std::move(deps), false);
    }

    // Replaces the queue with count fresh songs and makes the first one current. The event is
    // added and the scheduler is drained right away, so the bloc's work due at the current virtual
    // time has run on return. A sourceId of nullopt makes a queue that has no album or playlist to
    // open.
    void play(CurrentPlayBloc &bloc, int count, std::optional<QString> sourceId) {
        std::vector<apple::SongPtr> songs;
        for (int i = 0; i < count; ++i) {
            songs.push_back(pageSong(i));
        }
        auto event = std::make_shared<playback::PlaySongsCurrentPlayEvent>();
        event->currentPlayModel = CurrentPlayModel(
            QStringLiteral("Nachtzug"), {.current = 0, .songs = songs, .sourceId = sourceId});
        event->song = event->currentPlayModel.currentSong();
        bloc.add(std::move(event));
        scheduler.advance(0);
        scheduler.runPending();
    }

    // Without a registry the page has just the bloc given here and no device to switch to. A test
    // may alter the returned deps before it builds the page, as the shared listening test does.
    CurrentPlayPageDeps deps(std::shared_ptr<CurrentPlayBloc> bloc,
                             std::shared_ptr<playback::CurrentPlayDeviceRegistry> registry = {}) {
        CurrentPlayPageDeps d;
        d.bloc = std::move(bloc);
        d.registry = std::move(registry);
        d.songs = &access;
        d.songStore = &store;
        d.playControl = &playControl;
        d.makeSongCardHost = test::nowPlayingSongCardHosts(playControl);
        d.makePlaySource = &test::nowPlayingPlaySource;
        d.openSource = [this](const CurrentPlaySource &source) { opened.push_back(source); };
        // Name and id are joined by a space, so one log entry reads "current_play_title
        // 1440857781".
        d.logEvent = [this](const QString &name, const QString &id) {
            logged << name + QLatin1Char(' ') + id;
        };
        d.followSlider = [this](CurrentPlayBloc &bloc) { followed.push_back(&bloc); };
        d.ratingFeedback.review = [this](bool like) {
            reviews << (like ? QStringLiteral("like") : QStringLiteral("disLike"));
        };
        // Returns a reference to the fixture's own optional, not a copy, so a song inserted later
        // is seen at the next call without rebuilding the page.
        d.library.library =
            [this]() -> const std::optional<QHash<QString, catalogue::NativeSong>> & {
            return library;
        };
        d.library.add = [this](const QString &id) { addedToLibrary << id; };
        d.library.store = &store;
        return d;
    }
};

TEST(CurrentPlayPageTest, ShowsTheQueueOfTheBoundBlocAndOpensItsSource) {
    PageFixture f;
    auto bloc = f.makeBloc();
    CurrentPlayPage page({f.theme, f.scheduler}, f.deps(bloc));
    page.resize(1280, 800);
    // No queue has been played yet, so the page shows its general title; the queue's name replaces
    // it after play.
    EXPECT_EQ(page.title(), QStringLiteral("Now Playing"));
    f.play(*bloc, 5, QStringLiteral("1440857781"));
    EXPECT_EQ(page.title(), QStringLiteral("Nachtzug"));
    EXPECT_EQ(page.screen()->shownView(), QStringLiteral("data"));
    // Song 0 is the current one and is left out of the list of what follows, so five songs give
    // the indexes 1 to 4.
    EXPECT_EQ(page.screen()->queueList()->displayIndexes(), (std::vector<int>{1, 2, 3, 4}));
    auto *title = page.findChild<QLabel *>(QStringLiteral("current_play_playlist_title"));
    ASSERT_NE(title, nullptr);
    QTest::mouseClick(title, Qt::LeftButton);
    ASSERT_EQ(f.opened.size(), 1U);
    EXPECT_EQ(f.opened.front().kind, CurrentPlaySource::Kind::album);
    EXPECT_EQ(f.opened.front().id, QStringLiteral("1440857781"));
    EXPECT_EQ(f.logged, QStringList{QStringLiteral("current_play_title 1440857781")});
}

TEST(CurrentPlayPageTest, ItsFrameHidesTheMiniPlayerAndMarksNowPlaying) {
    PageFixture f;
    CurrentPlayPage page({f.theme, f.scheduler}, f.deps(f.makeBloc()));
    const ui::PageFrame *frame = ui::PageFrame::of(&page);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->showPlayControl);
    EXPECT_FALSE(frame->insetExpandedContent);
    EXPECT_EQ(frame->navigationRouteName, QStringLiteral("/current"));
}

// The lightest opaque pixel of a view: its text on a dark theme.
int pageLightestInk(QWidget *view) {
    const QImage image = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int lightest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Nearly transparent and half-covered pixels are skipped, so colour left in faint
            // edges can't raise the result. Lightness runs from 0 to 255, and a view without such
            // opaque pixels gives 0.
            if (pixel.alpha() > 200) {
                lightest = std::max(lightest, pixel.lightness());
            }
        }
    }
    return lightest;
}

TEST(CurrentPlayPageTest, TurningDarkRecoloursTheTitlesOfAnOpenPage) {
    PageFixture f;
    auto bloc = f.makeBloc();
    QWidget window;
    // The window owns the page through the parent pointer. It is declared after the fixture and
    // therefore destroyed before it, taking the page along while the theme and scheduler still
    // exist.
    auto *page = new CurrentPlayPage({f.theme, f.scheduler}, f.deps(bloc), &window);
    window.resize(420, 800);
    page->resize(420, 800);
    window.show();
    f.play(*bloc, 3, QStringLiteral("1440857781"));
    // The brightness changes after the page is shown and filled, so colours taken over once at
    // construction would fail here. The playlist title is a QLabel and can be checked by its
    // palette; the song title is looked up as a plain widget, so its painted pixels are checked
    // instead.
    f.theme.setBrightness(services::settings::Brightness::dark);
    f.scheduler.advance(0);
    f.scheduler.runPending();
    QApplication::processEvents();
    const QColor ink = f.theme.theme().colors.onSurface;
    auto *title = page->findChild<QLabel *>(QStringLiteral("current_play_playlist_title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), ink);
    auto *song = page->findChild<QWidget *>(QStringLiteral("current_play_song_title"));
    ASSERT_NE(song, nullptr);
    // Light letters, as the dark theme's text is.
    EXPECT_GT(pageLightestInk(song), 180);
}

// The veil over the blurred artwork hides as much of it as the page's
// texts need to read at 4.5:1: the usual 60 % over a pale artwork, more
// over a dark one in the light theme, where the artist and the times read
// at 3.6:1 under the usual veil.
struct VeilCase {
    const char *name;
    services::settings::Brightness brightness;
    QColor artwork;
    // True expects a veil above 0.6; false expects exactly 0.6, so a veil that is thickened
    // without need fails too.
    bool thicker;
};

class CurrentPlayVeilTest : public ::testing::TestWithParam<VeilCase> {};

TEST_P(CurrentPlayVeilTest, LetsTheTextsRead) {
    PageFixture f;
    f.theme.setBrightness(GetParam().brightness);
    auto bloc = f.makeBloc();
    CurrentPlayPage page({f.theme, f.scheduler}, f.deps(bloc));
    page.resize(1280, 800);
    std::vector<apple::SongPtr> songs{pageSong(0)};
    apple::Artwork artwork;
    // The artwork gets just a background colour, so the veil has to be worked out from that known
    // colour and the expected blend can be computed from it.
    artwork.bgColor = GetParam().artwork;
    songs.front()->attributes->artwork = artwork;
    auto event = std::make_shared<playback::PlaySongsCurrentPlayEvent>();
    event->currentPlayModel = CurrentPlayModel(QStringLiteral("Nachtzug"), {.songs = songs});
    event->song = songs.front();
    bloc->add(std::move(event));
    f.scheduler.advance(0);
    f.scheduler.runPending();
    const double veil = page.veilOpacity();
    if (GetParam().thicker) {
        EXPECT_GT(veil, 0.6);
    } else {
        EXPECT_DOUBLE_EQ(veil, 0.6);
    }
    // What the eye sees under the text: the surface at that opacity over
    // the artwork's colour.
    QColor surface = f.theme.theme().colors.surface;
    surface.setAlphaF(static_cast<float>(veil));
    // Lets the painter do the blending on a single pixel. At a veil of 0.6 each channel is 0.6 of
    // the surface plus 0.4 of the artwork: a white surface over a red value of 0x1D (29) would
    // give about 0.6 × 255 + 0.4 × 29 = 165.
    const QImage seen = [&]() {
        QImage one(1, 1, QImage::Format_ARGB32);
        one.fill(GetParam().artwork);
        QPainter painter(&one);
        painter.fillRect(0, 0, 1, 1, surface);
        return one;
    }();
    const QColor ground = seen.pixelColor(0, 0);
    // The WCAG contrast ratio: sRGB channels are made linear, weighted into a luminance, and
    // compared with 0.05 added to both sides. Taking the larger one on top makes the order of text
    // and ground irrelevant, so it works for light and dark themes. Black on white gives 1.05 /
    // 0.05 = 21.
    const auto ratio = [&ground](const QColor &text) {
        const auto luminance = [](const QColor &c) {
            const auto channel = [](double v) {
                return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
                   0.0722 * channel(c.blueF());
        };
        const double a = luminance(text);
        const double b = luminance(ground);
        return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
    };
    // One step of the 8-bit blend may cost a hundredth.
    EXPECT_GE(ratio(f.theme.theme().colors.onSurfaceVariant), 4.49);
    EXPECT_GE(ratio(f.theme.theme().hint), 4.49);
}

// The usual veil suffices where the artwork is close in tone to the theme, pale under light or
// dark under dark. The opposite pairings, and a saturated blue under the light theme, need a
// thicker one.
INSTANTIATE_TEST_SUITE_P(
    Artworks, CurrentPlayVeilTest,
    ::testing::Values(VeilCase{"light_over_pale", services::settings::Brightness::light,
                               QColor(0xF2, 0xE8, 0xD8), false},
                      VeilCase{"light_over_dark", services::settings::Brightness::light,
                               QColor(0x1D, 0x1D, 0x1F), true},
                      VeilCase{"light_over_saturated", services::settings::Brightness::light,
                               QColor(0x1E, 0x4B, 0xB4), true},
                      VeilCase{"dark_over_dark", services::settings::Brightness::dark,
                               QColor(0x1D, 0x1D, 0x1F), false},
                      VeilCase{"dark_over_white", services::settings::Brightness::dark,
                               QColor(0xFF, 0xFF, 0xFF), true}),
    [](const ::testing::TestParamInfo<VeilCase> &info) { return std::string(info.param.name); });

TEST(CurrentPlayPageTest, AQueueWithoutSourceOpensNothing) {
    PageFixture f;
    auto bloc = f.makeBloc();
    CurrentPlayPage page({f.theme, f.scheduler}, f.deps(bloc));
    f.play(*bloc, 3, std::nullopt);
    // Called directly instead of through a click, so the page itself must stop when the queue has
    // no source: nothing is opened and nothing is logged.
    page.openSource();
    EXPECT_TRUE(f.opened.empty());
    EXPECT_TRUE(f.logged.isEmpty());
}

TEST(CurrentPlayPageTest, FollowsTheSelectedDeviceAndItsSlider) {
    PageFixture f;
    auto primary = f.makeBloc();
    std::vector<std::shared_ptr<CurrentPlayBloc>> made;
    // The factory makes a bloc for a device on demand and keeps a second reference in made, so the
    // test can compare it with the one the page binds to and play on it.
    auto registry = std::make_shared<playback::CurrentPlayDeviceRegistry>(
        primary, [&f, &made](const QString &) {
            made.push_back(f.makeBloc());
            return made.back();
        });
    CurrentPlayPage page({f.theme, f.scheduler}, f.deps(primary, registry));
    EXPECT_EQ(page.boundBloc(), primary.get());
    // The starting bloc is not reported to followSlider; the callback comes with the switch to
    // another device, once and with the new bloc.
    EXPECT_TRUE(f.followed.empty());
    registry->activate(QStringLiteral("device-2"));
    ASSERT_EQ(made.size(), 1U);
    EXPECT_EQ(page.boundBloc(), made.front().get());
    ASSERT_EQ(f.followed.size(), 1U);
    EXPECT_EQ(f.followed.front(), made.front().get());
    // Plays on the second device's bloc alone. The page shows the queue, which proves that it
    // listens to that bloc and hasn't merely stored its pointer.
    f.play(*made.front(), 2, std::nullopt);
    EXPECT_EQ(page.screen()->shownView(), QStringLiteral("data"));
}

TEST(CurrentPlayPageTest, RatingFromThePageGoesToTheBlocThenTheProvider) {
    PageFixture f;
    auto bloc = f.makeBloc();
    CurrentPlayPage page({f.theme, f.scheduler}, f.deps(bloc));
    page.resize(1280, 800);
    page.show();
    f.play(*bloc, 3, std::nullopt);
    auto *like = page.findChild<QWidget *>(QStringLiteral("current_song_like"));
    ASSERT_NE(like, nullptr);
    QTest::mouseClick(like, Qt::LeftButton);
    // The click passes through the bloc, so the provider call and the new rating are there once
    // the scheduler has run. Song 0 is current, hence the id 700000100.
    f.scheduler.advance(0);
    f.scheduler.runPending();
    EXPECT_EQ(f.access.liked, QStringList{QStringLiteral("700000100")});
    // The song is read again from the bloc's state, so the check covers the rating the page will
    // show and not just the provider call.
    const auto song = bloc->state().data()->currentPlayModel->currentSong();
    ASSERT_TRUE(song && song->attributes);
    EXPECT_EQ(song->attributes->rating, 1);
    // The header's like is the breathing button, and a like counts toward the review.
    EXPECT_NE(qobject_cast<RatingPulseButton *>(like), nullptr);
    EXPECT_EQ(f.reviews, QStringList{QStringLiteral("like")});
}

// The page's shuffle and repeat read as toggles: a screen reader hears
// whether a mode is on, as the colour shows it, and again after a press.
TEST(CurrentPlayPageTest, ShuffleAndRepeatTellAScreenReaderWhetherTheyAreOn) {
    PageFixture f;
    auto bloc = f.makeBloc();
    CurrentPlayPage page({f.theme, f.scheduler}, f.deps(bloc));
    page.resize(1280, 800);
    page.show();
    f.play(*bloc, 3, std::nullopt);
    for (const char *key : {"shuffle", "repeat"}) {
        SCOPED_TRACE(key);
        QWidget *button = nullptr;
        // More than one widget can carry the same key, so the search keeps a visible one; a hidden
        // button would say nothing about what a user meets.
        for (QWidget *candidate : page.findChildren<QWidget *>(QString::fromLatin1(key))) {
            if (candidate->isVisible()) {
                button = candidate;
            }
        }
        ASSERT_NE(button, nullptr);
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->state().checkable);
        // Checked before the event as well, so in the second round this also shows that turning
        // shuffle on has not turned repeat on. The same accessible node is read again afterwards,
        // so its state must follow the bloc.
        EXPECT_FALSE(node->state().checked);
        if (QString::fromLatin1(key) == QStringLiteral("shuffle")) {
            bloc->add(std::make_shared<playback::ShuffleCurrentPlayEvent>());
        } else {
            bloc->add(std::make_shared<playback::RepeatCurrentPlayEvent>());
        }
        f.scheduler.advance(0);
        f.scheduler.runPending();
        EXPECT_TRUE(node->state().checked);
    }
}

struct ToolbarLibraryCase {
    const char *name;
    int width;
    const char *row;
};

class ToolbarLibraryTest : public testing::TestWithParam<ToolbarLibraryCase> {};

TEST_P(ToolbarLibraryTest, TheLibraryButtonSitsInTheToolbarAndAddsTheCurrentSong) {
    const auto &c = GetParam();
    PageFixture f;
    // Holds song 1 but not the current song 0. The library is therefore loaded without the current
    // song, which is the condition for the add look.
    f.library = QHash<QString, catalogue::NativeSong>{
        {QStringLiteral("700000101"), catalogue::NativeSong::withId(QStringLiteral("700000101"))}};
    auto bloc = f.makeBloc();
    CurrentPlayPage page({f.theme, f.scheduler}, f.deps(bloc));
    page.resize(c.width, 800);
    page.show();
    f.play(*bloc, 3, std::nullopt);
    auto *row = page.findChild<QWidget *>(QString::fromLatin1(c.row));
    ASSERT_NE(row, nullptr);
    auto *button = row->findChild<LibrarySong *>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button, page.librarySong());
    EXPECT_EQ(button->look(), LibrarySong::Look::add);
    EXPECT_TRUE(button->isVisibleTo(&page));
    button->add();
    EXPECT_EQ(f.addedToLibrary, QStringList{QStringLiteral("700000100")});
    // The fixture's add callback merely records the id and leaves the library unchanged. The
    // button hides in the meantime, so the same song can't be offered for adding twice.
    EXPECT_EQ(button->look(), LibrarySong::Look::hidden);
    // The provider records the song, then the store announces it.
    f.library->insert(QStringLiteral("700000100"),
                      catalogue::NativeSong::withId(QStringLiteral("700000100")));
    emit f.store.library(QStringLiteral("700000100"));
    EXPECT_EQ(button->look(), LibrarySong::Look::added);
}

// The two widths sit on either side of the layout change: 599 still uses the compact actions, and
// 600 is the first to use the wide toolbar.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolbarLibraryTest,
    testing::Values(ToolbarLibraryCase{"compactActions", 599, "current_play_compact_actions"},
                    ToolbarLibraryCase{"wideToolbar", 600, "current_play_wide_toolbar"}),
    [](const testing::TestParamInfo<ToolbarLibraryCase> &info) { return info.param.name; });

TEST(CurrentPlayPageTest, BothToolbarsPlaceTheSharedListeningButtonThatPulses) {
    for (const int width : {599, 600}) {
        SCOPED_TRACE(width);
        PageFixture f;
        auto bloc = f.makeBloc();
        std::vector<SharePlaybackPlacement> placements;
        auto deps = f.deps(bloc);
        // Takes the place of the real button factory. It keeps each placement it is asked for and
        // returns a bare widget named after the placement's key, by which the test finds it on the
        // page.
        deps.makeSharePlayback = [&placements](const SharePlaybackPlacement &placement,
                                               QWidget *parent) -> QWidget * {
            placements.push_back(placement);
            auto *button = new QWidget(parent);
            button->setObjectName(placement.key);
            return button;
        };
        CurrentPlayPage page({f.theme, f.scheduler}, std::move(deps));
        page.resize(width, 800);
        page.show();
        f.play(*bloc, 3, std::nullopt);
        ASSERT_FALSE(placements.empty());
        const SharePlaybackPlacement &last = placements.back();
        EXPECT_TRUE(last.pulseWhileBusy);
        EXPECT_FALSE(last.dense);
        EXPECT_FALSE(last.showSessionLabel);
        auto *placed = page.findChild<QWidget *>(QStringLiteral("share_playback_button"));
        ASSERT_NE(placed, nullptr);
        EXPECT_TRUE(placed->isVisibleTo(&page));
    }
}

TEST(CurrentPlayPageTest, TheSharedIndicatorShowsDuringAPublicSession) {
    PageFixture f;
    auto bloc = f.makeBloc();
    CurrentPlayPage page({f.theme, f.scheduler}, f.deps(bloc));
    page.resize(1280, 800);
    page.show();
    f.play(*bloc, 3, std::nullopt);
    auto *indicator = page.findChild<QWidget *>(QStringLiteral("current_play_shared_indicator"));
    ASSERT_NE(indicator, nullptr);
    EXPECT_FALSE(indicator->isVisible());
    api::models::ShareLink link;
    link.isPersonal = false;
    f.manager.attachSharedSession(QStringLiteral("c1"), playback::ControllerMode::listenLoose, link,
                                  playback::SessionRole::Owner);
    // Attaching the session goes to the manager, not through the bloc. The second play sends a new
    // queue through, and the indicator is checked after the page has had that update.
    f.play(*bloc, 4, std::nullopt);
    EXPECT_TRUE(indicator->isVisible());
}

// Both toolbars with the song already in the library (the check mark) and
// with one that is not (the plus).
TEST(CurrentPlayPageTest, ToolbarScreenshots) {
    struct Shot {
        const char *name;
        QSize size;
        bool inLibrary;
    };
    const Shot shots[] = {{"page_wide_toolbar", {1280, 760}, true},
                          {"page_compact_toolbar", {420, 860}, false}};
    for (const auto brightness :
         {services::settings::Brightness::light, services::settings::Brightness::dark}) {
        for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            for (const auto &shot : shots) {
                PageFixture f;
                f.theme.setBrightness(brightness);
                const QString current = QStringLiteral("700000100");
                const QString other = QStringLiteral("700000199");
                // The key decides whether the current song counts as present. In both shots the
                // library has a value, so the button shows either the check mark or the plus and
                // isn't waiting for a library to load.
                f.library = QHash<QString, catalogue::NativeSong>{
                    {shot.inLibrary ? current : other, catalogue::NativeSong::withId(current)}};
                auto bloc = f.makeBloc();
                QWidget window;
                // Set on the window before the page is created, so the page and its children
                // inherit the direction when they are laid out.
                window.setLayoutDirection(direction);
                window.setAutoFillBackground(true);
                window.setPalette(f.theme.theme().palette());
                window.resize(shot.size);
                auto *page = new CurrentPlayPage({f.theme, f.scheduler}, f.deps(bloc), &window);
                page->resize(shot.size);
                window.show();
                f.play(*bloc, 6, QStringLiteral("1440857781"));
                QApplication::processEvents();
                // Two shots, two brightnesses and two directions give eight images, such as
                // page_wide_toolbar_light_ltr.
                const QString name = QStringLiteral("now_playing/%1_%2_%3")
                                         .arg(QString::fromLatin1(shot.name),
                                              brightness == services::settings::Brightness::light
                                                  ? QStringLiteral("light")
                                                  : QStringLiteral("dark"),
                                              direction == Qt::LeftToRight ? QStringLiteral("ltr")
                                                                           : QStringLiteral("rtl"));
                EXPECT_EQ(page->librarySong()->look(),
                          shot.inLibrary ? LibrarySong::Look::added : LibrarySong::Look::add);
                EXPECT_FALSE(test::saveScreenshot(window, name).isEmpty()) << name.toStdString();
            }
        }
    }
}

} // namespace
} // namespace lirva::app::screens::now_playing
