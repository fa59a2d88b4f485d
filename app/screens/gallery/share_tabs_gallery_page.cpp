/*
 * Shows the invitation list, the connection history and parts of the session tab in their various
 * states on one gallery page. For the first two, linksView and historyView copy an input struct
 * into a closure that builds the tab with empty callbacks and then renders the inputs once. The
 * session parts are built by lambdas written directly in the row calls. addTabsRow runs all of
 * these with the row as parent. Input structs are often copied from one another, so their order in
 * the page function matters: a change to list or active carries into the later copies.
 */
#include "app/components/gallery/gallery_pages.h"
#include "app/playback/shared_session_modes.h"
#include "app/screens/gallery/screen_gallery_pages.h"
#include "app/screens/share_link/connection_history_views.h"
#include "app/screens/share_link/my_links_tab.h"
#include "app/screens/share_link/session_tab_components.h"
#include "app/screens/share_link/share_tab_parts.h"

#include <QtWidgets/QBoxLayout>

#include <functional>
#include <vector>

namespace lirva::app::screens::gallery {

namespace {

using app::playback::ControllerMode;
using app::share_link::ConnectionHistoryView;
using app::share_link::ShareJoinMode;
using app::share_link::ShareLinkMode;
using app::share_link::ShareLinkView;
using app::share_link::ShareRole;
using share_link::HistoryTab;
using share_link::HistoryTabActions;
using share_link::HistoryTabInputs;
using share_link::MyLinksTab;
using share_link::MyLinksTabActions;
using share_link::MyLinksTabInputs;

// All samples share one fixed creation time in UTC, so the date does not tell them apart. Only the
// call for old777 passes revoked; the others rely on the default.
ShareLinkView galleryInvitation(const QString &shortId, ShareLinkMode mode, const QString &name,
                                bool revoked = false) {
    return {.shortId = shortId,
            .name = name,
            .mode = mode,
            .revoked = revoked,
            .createdAt = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC)};
}

// The role fills both role and connectionRole. The flags canReconnect and active are independent,
// and nothing here rules out an active entry that cannot be reconnected. As remoteOnly is not set,
// it keeps its default.
ConnectionHistoryView galleryPast(const QString &shortId, const QString &name, ShareRole role,
                                  ShareLinkMode mode, bool canReconnect, bool active) {
    ConnectionHistoryView item;
    item.shortId = shortId;
    item.linkName = name;
    item.role = role;
    item.canReconnect = canReconnect;
    item.mode = mode;
    item.connectionRole = role;
    item.active = active;
    app::share_link::setConnectedAt(item, QDateTime(QDate(2026, 3, 5), QTime(21, 15), Qt::UTC));
    return item;
}

// Pressable in the gallery; nothing changes.
MyLinksTabActions galleryLinkActions() {
    // Built afresh and returned by value, so each MyLinksTab gets a set of its own.
    MyLinksTabActions actions;
    actions.onRevoke = [](const QString &) {};
    actions.onRestore = [](const QString &) {};
    actions.onDelete = [](const QString &) {};
    actions.onRename = [](const QString &, const QString &) {};
    actions.onShowPlaybackHistory = [](const QString &) {};
    actions.onJoin = [](const QString &, ShareJoinMode) {};
    actions.onDisconnect = [] {};
    actions.onRetry = [] {};
    // The function passed as the last argument would receive the new name; it is never called
    // here, so a rename stops at this point.
    actions.openRenameSheet = [](QWidget *, const QString &, std::function<void(const QString &)>) {
    };
    return actions;
}

using ViewMaker = std::function<QWidget *(QWidget *parent)>;

void addTabsRow(QWidget *host, ui::UiContext ui, const QString &title,
                const std::vector<ViewMaker> &views) {
    QWidget *row = components::gallery::addGallerySection(host, ui, title);
    for (const ViewMaker &make : views) {
        // Stretch and alignment exist only on the QBoxLayout overload, which is why the row's
        // layout is cast. It must therefore be a box layout, as the cast itself does not check.
        static_cast<QBoxLayout *>(row->layout())->addWidget(make(row), 1, Qt::AlignTop);
    }
}

// The tab is empty of data until render, so the maker renders before handing it to the row.
ViewMaker linksView(ui::UiContext ui, MyLinksTabInputs inputs) {
    return [ui, inputs](QWidget *parent) {
        auto *tab = new MyLinksTab(ui, galleryLinkActions(), parent);
        tab->render(inputs);
        return tab;
    };
}

// Follows the same build-then-render order as linksView, with just two callbacks to fill.
ViewMaker historyView(ui::UiContext ui, HistoryTabInputs inputs) {
    return [ui, inputs](QWidget *parent) {
        HistoryTabActions actions;
        actions.reconnect = [](const QString &, ShareJoinMode) {};
        actions.onRetry = [] {};
        auto *tab = new HistoryTab(ui, actions, parent);
        tab->render(inputs);
        return tab;
    };
}

} // namespace

