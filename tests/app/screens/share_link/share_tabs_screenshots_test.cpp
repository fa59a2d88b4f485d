/*
 * Saves a screenshot of the links tab, the history tab and a column of session parts in each
 * listed state, for every variant the screenshot helper supplies. shots() pairs a file name with a
 * maker, a function that builds the widget only when it is called. The test sets the theme for a
 * variant, then calls each maker with a fresh page as parent, so no widget is carried from one
 * shot to the next. The callbacks handed to the widgets do nothing, as nothing is pressed here.
 * The expected total at the end has to follow the length of the list.
 */
#include "api/models/connection_history_item.h"
#include "api/models/share_link.h"
#include "api/models/share_local_playback_mode.h"
#include "api/models/shared_connection.h"
#include "app/playback/current_play_manager.h"
#include "app/screens/share_link/connection_history_views.h"
#include "app/screens/share_link/my_links_tab.h"
#include "app/screens/share_link/session_tab_components.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/share_link/views/history_views.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/screens/screenshot_variants.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QLocale>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace lirva::app::screens::share_link {
// Named, not anonymous: the test files of this folder build as one unit.
namespace share_tabs_screenshots_test {

using api::models::ConnectionHistoryItem;
using api::models::SessionMode;
using api::models::SessionRole;
using api::models::ShareLink;
using api::models::Timestamp;
using app::playback::ControllerMode;
using app::share_link::ShareJoinMode;

// As the pages get it: the wire link converted.
app::share_link::ShareLinkView shotInvitation(const QString &shortId, SessionMode mode,
                                              const QString &name, bool revoked = false) {
    ShareLink link;
    link.shortId = shortId;
    link.mode = mode;
    link.name = name;
    link.isRevoked = revoked;
    // A fixed time, so the date on the card is the same in every run.
    link.createdAt = Timestamp::parseIso(QStringLiteral("2026-03-05T10:00:00Z"));
    return app::share_link::shareLinkView(link);
}

// The short id and the role are each written in two places, on the item and on its link or
// connection, so that the parts of one entry agree.
ConnectionHistoryItem shotPast(const QString &shortId, const QString &name, SessionRole role,
                               SessionMode mode, bool canReconnect, bool active) {
    ConnectionHistoryItem item;
    item.shortId = shortId;
    item.linkName = name;
    item.role = role;
    item.canReconnect = canReconnect;
    ShareLink link;
    link.shortId = shortId;
    link.mode = mode;
    item.link = link;
    api::models::SharedConnection connection;
    connection.role = role;
    connection.isActive = active;
    connection.localPlaybackMode = api::models::ShareLocalPlaybackMode::PlayOnThisDevice;
    item.connection = connection;
    item.connectedAt = Timestamp::parseIso(QStringLiteral("2026-03-05T21:15:00Z"));
    return item;
}

using Maker = std::function<QWidget *(ui::UiContext ui, QWidget *parent)>;

// The callbacks are empty bodies, not empty functions: the tab receives something to call for each
// action set here, though a call has no effect.
MyLinksTabActions shotLinkActions() {
    MyLinksTabActions actions;
    actions.onRevoke = [](const QString &) {};
    actions.onRestore = [](const QString &) {};
    actions.onDelete = [](const QString &) {};
    actions.onRename = [](const QString &, const QString &) {};
    actions.onJoin = [](const QString &, ShareJoinMode) {};
    actions.onDisconnect = [] {};
    actions.onRetry = [] {};
    actions.openRenameSheet = [](QWidget *, const QString &, std::function<void(const QString &)>) {
    };
    return actions;
}

// The inputs are captured by value. The maker outlives the caller's variable and is called once
// per variant, so it needs a copy of its own.
Maker links(MyLinksTabInputs inputs) {
    return [inputs](ui::UiContext ui, QWidget *parent) -> QWidget * {
        auto *tab = new MyLinksTab(ui, shotLinkActions(), parent);
        tab->render(inputs);
        return tab;
    };
}

Maker history(HistoryTabInputs inputs) {
    return [inputs](ui::UiContext ui, QWidget *parent) -> QWidget * {
        HistoryTabActions actions;
        // Has to be set even though it does nothing: without a reconnect action a history card
        // reads "Unavailable" and shows no buttons.
        actions.reconnect = [](const QString &, ShareJoinMode) {};
        actions.onRetry = [] {};
        auto *tab = new HistoryTab(ui, actions, parent);
        tab->render(inputs);
        return tab;
    };
}

// Every state of the tabs, by name.
std::vector<std::pair<QString, Maker>> shots() {
    std::vector<std::pair<QString, Maker>> result;
    // Three cards in one shot: the active invitation, one whose name is too long for the card, and
    // a revoked one.
    MyLinksTabInputs data;
    data.webHost = QStringLiteral("lirva.app");
    data.links = std::vector<app::share_link::ShareLinkView>{
        shotInvitation(QStringLiteral("fri9x2"), SessionMode::Control,
                       QStringLiteral("Friday mix")),
        shotInvitation(QStringLiteral("road11"), SessionMode::Listen,
                       QStringLiteral("A very long invitation name that does not fit anywhere")),
        shotInvitation(QStringLiteral("old777"), SessionMode::Listen, QStringLiteral("Old party"),
                       true)};
    // Has to equal the short id of the first link above, or no card would be drawn as the active
    // one.
    data.activeShortId = QStringLiteral("fri9x2");
    data.canJoin = false;
    result.emplace_back(QStringLiteral("links_data"), links(data));
    // The links stay in place, so this shot shows the cards of a busy tab and not the loading
    // state.
    MyLinksTabInputs busy = data;
    busy.isLoading = true;
    result.emplace_back(QStringLiteral("links_busy"), links(busy));
    // Default inputs hold neither links nor an error, which the tab shows as the first load.
    result.emplace_back(QStringLiteral("links_loading"), links(MyLinksTabInputs{}));
    MyLinksTabInputs failed;
    failed.loadError = QStringLiteral("Failed to load links: The server is unavailable.");
    result.emplace_back(QStringLiteral("links_error"), links(failed));
    MyLinksTabInputs empty;
    // A list that is present but empty means loaded with no invitations. Left unset, it would give
    // the loading state again.
    empty.links = std::vector<app::share_link::ShareLinkView>{};
    result.emplace_back(QStringLiteral("links_empty"), links(empty));
    MyLinksTabInputs signIn = empty;
    signIn.accountRequired = true;
    result.emplace_back(QStringLiteral("links_account_required"), links(signIn));

    // One connection that is active, one that has ended and can be joined again, and one that can
    // no longer be joined.
    HistoryTabInputs past;
    past.items = app::share_link::connectionHistoryViews(std::vector<ConnectionHistoryItem>{
        shotPast(QStringLiteral("ctl7aa"), QStringLiteral("Kitchen speaker"),
                 SessionRole::Controller, SessionMode::Control, true, true),
        shotPast(QStringLiteral("eve123"), QStringLiteral("Evening with Anna"),
                 SessionRole::Listener, SessionMode::Listen, true, false),
        shotPast(QStringLiteral("gone00"), QStringLiteral("Closed party"), SessionRole::Listener,
                 SessionMode::Listen, false, false)});
    result.emplace_back(QStringLiteral("history_data"), history(past));
    // The same three items as above, so the two shots differ only by what a running session
    // changes on the cards.
    HistoryTabInputs blocked = past;
    blocked.hasActiveSession = true;
    blocked.canReconnect = false;
    result.emplace_back(QStringLiteral("history_in_session"), history(blocked));
    result.emplace_back(QStringLiteral("history_loading"), history(HistoryTabInputs{}));
    HistoryTabInputs historyFailed;
    historyFailed.loadError =
        QStringLiteral("Failed to load connection history: The server is unavailable.");
    result.emplace_back(QStringLiteral("history_error"), history(historyFailed));
    HistoryTabInputs none;
    none.items = app::share_link::connectionHistoryViews(std::vector<ConnectionHistoryItem>{});
    result.emplace_back(QStringLiteral("history_empty"), history(none));
    // The same empty history, drawn in the form that is not embedded in a tab.
    HistoryTabInputs noneSheet = none;
    noneSheet.embedded = false;
    result.emplace_back(QStringLiteral("history_empty_sheet"), history(noneSheet));

    result.emplace_back(
        QStringLiteral("session_parts"), [](ui::UiContext ui, QWidget *parent) -> QWidget * {
            // Owns the parts below through the parent argument or the layout, so deleting the page
            // deletes them too.
            auto *box = new QWidget(parent);
            auto *column = new QVBoxLayout(box);
            column->addWidget(new ControllerModeSection(
                ui, ControllerMode::controlOnly, true, [](ControllerMode) {}, box));
            column->addWidget(new ShareInvitationsSignInCard(
                ui, false, std::nullopt, [] {}, box));
            column->addWidget(new ShareInvitationsSignInCard(
                ui, true, QStringLiteral("Couldn’t sign in with Apple. Please try again."), [] {},
                box));
            column->addWidget(new CreateInvitationCard(
                ui, [] {}, box));
            const SessionInfoText role = sessionRoleInfo(app::share_link::ShareRole::owner);
            column->addWidget(new SessionInfoTile(ui, role.glyph, role.label, role.value, box));
            auto *sync = new ShareSoftButton(ui, components::Glyph::rotate, QStringLiteral("Sync"),
                                             ShareSoftButton::Look{.disabledContent = 0.32}, box);
            // Having an action is what enables the button. "Disconnect" below is given none, so
            // the shot shows one enabled and one disabled button.
            sync->setAction([] {});
            column->addWidget(sync);
            auto *leave = new ShareSoftButton(
                ui, components::Glyph::logout, QStringLiteral("Disconnect"),
                ShareSoftButton::Look{.destructive = true, .disabledContent = 0.32}, box);
            column->addWidget(leave);
            return box;
        });
    return result;
}

TEST(ShareTabsScreenshots, EveryStateInBothThemesWidthsAndDirections) {
    if (!test::appTypefaceInstalled()) {
        GTEST_SKIP() << "the app's typeface is not installed";
    }
    // Set explicitly, as the setting is shared by the process and the playback screenshots turn it
    // off.
    ui::MotionSettings::shared().setReduceMotion(true);
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    const auto all = shots();
    int saved = 0;
    for (const test::ScreenshotVariant &variant : test::screenshotVariants()) {
        // Done before the makers run, so the widgets are built under the variant's theme.
        theme.setBrightness(variant.brightness);
        const QString suffix = variant.suffix();
        for (const auto &[name, make] : all) {
            // A new page for each shot; its end of scope deletes the widget the maker returned.
            QWidget page;
            test::prepareScreenshotPage(page, variant, theme);
            auto *column = new QVBoxLayout(&page);
            column->addWidget(make(ui, &page));
            // Takes up the height that is left, so the widget stays at the top and is not
            // stretched over the 900 pixels.
            column->addStretch(1);
            page.resize(variant.width, 900);
            page.show();
            // An empty result means that no file was written. The assertion then ends the whole
            // test at the first shot that fails.
            ASSERT_FALSE(test::settleAndShoot(page, scheduler,
                                              QStringLiteral("share_tabs/") + name +
                                                  QStringLiteral("_") + suffix)
                             .isEmpty());
            ++saved;
        }
    }
    // 8 variants times 13 entries in shots(), namely 6 for links, 6 for history and 1 for the
    // session parts: 104 files.
    EXPECT_EQ(saved, 8 * 13);
}

} // namespace share_tabs_screenshots_test
} // namespace lirva::app::screens::share_link
