/*
 * Draws the card for a shared playback session from a copy of the last share-link state. Free
 * functions turn that state into texts and flags. The constructor creates the widgets once without
 * text; applyState then fills them, and it runs again for each new state, new set of actions, or
 * change of language or direction. The flags decide the progress bar, the enabled controls and the
 * status colour, and the tap handlers check them again at the press. A user's choice goes out
 * through the action callbacks, and the card shows its result only when a later render brings a
 * changed state.
 */
#include "app/screens/share_link/shared_session_panel.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"
#include "app/components/linear_progress.h"
#include "app/components/segmented_control.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/share_link/share_inline_text.h"
#include "app/screens/share_link/share_text_button.h"
#include "app/screens/share_link/share_view_text.h"
#include "app/screens/share_link/shared_session_panel_style.h"
#include "app/share_link/share_link_state.h"
#include "app/ui/accessible_announcement.h"
#include "app/ui/theme/custom_theme.h"

#include <QtCore/QEvent>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace lirva::app::screens::share_link {

namespace {

using app::playback::ControllerMode;
using app::share_link::ShareLinkMode;
using app::share_link::ShareLinkState;
using app::share_link::SharePresenceView;
using app::share_link::ShareRole;
using app::shared_playback::SharedPlaybackUiStatus;
using components::AppleInteractiveSurface;
using components::Glyph;
using components::LinearProgress;
using components::LirvaSegment;
using components::LirvaSegmentedControl;

// Both texts are decoded as UTF-8, which the Russian literals need, and the locale goes along with
// them so that shareInlineText can settle the language.
QString panelText(const QLocale &locale, const char *english, const char *russian) {
    return shareInlineText(locale, QString::fromUtf8(english), QString::fromUtf8(russian));
}

// The role alone is not enough: without an active session an owner role counts for nothing, so
// modeLine does not claim that playback is here.
bool ownsSession(const ShareLinkState &state) {
    return state.activeSession.has_value() && state.myRole == ShareRole::owner;
}

// This computer is the playback device of its own personal session and
// nothing it plays has reached the session yet, because nothing plays: the
// coordinator (or the presence) says the session awaits the host's
// observation, and the host is this computer. Nobody waits on anything
// here, and the wait ends only when something starts playing, so the line
// reads as the device's row does when nothing plays on it: "Online", in a
// quiet colour and with no running bar.
bool ownSessionWithNothingPlaying(const ShareLinkState &state) {
    // Each of these rules the case out: no session, a session that is not personal, a role other
    // than owner, or an active family relationship. The session must be tested first, because the
    // next operand dereferences it.
    if (!state.activeSession.has_value() || !state.activeSession->personal ||
        state.myRole != ShareRole::owner || state.activeFamilyRelationshipId) {
        return false;
    }
    const SharedPlaybackUiStatus s = state.sharedPlaybackStatus;
    // Two reports mean the same thing here: applying with exactly this error code, or synced with
    // a presence that still asks for the host's observation. Applying with another error, or with
    // none, is ordinary work and stays busy.
    return (s == SharedPlaybackUiStatus::applying &&
            state.sharedPlaybackError == QStringLiteral("awaiting_initial_host_observation")) ||
           (s == SharedPlaybackUiStatus::synced && state.presence &&
            state.presence->requiresHostObservation == true);
}

// A controller of a link that lets its participants control playback.
bool controlsControlLink(const ShareLinkState &state) {
    // Both halves matter: a listener on a control link and a controller on a link of another mode
    // get no mode switch.
    return state.activeSession.has_value() && state.myRole == ShareRole::controller &&
           state.activeSession->mode == ShareLinkMode::control;
}

QString hostLine(const QLocale &locale, const ShareLinkState &state) {
    // No presence means that nothing is known yet, which is worded differently from offline; the
    // return also keeps the lines below from dereferencing an empty optional.
    if (!state.presence) {
        return panelText(locale, "Playback device: checking availability",
                         "Основное устройство: статус уточняется");
    }
    if (state.presence->hostOnline == true) {
        return panelText(locale, "Playback device online", "Основное устройство в сети");
    }
    return panelText(locale, "Playback device offline", "Основное устройство не в сети");
}

// The first match wins. An owner is described as the playback device whatever controllerMode
// holds, and controlOnly is tested before the link's mode. So a controller of a control link reads
// "Remote" in controlOnly and "Listen and control" in another mode, while the last line takes
// whoever is left.
QString modeLine(const QLocale &locale, const ShareLinkState &state) {
    if (ownsSession(state)) {
        return panelText(locale, "Playback device · playing here",
                         "Основное устройство · воспроизведение здесь");
    }
    if (state.controllerMode == ControllerMode::controlOnly) {
        return panelText(locale, "Remote · audio on the playback device",
                         "Пульт · звук на основном устройстве");
    }
    if (controlsControlLink(state)) {
        return panelText(locale, "Listen and control · audio here",
                         "Слушать и управлять · звук здесь");
    }
    return panelText(locale, "Listen · the owner controls playback",
                     "Прослушивание · управление у владельца");
}

QString visibilityNote(const QLocale &locale, const SharePresenceView &presence) {
    // The backend's word, compared exactly: anything else is an invitation.
    if (presence.visibility == QStringLiteral("session")) {
        return panelText(
            locale,
            "All connections to this player. The playback device is not counted as a client.",
            "Все подключения к этому плееру. Основное устройство не входит в число клиентов.");
    }
    if (presence.visibility == QStringLiteral("family")) {
        return panelText(locale, "Connections through your family access, including this device.",
                         "Подключения по вашему семейному доступу, включая это устройство.");
    }
    return panelText(locale,
                     "Participants of this invitation, including this device. Private and family "
                     "connections are hidden.",
                     "Участники этой ссылки, включая это устройство. Личные и семейные подключения "
                     "скрыты.");
}

// A count that is absent shows as 0, so "Remotes" without a number becomes "Remotes: 0".
// QString::number ignores the locale, so 1200 appears without a group separator.
QString counted(const QString &label, const std::optional<qint64> &count) {
    return label + QStringLiteral(": ") + QString::number(count.value_or(0));
}

} // namespace

