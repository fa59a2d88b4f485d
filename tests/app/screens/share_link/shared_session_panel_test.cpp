#include "api/models/session_role.h"
#include "api/models/share_link.h"
#include "app/components/linear_progress.h"
#include "app/components/segmented_control.h"
#include "app/screens/share_link/shared_session_panel.h"
#include "app/share_link/share_link_state.h"
#include "app/ui/accessible_announcement.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QLocale>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace lirva::app::screens::share_link {
namespace {

using api::models::SessionMode;
using api::models::SessionRole;
using api::models::ShareLink;
using app::playback::ControllerMode;
using app::share_link::ShareLinkState;
using app::share_link::SharePresenceView;
using Status = app::shared_playback::SharedPlaybackUiStatus;

ShareLink sessionLink(std::optional<QString> name, SessionMode mode) {
    ShareLink link;
    link.shortId = QStringLiteral("abc123");
    link.name = std::move(name);
    link.mode = mode;
    return link;
}

SharePresenceView presenceOf(std::optional<bool> hostOnline,
                             std::optional<bool> requiresObservation = std::nullopt) {
    SharePresenceView presence;
    presence.hostOnline = hostOnline;
    presence.requiresHostObservation = requiresObservation;
    return presence;
}

// ---------- the status line ----------

struct StatusCase {
    const char *label;
    Status status;
    std::optional<SharePresenceView> presence;
    bool localPlaybackLoading;
    bool isLoading;
    QString english;
    QString russian;
};

class SharedSessionStatusLabelTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(SharedSessionStatusLabelTest, FirstMatchingRuleGivesTheText) {
    const StatusCase &c = GetParam();
    ShareLinkState state;
    state.sharedPlaybackStatus = c.status;
    state.presence = c.presence;
    state.localPlaybackLoading = c.localPlaybackLoading;
    state.isLoading = c.isLoading;
    EXPECT_EQ(sharedSessionStatusLabel(QLocale(QStringLiteral("en_US")), state), c.english);
    EXPECT_EQ(sharedSessionStatusLabel(QLocale(QStringLiteral("ru_RU")), state), c.russian);
    QWidget context;
    context.setLocale(QLocale(QStringLiteral("ru_RU")));
    EXPECT_EQ(sharedSessionStatusLabel(context, state), c.russian);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedSessionStatusLabelTest,
    ::testing::Values(
        StatusCase{"host_unavailable_beats_loading", Status::hostUnavailable, std::nullopt, true,
                   true, QStringLiteral("Waiting for the playback device"),
                   QStringLiteral("Ожидание основного устройства")},
        StatusCase{"host_offline_in_presence_while_synced", Status::synced, presenceOf(false),
                   false, false, QStringLiteral("Waiting for the playback device"),
                   QStringLiteral("Ожидание основного устройства")},
        StatusCase{"host_online_unknown_is_not_offline", Status::synced, presenceOf(std::nullopt),
                   false, false, QStringLiteral("Synchronized"),
                   QStringLiteral("Синхронизировано")},
        StatusCase{"preparing_local_playback", Status::synced, presenceOf(true), true, true,
                   QStringLiteral("Preparing playback on this device…"),
                   QStringLiteral("Подготовка воспроизведения на этом устройстве…")},
        StatusCase{"switching_connection", Status::connecting, std::nullopt, true, true,
                   QStringLiteral("Switching connection…"),
                   QStringLiteral("Переключение подключения…")},
        StatusCase{"waiting_for_host_observation", Status::synced, presenceOf(true, true), false,
                   false, QStringLiteral("Waiting for playback state…"),
                   QStringLiteral("Ожидание состояния плеера…")},
        StatusCase{"connecting_while_loading_locally", Status::connecting, std::nullopt, true,
                   false, QStringLiteral("Connecting and loading playback…"),
                   QStringLiteral("Подключение и загрузка состояния…")},
        StatusCase{"recovering", Status::recovering, std::nullopt, false, false,
                   QStringLiteral("Restoring synchronization…"),
                   QStringLiteral("Восстановление синхронизации…")},
        StatusCase{"command_pending", Status::commandPending, presenceOf(true, true), false, false,
                   QStringLiteral("Waiting for the command to finish…"),
                   QStringLiteral("Ожидание выполнения команды…")},
        StatusCase{"applying", Status::applying, std::nullopt, false, false,
                   QStringLiteral("Applying playback state…"),
                   QStringLiteral("Применение состояния плеера…")},
        StatusCase{"synced", Status::synced, presenceOf(true, false), false, false,
                   QStringLiteral("Synchronized"), QStringLiteral("Синхронизировано")},
        StatusCase{"unavailable_on_device", Status::unavailableOnDevice, std::nullopt, false, false,
                   QStringLiteral("Track unavailable on this device"),
                   QStringLiteral("Трек недоступен на этом устройстве")},
        StatusCase{"rejected", Status::rejected, std::nullopt, false, false,
                   QStringLiteral("Command rejected"), QStringLiteral("Команда отклонена")},
        StatusCase{"sync_error", Status::syncError, std::nullopt, false, false,
                   QStringLiteral("Could not synchronize"),
                   QStringLiteral("Не удалось синхронизировать")},
        StatusCase{"idle", Status::idle, presenceOf(true), false, false,
                   QStringLiteral("Not synchronized"), QStringLiteral("Нет синхронизации")}),
    [](const ::testing::TestParamInfo<StatusCase> &info) { return std::string(info.param.label); });

// ---------- this computer's own session while nothing plays ----------

struct OwnSessionCase {
    const char *label;
    bool personal;
    SessionRole role;
    Status status;
    std::optional<QString> reason;
    std::optional<bool> presenceAwaitsObservation;
    QString text;
    bool busy;
    bool quiet;
};

class OwnSessionWithNothingPlayingTest : public ::testing::TestWithParam<OwnSessionCase> {};

TEST_P(OwnSessionWithNothingPlayingTest, OnlyTheOwnPersonalSessionReadsOnlineQuietly) {
    const OwnSessionCase &c = GetParam();
    ShareLinkState state;
    state.activeSession = sessionLink(std::nullopt, SessionMode::Control);
    state.activeSession->personal = c.personal;
    state.myRole = app::share_link::shareRole(c.role);
    state.sharedPlaybackStatus = c.status;
    state.sharedPlaybackError = c.reason;
    state.presence = presenceOf(true, c.presenceAwaitsObservation);
    EXPECT_EQ(sharedSessionStatusLabel(QLocale(QStringLiteral("en_US")), state), c.text);
    const SharedSessionFlags flags = sharedSessionFlags(state);
    EXPECT_EQ(flags.busy, c.busy);
    EXPECT_EQ(flags.nothingPlaysHere, c.quiet);
    EXPECT_FALSE(flags.problem || flags.hostOffline);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnSessionWithNothingPlayingTest,
    ::testing::Values(
        OwnSessionCase{"own_personal_session_nothing_played_yet", true, SessionRole::Owner,
                       Status::applying, QStringLiteral("awaiting_initial_host_observation"),
                       std::nullopt, QStringLiteral("Online"), false, true},
        OwnSessionCase{"own_personal_session_presence_awaits_its_playback", true,
                       SessionRole::Owner, Status::synced, std::nullopt, true,
                       QStringLiteral("Online"), false, true},
        OwnSessionCase{"own_personal_session_applying_a_command", true, SessionRole::Owner,
                       Status::applying, std::nullopt, std::nullopt,
                       QStringLiteral("Applying playback state…"), true, false},
        OwnSessionCase{"own_personal_session_synced", true, SessionRole::Owner, Status::synced,
                       std::nullopt, false, QStringLiteral("Synchronized"), false, false},
        OwnSessionCase{"hosted_invitation", false, SessionRole::Owner, Status::applying,
                       QStringLiteral("awaiting_initial_host_observation"), std::nullopt,
                       QStringLiteral("Applying playback state…"), true, false},
        OwnSessionCase{"controller_of_a_personal_session", true, SessionRole::Controller,
                       Status::applying, QStringLiteral("awaiting_initial_host_observation"),
                       std::nullopt, QStringLiteral("Applying playback state…"), true, false},
        OwnSessionCase{"controller_waiting_for_the_devices_playback", true, SessionRole::Controller,
                       Status::synced, std::nullopt, true,
                       QStringLiteral("Waiting for playback state…"), false, false}),
    [](const ::testing::TestParamInfo<OwnSessionCase> &info) {
        return std::string(info.param.label);
    });

// ---------- the card ----------

class SharedSessionPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::MotionSettings::shared().setReduceMotion(false);
        window.resize(720, 900);
        column = new QVBoxLayout(&window);
        window.setLocale(QLocale(QStringLiteral("en_US")));
        window.show();
    }

    SharedSessionPanel *panelOf(const ShareLinkState &state) {
        auto *panel = new SharedSessionPanel(ui, state, recordingActions(), &window);
        column->addWidget(panel);
        settle();
        return panel;
    }

    SharedSessionPanelActions recordingActions() {
        SharedSessionPanelActions actions;
        actions.onModeChanged = [this](ControllerMode mode) { modes.push_back(mode); };
        actions.onSync = [this] { ++syncs; };
        actions.onDisconnect = [this] { ++disconnects; };
        return actions;
    }

    void settle() {
        scheduler.advance(1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <typename T = QWidget>
    T *part(QWidget *panel, const char *key) const {
        return panel->findChild<T *>(QString::fromLatin1(key));
    }

    QString textOf(QWidget *panel, const char *key) const {
        QLabel *label = part<QLabel>(panel, key);
        return label != nullptr ? label->text() : QStringLiteral("<missing>");
    }

    static void press(QWidget *control) {
        ASSERT_NE(control, nullptr);
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
    }

    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    QWidget window;
    QVBoxLayout *column = nullptr;
    std::vector<ControllerMode> modes;
    int syncs = 0;
    int disconnects = 0;
};

ShareLinkState controllerState(Status status = Status::synced,
                               ControllerMode mode = ControllerMode::listenLoose) {
    ShareLinkState state;
    state.activeSession = sessionLink(QStringLiteral("Friday mix"), SessionMode::Control);
    state.myRole = app::share_link::ShareRole::controller;
    state.controllerMode = mode;
    state.sharedPlaybackStatus = status;
    state.presence = presenceOf(true);
    return state;
}

TEST_F(SharedSessionPanelTest, HostAndModeLinesFollowPresenceRoleAndLink) {
    struct Case {
        const char *label;
        std::optional<SessionRole> role;
        std::optional<SessionMode> linkMode;
        ControllerMode controllerMode;
        std::optional<SharePresenceView> presence;
        QString host;
        QString mode;
    };
    const Case cases[] = {
        {"owner_even_remote_only", SessionRole::Owner, SessionMode::Control,
         ControllerMode::controlOnly, presenceOf(true), QStringLiteral("Playback device online"),
         QStringLiteral("Playback device · playing here")},
        {"controller_remote_only", SessionRole::Controller, SessionMode::Control,
         ControllerMode::controlOnly, presenceOf(false), QStringLiteral("Playback device offline"),
         QStringLiteral("Remote · audio on the playback device")},
        {"controller_on_control_link", SessionRole::Controller, SessionMode::Control,
         ControllerMode::listenLoose, std::nullopt,
         QStringLiteral("Playback device: checking availability"),
         QStringLiteral("Listen and control · audio here")},
        {"controller_on_listen_link", SessionRole::Controller, SessionMode::Listen,
         ControllerMode::listenLoose, presenceOf(std::nullopt),
         QStringLiteral("Playback device offline"),
         QStringLiteral("Listen · the owner controls playback")},
        {"listener", SessionRole::Listener, SessionMode::Control, ControllerMode::listenLoose,
         presenceOf(true), QStringLiteral("Playback device online"),
         QStringLiteral("Listen · the owner controls playback")},
        {"owner_without_session", SessionRole::Owner, std::nullopt, ControllerMode::listenLoose,
         presenceOf(true), QStringLiteral("Playback device online"),
         QStringLiteral("Listen · the owner controls playback")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ShareLinkState state;
        if (c.linkMode) {
            state.activeSession = sessionLink(QStringLiteral("Evening"), *c.linkMode);
        }
        state.myRole = c.role ? std::optional(app::share_link::shareRole(*c.role)) : std::nullopt;
        state.controllerMode = c.controllerMode;
        state.presence = c.presence;
        SharedSessionPanel *panel = panelOf(state);
        EXPECT_EQ(textOf(panel, "shared_session_host"), c.host);
        EXPECT_EQ(textOf(panel, "shared_session_mode"), c.mode);
        delete panel;
    }
}

TEST_F(SharedSessionPanelTest, TitleFallsBackToTheCatalogueText) {
    ShareLinkState state = controllerState();
    SharedSessionPanel *panel = panelOf(state);
    EXPECT_EQ(textOf(panel, "shared_session_title"), QStringLiteral("Friday mix"));
    state.activeSession->name = QString();
    panel->render(state);
    EXPECT_EQ(textOf(panel, "shared_session_title"), QStringLiteral("Listening together"));
    state.activeSession.reset();
    panel->render(state);
    EXPECT_EQ(textOf(panel, "shared_session_title"), QStringLiteral("Listening together"));
}

TEST_F(SharedSessionPanelTest, ParticipantsShowCountsAndWhoTheyCover) {
    ShareLinkState state = controllerState();
    state.presence.reset();
    SharedSessionPanel *panel = panelOf(state);
    EXPECT_TRUE(part(panel, "shared_session_presence_unknown")->isVisible());
    EXPECT_EQ(textOf(panel, "shared_session_presence_unknown"),
              QStringLiteral("Participant information is not available yet"));
    EXPECT_FALSE(part(panel, "shared_session_client_count")->isVisible());

    struct Case {
        std::optional<QString> visibility;
        QString note;
    };
    const QString invitation = QStringLiteral("Participants of this invitation, including this "
                                              "device. Private and family connections are hidden.");
    const Case cases[] = {
        {QStringLiteral("session"), QStringLiteral("All connections to this player. The playback "
                                                   "device is not counted as a client.")},
        {QStringLiteral("family"),
         QStringLiteral("Connections through your family access, including this device.")},
        {QStringLiteral("Session"), invitation},
        {QStringLiteral("link"), invitation},
        {std::nullopt, invitation},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.visibility.value_or(QStringLiteral("<absent>")).toStdString());
        SharePresenceView presence = presenceOf(true);
        presence.visibility = c.visibility;
        presence.connectedClients = 4;
        presence.remoteControllers = 2;
        presence.listeners = 1;
        state.presence = presence;
        panel->render(state);
        EXPECT_FALSE(part(panel, "shared_session_presence_unknown")->isVisible());
        EXPECT_EQ(textOf(panel, "shared_session_client_count"),
                  QStringLiteral("Connected clients: 4"));
        EXPECT_EQ(textOf(panel, "shared_session_remote_count"), QStringLiteral("Remotes: 2"));
        // Absent counts read 0.
        EXPECT_EQ(textOf(panel, "shared_session_listening_controller_count"),
                  QStringLiteral("Listen and control: 0"));
        EXPECT_EQ(textOf(panel, "shared_session_listener_count"), QStringLiteral("Listeners: 1"));
        EXPECT_EQ(textOf(panel, "shared_session_visibility"), c.note);
    }
}

TEST_F(SharedSessionPanelTest, RussianLocaleWritesEveryInlineTextInRussian) {
    window.setLocale(QLocale(QStringLiteral("ru_RU")));
    ShareLinkState state = controllerState(Status::synced, ControllerMode::controlOnly);
    SharePresenceView presence = presenceOf(true);
    presence.visibility = QStringLiteral("family");
    presence.connectedClients = 3;
    presence.remoteControllers = 1;
    presence.listeningControllers = 1;
    presence.listeners = 1;
    state.presence = presence;
    SharedSessionPanel *panel = panelOf(state);
    EXPECT_EQ(textOf(panel, "shared_session_sync_status"), QStringLiteral("Синхронизировано"));
    EXPECT_EQ(textOf(panel, "shared_session_host"), QStringLiteral("Основное устройство в сети"));
    EXPECT_EQ(textOf(panel, "shared_session_mode"),
              QStringLiteral("Пульт · звук на основном устройстве"));
    EXPECT_EQ(textOf(panel, "shared_session_client_count"),
              QStringLiteral("Подключённые клиенты: 3"));
    EXPECT_EQ(textOf(panel, "shared_session_remote_count"), QStringLiteral("Пульты: 1"));
    EXPECT_EQ(textOf(panel, "shared_session_listening_controller_count"),
              QStringLiteral("Слушают и управляют: 1"));
    EXPECT_EQ(textOf(panel, "shared_session_listener_count"), QStringLiteral("Слушатели: 1"));
    EXPECT_EQ(textOf(panel, "shared_session_visibility"),
              QStringLiteral("Подключения по вашему семейному доступу, включая это устройство."));
    auto *modes = part<components::LirvaSegmentedControl>(panel, "share_sheet_controller_mode");
    ASSERT_NE(modes, nullptr);
    ASSERT_EQ(modes->buttons().size(), 2U);
    EXPECT_EQ(modes->buttons()[0]->segment().label, QStringLiteral("Пульт"));
    EXPECT_EQ(modes->buttons()[1]->segment().label, QStringLiteral("Слушать и управлять"));
    // A locale change of the window is shown at once.
    window.setLocale(QLocale(QStringLiteral("en_GB")));
    settle();
    EXPECT_EQ(textOf(panel, "shared_session_sync_status"), QStringLiteral("Synchronized"));
    modes = part<components::LirvaSegmentedControl>(panel, "share_sheet_controller_mode");
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->buttons()[0]->segment().label, QStringLiteral("Remote"));
}

