// The owner devices screen on the real share-link bloc against the loopback
// fakes: two computers of one account, the one running the screen steering
// the other, revoking it, and signing in when the backend wants an account.
#include "api/rest/api_client.h"
#include "api/rest/share_link_api.h"
#include "app/components/cards/card_text_line.h"
#include "app/components/custom_snack_bar.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_device_registry.h"
#include "app/playback/current_play_events.h"
#include "app/screens/owner_devices/owner_devices_card.h"
#include "app/screens/owner_devices/owner_devices_content.h"
#include "app/screens/owner_devices/owner_devices_screen.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/share_link/owner_playback_connection_attempt.h"
#include "app/share_link/playable_queue_builder.h"
#include "app/share_link/share_link_switching_events.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "bloc/bloc_observer.h"
#include "tests/app/playback/current_play_bloc_harness.h"
#include "tests/app/playback/current_play_host_fixture.h"
#include "tests/app/share_link/share_link_bloc_rig.h"
#include "utils/shared_completion.h"

#include <QtCore/QThreadPool>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::screens::owner_devices {
// Named, not anonymous: the test files of this folder build as one unit.
namespace screen_test {

using app::share_link::OwnerPlaybackConnectionResult;
using app::share_link::ShareLinkState;
using SignInCompletion = utils::SharedCompletion<OwnerDevicesSignInResult>;

using Json = test::FakeSharedSessions::Json;

constexpr auto kAccount = "owner@example.com";

// Every event added to the share-link bloc while it is installed, by class.
class RecordingObserver final : public bloc::BlocObserver {
public:
    void onEvent(const QString &blocName, const QString &event) override {
        if (blocName == QStringLiteral("ShareLinkBloc")) {
            events << event;
        }
    }
    void onTransition(const QString &, const QString &) override {}
    void onError(const QString &, const std::exception_ptr &, const QString &) override {}
    QStringList events;
};

void press(QWidget *control) {
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

class OwnerDevicesScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(started) << fakes.errorString().toStdString();
        ui::MotionSettings::shared().setReduceMotion(true);
        rig = std::make_unique<app::share_link::rig::ShareLinkBlocRig>(
            scheduler, host.appEnd, &fakes, QStringLiteral("system-a"),
            QString::fromLatin1(kAccount));
        // Every event of the bloc made now is recorded, the screen's too.
        previousObserver = bloc::BlocObserver::current();
        bloc::BlocObserver::install(observer);
        rig->makeBloc(makeRegistry());
        bloc::BlocObserver::install(previousObserver);
        // The rig owns its bloc; the screen shares it without owning it.
        bloc = std::shared_ptr<app::share_link::ShareLinkBloc>(
            rig->bloc.get(), [](app::share_link::ShareLinkBloc *) {});
        window.resize(900, 1000);
        column = new QVBoxLayout(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        messenger = new components::SnackBarMessenger(ui, &window, &window);
        components::CustomSnackBar::install(messenger);
    }
    void TearDown() override {
        components::CustomSnackBar::install(nullptr);
        delete screen;
        screen = nullptr;
        // The bloc and its coordinator end while the rig's loggers live: a
        // snapshot decoded off the loop resumes its coordinator when it is
        // done, so every such decode lands before the rig goes.
        (void)rig->finish(rig->bloc->closeAsync());
        for (int round = 0; round < 3; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            pump();
        }
        rig.reset();
        host.player.releaseHungCalls();
        host.disconnect();
    }

    // The app's bloc has one current-play bloc per device; most tests here
    // do without.
    virtual std::shared_ptr<playback::CurrentPlayDeviceRegistry> makeRegistry() { return nullptr; }

    // The account's other computer registers itself (its personal session
    // hosted there); answers its device id.
    QString registerOtherComputer() {
        const auto client = api::rest::ApiClient::create(
            api::rest::HttpBearerAuth(QString::fromLatin1(
                fakes.signInToken(QStringLiteral("system-b"), QString::fromLatin1(kAccount)))),
            QStringLiteral("http://") + fakes.backendAuthority());
        const auto api = std::make_shared<shared_playback::SharedPlaybackApi>(
            std::make_shared<api::rest::ShareLinkApi>(client), scheduler);
        auto id = std::make_shared<QString>();
        auto registration = [](std::shared_ptr<shared_playback::SharedPlaybackApi> api,
                               std::shared_ptr<QString> id) -> QCoro::Task<void> {
            const shared_playback::SharedPlaybackDeviceSession session =
                co_await api->registerOwnerDevice(QStringLiteral("Studio"),
                                                  QStringLiteral("linux"));
            *id = session.device.deviceId.value_or(QString());
        };
        EXPECT_EQ(rig->finish(registration(api, id)), std::nullopt);
        EXPECT_TRUE(rig->pumpUntil([&client]() { return client->requestsInFlight() == 0; }));
        return *id;
    }

    void openScreen(OwnerDevicesSignIn signIn = {}) {
        screen = new OwnerDevicesScreen(ui, bloc, std::move(signIn), &window);
        column->addWidget(screen);
        screen->show();
        pump();
    }

    // Opens the screen; true once it lists `other` and this computer is in
    // its own session.
    bool openedWith(const QString &other) {
        openScreen();
        return until([this, other]() {
            return settled() && shown(QStringLiteral("owner_device_") + other) != nullptr &&
                   bloc->state().activeSession.has_value();
        });
    }

    // Opens the screen; this computer's device id once it is in its own
    // session and its row says it is online (empty when it never is).
    QString openedAlone() {
        openScreen();
        if (!until([this]() { return settled() && bloc->state().activeSession.has_value(); })) {
            return {};
        }
        const QString mine = bloc->state().activeSession->ownerId.value_or(QString());
        return until([this, mine]() { return rowStatus(mine) == u"Online"; }) ? mine : QString();
    }

    void pump() {
        for (int i = 0; i < 4; ++i) {
            scheduler.advance(100);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (rig) {
                rig->pump();
            }
        }
    }
    bool until(const std::function<bool()> &condition) {
        return rig->pumpUntil([this, &condition]() {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return condition();
        });
    }
    // The list has settled: nothing loads or connects.
    bool settled() const {
        const ShareLinkState &state = bloc->state();
        const bool attemptDone =
            !state.ownerDeviceConnectionAttempt ||
            state.ownerDeviceConnectionAttempt->result != OwnerPlaybackConnectionResult::inProgress;
        return attemptDone && !state.isLoading && !bloc->ownerDevices().state().loading;
    }

    template <typename T = QWidget>
    T *shown(const QString &key) const {
        T *found = screen->findChild<T *>(key);
        return found != nullptr && found->isVisibleTo(screen) ? found : nullptr;
    }

    // What a device's row says of it: online, offline, or what it plays.
    [[nodiscard]] QString rowStatus(const QString &deviceId) const {
        auto *line = shown<components::cards::CardTextLine>(QStringLiteral("owner_device_") +
                                                            deviceId + QStringLiteral("_status"));
        return line != nullptr ? line->fullText() : QString();
    }

    [[nodiscard]] QString logs() const { return rig->blocLog.all(); }

    utils::VirtualScheduler scheduler;
    test::FakeServices fakes;
    bool started = fakes.start(0);
    playback::host_fixture::CurrentPlayHostEnd host{scheduler};
    std::unique_ptr<app::share_link::rig::ShareLinkBlocRig> rig;
    std::shared_ptr<app::share_link::ShareLinkBloc> bloc;
    std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>();
    std::shared_ptr<bloc::BlocObserver> previousObserver;
    ui::theme::CustomTheme theme;
    ui::UiContext ui{theme, scheduler};
    QWidget window;
    QVBoxLayout *column = nullptr;
    components::SnackBarMessenger *messenger = nullptr;
    OwnerDevicesScreen *screen = nullptr;
};

TEST_F(OwnerDevicesScreenTest, OpeningListsBothComputersAndChoosingTheOtherSteersIt) {
    const QString other = registerOtherComputer();
    ASSERT_FALSE(other.isEmpty());
    openScreen();
    ASSERT_FALSE(observer->events.isEmpty());
    EXPECT_EQ(observer->events.first(), QStringLiteral("LoadOwnerPlaybackDevicesEvent"));
    // This computer was missing: the load registered it.
    ASSERT_TRUE(until([this]() {
        const auto &devices = bloc->ownerDevices().state().devices;
        return settled() && bloc->state().activeSession.has_value() && devices &&
               devices->size() == 2;
    })) << logs().toStdString();
    const QString mine = bloc->state().activeSession->ownerId.value_or(QString());
    ASSERT_FALSE(mine.isEmpty());
    ASSERT_TRUE(until([this, mine, other]() {
        return shown(QStringLiteral("owner_device_") + mine) != nullptr &&
               shown(QStringLiteral("owner_device_") + other) != nullptr;
    }));
    EXPECT_NE(shown(QStringLiteral("owner_device_") + mine + QStringLiteral("_selected")), nullptr);
    EXPECT_NE(shown(QStringLiteral("owner_device_") + mine + QStringLiteral("_this_device")),
              nullptr);
    EXPECT_EQ(shown<components::cards::CardTextLine>(QStringLiteral("owner_device_") + other +
                                                     QStringLiteral("_name"))
                  ->fullText(),
              QStringLiteral("Studio"));

    observer->events.clear();
    press(shown(QStringLiteral("owner_device_") + other));
    EXPECT_EQ(observer->events.value(0), QStringLiteral("SelectOwnerPlaybackDeviceEvent"));
    ASSERT_TRUE(until([this, other]() {
        return settled() && bloc->state().selectedOwnerDeviceId == other &&
               bloc->state().activeSession && bloc->state().activeSession->ownerId == other;
    })) << logs().toStdString();
    EXPECT_EQ(bloc->state().myRole, app::share_link::ShareRole::controller);
    EXPECT_FALSE(bloc->state().error.has_value()) << bloc->state().error->toStdString();
    ASSERT_TRUE(until([this, other]() {
        return shown(QStringLiteral("owner_device_") + other + QStringLiteral("_selected")) !=
               nullptr;
    }));

    // Back to this computer.
    observer->events.clear();
    press(shown(QStringLiteral("owner_device_") + mine));
    EXPECT_EQ(observer->events.value(0), QStringLiteral("SelectOwnerPlaybackDeviceEvent"));
    ASSERT_TRUE(until([this, mine]() {
        return settled() && bloc->state().selectedOwnerDeviceId == mine;
    })) << logs().toStdString();
}

TEST_F(OwnerDevicesScreenTest, RevokingTheOtherComputerRemovesIt) {
    const QString other = registerOtherComputer();
    openScreen();
    ASSERT_TRUE(until([this, other]() {
        return settled() && shown(QStringLiteral("owner_device_revoke_") + other) != nullptr;
    })) << logs().toStdString();
    observer->events.clear();
    press(shown(QStringLiteral("owner_device_revoke_") + other));
    EXPECT_EQ(observer->events.value(0), QStringLiteral("RevokeOwnerPlaybackDeviceEvent"));
    ASSERT_TRUE(until([this, other]() {
        return settled() && shown(QStringLiteral("owner_device_") + other) == nullptr;
    })) << logs().toStdString();
    ASSERT_TRUE(bloc->ownerDevices().state().devices.has_value());
    EXPECT_EQ(bloc->ownerDevices().state().devices->size(), 1U);
}

TEST_F(OwnerDevicesScreenTest, AFailedSwitchSaysSoAndThisComputerGoesBackToItsOwnSession) {
    const QString other = registerOtherComputer();
    ASSERT_TRUE(openedWith(other)) << logs().toStdString();
    const QString mine = bloc->state().activeSession->ownerId.value_or(QString());
    fakes.sharedSessions().failNext(QStringLiteral("devices/") + other + QStringLiteral("/connect"),
                                    500, "boom");
    const std::size_t before = rig->deviceStates.size();
    observer->events.clear();
    press(shown(QStringLiteral("owner_device_") + other));
    // The devices' state since the press that carries the failure.
    const auto failure = [this, before]() -> std::optional<QString> {
        for (std::size_t i = before; i < rig->deviceStates.size(); ++i) {
            if (rig->deviceStates[i].error) {
                return rig->deviceStates[i].error;
            }
        }
        return std::nullopt;
    };
    ASSERT_TRUE(until([&failure]() { return failure().has_value(); })) << logs().toStdString();
    EXPECT_EQ(failure(), QStringLiteral("Couldn’t update your devices. Please try again."));
    // Out of every session after the failure, this computer registers
    // again by itself: back in its own session, reachable, no panel.
    ASSERT_TRUE(until([this, mine]() {
        return settled() && rig->inOwnPersonalSession(mine) &&
               shown(QStringLiteral("owner_device_connection_status")) == nullptr;
    })) << logs().toStdString();
    EXPECT_TRUE(observer->events.contains(QStringLiteral("RegisterOwnerPlaybackDeviceEvent")));
    EXPECT_EQ(bloc->state().chosenOwnerDeviceId(), mine);
}

// The song this computer plays changes while the page is open: its row says
// so at once, not only after a Refresh; the list is not loaded again.
TEST_F(OwnerDevicesScreenTest, ThisComputersRowNamesTheSongItPlaysAsItChanges) {
    std::vector<apple::SongPtr> songs;
    for (const QString &id : {QStringLiteral("p0"), QStringLiteral("p1")}) {
        host::platform::Song song;
        song.id = id;
        song.title = QStringLiteral("Song ") + id;
        song.artistName = QStringLiteral("Artist");
        song.albumTitle = QStringLiteral("Album");
        song.isrc = QStringLiteral("US") + id;
        song.durationSeconds = 180.0;
        host.catalog.addSong(song);
        songs.push_back(playback::harness::harnessSong(song.id, song.isrc));
    }
    const QString mine = openedAlone();
    ASSERT_FALSE(mine.isEmpty()) << logs().toStdString();
    const auto statusText = [this, mine]() { return rowStatus(mine); };

    observer->events.clear();
    auto play = std::make_shared<playback::PlaySongsCurrentPlayEvent>();
    play->currentPlayModel = playback::CurrentPlayModel(QStringLiteral("Queue"),
                                                        playback::CurrentPlayModel::Args{0, songs});
    play->song = play->currentPlayModel.currentSong();
    rig->currentPlay->add(std::move(play));
    rig->run(3'000);
    ASSERT_TRUE(until([&statusText]() { return statusText() == u"Song p0 — Artist"; }))
        << statusText().toStdString();

    // Skipped on the player itself, not through current play.
    EXPECT_EQ(rig->finish(host.player.skipToNextEntryAsync()), std::nullopt);
    rig->run(1'000);
    ASSERT_TRUE(until([&statusText]() { return statusText() == u"Song p1 — Artist"; }))
        << statusText().toStdString();
    EXPECT_FALSE(observer->events.contains(QStringLiteral("LoadOwnerPlaybackDevicesEvent")));
}

// As the app makes it: a current-play bloc per device over this computer's.
class OwnerDevicesScreenWithDevicesTest : public OwnerDevicesScreenTest {
protected:
    std::shared_ptr<playback::CurrentPlayDeviceRegistry> makeRegistry() override {
        playback::CurrentPlayBlocDeps deps;
        deps.scheduler = &scheduler;
        deps.audio = rig->audio.get();
        deps.manager = rig->manager.get();
        deps.storefront = []() { return std::optional<QString>(QStringLiteral("us")); };
        deps.playback.songs = &rig->rules;
        deps.playback.settings = &rig->settings;
        deps.playback.artists = &rig->artists;
        return std::make_shared<playback::CurrentPlayDeviceRegistry>(
            rig->currentPlay, [deps](const QString &id) {
                return std::make_shared<playback::CurrentPlayBloc>(deps, false, id);
            });
    }
};

// The row of the other computer this one steers follows what the session's
// snapshots say plays there, not what the list said when it was loaded.
TEST_F(OwnerDevicesScreenWithDevicesTest, TheSteeredComputersRowNamesTheSongItPlaysAsItChanges) {
    const QString other = registerOtherComputer();
    ASSERT_TRUE(openedWith(other)) << logs().toStdString();
    press(shown(QStringLiteral("owner_device_") + other));
    ASSERT_TRUE(until([this, other]() {
        return settled() && bloc->state().activeSession &&
               bloc->state().activeSession->ownerId == other;
    })) << logs().toStdString();
    const auto statusText = [this, other]() { return rowStatus(other); };
    auto *session = fakes.sharedSessions().sessionOfLink(QStringLiteral("device-") + other);
    ASSERT_NE(session, nullptr);
    const QString sessionId = session->id;
    // The other computer's queue, as its host commits it: with each song's
    // catalogue metadata, which a steering computer needs to name it.
    Json queue = Json::array();
    for (const QString &id : {QStringLiteral("t0"), QStringLiteral("t1")}) {
        apple::SongPtr song = playback::harness::harnessSong(id, QStringLiteral("US") + id);
        song->attributes->artistName = QStringLiteral("Artist");
        queue.push_back(Json{{"trackInstanceId", "ti" + id.toStdString()},
                             {"catalogId", id.toStdString()},
                             {"isrc", "US" + id.toStdString()},
                             {"name", "Song " + id.toStdString()},
                             {"artistName", "Artist"},
                             {"durationMs", 180'000},
                             {"metadata", app::share_link::sharedPlaybackSongMetadata(*song)}});
    }
    const auto commit = [this, &sessionId](const char *track,
                                           std::optional<Json> queue = std::nullopt) {
        fakes.sharedSessions().commit(sessionId,
                                      Json{{"currentTrackInstanceId", track},
                                           {"playerState", "play"},
                                           {"positionMs", 0},
                                           {"positionAtServerTimeMs", scheduler.nowMs()},
                                           {"repeatMode", "none"},
                                           {"shuffle", false}},
                                      std::move(queue));
    };
    commit("tit0", queue);
    ASSERT_TRUE(until([&statusText]() { return statusText() == u"Song t0 — Artist"; }))
        << statusText().toStdString() << logs().toStdString();
    // The first state the other computer commits completes the connection,
    // after which the list is loaded once more in the background; from then
    // on it is not loaded again.
    ASSERT_TRUE(until([this]() {
        return observer->events.contains(QStringLiteral("UpdateOwnerPlaybackDevicesInternalEvent"));
    }));
    pump();
    observer->events.clear();
    commit("tit1", queue);
    ASSERT_TRUE(until([&statusText]() { return statusText() == u"Song t1 — Artist"; }))
        << statusText().toStdString();
    EXPECT_FALSE(observer->events.contains(QStringLiteral("LoadOwnerPlaybackDevicesEvent")));
}

// What another computer of the account plays reaches this one only with the
// device list: while the page is on screen the list is loaded again every
// 15 seconds without a spinner, so that computer's row names its song
// without Refresh; a page out of sight loads nothing.
TEST_F(OwnerDevicesScreenTest, AnotherComputersRowNamesItsSongWithinFifteenSecondsOnScreen) {
    const QString other = registerOtherComputer();
    ASSERT_TRUE(openedWith(other)) << logs().toStdString();
    auto *session = fakes.sharedSessions().sessionOfLink(QStringLiteral("device-") + other);
    ASSERT_NE(session, nullptr);
    // The other computer's host starts a song in its own session.
    fakes.sharedSessions().commit(session->id,
                                  Json{{"currentTrackInstanceId", "tit0"},
                                       {"playerState", "play"},
                                       {"positionMs", 0},
                                       {"positionAtServerTimeMs", scheduler.nowMs()},
                                       {"repeatMode", "none"},
                                       {"shuffle", false}},
                                  Json::array({Json{{"trackInstanceId", "tit0"},
                                                    {"catalogId", "t0"},
                                                    {"name", "Song t0"},
                                                    {"artistName", "Artist"},
                                                    {"durationMs", 180'000}}}));
    const auto statusText = [this, other]() { return rowStatus(other); };
    ASSERT_NE(statusText(), u"Song t0 — Artist");
    observer->events.clear();
    screen->hide();
    for (int second = 0; second < 30; ++second) {
        scheduler.advance(1000);
        rig->pump();
    }
    EXPECT_FALSE(observer->events.contains(QStringLiteral("LoadOwnerPlaybackDevicesEvent")));
    screen->show();
    for (int second = 0; second < 15; ++second) {
        scheduler.advance(1000);
        rig->pump();
    }
    ASSERT_TRUE(until([&statusText]() { return statusText() == u"Song t0 — Artist"; }))
        << statusText().toStdString() << logs().toStdString();
    EXPECT_EQ(shown(QStringLiteral("owner_devices_loading")), nullptr);
    EXPECT_EQ(observer->events.count(QStringLiteral("RegisterOwnerPlaybackDeviceEvent")), 0);
}

// Once this computer's player says what it plays, the list's older record
// of it is never shown again, also when it plays nothing named.
TEST_F(OwnerDevicesScreenTest, ThisComputersRowNeverFallsBackToTheListsOlderRecord) {
    const QString mine = openedAlone();
    ASSERT_FALSE(mine.isEmpty()) << logs().toStdString();
    const auto statusText = [this, mine]() { return rowStatus(mine); };
    // The backend still has a song this computer played before.
    fakes.sharedSessions().answerNext(
        QStringLiteral("devices"),
        Json::array({Json{{"deviceId", mine.toStdString()},
                          {"name", "This computer"},
                          {"platform", "linux"},
                          {"isCurrentDevice", true},
                          {"isAvailable", true},
                          {"nowPlaying", {{"name", "Old song"}, {"artistName", "Old artist"}}}}}));
    press(shown(QStringLiteral("owner_devices_refresh")));
    ASSERT_TRUE(until([this]() { return settled(); })) << logs().toStdString();
    pump();
    EXPECT_EQ(statusText(), QStringLiteral("Online"));
}

// What the snack bar says now, if anything.
std::optional<QString> snackText(components::SnackBarMessenger *messenger) {
    QWidget *bar = messenger->current();
    if (bar == nullptr) {
        return std::nullopt;
    }
    auto *label = qobject_cast<QLabel *>(bar);
    if (label == nullptr) {
        label = bar->findChild<QLabel *>();
    }
    return label ? label->text() : QString();
}

TEST_F(OwnerDevicesScreenTest, OnlyErrorsAfterItOpensArePresented) {
    rig->bloc->add(std::make_shared<app::share_link::RegisterOwnerPlaybackDeviceEvent>(true));
    ASSERT_TRUE(until([this]() { return settled() && bloc->state().activeSession.has_value(); }))
        << logs().toStdString();
    // An owner cannot only steer its own session: an error in the state.
    rig->bloc->add(std::make_shared<app::share_link::ChangeControllerModeEvent>(
        app::playback::ControllerMode::controlOnly));
    ASSERT_TRUE(until([this]() { return bloc->state().error.has_value(); }));
    openScreen();
    ASSERT_TRUE(until([this]() { return settled(); }));
    EXPECT_EQ(snackText(messenger), std::nullopt);
}

TEST_F(OwnerDevicesScreenTest, AnErrorAfterItOpensIsPresentedOnce) {
    openScreen();
    ASSERT_TRUE(until([this]() { return settled() && bloc->state().activeSession.has_value(); }))
        << logs().toStdString();
    ASSERT_EQ(snackText(messenger), std::nullopt);
    rig->bloc->add(std::make_shared<app::share_link::ChangeControllerModeEvent>(
        app::playback::ControllerMode::controlOnly));
    ASSERT_TRUE(until([this]() { return snackText(messenger).has_value(); }))
        << logs().toStdString();
    EXPECT_EQ(
        snackText(messenger),
        app::share_link::ChangeControllerModeEvent::ownerCannotUseRemoteControlMessage(*bloc));
    // Presented, the error leaves the state.
    ASSERT_TRUE(until([this]() { return !bloc->state().error.has_value(); }));
}

TEST_F(OwnerDevicesScreenTest, SignInRunsOnceThenRegistersThisComputer) {
    fakes.sharedSessions().failNext(QStringLiteral("devices"), 403, "account_required");
    SignInCompletion completion;
    int calls = 0;
    openScreen([&completion, &calls]() {
        ++calls;
        return completion.waitAsync();
    });
    ASSERT_TRUE(until([this]() {
        return settled() && shown(QStringLiteral("owner_devices_sign_in")) != nullptr;
    })) << logs().toStdString();
    press(shown(QStringLiteral("owner_devices_sign_in")));
    pump();
    EXPECT_TRUE(screen->isSigningIn());
    auto *button = shown<share_link::ShareSoftButton>(QStringLiteral("owner_devices_sign_in"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->label(), QStringLiteral("Signing in…"));
    press(button);
    EXPECT_EQ(calls, 1);

    observer->events.clear();
    completion.complete(OwnerDevicesSignInResult::signedIn);
    pump();
    EXPECT_FALSE(screen->isSigningIn());
    EXPECT_EQ(observer->events.value(0), QStringLiteral("RegisterOwnerPlaybackDeviceEvent"));
    ASSERT_TRUE(until([this]() {
        return settled() && !bloc->ownerDevices().state().accountRequired &&
               shown(QStringLiteral("owner_devices_card")) != nullptr;
    })) << logs().toStdString();
}

struct SignInEndCase {
    const char *label;
    OwnerDevicesSignInResult result;
    bool errorShown;
};

// A sign-in that has ended already.
QCoro::Task<OwnerDevicesSignInResult> endedSignIn(OwnerDevicesSignInResult result) {
    co_return result;
}

class OwnerDevicesSignInEndTest
    : public OwnerDevicesScreenTest
    , public ::testing::WithParamInterface<SignInEndCase> {};

TEST_P(OwnerDevicesSignInEndTest, OnlyARealFailureSaysSo) {
    const SignInEndCase &c = GetParam();
    fakes.sharedSessions().failNext(QStringLiteral("devices"), 403, "account_required");
    openScreen([result = c.result]() { return endedSignIn(result); });
    ASSERT_TRUE(until([this]() {
        return settled() && shown(QStringLiteral("owner_devices_sign_in")) != nullptr;
    })) << logs().toStdString();
    observer->events.clear();
    press(shown(QStringLiteral("owner_devices_sign_in")));
    pump();
    EXPECT_FALSE(observer->events.contains(QStringLiteral("RegisterOwnerPlaybackDeviceEvent")));
    auto *notice = shown(QStringLiteral("owner_devices_sign_in_error"));
    EXPECT_EQ(notice != nullptr, c.errorShown);
    if (notice != nullptr) {
        EXPECT_EQ(notice->findChild<QLabel *>()->text(),
                  QStringLiteral("Couldn’t sign in with Apple. Please try again."));
    }
    EXPECT_EQ(shown<share_link::ShareSoftButton>(QStringLiteral("owner_devices_sign_in"))->label(),
              QStringLiteral("Sign in with Apple"));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, OwnerDevicesSignInEndTest,
    ::testing::Values(SignInEndCase{"Failed", OwnerDevicesSignInResult::failed, true},
                      SignInEndCase{"Cancelled", OwnerDevicesSignInResult::cancelled, false}),
    [](const ::testing::TestParamInfo<SignInEndCase> &info) {
        return std::string(info.param.label);
    });

} // namespace screen_test
} // namespace lirva::app::screens::owner_devices
