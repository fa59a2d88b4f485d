/*
 * Opens the listening history of a shared link as a real sheet and checks what its tiles show and
 * what a tap on them does. hostPlays() scripts a session on the fake backend, the public share
 * call turns it into tiles, and a tap sends the track's ISRC to the Storefront fake and the song
 * found there on to RecordingPlayPort. deps() hands these fakes to the sheet. Loading may take
 * several turns, so tests wait with pumpUntil() for a phase or a number of tiles before they
 * press. The last test needs no window and compares texts alone.
 */
#include "app/components/custom_snack_bar.h"
#include "app/components/sheet/bottom_sheet.h"
#include "app/playback/song_play_port.h"
#include "app/screens/share_link/share_playback_history_sheet.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/playback/current_play_host_fixture.h"
#include "tests/app/share_link/share_link_bloc_rig.h"
#include "tests/app/share_link/share_link_test_songs.h"
#include "tests/support/fake_services/fake_shared_host_control.h"
#include "tests/support/recording_logger.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QLocale>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace lirva::app::screens::share_link {
// Named, not anonymous: the test files of this folder build as one unit.
namespace history_sheet_test {

using Json = nlohmann::ordered_json;

// What reached the one road to playback.
class RecordingPlayPort final : public playback::SongPlayPort {
public:
    struct Call {
        std::optional<QString> listName;
        std::vector<apple::SongPtr> songs;
        apple::SongPtr tapped;
        bool openNowPlaying = false;
    };
    // Notes the call and starts nothing. A model without songs is stored as an empty list, so the
    // two cannot be told apart in `calls`.
    void playSongs(playback::CurrentPlayModel model, apple::SongPtr tapped,
                   playback::SongPlayOptions options) override {
        calls.push_back(Call{model.name(), model.songs().value_or(std::vector<apple::SongPtr>{}),
                             std::move(tapped), options.openNowPlaying});
    }
    std::vector<Call> calls;
};

// The user's own storefront as the ISRC look-up sees it: the songs it has
// by ISRC; it fails while `failing` is set. A look-up may be held until
// the test lets it go.
class Storefront {
public:
    // The list is taken by value because the coroutine may be suspended below, when a reference
    // could already dangle. The question is noted first, so it counts in `asked` even if the
    // look-up is held or fails.
    QCoro::Task<std::vector<apple::SongPtr>> find(QStringList isrcs) {
        asked << isrcs;
        if (hold) {
            // Cleared before the wait, so one look-up is held and a later one would pass straight
            // through.
            hold = false;
            co_await held.waitAsync();
        }
        // Both failure flags are read after the wait, so a test could still set them while a
        // look-up is held.
        if (failing) {
            throw std::runtime_error("catalogue unavailable");
        }
        if (failingOddly) {
            // Not a standard exception: a tap must survive it too.
            throw QStringLiteral("catalogue gone");
        }
        std::vector<apple::SongPtr> found;
        for (const QString &isrc : isrcs) {
            // An unknown ISRC is left out and is no error, so the answer may be shorter than the
            // question or empty. contains() comes first because operator[] on this hash would
            // insert a null song.
            if (songs.contains(isrc)) {
                found.push_back(songs[isrc]);
            }
        }
        co_return found;
    }

    QHash<QString, apple::SongPtr> songs;
    // One flat list over all look-ups, so a tap that leads to no look-up leaves it unchanged.
    QStringList asked;
    bool failing = false;
    bool failingOddly = false;
    bool hold = false;
    utils::SharedCompletion<bool> held;
};

// A null control fails the test but returns from this helper alone; the caller runs on.
void press(QWidget *control) {
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

class SharePlaybackHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::MotionSettings::shared().setReduceMotion(false);
        ASSERT_TRUE(rig.started);
        window.resize(1000, 800);
        auto *column = new QVBoxLayout(&window);
        // The widget handed to showPlaybackHistory() as the place the sheet is opened from. It can
        // take the focus by click or Tab.
        opener = new QWidget(&window);
        opener->setFocusPolicy(Qt::StrongFocus);
        column->addWidget(opener);
        column->addStretch(1);
        window.show();
        QApplication::setActiveWindow(&window);
        messenger = new components::SnackBarMessenger(ui, &window, &window);
        components::CustomSnackBar::install(messenger);
        // Exceptions that reach this handler are counted, so tests can insist on 0. The lambda
        // holds `this`, which is why TearDown() takes it back.
        utils::setUncaughtErrorHandler([this](std::exception_ptr, const QString &) { ++uncaught; });
        // The first track's ISRC is the one entry here, under the user's own id 900000001, while
        // the author's id is 700000001. The second track has an ISRC that is missing from the map,
        // which the test of the region message builds on.
        storefront.songs.insert(QStringLiteral("QZFKE2400001"),
                                app::share_link::test_songs::song(
                                    QStringLiteral("900000001"), QStringLiteral("QZFKE2400001"),
                                    QStringLiteral("Morning"), QStringLiteral("Low Harbor")));
    }
    void TearDown() override {
        // Both the messenger and the error handler lead into this fixture through static calls, so
        // they are taken out before its members go.
        components::CustomSnackBar::install(nullptr);
        utils::setUncaughtErrorHandler(nullptr);
        settle();
    }