QString sharedSessionStatusLabel(const QLocale &locale, const ShareLinkState &state) {
    const SharedPlaybackUiStatus s = state.sharedPlaybackStatus;
    const std::optional<SharePresenceView> &p = state.presence;
    // A missing playback device outranks everything below: even a synced status reads as waiting
    // when the presence says the host is offline. Without a presence only the hostUnavailable
    // status counts.
    if (s == SharedPlaybackUiStatus::hostUnavailable || (p && p->hostOnline == false)) {
        return panelText(locale, "Waiting for the playback device",
                         "Ожидание основного устройства");
    }
    // Local loading has its own wording only once the coordinator is synced. While it is still
    // connecting or recovering, those statuses describe the wait better and are reached further
    // down.
    if (state.localPlaybackLoading && s == SharedPlaybackUiStatus::synced) {
        return panelText(locale, "Preparing playback on this device…",
                         "Подготовка воспроизведения на этом устройстве…");
    }
    if (state.isLoading) {
        return panelText(locale, "Switching connection…", "Переключение подключения…");
    }
    // This must stand before the next check and before the switch, since the same state would
    // match them too. A personal session that is applying with awaiting_initial_host_observation
    // reads "Online" here, but would otherwise read "Applying playback state…".
    if (ownSessionWithNothingPlaying(state)) {
        return panelText(locale, "Online", "В сети");
    }
    if (s == SharedPlaybackUiStatus::synced && p && p->requiresHostObservation == true) {
        return panelText(locale, "Waiting for playback state…", "Ожидание состояния плеера…");
    }
    // There is no default, so a compiler that warns about unhandled enumerators can point out a
    // new status. hostUnavailable is listed only for completeness, as the first check has already
    // returned for it; idle leaves the switch for the final line.
    switch (s) {
    case SharedPlaybackUiStatus::connecting:
        return panelText(locale, "Connecting and loading playback…",
                         "Подключение и загрузка состояния…");
    case SharedPlaybackUiStatus::recovering:
        return panelText(locale, "Restoring synchronization…", "Восстановление синхронизации…");
    case SharedPlaybackUiStatus::commandPending:
        return panelText(locale, "Waiting for the command to finish…",
                         "Ожидание выполнения команды…");
    case SharedPlaybackUiStatus::applying:
        return panelText(locale, "Applying playback state…", "Применение состояния плеера…");
    case SharedPlaybackUiStatus::synced:
        return panelText(locale, "Synchronized", "Синхронизировано");
    case SharedPlaybackUiStatus::unavailableOnDevice:
        return panelText(locale, "Track unavailable on this device",
                         "Трек недоступен на этом устройстве");
    case SharedPlaybackUiStatus::rejected:
        return panelText(locale, "Command rejected", "Команда отклонена");
    case SharedPlaybackUiStatus::syncError:
        return panelText(locale, "Could not synchronize", "Не удалось синхронизировать");
    case SharedPlaybackUiStatus::idle:
    case SharedPlaybackUiStatus::hostUnavailable:
        break;
    }
    return panelText(locale, "Not synchronized", "Нет синхронизации");
}

