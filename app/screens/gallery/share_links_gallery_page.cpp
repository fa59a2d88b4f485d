/*
 * Fills a gallery page with fixed samples of the shared-listening screen, from single section
 * headers up to the whole overview. Each maker function copies its arguments into a closure, and
 * addOverviewRow runs that closure with the new row as parent, so a widget is built only once its
 * place exists. The session and overview widgets get their callbacks in the constructor and their
 * data afterwards through render. The callbacks are empty, so pressing something leaves the sample
 * as it was drawn. Several inputs are copies of an earlier one with a few fields changed, so an
 * edit to start also reaches the states copied from it.
 */
#include "app/components/gallery/gallery_pages.h"
#include "app/playback/shared_session_modes.h"
#include "app/screens/gallery/screen_gallery_pages.h"
#include "app/screens/share_link/share_links_screen.h"
#include "app/screens/share_link/share_links_session_tab.h"
#include "app/screens/share_link/share_tab_parts.h"

#include <QtWidgets/QBoxLayout>

#include <functional>
#include <vector>

namespace lirva::app::screens::gallery {

// Named, not anonymous: the files of this module build as one unit.
namespace share_links_page {

using app::playback::ControllerMode;
using app::playback::ShareConnectionStatus;
using app::share_link::ConnectionHistoryView;
using app::share_link::ShareLinkMode;
using app::share_link::ShareLinkView;
using app::share_link::ShareRole;
using components::Glyph;
using share_link::ShareLinksScreen;
using share_link::ShareLinksScreenInputs;
using share_link::ShareLinksSessionTab;
using share_link::ShareOverviewSectionHeader;
using share_link::ShareSessionTabInputs;

// Members not assigned here, createdAt among them, keep the defaults of ShareLinkView.
ShareLinkView overviewInvitation(const QString &shortId, ShareLinkMode mode, const QString &name) {
    ShareLinkView link;
    link.shortId = shortId;
    link.mode = mode;
    link.name = name;
    link.revoked = false;
    return link;
}

using OverviewMaker = std::function<QWidget *(QWidget *parent)>;

// Runs the makers in vector order, so the order of the list is the order of the views in the row.
// They all run before this returns, so callers may pass temporaries.
void addOverviewRow(QWidget *host, ui::UiContext ui, const QString &title,
                    const std::vector<OverviewMaker> &views) {
    QWidget *row = components::gallery::addGallerySection(host, ui, title);
    for (const OverviewMaker &make : views) {
        // QLayout::addWidget takes no stretch or alignment, hence the cast; it is unchecked and
        // relies on addGallerySection giving the row a box layout. Equal stretch shares the width,
        // and AlignTop lets a short view keep its own height beside a tall one.
        static_cast<QBoxLayout *>(row->layout())->addWidget(make(row), 1, Qt::AlignTop);
    }
}

// The capture copies title and subtitle although they arrive as references, so the closure stays
// valid after the caller's temporary strings are gone.
OverviewMaker header(ui::UiContext ui, Glyph glyph, const QString &title, const QString &subtitle,
                     bool active, bool refresh) {
    return [=](QWidget *parent) {
        auto *view = new ShareOverviewSectionHeader(ui, parent);
        view->setContent(glyph, title, subtitle, active);
        if (refresh) {
            view->setTrailing(new share_link::ShareIconAction(ui, Glyph::refresh,
                                                              QStringLiteral("Refresh"), [] {}));
        }
        return view;
    };
}

// Takes inputs by value and copies them into the closure, so a state changed after this call does
// not alter a maker already built from it.
OverviewMaker sessionTab(ui::UiContext ui, ShareSessionTabInputs inputs) {
    return [ui, inputs](QWidget *parent) {
        share_link::ShareSessionTabActions actions;
        actions.onJoin = [](const QString &, app::share_link::ShareJoinMode) {};
        actions.onCreateLink = [](const QString &, app::share_link::ShareLinkMode) {};
        // The CreateLinkAction it receives is dropped without being called, so creating a link
        // ends here.
        actions.openCreateSheet = [](QWidget *, share_link::CreateLinkAction) {};
        actions.onSignIn = [] {};
        actions.onCancelSignIn = [] {};
        actions.onForceSync = [] {};
        actions.onDisconnect = [] {};
        actions.onChangeMode = [](ControllerMode) {};
        actions.onShowPlaybackHistory = [](const QString &) {};
        // The actions are moved from in this call, so callbacks have to be set above it.
        auto *tab = new ShareLinksSessionTab(ui, std::move(actions), parent);
        tab->render(inputs);
        return tab;
    };
}

OverviewMaker overview(ui::UiContext ui, ShareLinksScreenInputs inputs) {
    return [ui, inputs](QWidget *parent) {
        share_link::ShareLinksScreenActions actions;
        // The event is released at once and nothing renders again, so the screen keeps showing the
        // inputs given to render below.
        actions.addEvent = [](std::shared_ptr<app::share_link::ShareLinkEvent>) {};
        actions.onReload = [] {};
        auto *screen = new ShareLinksScreen(ui, std::move(actions), parent);
        screen->render(inputs);
        // A scrolling page: shown at a window's height.
        screen->setMinimumHeight(720);
        return screen;
    };
}

} // namespace share_links_page

using namespace share_links_page;

// Appends four rows to host in the order of the calls.
void addShareLinksGalleryPage(QWidget *host, ui::UiContext ui) {
    addOverviewRow(host, ui, QStringLiteral("Section headers: idle, active with refresh"),
                   {header(ui, Glyph::link, QStringLiteral("Your invitations"),
                           QStringLiteral("2 saved"), false, false),
                    header(ui, Glyph::castConnected, QStringLiteral("Current session"),
                           QStringLiteral("Friday mix"), true, true)});

    ShareSessionTabInputs start;
    start.linksResolved = true;
    ShareSessionTabInputs busy = start;
    busy.isLoading = true;
    // An account is needed here, so canCreate is switched off. Being a copy of start, it still has
    // linksResolved set and does not inherit isLoading from busy.
    ShareSessionTabInputs signIn = start;
    signIn.accountRequired = true;
    signIn.canCreate = false;
    signIn.isSigningIn = true;
    signIn.canCancelSignIn = true;
    addOverviewRow(host, ui, QStringLiteral("Session section: start, busy, signing in"),
                   {sessionTab(ui, start), sessionTab(ui, busy), sessionTab(ui, signIn)});

    // The name differs from the host parameter because the row call below still needs that widget.
    // It starts again from start, so none of the sign-in flags carry over.
    ShareSessionTabInputs host2 = start;
    host2.sessionLink = overviewInvitation(QStringLiteral("fri9x2"), ShareLinkMode::control,
                                           QStringLiteral("Friday mix"));
    host2.role = ShareRole::owner;
    host2.connectionStatus = ShareConnectionStatus::connected;
    host2.canJoin = false;
    host2.canCreate = false;
    // Only the role and the connection status differ from host2: the link fri9x2 stays, and
    // joining and creating remain off.
    ShareSessionTabInputs controller = host2;
    controller.role = ShareRole::controller;
    controller.connectionStatus = ShareConnectionStatus::reconnecting;
    addOverviewRow(host, ui, QStringLiteral("Session section: host, remote controller"),
                   {sessionTab(ui, host2), sessionTab(ui, controller)});

    ShareLinksScreenInputs data;
    data.webHost = QStringLiteral("lirva.app");
    data.links = std::vector<ShareLinkView>{
        overviewInvitation(QStringLiteral("fri9x2"), ShareLinkMode::control,
                           QStringLiteral("Friday mix")),
        overviewInvitation(QStringLiteral("road11"), ShareLinkMode::listen,
                           QStringLiteral("Road trip"))};
    // The history is assigned as an empty list, whereas the loading inputs below leave both links
    // and history as constructed.
    data.history = std::vector<ConnectionHistoryView>{};
    data.linksResolved = true;
    ShareLinksScreenInputs loading;
    loading.isLoading = true;
    addOverviewRow(host, ui, QStringLiteral("Overview: invitations, first load"),
                   {overview(ui, data), overview(ui, loading)});
}

} // namespace lirva::app::screens::gallery