TEST_F(SharedSessionPanelTest, BusyAndLoadingDecideWhatCanBePressed) {
    struct Case {
        const char *label;
        Status status;
        bool localPlaybackLoading;
        bool isLoading;
        bool progress;
        bool sync;
        bool disconnect;
    };
    const Case cases[] = {
        {"synced", Status::synced, false, false, false, true, true},
        {"connecting", Status::connecting, false, false, true, false, true},
        {"recovering", Status::recovering, false, false, true, false, true},
        {"applying", Status::applying, false, false, true, false, true},
        {"command_pending", Status::commandPending, false, false, true, false, true},
        {"local_loading", Status::synced, true, false, true, false, true},
        {"switching", Status::synced, false, true, true, false, false},
        {"sync_error", Status::syncError, false, false, false, true, true},
        {"host_unavailable", Status::hostUnavailable, false, false, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ShareLinkState state = controllerState(c.status);
        state.localPlaybackLoading = c.localPlaybackLoading;
        state.isLoading = c.isLoading;
        SharedSessionPanel *panel = panelOf(state);
        EXPECT_EQ(part(panel, "shared_session_sync_progress")->isVisible(), c.progress);
        EXPECT_EQ(part(panel, "shared_session_sync")->isEnabled(), c.sync);
        EXPECT_EQ(part(panel, "shared_session_disconnect")->isEnabled(), c.disconnect);
        const int syncsBefore = syncs;
        const int disconnectsBefore = disconnects;
        press(part(panel, "shared_session_sync"));
        press(part(panel, "shared_session_disconnect"));
        EXPECT_EQ(syncs - syncsBefore, c.sync ? 1 : 0);
        EXPECT_EQ(disconnects - disconnectsBefore, c.disconnect ? 1 : 0);
        auto *modes = part<components::LirvaSegmentedControl>(panel, "share_sheet_controller_mode");
        ASSERT_NE(modes, nullptr);
        for (const components::LirvaSegmentButton *segment : modes->buttons()) {
            EXPECT_EQ(segment->segment().enabled, !c.progress);
        }
        delete panel;
    }
}

TEST_F(SharedSessionPanelTest, StatusColourMarksProblemsAndAnAwayDevice) {
    const auto &t = theme.theme();
    const auto colourOf = [](QWidget *panel) {
        return panel->findChild<QLabel *>(QStringLiteral("shared_session_sync_status"))
            ->palette()
            .color(QPalette::WindowText);
    };
    ShareLinkState state = controllerState(Status::synced);
    SharedSessionPanel *panel = panelOf(state);
    const QColor calm = colourOf(panel);
    EXPECT_EQ(calm,
              ui::theme::AppTheme::accentOn(t.colors.primary, t.colors.surfaceContainer, true));
    const QColor alarm =
        ui::theme::AppTheme::accentOn(t.colors.error, t.colors.surfaceContainer, true);
    ASSERT_NE(calm, alarm);
    struct Case {
        const char *label;
        Status status;
        std::optional<SharePresenceView> presence;
        bool alarmed;
    };
    const Case cases[] = {
        {"host_offline_while_synced", Status::synced, presenceOf(false), true},
        {"host_online_unknown", Status::synced, presenceOf(std::nullopt), false},
        {"host_unavailable", Status::hostUnavailable, presenceOf(true), true},
        {"rejected", Status::rejected, presenceOf(true), true},
        {"unavailable_on_device", Status::unavailableOnDevice, std::nullopt, true},
        {"sync_error_with_unknown_host", Status::syncError, presenceOf(std::nullopt), true},
        {"recovering", Status::recovering, presenceOf(true), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        state.sharedPlaybackStatus = c.status;
        state.presence = c.presence;
        panel->render(state);
        EXPECT_EQ(colourOf(panel), c.alarmed ? alarm : calm);
    }
}

TEST_F(SharedSessionPanelTest, NothingPlayingOnThisComputerReadsQuietly) {
    const auto &t = theme.theme();
    ShareLinkState state;
    state.activeSession = sessionLink(std::nullopt, SessionMode::Control);
    state.activeSession->personal = true;
    state.myRole = app::share_link::ShareRole::owner;
    state.sharedPlaybackStatus = Status::applying;
    state.sharedPlaybackError = QStringLiteral("awaiting_initial_host_observation");
    state.presence = presenceOf(true, true);
    SharedSessionPanel *panel = panelOf(state);
    QLabel *status = part<QLabel>(panel, "shared_session_sync_status");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("Online"));
    const QColor colour = status->palette().color(QPalette::WindowText);
    EXPECT_EQ(colour, ui::theme::AppTheme::accentOn(t.colors.onSurfaceVariant,
                                                    t.colors.surfaceContainer, true));
    EXPECT_NE(colour,
              ui::theme::AppTheme::accentOn(t.colors.error, t.colors.surfaceContainer, true));
    EXPECT_NE(colour,
              ui::theme::AppTheme::accentOn(t.colors.primary, t.colors.surfaceContainer, true));
    EXPECT_FALSE(part(panel, "shared_session_sync_progress")->isVisibleTo(panel));
    // Once it plays and its observation is in, the session reads synchronised.
    state.sharedPlaybackStatus = Status::synced;
    state.sharedPlaybackError.reset();
    state.presence = presenceOf(true, false);
    panel->render(state);
    EXPECT_EQ(status->text(), QStringLiteral("Synchronized"));
}

TEST_F(SharedSessionPanelTest, ModeSwitchOnlyForAControllerOfAControlLink) {
    struct Case {
        const char *label;
        std::optional<SessionRole> role;
        std::optional<SessionMode> linkMode;
        bool shown;
    };
    const Case cases[] = {
        {"controller_control_link", SessionRole::Controller, SessionMode::Control, true},
        {"controller_listen_link", SessionRole::Controller, SessionMode::Listen, false},
        {"owner", SessionRole::Owner, SessionMode::Control, false},
        {"listener", SessionRole::Listener, SessionMode::Control, false},
        {"no_session", SessionRole::Controller, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ShareLinkState state = controllerState();
        state.myRole = c.role ? std::optional(app::share_link::shareRole(*c.role)) : std::nullopt;
        if (c.linkMode) {
            state.activeSession->mode = app::share_link::shareLinkMode(*c.linkMode);
        } else {
            state.activeSession.reset();
        }
        SharedSessionPanel *panel = panelOf(state);
        auto *modes = part<components::LirvaSegmentedControl>(panel, "share_sheet_controller_mode");
        EXPECT_EQ(modes != nullptr && modes->isVisible(), c.shown);
        delete panel;
    }
}

TEST_F(SharedSessionPanelTest, ChoosingTheOtherModeAsksForIt) {
    ShareLinkState state = controllerState(Status::synced, ControllerMode::listenLoose);
    SharedSessionPanel *panel = panelOf(state);
    const auto control = [this, panel] {
        return part<components::LirvaSegmentedControl>(panel, "share_sheet_controller_mode");
    };
    ASSERT_NE(control(), nullptr);
    EXPECT_EQ(control()->height(), 42);
    ASSERT_EQ(control()->buttons().size(), 2U);
    EXPECT_EQ(control()->buttons()[0]->segment().label, QStringLiteral("Remote"));
    EXPECT_EQ(control()->buttons()[1]->segment().label, QStringLiteral("Listen and control"));
    EXPECT_FALSE(control()->buttons()[0]->isSelected());
    EXPECT_TRUE(control()->buttons()[1]->isSelected());
    press(control()->buttons()[0]);
    ASSERT_EQ(modes, std::vector<ControllerMode>{ControllerMode::controlOnly});
    // The bloc answers with the new mode: the switch follows it.
    state.controllerMode = ControllerMode::controlOnly;
    panel->render(state);
    settle();
    EXPECT_TRUE(control()->buttons()[0]->isSelected());
    press(control()->buttons()[1]);
    EXPECT_EQ(modes, (std::vector<ControllerMode>{ControllerMode::controlOnly,
                                                  ControllerMode::listenLoose}));
    // While busy, neither segment can be chosen.
    state.sharedPlaybackStatus = Status::applying;
    panel->render(state);
    settle();
    press(control()->buttons()[1]);
    EXPECT_EQ(modes.size(), 2U);
}

TEST_F(SharedSessionPanelTest, MissingActionsLeaveTheirControlsDisabled) {
    auto *panel = new SharedSessionPanel(ui, controllerState(), {}, &window);
    column->addWidget(panel);
    settle();
    EXPECT_FALSE(part(panel, "shared_session_sync")->isEnabled());
    EXPECT_FALSE(part(panel, "shared_session_disconnect")->isEnabled());
    auto *control = part<components::LirvaSegmentedControl>(panel, "share_sheet_controller_mode");
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->buttons()[0]->segment().enabled);
    panel->setActions(recordingActions());
    settle();
    press(part(panel, "shared_session_sync"));
    press(part(panel, "shared_session_disconnect"));
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(disconnects, 1);
}

TEST_F(SharedSessionPanelTest, AnOwnerThatRendersDuringThePressIsSafe) {
    // The owner hands over the next state from inside the press: the mode
    // switch that was pressed is replaced while its press still runs.
    ShareLinkState state = controllerState();
    SharedSessionPanel *panel = panelOf(state);
    SharedSessionPanelActions actions = recordingActions();
    actions.onModeChanged = [this, panel, &state](ControllerMode mode) {
        modes.push_back(mode);
        state.controllerMode = mode;
        state.sharedPlaybackStatus = Status::applying;
        panel->render(state);
    };
    actions.onSync = [this, panel, &state] {
        ++syncs;
        state.sharedPlaybackStatus = Status::recovering;
        panel->render(state);
    };
    panel->setActions(actions);
    settle();
    auto *control = part<components::LirvaSegmentedControl>(panel, "share_sheet_controller_mode");
    ASSERT_NE(control, nullptr);
    press(control->buttons()[0]);
    settle();
    EXPECT_EQ(modes, std::vector<ControllerMode>{ControllerMode::controlOnly});
    control = part<components::LirvaSegmentedControl>(panel, "share_sheet_controller_mode");
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->buttons()[0]->isSelected());
    EXPECT_FALSE(control->buttons()[1]->segment().enabled);
    state.sharedPlaybackStatus = Status::synced;
    panel->render(state);
    press(part(panel, "shared_session_sync"));
    settle();
    EXPECT_EQ(syncs, 1);
    EXPECT_FALSE(part(panel, "shared_session_sync")->isEnabled());
    EXPECT_EQ(textOf(panel, "shared_session_sync_status"),
              QStringLiteral("Restoring synchronization…"));
}