QString sharedSessionStatusLabel(const QWidget &context, const ShareLinkState &state) {
    // The widget's locale is used rather than the application's, so a locale set on the widget or
    // inherited from its parent decides the language.
    return sharedSessionStatusLabel(context.locale(), state);
}

// The flags are worked out independently, so several can be set at once; a rejected command while
// the device is offline sets both problem and hostOffline. Readers that need a single answer
// choose their own order, as applyTheme does for the colour.
SharedSessionFlags sharedSessionFlags(const ShareLinkState &state) {
    const SharedPlaybackUiStatus s = state.sharedPlaybackStatus;
    SharedSessionFlags flags;
    // Unlike in the label, local loading counts here under every status. Applying is the one
    // status with an exception: when this computer merely waits for itself to play something, busy
    // stays false, so no progress bar runs and Sync remains available.
    flags.busy = state.localPlaybackLoading || state.isLoading ||
                 s == SharedPlaybackUiStatus::connecting ||
                 s == SharedPlaybackUiStatus::recovering ||
                 (s == SharedPlaybackUiStatus::applying && !ownSessionWithNothingPlaying(state)) ||
                 s == SharedPlaybackUiStatus::commandPending;
    flags.problem = s == SharedPlaybackUiStatus::syncError ||
                    s == SharedPlaybackUiStatus::rejected ||
                    s == SharedPlaybackUiStatus::unavailableOnDevice;
    // An unknown presence of the device is no sign that it is away.
    flags.hostOffline = s == SharedPlaybackUiStatus::hostUnavailable ||
                        (state.presence && state.presence->hostOnline == false);
    // This looks at the mode alone, not at the role or the session. applyModeSwitch reads it only
    // after controlsControlLink has confirmed a controller on a control link.
    flags.remoteOnly = state.controllerMode == ControllerMode::controlOnly;
    flags.nothingPlaysHere = ownSessionWithNothingPlaying(state);
    return flags;
}

// The pointers do not own their widgets: Qt's parent tree does. The panel's members are destroyed
// before the QWidget base deletes its children, so Parts is already gone when the child widgets
// are destroyed, and nothing may reach for it from there.
struct SharedSessionPanel::Parts {
    // A copy, because taps and queued calls read it long after the render that supplied it.
    ShareLinkState state;
    AppleInteractiveSurface *card = nullptr;
    QVBoxLayout *column = nullptr;
    QLabel *title = nullptr;
    QLabel *status = nullptr;
    LinearProgress *progress = nullptr;
    QLabel *host = nullptr;
    QLabel *mode = nullptr;
    QLabel *presenceUnknown = nullptr;
    QWidget *participants = nullptr;
    QLabel *clientCount = nullptr;
    QLabel *remotes = nullptr;
    QLabel *listeningControllers = nullptr;
    QLabel *listeners = nullptr;
    QLabel *visibility = nullptr;
    // A permanent place in the column for a switch that comes and goes: replacing the switch
    // touches only this widget's layout and keeps its position on the card.
    QWidget *modeSwitchHost = nullptr;
    // The pointer clears itself when the switch is deleted, so applyModeSwitch can tell a live
    // switch from one that is gone.
    QPointer<LirvaSegmentedControl> modeSwitch;
    // What the switch was built for: rebuilt only when one of these changes.
    QString modeSwitchBuiltFor;
    QWidget *actionRow = nullptr;
    QBoxLayout *actionLayout = nullptr;
    ShareTextButton *sync = nullptr;
    ShareTextButton *disconnect = nullptr;
    // The status screen readers last heard; a new one is announced.
    QString announcedStatus;
};

