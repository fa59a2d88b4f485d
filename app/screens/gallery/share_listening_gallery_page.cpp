/*
 * Builds the gallery samples of the shared session panel and the quick connections, then passes
 * the same host to addShareLinkSheetRows for the rows below them. Helper functions produce a
 * complete sample state or input set, and the page function overrides or resets single fields to
 * reach the less common cases. The panel and quick lambdas wrap such a value in a ViewMaker, which
 * addRow calls with the new row as parent. Both widgets take their data and their empty callbacks
 * in the constructor, so no separate render step follows.
 */
#include "app/components/gallery/gallery_pages.h"
#include "app/screens/gallery/screen_gallery_pages.h"
#include "app/screens/gallery/share_link_sheets_gallery_rows.h"
#include "app/screens/share_link/quick_connections.h"
#include "app/screens/share_link/quick_connections_model.h"
#include "app/screens/share_link/shared_session_panel.h"
#include "app/share_link/share_link_state.h"
#include "app/share_link/views/history_views.h"

#include <QtWidgets/QBoxLayout>

#include <functional>
#include <vector>

namespace lirva::app::screens::gallery {

namespace {

using app::playback::ControllerMode;
using app::share_link::ConnectionHistoryView;
using app::share_link::ShareLinkMode;
using app::share_link::ShareLinkState;
using app::share_link::ShareLinkView;
using app::share_link::SharePresenceView;
using app::share_link::ShareRole;
using app::share_link::ShareSessionLink;
using share_link::QuickConnections;
using share_link::QuickConnectionsInputs;
using share_link::SharedSessionPanel;
using Status = app::shared_playback::SharedPlaybackUiStatus;

// Leaving out the name gives "Friday mix"; a link without a name needs an explicit std::nullopt.
// The designated initialisers must keep the member order of ShareLinkView, or the code does not
// compile.
ShareSessionLink sampleLink(ShareLinkMode mode,
                            std::optional<QString> name = QStringLiteral("Friday mix")) {
    return ShareSessionLink(
        ShareLinkView{.shortId = QStringLiteral("abc123"), .name = std::move(name), .mode = mode});
}

// The counts are fixed and add up: 1 remote controller, 1 listening controller and 1 listener make
// the 3 connected clients. Change them together. They stay the same when hostOnline is false, and
// either argument may be std::nullopt to leave that value out.
SharePresenceView samplePresence(std::optional<bool> hostOnline,
                                 std::optional<QString> visibility) {
    SharePresenceView presence;
    presence.hostOnline = hostOnline;
    presence.connectedClients = 3;
    presence.remoteControllers = 1;
    presence.listeningControllers = 1;
    presence.listeners = 1;
    presence.visibility = std::move(visibility);
    return presence;
}

// Role, mode and status are stored as given with no check that they fit together, so the caller
// has to choose a sensible combination. To change the name, a caller must also pass
// controllerMode, because it comes first among the defaulted parameters.
ShareLinkState sessionState(ShareRole role, ShareLinkMode mode, Status status,
                            ControllerMode controllerMode = ControllerMode::listenLoose,
                            std::optional<QString> name = QStringLiteral("Friday mix")) {
    ShareLinkState state;
    state.activeSession = sampleLink(mode, std::move(name));
    state.myRole = role;
    state.controllerMode = controllerMode;
    state.sharedPlaybackStatus = status;
    // The presence is filled for every state made here, which is what lets the page function write
    // through presence-> without testing it first.
    state.presence = samplePresence(true, QStringLiteral("session"));
    return state;
}

// The name goes into both linkName and name, and the role is controller in both role fields, so
// these samples differ only in id, name, age and remoteOnly.
ConnectionHistoryView pastInvitation(const QString &shortId, const QString &name, int minutesAgo,
                                     bool remoteOnly) {
    ConnectionHistoryView item;
    item.shortId = shortId;
    item.linkName = name;
    item.canReconnect = true;
    item.role = ShareRole::controller;
    item.name = name;
    item.mode = ShareLinkMode::control;
    item.connectionRole = ShareRole::controller;
    item.remoteOnly = remoteOnly;
    // The age counts back from a fixed instant and not from the clock, so the stored time is the
    // same on each run: 2 minutes take off 120,000 ms and give 1,779,999,880,000. The product
    // minutesAgo * 60'000 is computed in int and would overflow from 35,792 minutes on.
    app::share_link::setConnectedAt(
        item, QDateTime::fromMSecsSinceEpoch(1'780'000'000'000 - minutesAgo * 60'000, Qt::UTC));
    return item;
}

// Gives quick connections something for each group: one family relationship with two devices, one
// device of the owner and two past invitations. The ids rel1 and d1 are repeated by the page
// function to mark the current connection, so rename them in both places.
QuickConnectionsInputs everyGroup() {
    QuickConnectionsInputs inputs;
    app::share_link::RelationshipView family;
    family.id = QStringLiteral("rel1");
    family.kind = app::share_link::RelationshipKind::Family;
    family.person = app::share_link::RelationshipPersonView{QStringLiteral("Mila")};
    inputs.familyRelationships = {family};
    app::share_link::FamilyDeviceView mac;
    mac.deviceId = QStringLiteral("d1");
    mac.name = QStringLiteral("Mila's Mac");
    mac.platform = QStringLiteral("macos");
    mac.available = true;
    mac.nowPlaying = QStringLiteral("Night Drive — Kavinsky");
    // Unlike the Mac, this device gets no name and no nowPlaying text, so the row has to do with
    // its platform and id.
    app::share_link::FamilyDeviceView phone;
    phone.deviceId = QStringLiteral("d2");
    phone.platform = QStringLiteral("ios");
    phone.available = true;
    // The key has to equal family.id above, since it is what ties these two devices to the
    // relationship.
    inputs.familyDevices[QStringLiteral("rel1")] = {mac, phone};
    app::share_link::OwnerDeviceView studio;
    studio.deviceId = QStringLiteral("o1");
    studio.name = QStringLiteral("Studio");
    studio.platform = QStringLiteral("linux");
    studio.available = true;
    inputs.devices.devices = std::vector<app::share_link::OwnerDeviceView>{studio};
    // The newer entry comes first, at 1 minute against 2, and only the second is marked
    // remoteOnly.
    inputs.links.connectionHistory = std::vector<ConnectionHistoryView>{
        pastInvitation(QStringLiteral("abc"), QStringLiteral("Friday mix"), 1, false),
        pastInvitation(QStringLiteral("rmt"), QStringLiteral("Office radio"), 2, true)};
    return inputs;
}

using ViewMaker = std::function<QWidget *(QWidget *parent)>;

// One titled row of the page with the views side by side, each as wide as
// the others.
void addRow(QWidget *host, ui::UiContext ui, const QString &title,
            const std::vector<ViewMaker> &views) {
    QWidget *row = components::gallery::addGallerySection(host, ui, title);
    for (const ViewMaker &make : views) {
        // The cast reaches the QBoxLayout overload that accepts a stretch and an alignment.
        // Aligned to the top, a view is not pulled to the height of its tallest neighbour.
        static_cast<QBoxLayout *>(row->layout())->addWidget(make(row), 1, Qt::AlignTop);
    }
}

} // namespace

// Adds three rows of session panels and two of quick connections before the sheet rows.
void addShareListeningGalleryPage(QWidget *host, ui::UiContext ui) {
    // The state arrives by reference but is copied into the inner closure, because most callers
    // pass the temporary returned by sessionState.
    const auto panel = [ui](const ShareLinkState &state) -> ViewMaker {
        return [ui, state](QWidget *parent) {
            // Pressable in the gallery; nothing to change.
            share_link::SharedSessionPanelActions actions;
            actions.onSync = [] {};
            actions.onDisconnect = [] {};
            actions.onModeChanged = [](ControllerMode) {};
            return new SharedSessionPanel(ui, state, actions, parent);
        };
    };
    // This listener has presence counts but no visibility, while the owner beside it keeps the
    // "session" value set by sessionState.
    ShareLinkState listener =
        sessionState(ShareRole::listener, ShareLinkMode::listen, Status::synced);
    listener.presence->visibility.reset();
    addRow(host, ui, QStringLiteral("Session panel: host, listener"),
           {panel(sessionState(ShareRole::owner, ShareLinkMode::control, Status::synced)),
            panel(listener)});
    // Same role, link mode and status as a synced controller, but in controlOnly mode and with the
    // visibility changed from "session" to "family". Its neighbour in the row keeps the default
    // listenLoose and has a command pending instead.
    ShareLinkState remote = sessionState(ShareRole::controller, ShareLinkMode::control,
                                         Status::synced, ControllerMode::controlOnly);
    remote.presence->visibility = QStringLiteral("family");
    addRow(
        host, ui, QStringLiteral("Session panel: controller, remote"),
        {panel(sessionState(ShareRole::controller, ShareLinkMode::control, Status::commandPending)),
         panel(remote)});
    // The controller mode is spelled out only to reach the name parameter after it, which is
    // std::nullopt here. With the presence reset as well, the panel has neither a link name nor
    // any counts to draw on.
    ShareLinkState connecting =
        sessionState(ShareRole::controller, ShareLinkMode::control, Status::connecting,
                     ControllerMode::listenLoose, std::nullopt);
    connecting.presence.reset();
    connecting.isLoading = true;
    // Replacing the whole presence sets the host offline and drops the visibility, yet still
    // leaves 3 connected clients in the sample.
    ShareLinkState away =
        sessionState(ShareRole::listener, ShareLinkMode::listen, Status::hostUnavailable);
    away.presence = samplePresence(false, std::nullopt);
    addRow(host, ui, QStringLiteral("Session panel: connecting, playback device away"),
           {panel(connecting), panel(away)});

    const auto quick = [ui](const QuickConnectionsInputs &inputs) -> ViewMaker {
        return [ui, inputs](QWidget *parent) {
            share_link::QuickConnectionsActions actions;
            actions.onSelectFamilyDevice = [](const QString &, const QString &) {};
            actions.onSelectOwnerDevice = [](const QString &) {};
            actions.onJoin = [](const QString &, app::share_link::ShareJoinMode) {};
            actions.onOpenFamily = [] {};
            actions.onOpenDevices = [] {};
            actions.onShowHistory = [] {};
            actions.onRefresh = [] {};
            return new QuickConnections(ui, inputs, actions, parent);
        };
    };
    // The two failures are reported differently: the family side has a plain flag, the device side
    // an error text. No group is filled in, so the neighbour built from default inputs differs
    // from this one only by the errors.
    QuickConnectionsInputs failed;
    failed.familyError = true;
    failed.devices.error = QStringLiteral("offline");
    addRow(host, ui, QStringLiteral("Quick connections: nothing online, failed loads"),
           {quick(QuickConnectionsInputs{}), quick(failed)});
    // A second call to everyGroup yields the same groups, and the two ids then point at Mila's
    // Mac. Both are needed to name it, since devices are filed under their relationship.
    QuickConnectionsInputs current = everyGroup();
    current.state.activeFamilyRelationshipId = QStringLiteral("rel1");
    current.state.activeFamilyDeviceId = QStringLiteral("d1");
    addRow(host, ui, QStringLiteral("Quick connections: every group, current connection marked"),
           {quick(everyGroup()), quick(current)});
    // Called last so that the sheet rows are appended to host after the rows above.
    addShareLinkSheetRows(host, ui);
}

} // namespace lirva::app::screens::gallery