// Adds three rows for invitations, two for the history and two for parts of the session tab.
void addShareTabsGalleryPage(QWidget *host, ui::UiContext ui) {
    MyLinksTabInputs list;
    list.webHost = QStringLiteral("lirva.app");
    list.links = std::vector<ShareLinkView>{
        galleryInvitation(QStringLiteral("fri9x2"), ShareLinkMode::control,
                          QStringLiteral("Friday mix")),
        galleryInvitation(QStringLiteral("road11"), ShareLinkMode::listen,
                          QStringLiteral("Road trip")),
        galleryInvitation(QStringLiteral("old777"), ShareLinkMode::listen,
                          QStringLiteral("Old party"), true)};
    // The active id has to match one of the shortIds in list, here the first invitation, or no
    // entry would correspond to it. Joining is switched off along with it.
    MyLinksTabInputs active = list;
    active.activeShortId = QStringLiteral("fri9x2");
    active.canJoin = false;
    addTabsRow(host, ui, QStringLiteral("Invitations: idle, one active"),
               {linksView(ui, list), linksView(ui, active)});
    // Copied from active and not from list, so fri9x2 stays the active invitation and canJoin
    // stays false while the tab is busy.
    MyLinksTabInputs busy = active;
    busy.isLoading = true;
    // Starts from fresh inputs, so the error appears with no invitations supplied.
    MyLinksTabInputs failed;
    failed.loadError = QStringLiteral("Failed to load links: The server is unavailable.");
    addTabsRow(host, ui, QStringLiteral("Invitations: busy, failed load"),
               {linksView(ui, busy), linksView(ui, failed)});
    // Assigning an empty list is the whole difference between this sample and the first load
    // below, which uses the inputs exactly as constructed. Dropping the assignment would make the
    // two views identical.
    MyLinksTabInputs empty;
    empty.links = std::vector<ShareLinkView>{};
    // Adds only accountRequired to the empty list, so the pair shows what that one flag changes.
    MyLinksTabInputs signIn = empty;
    signIn.accountRequired = true;
    MyLinksTabInputs loading;
    addTabsRow(host, ui, QStringLiteral("Invitations: empty, sign-in needed, first load"),
               {linksView(ui, empty), linksView(ui, signIn), linksView(ui, loading)});

    // The three entries cover an active one that can be reconnected, an inactive one that can, and
    // one that cannot.
    HistoryTabInputs history;
    history.items = std::vector<ConnectionHistoryView>{
        galleryPast(QStringLiteral("ctl7aa"), QStringLiteral("Kitchen speaker"),
                    ShareRole::controller, ShareLinkMode::control, true, true),
        galleryPast(QStringLiteral("eve123"), QStringLiteral("Evening with Anna"),
                    ShareRole::listener, ShareLinkMode::listen, true, false),
        galleryPast(QStringLiteral("gone00"), QStringLiteral("Closed party"), ShareRole::listener,
                    ShareLinkMode::listen, false, false)};
    // This canReconnect belongs to the tab as a whole. The items keep their own flags, so the
    // first two still say they can be reconnected while the tab says they cannot, as during a
    // running session.
    HistoryTabInputs blocked = history;
    blocked.hasActiveSession = true;
    blocked.canReconnect = false;
    addTabsRow(host, ui, QStringLiteral("History: offers, during a session"),
               {historyView(ui, history), historyView(ui, blocked)});
    // As with the invitations, an explicitly empty list stands for a loaded history without
    // entries, and the default inputs in the row below stand for one not loaded yet.
    HistoryTabInputs none;
    none.items = std::vector<ConnectionHistoryView>{};
    HistoryTabInputs historyFailed;
    historyFailed.loadError =
        QStringLiteral("Failed to load connection history: The server is unavailable.");
    addTabsRow(host, ui, QStringLiteral("History: empty, failed load, first load"),
               {historyView(ui, none), historyView(ui, historyFailed),
                historyView(ui, HistoryTabInputs{})});

    // Each lambda has its own closure type, and the common ViewMaker element type is what lets
    // them share one list. They need nothing but ui, so no helper function takes inputs for them.
    addTabsRow(host, ui, QStringLiteral("Session tab: this device, sign in, create"),
               {[ui](QWidget *parent) -> QWidget * {
                    return new share_link::ControllerModeSection(
                        ui, ControllerMode::controlOnly, true, [](ControllerMode) {}, parent);
                },
                [ui](QWidget *parent) -> QWidget * {
                    return new share_link::ShareInvitationsSignInCard(
                        ui, true, QStringLiteral("Couldn’t sign in with Apple. Please try again."),
                        [] {}, parent);
                },
                [ui](QWidget *parent) -> QWidget * {
                    return new share_link::CreateInvitationCard(
                        ui, [] {}, parent);
                }});
    addTabsRow(host, ui, QStringLiteral("Session tab: info tiles and actions"),
               {[ui](QWidget *parent) -> QWidget * {
                    // A maker returns a single widget, so the tiles are gathered in a box whose
                    // column layout stacks them. The box is also their parent and deletes them
                    // with itself.
                    auto *box = new QWidget(parent);
                    auto *column = new QVBoxLayout(box);
                    // Looping over a braced list requires one common element type, so both info
                    // functions must return the same type. The list lives until the loop ends,
                    // which keeps the reference valid.
                    for (const auto &info :
                         {share_link::sessionRoleInfo(app::share_link::ShareRole::controller),
                          share_link::sessionModeInfo(ShareLinkMode::control)}) {
                        column->addWidget(new share_link::SessionInfoTile(
                            ui, info.glyph, info.label, info.value, box));
                    }
                    return box;
                },
                [ui](QWidget *parent) -> QWidget * {
                    auto *box = new QWidget(parent);
                    auto *column = new QVBoxLayout(box);
                    using Look = share_link::ShareSoftButton::Look;
                    // The entries are glyph, label, look and whether the button gets an action.
                    // Each look sets the same disabledContent, including those of buttons that do
                    // get an action; the remaining differences are the filled first button and the
                    // destructive last one.
                    const std::vector<std::tuple<components::Glyph, QString, Look, bool>> rows{
                        {components::Glyph::headphones, QStringLiteral("Listen"),
                         Look{.filled = true, .disabledContent = 0.32}, true},
                        {components::Glyph::remoteControl, QStringLiteral("Remote"),
                         Look{.disabledContent = 0.32}, true},
                        {components::Glyph::rotate, QStringLiteral("Sync"),
                         Look{.disabledContent = 0.32}, false},
                        {components::Glyph::logout, QStringLiteral("Disconnect"),
                         Look{.destructive = true, .disabledContent = 0.32}, true}};
                    for (const auto &[glyph, label, look, enabled] : rows) {
                        auto *button = new share_link::ShareSoftButton(ui, glyph, label, look, box);
                        // Nothing calls setEnabled here: an entry marked false is simply left
                        // without an action. Listen, Remote and Disconnect receive one, and Sync
                        // does not.
                        if (enabled) {
                            button->setAction([] {});
                        }
                        column->addWidget(button);
                    }
                    return box;
                }});
}

} // namespace lirva::app::screens::gallery