SharedSessionPanel::SharedSessionPanel(ui::UiContext ui, const ShareLinkState &state,
                                       SharedSessionPanelActions actions, QWidget *parent)
    : QWidget(parent), ui_(ui), actions_(std::move(actions)), d_(std::make_unique<Parts>()) {
    setObjectName(QStringLiteral("shared_session_panel"));
    // As tall as its lines: a taller place leaves room below the card.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    d_->state = state;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    d_->card = new AppleInteractiveSurface(ui_, this);
    d_->card->setCornerRadius(kSharedSessionPanel.radius);
    const int pad = kSharedSessionPanel.padding;
    d_->card->setInset(QMargins(pad, pad, pad, pad));
    auto *content = new QWidget(d_->card);
    d_->column = new QVBoxLayout(content);
    d_->column->setContentsMargins(0, 0, 0, 0);
    d_->column->setSpacing(kSharedSessionPanel.gap);
    d_->card->layout()->addWidget(content);
    outer->addWidget(d_->card);
    // The three setups append to the same column, so their order is the order on the card. All
    // must run before applyState, which writes to the widgets of each without checking for null.
    setupHeader();
    setupParticipants();
    setupActions();
    // With the panel as the context object, Qt drops the connection when the panel is destroyed.
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyState();
    applyTheme();
}

// Defined here, where Parts is complete; in the header the type is only declared, and unique_ptr
// could not delete it.
SharedSessionPanel::~SharedSessionPanel() = default;

void SharedSessionPanel::setupHeader() {
    // The column was installed on the card's content widget, so its parentWidget is that widget;
    // the other two setups find it in the same way.
    QWidget *content = d_->column->parentWidget();
    d_->title = new QLabel(content);
    d_->title->setObjectName(QStringLiteral("shared_session_title"));
    d_->title->setWordWrap(true);
    d_->status = new QLabel(content);
    d_->status->setObjectName(QStringLiteral("shared_session_sync_status"));
    d_->status->setWordWrap(true);
    // A copy of the shared style in which only the height differs, so other progress bars are
    // unaffected.
    components::LinearProgressStyle thin = components::kLinearProgress;
    thin.height = kSharedSessionPanel.progressHeight;
    d_->progress = new LinearProgress(ui_, thin, content);
    d_->progress->setObjectName(QStringLiteral("shared_session_sync_progress"));
    d_->progress->setIndeterminate(true);
    d_->host = new QLabel(content);
    d_->host->setObjectName(QStringLiteral("shared_session_host"));
    d_->host->setWordWrap(true);
    d_->mode = new QLabel(content);
    d_->mode->setObjectName(QStringLiteral("shared_session_mode"));
    d_->mode->setWordWrap(true);
    // The element type is spelled out because the list mixes QLabel and LinearProgress pointers,
    // from which the loop could not deduce a common type.
    for (QWidget *line : std::initializer_list<QWidget *>{d_->title, d_->status, d_->progress,
                                                          d_->host, d_->mode}) {
        d_->column->addWidget(line);
    }
}