// The name changes announced to assistive technology while it lives.
class AccessibleEvents {
public:
    AccessibleEvents() {
        previous_ = ui::setAccessibleAnnouncementObserver(
            [this](QObject *object) { keys_.push_back(object->objectName()); });
    }
    ~AccessibleEvents() { ui::setAccessibleAnnouncementObserver(previous_); }
    AccessibleEvents(const AccessibleEvents &) = delete;
    AccessibleEvents &operator=(const AccessibleEvents &) = delete;

    // How many name changes of the object called `key` were announced.
    [[nodiscard]] int nameChangesOf(const QString &key) const {
        return static_cast<int>(std::count(keys_.begin(), keys_.end(), key));
    }

private:
    std::vector<QString> keys_;
    ui::AccessibleAnnouncementObserver previous_;
};

TEST_F(SharedSessionPanelTest, EachNewStatusIsAnnouncedOnce) {
    const QString key = QStringLiteral("shared_session_sync_status");
    ShareLinkState state = controllerState(Status::connecting);
    SharedSessionPanel *panel = panelOf(state);
    AccessibleEvents events;
    // The same status again says nothing new.
    panel->render(state);
    EXPECT_EQ(events.nameChangesOf(key), 0);
    state.sharedPlaybackStatus = Status::synced;
    panel->render(state);
    EXPECT_EQ(events.nameChangesOf(key), 1);
    QAccessibleInterface *node =
        QAccessible::queryAccessibleInterface(panel->findChild<QLabel *>(key));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Synchronized"));
    // Another state with the same status, then a new one.
    state.presence->connectedClients = 5;
    panel->render(state);
    EXPECT_EQ(events.nameChangesOf(key), 1);
    state.presence->hostOnline = false;
    panel->render(state);
    EXPECT_EQ(events.nameChangesOf(key), 2);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Waiting for the playback device"));
}

