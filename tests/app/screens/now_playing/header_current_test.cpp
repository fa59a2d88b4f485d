/*
 * Tests the pieces of the now-playing header one by one, without the screen around them: sharing,
 * session status, autoplay, the station search and the artwork card. Each test makes a
 * HeaderFixture, passes a view model or a session to the widget's render, and then reads labels
 * and colours or sends mouse and key events. Callbacks given to the widgets count into local
 * variables, which shows whether an action got through. Time stands still until a test advances
 * the virtual scheduler, so delayed actions such as a single tap need an explicit advance.
 */
#include "app/apple/song/song_attributes.h"
#include "app/components/kit_button.h"
#include "app/screens/now_playing/current_play_queue.h"
#include "app/screens/now_playing/current_play_share_menu.h"
#include "app/screens/now_playing/header_current.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

namespace lirva::app::screens::now_playing {
namespace {

using playback::CurrentPlayModel;
using playback::CurrentPlayViewModel;
using playback::ShareConnectionStatus;
using services::common::PlayerStateType;
using services::common::SharedPlaybackUiStatus;

// Each call returns a new song with the same id, so a queue built from it consists of duplicates.
// Without withIsrc the code is left unset rather than empty.
apple::SongPtr headerSong(bool withIsrc) {
    auto song = std::make_shared<apple::Song>();
    song->id = QStringLiteral("700000101");
    auto &attributes = song->attributes.emplace();
    attributes.name = QStringLiteral("Fernweh im Spätsommer");
    if (withIsrc) {
        attributes.isrc = QStringLiteral("QZFKN2400001");
    }
    attributes.durationInMillis = 200000;
    attributes.playParams.emplace();
    return song;
}

CurrentPlayViewModel headerData(int songs, bool withIsrc = true) {
    std::vector<apple::SongPtr> list;
    for (int i = 0; i < songs; ++i) {
        list.push_back(headerSong(withIsrc));
    }
    CurrentPlayViewModel vm;
    // All songs here share one id, so the model is told to keep duplicates; headerData(3) is meant
    // to be a queue of three, not of one.
    vm.currentPlayModel = CurrentPlayModel(
        QStringLiteral("Queue"), {.current = 0, .songs = list, .preserveDuplicateTracks = true});
    vm.playerStateType = PlayerStateType::play;
    return vm;
}

// The members are initialised in the order they are declared, so ui must stay below the theme and
// the scheduler it is built from.
struct HeaderFixture {
    utils::VirtualScheduler scheduler;
    ui::theme::CustomTheme theme;
    ui::UiContext ui{theme, scheduler};
};

TEST(ShareMenuTest, ASongWithoutIsrcCannotBeSharedButTheQueueCan) {
    HeaderFixture f;
    int songs = 0;
    int playlists = 0;
    CurrentPlayShareMenu menu(
        f.ui,
        {.shareSong = [&songs](const apple::SongPtr &, QWidget *) { ++songs; },
         .sharePlaylist = [&playlists](const CurrentPlayModel &, QWidget *) { ++playlists; }});
    menu.render(std::nullopt);
    // With nothing playing there is no menu at all, rather than one with both items disabled.
    EXPECT_EQ(menu.buildMenu(), nullptr);
    menu.render(headerData(1, false));
    // The test takes ownership of the built menu. Being declared after the share menu, the popup
    // is deleted before it.
    std::unique_ptr<QMenu> popup(menu.buildMenu());
    ASSERT_NE(popup, nullptr);
    const auto actions = popup->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Share track"));
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Share playlist"));
    EXPECT_TRUE(actions[1]->isEnabled());
    // Calls choose directly, past the disabled item, so the check for a missing code has to exist
    // in choose as well as in the menu.
    menu.choose(CurrentPlayShareAction::song);
    menu.choose(CurrentPlayShareAction::playlist);
    EXPECT_EQ(songs, 0);
    EXPECT_EQ(playlists, 1);
    menu.render(headerData(1, true));
    menu.choose(CurrentPlayShareAction::song);
    // Still counts from zero: the refused attempt above added nothing, so the one share comes from
    // the song with a code.
    EXPECT_EQ(songs, 1);
}

// Return on the focused button opens the menu with the keyboard on the
// first item that can be chosen; a click, the keyboard elsewhere, opens it
// with none highlighted.
TEST(ShareMenuTest, OpenedByAKeyTheMenuHasTheKeyboardOnItsFirstChoosableItem) {
    // active is the text of the highlighted item after opening; an empty string stands for none.
    struct Case {
        const char *name;
        bool withIsrc;
        bool byKey;
        QString active;
    };
    // In the second case the song has no code, so "Share track" is disabled and the highlight must
    // pass over it to "Share playlist".
    const Case cases[] = {{"by key", true, true, QStringLiteral("Share track")},
                          {"by key, no song link", false, true, QStringLiteral("Share playlist")},
                          {"by click", true, false, QString()}};
    for (const Case &c : cases) {
        HeaderFixture f;
        QWidget window;
        window.resize(400, 300);
        auto *menu =
            new CurrentPlayShareMenu(f.ui,
                                     {.shareSong = [](const apple::SongPtr &, QWidget *) {},
                                      .sharePlaylist = [](const CurrentPlayModel &, QWidget *) {}},
                                     &window);
        // Gives the click case another widget to hold the focus, so that the button is opened
        // without having it.
        auto *elsewhere = new QLineEdit(&window);
        elsewhere->move(0, 200);
        menu->render(headerData(1, c.withIsrc));
        window.show();
        // A widget reports hasFocus() only while its window is the active one, so the window is
        // activated before any focus is set.
        QApplication::setActiveWindow(&window);
        auto *button = menu->findChild<QWidget *>(QStringLiteral("current_play_share_menu"));
        ASSERT_NE(button, nullptr) << c.name;
        if (c.byKey) {
            button->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(button->hasFocus()) << c.name;
            QTest::keyClick(button, Qt::Key_Return);
        } else {
            elsewhere->setFocus(Qt::OtherFocusReason);
            ASSERT_FALSE(button->hasFocus()) << c.name;
            QTest::mouseClick(button, Qt::LeftButton);
        }
        // The popup is looked up after the key or click call has returned, so the button must open
        // it without blocking; a menu run with its own event loop would hang the test here.
        auto *popup = menu->findChild<QMenu *>(QStringLiteral("current_play_share_popup"));
        ASSERT_NE(popup, nullptr) << c.name;
        EXPECT_TRUE(popup->isVisible()) << c.name;
        // activeAction() is null when nothing is highlighted, which is turned into an empty string
        // to compare with the click case.
        EXPECT_EQ(popup->activeAction() != nullptr ? popup->activeAction()->text() : QString(),
                  c.active)
            << c.name;
        // An open popup takes the mouse and keyboard input of the application, so it is closed
        // before the next case sends its own.
        popup->close();
    }
}

// One table row: what the session holds, then the two labels and the tone expected for it.
struct StatusCase {
    const char *name;
    ShareConnectionStatus connection;
    SharedPlaybackUiStatus sync;
    bool pending;
    QString connectionLabel;
    QString syncLabel;
    // 0 dimmed, 1 primary, 2 tertiary, 3 error.
    int syncTone;
};

// Holds no state of its own; it only ties the table below to the test body.
class SessionStatusRowTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(SessionStatusRowTest, LabelsAndTones) {
    const auto &c = GetParam();
    HeaderFixture f;
    SessionStatusRow row(f.ui);
    HeaderSession session;
    session.publicLink = true;
    session.connection = c.connection;
    session.sync = c.sync;
    session.pendingCommand = c.pending;
    row.render(session);
    EXPECT_EQ(row.connectionLabel(), c.connectionLabel) << c.name;
    EXPECT_EQ(row.syncLabel(), c.syncLabel) << c.name;
    const auto &theme = f.theme.theme();
    // The order must match the numbers used for syncTone, which is an index into this array: the
    // row "synced" has 2 and so expects the tertiary colour.
    const QColor tones[] = {theme.hint, theme.colors.primary, theme.colors.tertiary,
                            theme.colors.error};
    EXPECT_EQ(row.syncColor(), tones[c.syncTone]) << c.name;
}

// "pending" differs from "idle" in the flag alone: the label stays and the tone goes from 0 to 1.
// The name of a row becomes part of the test name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Statuses, SessionStatusRowTest,
    ::testing::Values(
        StatusCase{"idle", ShareConnectionStatus::connected, SharedPlaybackUiStatus::idle, false,
                   QStringLiteral("Connected"), QStringLiteral("Waiting for an update"), 0},
        StatusCase{"pending", ShareConnectionStatus::connected, SharedPlaybackUiStatus::idle, true,
                   QStringLiteral("Connected"), QStringLiteral("Waiting for an update"), 1},
        StatusCase{"synced", ShareConnectionStatus::reconnecting, SharedPlaybackUiStatus::active,
                   false, QStringLiteral("Reconnecting..."), QStringLiteral("Up to date"), 2},
        StatusCase{"host_gone", ShareConnectionStatus::error,
                   SharedPlaybackUiStatus::hostUnavailable, false,
                   QStringLiteral("Connection error"), QStringLiteral("Unavailable"), 3},
        StatusCase{"offline", ShareConnectionStatus::disconnected, SharedPlaybackUiStatus::idle,
                   false, QStringLiteral("No connection"), QStringLiteral("Waiting for an update"),
                   0}),
    [](const auto &info) { return std::string(info.param.name); });

// The connection error comes first and bare; the sync error follows on its own line behind "Sync:
// ", so the reader can tell the two apart.
TEST(SessionStatusRowTest, ErrorDetailsJoinBothErrors) {
    HeaderFixture f;
    SessionStatusRow row(f.ui);
    HeaderSession session;
    session.connectionError = QStringLiteral("socket closed");
    session.syncError = QStringLiteral("revision conflict");
    row.render(session);
    EXPECT_EQ(row.errorDetails(), QStringLiteral("socket closed\nSync: revision conflict"));
}

TEST(SessionIndicatorTest, NamesTheRole) {
    HeaderFixture f;
    SessionIndicator indicator(f.ui);
    HeaderSession session;
    session.publicLink = true;
    session.role = playback::SessionSeat::owner;
    indicator.render(session);
    EXPECT_EQ(indicator.label(), QStringLiteral("Host device"));
    // The same session object is changed and rendered again, so each label must follow the latest
    // render and not the first one.
    session.role = playback::SessionSeat::controller;
    indicator.render(session);
    EXPECT_EQ(indicator.label(), QStringLiteral("Control"));
    session.role = playback::SessionSeat::listener;
    indicator.render(session);
    EXPECT_EQ(indicator.label(), QStringLiteral("Listening"));
}

TEST(InfinitePlaybackButtonTest, OnAndFixedDuringAStationAndDisabledWithItsReason) {
    HeaderFixture f;
    int toggles = 0;
    InfinitePlaybackButton button(f.ui, true, [&toggles]() { ++toggles; });
    CurrentPlayViewModel vm = headerData(3);
    // Outside a station and with an empty queue context the button is off but can be pressed.
    button.render(&vm, {});
    EXPECT_FALSE(button.isOn());
    EXPECT_TRUE(button.isTappable());
    EXPECT_EQ(button.tooltipText(), QStringLiteral("Autoplay similar music"));
    // A station plays on by itself, so the button shows on and cannot be switched off.
    vm.stationId = QStringLiteral("ra.1");
    button.render(&vm, {});
    EXPECT_TRUE(button.isOn());
    EXPECT_FALSE(button.isTappable());
    // The station is cleared first, so that the restriction alone is what disables the button in
    // the next render.
    vm.stationId.reset();
    QueueContext shared;
    shared.stationRestriction =
        QStringLiteral("Radio and similar songs aren’t available while listening together. "
                       "Leave shared listening to use them.");
    button.render(&vm, shared);
    EXPECT_FALSE(button.isTappable());
    // The restriction text does two jobs: its presence disables the button and its wording
    // replaces the usual tooltip.
    EXPECT_EQ(button.tooltipText(), *shared.stationRestriction);
    // A null view model is valid input and means there is nothing to extend.
    button.render(nullptr, {});
    EXPECT_FALSE(button.isTappable());
    // Rendering alone must not call the toggle callback, whatever state it draws.
    EXPECT_EQ(toggles, 0);
}

TEST(StationSongSearchPanelTest, APausedSearchOffersPlayAndAListenerCannotPress) {
    HeaderFixture f;
    std::vector<bool> presses;
    StationSongSearchPanel panel(f.ui, [&presses](bool play) { presses.push_back(play); });
    CurrentPlayViewModel vm = headerData(1);
    vm.stationId = QStringLiteral("ra.1");
    vm.stationSearchSkippedCount = 4;
    vm.playerStateType = PlayerStateType::pause;
    // The second argument says whether the user may control playback; with false the button keeps
    // its label but is disabled.
    panel.render(vm, true);
    EXPECT_TRUE(panel.isPaused());
    auto *button =
        panel.findChild<components::KitButton *>(QStringLiteral("station_song_search_pause"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->label(), QStringLiteral("Play"));
    EXPECT_TRUE(button->isEnabled());
    vm.playerStateType = PlayerStateType::play;
    panel.render(vm, false);
    // Looked up again after render, so the test does not rely on the earlier pointer surviving it.
    button = panel.findChild<components::KitButton *>(QStringLiteral("station_song_search_pause"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->label(), QStringLiteral("Pause"));
    EXPECT_FALSE(button->isEnabled());
}

TEST(ArtworkCardTest, SwipesAndTheDoubleTapRateAndTheCardSpringsBack) {
    HeaderFixture f;
    int likes = 0;
    int dislikes = 0;
    int albums = 0;
    HeaderActions actions;
    actions.like = [&likes]() { ++likes; };
    actions.dislike = [&dislikes]() { ++dislikes; };
    actions.openAlbum = [&albums]() { ++albums; };
    ArtworkCard card(f.ui, actions);
    // Sets the scale of the swipe: a quarter of 300 is 75, so the drags of 100 below count and the
    // one of 30 does not.
    card.setEdge(300);
    const CurrentPlayViewModel vm = headerData(1);
    card.render(&vm, false, true);
    card.show();
    // A drag to the right past a quarter of the edge likes; to the left dislikes.
    QTest::mousePress(&card, Qt::LeftButton, {}, QPoint(100, 150));
    QTest::mouseMove(&card, QPoint(140, 150));
    QTest::mouseMove(&card, QPoint(200, 150));
    // The offset is measured from the press point, not from the last move: 200 - 100 = 100.
    EXPECT_EQ(card.swipeOffset(), 100);
    QTest::mouseRelease(&card, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(likes, 1);
    // The card is back at zero without the scheduler being advanced, so the next drag starts from
    // rest.
    EXPECT_EQ(card.swipeOffset(), 0);
    // The mirrored drag, from 200 to 100, gives -100; its size passes the limit and its sign
    // selects the dislike.
    QTest::mousePress(&card, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseMove(&card, QPoint(160, 150));
    QTest::mouseMove(&card, QPoint(100, 150));
    QTest::mouseRelease(&card, Qt::LeftButton, {}, QPoint(100, 150));
    EXPECT_EQ(dislikes, 1);
    // A short drag springs back without rating.
    QTest::mousePress(&card, Qt::LeftButton, {}, QPoint(100, 150));
    QTest::mouseMove(&card, QPoint(130, 150));
    QTest::mouseRelease(&card, Qt::LeftButton, {}, QPoint(130, 150));
    EXPECT_EQ(likes, 1);
    EXPECT_EQ(card.swipeOffset(), 0);
    // A tap opens the album once the double-tap time has passed.
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(150, 150));
    // A tap cannot act at once, because a second one might still turn it into a double tap.
    EXPECT_EQ(albums, 0);
    // Jumps past the double-tap wait in virtual time, without really waiting.
    f.scheduler.advance(1000);
    EXPECT_EQ(albums, 1);
    // A double tap likes and opens nothing.
    QTest::mouseDClick(&card, Qt::LeftButton, {}, QPoint(150, 150));
    // Advancing again shows that no delayed single tap is left over to open the album.
    f.scheduler.advance(1000);
    // One like from the swipe and one from the double tap.
    EXPECT_EQ(likes, 2);
    EXPECT_EQ(albums, 1);
}

// Three separate reasons cover the card: a pending command, the current song being loaded and a
// station search. Each is cleared before the next is set, so a cover has one possible cause.
TEST(ArtworkCardTest, CoversWhileASharedCommandIsPending) {
    HeaderFixture f;
    HeaderActions actions;
    ArtworkCard card(f.ui, actions);
    card.setEdge(200);
    CurrentPlayViewModel vm = headerData(1);
    card.render(&vm, false, true);
    EXPECT_FALSE(card.isCovered());
    card.render(&vm, true, true);
    EXPECT_TRUE(card.isCovered());
    EXPECT_NE(card.findChild<QWidget *>(QStringLiteral("shared_command_pending")), nullptr);
    // This is the id that headerSong gives its songs, so the song being loaded is the one on the
    // card.
    vm.loadingSongCatalogId = QStringLiteral("700000101");
    card.render(&vm, false, true);
    EXPECT_TRUE(card.isCovered());
    vm.loadingSongCatalogId.reset();
    vm.stationId = QStringLiteral("ra.1");
    vm.stationSearchSkippedCount = 0;
    card.render(&vm, false, true);
    EXPECT_TRUE(card.isCovered());
    // The card itself is never shown in this test, so isVisible() would be false. isVisibleTo asks
    // whether the panel would be seen if the card were.
    EXPECT_TRUE(card.searchPanel()->isVisibleTo(&card));
}

} // namespace
} // namespace lirva::app::screens::now_playing