void SharedSessionPanel::setupParticipants() {
    QWidget *content = d_->column->parentWidget();
    d_->presenceUnknown = new QLabel(content);
    d_->presenceUnknown->setObjectName(QStringLiteral("shared_session_presence_unknown"));
    d_->presenceUnknown->setWordWrap(true);
    // The counts and the note live in one container, so applyState can swap them for the
    // presenceUnknown line with a single visibility change.
    d_->participants = new QWidget(content);
    auto *lines = new QVBoxLayout(d_->participants);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(kSharedSessionPanel.gap);
    d_->clientCount = new QLabel(d_->participants);
    d_->clientCount->setObjectName(QStringLiteral("shared_session_client_count"));
    d_->clientCount->setWordWrap(true);
    auto *counters = new QHBoxLayout;
    counters->setContentsMargins(0, 0, 0, 0);
    counters->setSpacing(kSharedSessionPanel.counterGap);
    d_->remotes = new QLabel(d_->participants);
    d_->remotes->setObjectName(QStringLiteral("shared_session_remote_count"));
    d_->listeningControllers = new QLabel(d_->participants);
    d_->listeningControllers->setObjectName(
        QStringLiteral("shared_session_listening_controller_count"));
    d_->listeners = new QLabel(d_->participants);
    d_->listeners->setObjectName(QStringLiteral("shared_session_listener_count"));
    for (QLabel *counter : {d_->remotes, d_->listeningControllers, d_->listeners}) {
        counter->setWordWrap(true);
        // The equal stretch of 1 shares the row evenly between the three counters, and word wrap
        // lets a long label grow downwards instead of widening the card.
        counters->addWidget(counter, 1);
    }
    d_->visibility = new QLabel(d_->participants);
    d_->visibility->setObjectName(QStringLiteral("shared_session_visibility"));
    d_->visibility->setWordWrap(true);
    lines->addWidget(d_->clientCount);
    lines->addLayout(counters);
    lines->addWidget(d_->visibility);
    // The column already puts its own gap between items, so only the difference is added: with a
    // gap of 8 and a section gap of 20, for example, the spacer would be 12 and the whole distance
    // 20.
    d_->column->addSpacing(kSharedSessionPanel.sectionGap - kSharedSessionPanel.gap);
    d_->column->addWidget(d_->presenceUnknown);
    d_->column->addWidget(d_->participants);
    d_->modeSwitchHost = new QWidget(content);
    auto *switchColumn = new QVBoxLayout(d_->modeSwitchHost);
    // Here the extra distance is a margin inside the host rather than a spacer in the column, so
    // it disappears together with the host when the switch is hidden.
    switchColumn->setContentsMargins(0, kSharedSessionPanel.sectionGap - kSharedSessionPanel.gap, 0,
                                     0);
    d_->column->addWidget(d_->modeSwitchHost);
}

void SharedSessionPanel::setupActions() {
    QWidget *content = d_->column->parentWidget();
    d_->actionRow = new QWidget(content);
    // The row takes the card's width, whatever the buttons ask: when they
    // do not fit side by side they go one above the other (placeActions).
    d_->actionRow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    d_->actionLayout = new QBoxLayout(QBoxLayout::LeftToRight, d_->actionRow);
    d_->actionLayout->setContentsMargins(0, 0, 0, 0);
    d_->actionLayout->setSpacing(kSharedSessionPanel.gap);
    ShareTextButton::Metrics metrics;
    metrics.glyph = kSharedSessionPanel.actionGlyph;
    metrics.gap = kSharedSessionPanel.actionGap;
    metrics.paddingX = kSharedSessionPanel.actionPaddingX;
    metrics.minHeight = kSharedSessionPanel.actionMinHeight;
    metrics.radius = kSharedSessionPanel.actionRadius;
    d_->sync = new ShareTextButton(ui_, Glyph::rotate, metrics, d_->actionRow);
    d_->sync->setObjectName(QStringLiteral("shared_session_sync"));
    d_->disconnect = new ShareTextButton(ui_, Glyph::logout, metrics, d_->actionRow);
    d_->disconnect->setObjectName(QStringLiteral("shared_session_disconnect"));
    // The handlers read the state at the press: a press that reaches a
    // control the state has just disabled does nothing.
    d_->sync->setOnTap([this] {
        // The callback is looked up through actions_ at the press, so setActions can replace it
        // without wiring the button again, and an empty one is skipped rather than called.
        if (!sharedSessionFlags(d_->state).busy && actions_.onSync) {
            actions_.onSync();
        }
    });
    d_->disconnect->setOnTap([this] {
        // Only isLoading blocks this button, not the wider busy flag: a user can still leave a
        // session that is connecting, recovering or waiting for a command.
        if (!d_->state.isLoading && actions_.onDisconnect) {
            actions_.onDisconnect();
        }
    });
    d_->actionLayout->addWidget(d_->sync, 0, Qt::AlignLeading | Qt::AlignVCenter);
    // In the row this stretch pushes Disconnect to the far end. The row runs from the leading
    // edge, as Qt mirrors a left-to-right box layout in a right-to-left widget.
    d_->actionLayout->addStretch(1);
    d_->actionLayout->addWidget(d_->disconnect, 0, Qt::AlignLeading | Qt::AlignVCenter);
    d_->column->addSpacing(kSharedSessionPanel.sectionGap - kSharedSessionPanel.gap);
    d_->column->addWidget(d_->actionRow);
}