TEST_F(SharedSessionPanelTest, ActionsStackWhenTheCardIsNarrow) {
    ShareLinkState state = controllerState();
    state.myRole = app::share_link::ShareRole::listener;
    SharedSessionPanel *panel = panelOf(state);
    QWidget *sync = part(panel, "shared_session_sync");
    QWidget *disconnect = part(panel, "shared_session_disconnect");
    window.resize(720, 900);
    settle();
    // Spread to both ends of one row.
    EXPECT_EQ(sync->geometry().top(), disconnect->geometry().top());
    EXPECT_EQ(sync->geometry().left(), 0);
    EXPECT_EQ(disconnect->geometry().right(), sync->parentWidget()->width() - 1);
    const int bothWide = sync->width() + disconnect->width();
    window.resize(bothWide, 900);
    // The row turns once the resize is over, then the card grows.
    settle();
    settle();
    ASSERT_LT(panel->width(), bothWide + 2 * 16);
    EXPECT_LT(sync->geometry().bottom(), disconnect->geometry().top());
    EXPECT_EQ(disconnect->geometry().left(), 0);
}

// ---------- screenshots ----------

struct PanelShot {
    const char *name;
    ShareLinkState state;
};

std::vector<PanelShot> panelShots() {
    SharePresenceView crowd = presenceOf(true);
    crowd.connectedClients = 3;
    crowd.remoteControllers = 1;
    crowd.listeningControllers = 1;
    crowd.listeners = 1;
    crowd.visibility = QStringLiteral("session");

    ShareLinkState host;
    host.activeSession = sessionLink(QStringLiteral("Friday mix"), SessionMode::Control);
    host.myRole = app::share_link::ShareRole::owner;
    host.sharedPlaybackStatus = Status::synced;
    host.presence = crowd;

    ShareLinkState listener;
    listener.activeSession = sessionLink(QStringLiteral("Friday mix"), SessionMode::Listen);
    listener.myRole = app::share_link::ShareRole::listener;
    listener.sharedPlaybackStatus = Status::synced;
    SharePresenceView invitation = crowd;
    invitation.visibility = std::nullopt;
    listener.presence = invitation;

    ShareLinkState controller = controllerState(Status::commandPending);
    controller.presence = crowd;
    ShareLinkState remoteOnly = controllerState(Status::synced, ControllerMode::controlOnly);
    SharePresenceView family = crowd;
    family.visibility = QStringLiteral("family");
    remoteOnly.presence = family;

    ShareLinkState connecting = controllerState(Status::connecting);
    connecting.activeSession->name.reset();
    connecting.presence.reset();
    connecting.isLoading = true;

    ShareLinkState offline = controllerState(Status::hostUnavailable);
    offline.presence = presenceOf(false);

    return {{"host", host},
            {"listener", listener},
            {"controller", controller},
            {"remote_only", remoteOnly},
            {"connecting", connecting},
            {"offline_device", offline}};
}