    // Lets the rig run and then sends the posted deletes. Without the second step a closed sheet
    // would still be found by sheet().
    void settle() {
        rig.run(1'000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The author's host plays three songs of the catalogue, the second now:
    // liked, disliked and unrated, the last without an ISRC.
    void hostPlays(const QString &shortId) {
        Json queue = Json::array();
        const struct {
            const char *id;
            // 1 shows as liked and -1 as disliked; nullopt leaves the rating out of the item
            // altogether.
            std::optional<int> rating;
            bool isrc;
        } played[] = {{"700000001", 1, true}, {"700000002", -1, true}, {"700000003", {}, false}};
        for (const auto &song : played) {
            const std::optional<Json> found = rig.fakes.catalogSong(QString::fromLatin1(song.id));
            // Returns from hostPlays() alone, with no session scripted, so the calling test would
            // run on without a history.
            ASSERT_TRUE(found.has_value());
            Json item = test::FakeSharedHostControl::queueItem(*found);
            if (song.rating) {
                item["authorRating"] = *song.rating;
            }
            // The ISRC stands in two places of an item, at the top and in the attributes of its
            // metadata. Both are erased, or the track would still carry one.
            if (!song.isrc) {
                item.erase("isrc");
                item["metadata"]["attributes"].erase("isrc");
            }
            queue.push_back(item);
        }
        // The last argument is the index of the current track, counted from 0, so 1 means the
        // second of the three.
        rig.backend().hostScriptedSession(shortId, QStringLiteral("Friday mix"),
                                          QStringLiteral("author-1"), queue, 1);
    }

    // The port is shared with the fixture, so a test can read its calls while the sheet uses it.
    // The look-up holds `this` and the logger is a plain pointer, so the sheet must not use them
    // after the fixture is gone.
    SharePlaybackHistoryDeps deps() {
        SharePlaybackHistoryDeps made;
        made.publicShare = [api = rig.sharedApi](QString shortId) {
            return api->getPublicShare(std::move(shortId));
        };
        made.songsByIsrc = [this](QStringList isrcs) { return storefront.find(std::move(isrcs)); };
        made.play = port;
        made.logger = &log;
        return made;
    }

    // Passes on null when nothing was opened. The settle() may be too short for the load, so a
    // test that needs the tiles waits for them itself.
    components::sheet::BottomSheet *open(const QString &shortId) {
        components::sheet::BottomSheet *opened = showPlaybackHistory(opener, ui, deps(), shortId);
        settle();
        return opened;
    }
    SharePlaybackHistorySheet *sheet() const {
        return window.findChild<SharePlaybackHistorySheet *>();
    }
    // The tile shown now (a list replaced a moment ago may still be there,
    // hidden, until it is deleted).
    QWidget *tile(const QString &itemId) const {
        const QString key = QStringLiteral("share_playback_history_tile_") + itemId;
        // Several widgets may share the name while an old list waits for its deletion, so the
        // visible one is taken and not simply the first.
        for (QWidget *found : window.findChildren<QWidget *>(key)) {
            if (found->isVisible()) {
                return found;
            }
        }
        return nullptr;
    }
    // The tiles in the order shown, by item id.
    QStringList tileIds() const {
        QStringList ids;
        const QString prefix = QStringLiteral("share_playback_history_tile_");
        // Goes through the widgets by prefix, and what follows the prefix is the item id. The
        // order is the one in which findChildren() walks the object tree; it is not read from
        // positions on the screen.
        for (QWidget *found : window.findChildren<QWidget *>()) {
            if (found->objectName().startsWith(prefix) && found->isVisible()) {
                ids << found->objectName().mid(prefix.size());
            }
        }
        return ids;
    }
    // nullopt means no bar, an empty string a bar without a label. The bar itself may be the
    // label.
    std::optional<QString> message() const {
        QWidget *bar = messenger->current();
        if (bar == nullptr) {
            return std::nullopt;
        }
        auto *label = qobject_cast<QLabel *>(bar);
        if (label == nullptr) {
            label = bar->findChild<QLabel *>();
        }
        return label ? std::optional(label->text()) : std::optional(QString());
    }

    // Built from top to bottom and destroyed in reverse: the window and its widgets go before the
    // rig, and the rig before the host and the scheduler it was built from.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    playback::host_fixture::CurrentPlayHostEnd host{scheduler};
    app::share_link::rig::ShareLinkBlocRig rig{scheduler, host.appEnd};
    QWidget window;
    QWidget *opener = nullptr;
    components::SnackBarMessenger *messenger = nullptr;
    std::shared_ptr<RecordingPlayPort> port = std::make_shared<RecordingPlayPort>();
    Storefront storefront;
    test::RecordingLogger log{QStringLiteral("SharePlaybackHistory")};
    int uncaught = 0;
};

TEST_F(SharePlaybackHistoryTest, ABlankShortIdOpensNothing) {
    // A null string and one of blanks both count as no id.
    for (const QString &shortId : {QString(), QStringLiteral("   ")}) {
        EXPECT_EQ(open(shortId), nullptr);
        EXPECT_EQ(sheet(), nullptr);
    }
    // Refused before loading: no request went to the public route.
    EXPECT_TRUE(rig.backend().requests().filter(QStringLiteral("/public/")).isEmpty());
}

TEST_F(SharePlaybackHistoryTest, ShowsTheAuthorsTracksInOrderWithRatingsAndTheCurrentOne) {
    hostPlays(QStringLiteral("fri9x2"));
    ASSERT_NE(open(QStringLiteral("fri9x2")), nullptr);
    ASSERT_TRUE(rig.pumpUntil([this]() {
        return sheet() != nullptr && sheet()->phase() == SharePlaybackHistorySheet::Phase::data;
    }));
    auto *name = window.findChild<QLabel *>(QStringLiteral("share_playback_history_name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Friday mix"));
    const QStringList ids = tileIds();
    ASSERT_EQ(ids.size(), 3);
    struct Expect {
        bool liked;
        bool disliked;
        bool play;
        std::optional<QString> status;
    };
    // One row for each song of hostPlays(): rating 1, rating -1 and no rating. The second is at
    // the current index and so reads as playing now; the third has no ISRC, therefore no play
    // control and a status that says why.
    const Expect expected[] = {{true, false, true, std::nullopt},
                               {false, true, true, QStringLiteral("Now playing")},
                               {false, false, false, QStringLiteral("No ISRC")}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        QWidget *shown = tile(ids[k]);
        ASSERT_NE(shown, nullptr);
        const auto has = [shown](const char *key) {
            return shown->findChild<QWidget *>(QString::fromLatin1(key)) != nullptr;
        };
        EXPECT_EQ(has("share_playback_history_liked"), expected[k].liked);
        EXPECT_EQ(has("share_playback_history_disliked"), expected[k].disliked);
        EXPECT_EQ(has("share_playback_history_play"), expected[k].play);
        auto *status = shown->findChild<QLabel *>(QStringLiteral("share_playback_history_status"));
        // A tile without a status label compares as nullopt, so a label that should not be there
        // fails as well.
        EXPECT_EQ(status ? std::optional(status->text()) : std::nullopt, expected[k].status);
    }
}

TEST_F(SharePlaybackHistoryTest, ATapPlaysTheTrackFoundByItsIsrcAndClosesTheSheet) {
    hostPlays(QStringLiteral("fri9x2"));
    open(QStringLiteral("fri9x2"));
    ASSERT_TRUE(rig.pumpUntil([this]() { return tileIds().size() == 3; }));
    const QStringList ids = tileIds();
    press(tile(ids[0]));
    settle();
    // One ISRC was asked for, that of the tapped track; the rest of the history is not looked up.
    EXPECT_EQ(storefront.asked, QStringList{QStringLiteral("QZFKE2400001")});
    ASSERT_EQ(port->calls.size(), 1U);
    const RecordingPlayPort::Call &call = port->calls[0];
    EXPECT_EQ(call.listName, QStringLiteral("Friday mix"));
    ASSERT_TRUE(call.tapped);
    // The user's own catalogue id, never the author's.
    EXPECT_EQ(call.tapped->id, QStringLiteral("900000001"));
    // The song found is passed on alone, although the history lists three.
    ASSERT_EQ(call.songs.size(), 1U);
    EXPECT_TRUE(call.openNowPlaying);
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(uncaught, 0);
}

TEST_F(SharePlaybackHistoryTest, AFailedLookupShowsTheGeneralErrorAndIsLogged) {
    hostPlays(QStringLiteral("fri9x2"));
    open(QStringLiteral("fri9x2"));
    ASSERT_TRUE(rig.pumpUntil([this]() { return tileIds().size() == 3; }));
    // Set after the tiles are there, so the history itself has loaded and the look-up of the tap
    // is what fails.
    storefront.failing = true;
    press(tile(tileIds()[0]));
    settle();
    EXPECT_EQ(uncaught, 0);
    EXPECT_TRUE(port->calls.empty());
    EXPECT_EQ(message(), QStringLiteral("Oops! Something went wrong."));
    // The log names the ISRC once and carries the exception's own text, while the user sees a
    // general message without details.
    EXPECT_EQ(log.count(QStringLiteral("QZFKE2400001")), 1);
    EXPECT_TRUE(log.all().contains(QStringLiteral("catalogue unavailable")));
    // The sheet stays, ready for another try.
    ASSERT_NE(sheet(), nullptr);
    // The mark of the starting track must be gone after a failure, since further taps are ignored
    // while it is set.
    EXPECT_FALSE(sheet()->startingItemId().has_value());
    storefront.failing = false;
    press(tile(tileIds()[0]));
    settle();
    // One call in total: the failed tap did not reach the port, the second one did.
    EXPECT_EQ(port->calls.size(), 1U);
}

TEST_F(SharePlaybackHistoryTest, ALookupThatThrowsSomethingElseIsCaughtAndLoggedToo) {
    hostPlays(QStringLiteral("fri9x2"));
    open(QStringLiteral("fri9x2"));
    ASSERT_TRUE(rig.pumpUntil([this]() { return tileIds().size() == 3; }));
    // The QString thrown is not derived from std::exception, so a handler for that type alone
    // would let it through and `uncaught` would rise.
    storefront.failingOddly = true;
    press(tile(tileIds()[0]));
    settle();
    EXPECT_EQ(uncaught, 0);
    EXPECT_TRUE(port->calls.empty());
    EXPECT_EQ(message(), QStringLiteral("Oops! Something went wrong."));
    EXPECT_EQ(log.count(QStringLiteral("QZFKE2400001")), 1);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_FALSE(sheet()->startingItemId().has_value());
}

// The third outcome beside success and failure: find() returns an empty list without throwing, and
// the user gets the message about the region, not the general error.
TEST_F(SharePlaybackHistoryTest, ATrackMissingHereSaysSoAndKeepsTheSheet) {
    hostPlays(QStringLiteral("fri9x2"));
    open(QStringLiteral("fri9x2"));
    ASSERT_TRUE(rig.pumpUntil([this]() { return tileIds().size() == 3; }));
    // The second track's ISRC is not in this storefront.
    press(tile(tileIds()[1]));
    settle();
    EXPECT_TRUE(port->calls.empty());
    EXPECT_EQ(message(), QStringLiteral("This track is not available in your region."));
    ASSERT_NE(sheet(), nullptr);
    EXPECT_FALSE(sheet()->startingItemId().has_value());
}

TEST_F(SharePlaybackHistoryTest, WhileOneTrackStartsOtherTapsAreIgnored) {
    hostPlays(QStringLiteral("fri9x2"));
    open(QStringLiteral("fri9x2"));
    ASSERT_TRUE(rig.pumpUntil([this]() { return tileIds().size() == 3; }));
    const QStringList ids = tileIds();
    // Set before the tap, so the look-up stops at `held` and the first track stays in the state of
    // starting.
    storefront.hold = true;
    press(tile(ids[0]));
    // A pump is enough to bring the tap to the look-up, which cannot finish before the test
    // completes `held`.
    rig.pump();
    ASSERT_EQ(sheet()->startingItemId(), ids[0]);
    EXPECT_NE(tile(ids[0])->findChild<QWidget *>(QStringLiteral("share_playback_history_starting")),
              nullptr);
    press(tile(ids[1]));
    rig.pump();
    // Still the first ISRC alone: the second tap led to no look-up and was not kept for later
    // either, as the single call to the port shows below.
    EXPECT_EQ(storefront.asked, QStringList{QStringLiteral("QZFKE2400001")});
    // Lets the held look-up go on; its track is the one that must be played.
    storefront.held.complete(true);
    settle();
    ASSERT_EQ(port->calls.size(), 1U);
    EXPECT_EQ(port->calls[0].tapped->attributes->isrc, QStringLiteral("QZFKE2400001"));
}

TEST_F(SharePlaybackHistoryTest, AFailedLoadOffersRetryAndAnEmptyHistorySaysSo) {
    // Arranged before open(), as the first load starts there. It spoils one request, so the retry
    // finds the session scripted by hostPlays().
    rig.backend().failNext(QStringLiteral("public"), 500, "server_error");
    hostPlays(QStringLiteral("fri9x2"));
    open(QStringLiteral("fri9x2"));
    ASSERT_TRUE(rig.pumpUntil([this]() {
        return sheet() != nullptr && sheet()->phase() == SharePlaybackHistorySheet::Phase::failed;
    }));
    auto *error = window.findChild<QWidget *>(QStringLiteral("share_playback_history_error"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    const QList<QLabel *> labels = error->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel *label) {
        return label->text() == QStringLiteral("Could not load playback history.");
    }));
    // The failure is not the user's business beyond the sheet.
    EXPECT_EQ(message(), std::nullopt);
    press(window.findChild<QWidget *>(QStringLiteral("share_playback_history_retry")));
    // Checked with no pump after the click, so the sheet has to go back to loading within the
    // press itself.
    EXPECT_EQ(sheet()->phase(), SharePlaybackHistorySheet::Phase::loading);
    ASSERT_TRUE(rig.pumpUntil(
        [this]() { return sheet()->phase() == SharePlaybackHistorySheet::Phase::data; }));

    // A link whose author played nothing yet.
    rig.backend().answerNext(
        QStringLiteral("public"),
        Json{{"shortId", "fri9x2"}, {"name", "Friday mix"}, {"history", Json::array()}});
    // The answer queued above serves the next public request, so this refresh receives an empty
    // history in place of the three hosted tracks.
    press(window.findChild<QWidget *>(QStringLiteral("share_playback_history_refresh")));
    ASSERT_TRUE(rig.pumpUntil(
        [this]() { return sheet()->phase() == SharePlaybackHistorySheet::Phase::empty; }));
    EXPECT_NE(window.findChild<QWidget *>(QStringLiteral("share_playback_history_empty")), nullptr);
    // The failed load was dealt with inside the sheet; no exception got as far as the handler.
    EXPECT_EQ(uncaught, 0);
}

// The texts depend on the locale passed in alone, so neither a window nor a loaded catalogue is
// needed.
TEST(SharePlaybackHistoryTextsTest, RussianWhenTheLanguageIsRussian) {
    const SharePlaybackHistorySheet::Texts russian =
        SharePlaybackHistorySheet::texts(QLocale(QStringLiteral("ru_RU")));
    EXPECT_EQ(russian.loadFailed, QStringLiteral("Не удалось загрузить историю."));
    EXPECT_EQ(russian.retry, QStringLiteral("Повторить"));
    EXPECT_EQ(russian.subtitle, QStringLiteral("История прослушивания автора"));
    EXPECT_EQ(russian.refresh, QStringLiteral("Обновить"));
    EXPECT_EQ(russian.empty, QStringLiteral("Здесь появятся прослушанные треки."));
    EXPECT_EQ(russian.nowPlaying, QStringLiteral("Сейчас играет"));
    EXPECT_EQ(russian.noIsrc, QStringLiteral("Нет ISRC"));
    EXPECT_EQ(russian.notInRegion, QStringLiteral("Трек пока недоступен в вашем регионе."));
    // A locale other than Russian, here Hebrew under its older code, falls back to the English
    // texts.
    const SharePlaybackHistorySheet::Texts english =
        SharePlaybackHistorySheet::texts(QLocale(QStringLiteral("iw_IL")));
    EXPECT_EQ(english.subtitle, QStringLiteral("Author's listening history"));
    EXPECT_EQ(english.notInRegion, QStringLiteral("This track is not available in your region."));
}

} // namespace history_sheet_test
} // namespace lirva::app::screens::share_link