void SharedSessionPanel::render(const ShareLinkState &state) {
    d_->state = state;
    applyState();
}

void SharedSessionPanel::setActions(SharedSessionPanelActions actions) {
    actions_ = std::move(actions);
    // An empty key matches no built switch, so the next applyModeSwitch that shows the switch
    // makes a new one, even if its enabled state and selection are unchanged.
    d_->modeSwitchBuiltFor.clear();
    applyState();
}

void SharedSessionPanel::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange) {
        // The key holds the locale's name but not the layout direction, so a change of direction
        // alone would otherwise keep the old switch. applyState then renews the texts and the
        // labels' alignment.
        d_->modeSwitchBuiltFor.clear();
        applyState();
    }
}

void SharedSessionPanel::resizeEvent(QResizeEvent *event) {
    // The call queued below belongs to this panel, so Qt discards it if the panel is destroyed
    // first. Several resizes may queue several calls; the later ones find the direction already
    // right and change nothing.
    QWidget::resizeEvent(event);
    // After the layout pass that resized the card: a change of the row's
    // direction made inside it would not reach the layouts above.
    QMetaObject::invokeMethod(
        this, [this] { placeActions(); }, Qt::QueuedConnection);
}

// Brings every widget in line with d_->state and can be repeated at will. It needs all three
// setups to have run, and it works from the whole state, so callers need not say what changed.
void SharedSessionPanel::applyState() {
    const ShareLinkState &state = d_->state;
    const QLocale here = locale();
    const SharedSessionFlags flags = sharedSessionFlags(state);
    const l10n::CustomLocalization texts;

    const QString name =
        state.activeSession ? state.activeSession->name.value_or(QString()) : QString();
    // A session without a name, one with an empty name and no session at all lead to the same
    // general title.
    d_->title->setText(name.isEmpty() ? texts.shareActiveSession() : name);

    const QString status = sharedSessionStatusLabel(here, state);
    if (d_->status->text() != status) {
        d_->status->setText(status);
    }
    if (status != d_->announcedStatus) {
        // An empty announcedStatus means that nothing has been shown yet. A card that opens with
        // "Synchronized" stores it silently; a later "Restoring synchronization…" is announced,
        // and further renders with that same text stay quiet.
        const bool first = d_->announcedStatus.isEmpty();
        d_->announcedStatus = status;
        // The line is a live region: a screen reader says each new status.
        if (!first) {
            ui::announceAccessibleNameChange(d_->status);
        }
    }
    d_->progress->setVisible(flags.busy);
    d_->host->setText(hostLine(here, state));
    d_->mode->setText(modeLine(here, state));

    d_->presenceUnknown->setVisible(!state.presence.has_value());
    d_->participants->setVisible(state.presence.has_value());
    d_->presenceUnknown->setText(panelText(here, "Participant information is not available yet",
                                           "Данные об участниках пока недоступны"));
    // Without a presence the labels keep their former texts, which nobody sees because their
    // container has just been hidden.
    if (state.presence) {
        const SharePresenceView &p = *state.presence;
        d_->clientCount->setText(panelText(here, "Connected clients: ", "Подключённые клиенты: ") +
                                 QString::number(p.connectedClients.value_or(0)));
        d_->remotes->setText(counted(panelText(here, "Remotes", "Пульты"), p.remoteControllers));
        d_->listeningControllers->setText(counted(
            panelText(here, "Listen and control", "Слушают и управляют"), p.listeningControllers));
        d_->listeners->setText(counted(panelText(here, "Listeners", "Слушатели"), p.listeners));
        d_->visibility->setText(visibilityNote(here, p));
    }
    applyModeSwitch();

    d_->sync->setLabel(texts.shareSync());
    d_->disconnect->setLabel(texts.shareDisconnect());
    // The same conditions as in the tap handlers, plus the presence of a callback; change the two
    // places together, or a button may look usable and do nothing.
    d_->sync->setEnabled(!flags.busy && static_cast<bool>(actions_.onSync));
    d_->disconnect->setEnabled(!state.isLoading && static_cast<bool>(actions_.onDisconnect));

    const Qt::LayoutDirection direction = layoutDirection();
    for (QLabel *label :
         {d_->title, d_->status, d_->host, d_->mode, d_->presenceUnknown, d_->clientCount,
          d_->remotes, d_->listeningControllers, d_->listeners, d_->visibility}) {
        alignToLeadingEdge(label, direction);
    }
    // The status colour depends on the state.
    applyTheme();
    // Last, because the buttons' size hints depend on the labels set above: a longer translation
    // can force the stacked arrangement without any resize.
    placeActions();
}