TEST_F(SharedSessionPanelTest, Screenshots) {
    if (!test::appTypefaceInstalled()) {
        GTEST_SKIP() << "the app's typeface is not installed";
    }
    int saved = 0;
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        theme.setBrightness(brightness);
        for (const int width : {599, 1024}) {
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                for (const PanelShot &shot : panelShots()) {
                    QWidget page;
                    page.setLayoutDirection(direction);
                    page.setLocale(QLocale(direction == Qt::RightToLeft ? QStringLiteral("ru_RU")
                                                                        : QStringLiteral("en_US")));
                    page.setAutoFillBackground(true);
                    QPalette palette = page.palette();
                    palette.setColor(QPalette::Window, theme.theme().scaffoldBackground);
                    page.setPalette(palette);
                    auto *pageColumn = new QVBoxLayout(&page);
                    pageColumn->addWidget(
                        new SharedSessionPanel(ui, shot.state, recordingActions(), &page));
                    page.resize(width, page.sizeHint().height());
                    page.show();
                    page.resize(width, page.heightForWidth(width) > 0 ? page.heightForWidth(width)
                                                                      : page.sizeHint().height());
                    settle();
                    const QString name =
                        QStringLiteral("share_link/shared_session_panel_%1_%2_%3_%4")
                            .arg(QString::fromLatin1(shot.name))
                            .arg(brightness == ui::theme::Brightness::dark
                                     ? QStringLiteral("dark")
                                     : QStringLiteral("light"))
                            .arg(width)
                            .arg(direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                              : QStringLiteral("ltr"));
                    ASSERT_FALSE(test::saveScreenshot(page, name).isEmpty());
                    ++saved;
                }
            }
        }
    }
    EXPECT_EQ(saved, 48);
}

} // namespace
} // namespace lirva::app::screens::share_link