void SharedSessionPanel::applyModeSwitch() {
    const ShareLinkState &state = d_->state;
    const bool shown = controlsControlLink(state);
    d_->modeSwitchHost->setVisible(shown);
    // A hidden switch is kept along with its key, so when it is shown again under the same
    // conditions it is reused.
    if (!shown) {
        return;
    }
    const SharedSessionFlags flags = sharedSessionFlags(state);
    const bool enabled = !flags.busy && static_cast<bool>(actions_.onModeChanged);
    const QLocale here = locale();
    // The key joins everything a built switch cannot change later: enabled, listening and en_US
    // give "1/0/en_US". When the connection turns busy, it becomes "0/0/en_US" and a disabled
    // switch takes the old one's place.
    const QString builtFor =
        QStringLiteral("%1/%2/%3").arg(enabled).arg(flags.remoteOnly).arg(here.name());
    if (d_->modeSwitch && builtFor == d_->modeSwitchBuiltFor) {
        return;
    }
    d_->modeSwitchBuiltFor = builtFor;
    // The kit's switch takes its segments once: a change of what can be
    // chosen makes a new one. The old one may be running the very tap that
    // led here, so it goes once control is back in the event loop.
    if (d_->modeSwitch) {
        // Hiding it and taking it out of the layout at once keeps the old and new switches from
        // appearing together until the deferred deletion runs.
        d_->modeSwitch->hide();
        d_->modeSwitchHost->layout()->removeWidget(d_->modeSwitch);
        d_->modeSwitch->deleteLater();
    }
    // The mode travels as a plain int inside the QVariant, and the selection callback casts it
    // back; both ends must keep the same representation.
    const auto valueOf = [](ControllerMode mode) {
        return QVariant::fromValue(static_cast<int>(mode));
    };
    LirvaSegment remote;
    remote.value = valueOf(ControllerMode::controlOnly);
    remote.label = panelText(here, "Remote", "Пульт");
    remote.icon = Glyph::remoteControl;
    remote.key = QStringLiteral("share_sheet_controller_mode_control_only");
    remote.enabled = enabled;
    LirvaSegment listen;
    listen.value = valueOf(ControllerMode::listenLoose);
    listen.label = panelText(here, "Listen and control", "Слушать и управлять");
    listen.icon = Glyph::headphones;
    listen.key = QStringLiteral("share_sheet_controller_mode_listen_loose");
    listen.enabled = enabled;
    // Two segments cover all modes: whatever is not controlOnly selects the listening one.
    const ControllerMode selected =
        flags.remoteOnly ? ControllerMode::controlOnly : ControllerMode::listenLoose;
    auto *control = new LirvaSegmentedControl(
        ui_, {remote, listen}, valueOf(selected),
        [this](const QVariant &value) {
            const auto chosen = static_cast<ControllerMode>(value.toInt());
            // The flags are computed anew from the current state, since the ones captured when the
            // switch was built may be out of date by the time of the choice.
            const SharedSessionFlags now = sharedSessionFlags(d_->state);
            // A choice made while the connection is busy is dropped, and
            // choosing the mode in use changes nothing.
            if (now.busy || chosen == d_->state.controllerMode || !actions_.onModeChanged) {
                return;
            }
            // The choice is only passed on: controllerMode in d_->state stays as it was until the
            // owner renders a new state.
            actions_.onModeChanged(chosen);
        },
        std::nullopt, true, d_->modeSwitchHost);
    control->setObjectName(QStringLiteral("share_sheet_controller_mode"));
    control->setFixedHeight(kSharedSessionPanel.modeSwitchHeight);
    d_->modeSwitchHost->layout()->addWidget(control);
    d_->modeSwitch = control;
}

void SharedSessionPanel::placeActions() {
    if (d_->actionLayout == nullptr) {
        return;
    }
    // Side by side when both fit on one line of the card, else one above the
    // other, each at the leading edge.
    const int room = width() - 2 * kSharedSessionPanel.padding;
    // Size hints are used, not current widths, so the result does not depend on the present
    // arrangement and cannot flip back and forth. For example, with a room of 268, a gap of 8 and
    // hints of 150 and 120, 278 are needed and the buttons are stacked.
    const int needed =
        d_->sync->sizeHint().width() + d_->disconnect->sizeHint().width() + kSharedSessionPanel.gap;
    const QBoxLayout::Direction direction =
        needed > room ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // Acting only on a real change also ends the cycle in which a new height causes a resize, and
    // the resize queues this method again.
    if (d_->actionLayout->direction() != direction) {
        d_->actionLayout->setDirection(direction);
        // The row's height changes with it: every layout up to the panel's
        // owner must know.
        for (QWidget *w = d_->actionRow; w != nullptr && w != parentWidget();
             w = w->parentWidget()) {
            // The walk starts at the row and includes the panel itself, stopping before its
            // parent. For a panel without a parent both loop conditions meet at null.
            w->updateGeometry();
        }
    }
}

void SharedSessionPanel::applyTheme() {
    const auto &t = ui_.theme.theme();
    // The card's fill is also the ground handed to accentOn for the status colour below, so the
    // two must stay the same value.
    const QColor ground = t.colors.surfaceContainer;
    d_->card->setIdleFill(ground);
    d_->card->setIdleBorder(t.colors.outlineVariant);
    ui::theme::TextStyle titleStyle = t.text.titleMedium;
    titleStyle.weight = QFont::Bold;
    d_->title->setFont(t.font(titleStyle));
    setTextColor(d_->title, t.colors.onSurface);
    ui::theme::TextStyle statusStyle = t.text.bodyMedium;
    statusStyle.weight = QFont::Bold;
    d_->status->setFont(t.font(statusStyle));
    const SharedSessionFlags flags = sharedSessionFlags(d_->state);
    // Trouble comes first: an error or an absent device shows the error colour even when
    // nothingPlaysHere is set too. The quiet colour is for an idle device without trouble, and the
    // primary one for the rest.
    const QColor statusColor = flags.problem || flags.hostOffline ? t.colors.error
                               : flags.nothingPlaysHere           ? t.colors.onSurfaceVariant
                                                                  : t.colors.primary;
    setTextColor(d_->status, ui::theme::AppTheme::accentOn(statusColor, ground, true));
    for (QLabel *line : {d_->host, d_->mode, d_->clientCount}) {
        line->setFont(t.font(t.text.bodyMedium));
        setTextColor(line, t.colors.onSurface);
    }
    for (QLabel *counter : {d_->remotes, d_->listeningControllers, d_->listeners}) {
        counter->setFont(t.font(t.text.bodySmall));
        setTextColor(counter, t.colors.onSurface);
    }
    for (QLabel *muted : {d_->presenceUnknown, d_->visibility}) {
        muted->setFont(t.font(t.text.bodySmall));
        setTextColor(muted, t.colors.onSurfaceVariant);
    }
}

} // namespace lirva::app::screens::share_link
