/*
 * Draws the share-links overview page once for each pairing of a named page state with a
 * screenshot variant and saves the image. Small builders supply the data: a link and a past
 * connection make up a filled page, the filled page is the base of the in-session ones, and
 * overviewStates gathers them under names that become part of the image names. The test sets one
 * shared theme to the variant's brightness and builds a new page for each state. Inputs go
 * straight into render, so no bloc or backend takes part.
 */
#include "api/models/connection_history_item.h"
#include "api/models/share_link.h"
#include "api/models/share_local_playback_mode.h"
#include "api/models/shared_connection.h"
#include "app/playback/current_play_manager.h"
#include "app/screens/share_link/share_links_screen.h"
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

namespace lirva::app::screens::share_link {
// Named, not anonymous: the test files of this folder build as one unit.
namespace share_links_screenshots_test {

using api::models::ConnectionHistoryItem;
using api::models::SessionMode;
using api::models::SessionRole;
using api::models::ShareLink;
using api::models::Timestamp;
using app::playback::ControllerMode;
using app::playback::ShareConnectionStatus;
using app::shared_playback::SharedPlaybackUiStatus;

// The creation time is a fixed instant, so nothing drawn from it depends on the day the test runs.
ShareLink overviewLink(const QString &shortId, SessionMode mode, const QString &name,
                       bool revoked = false) {
    ShareLink link;
    link.shortId = shortId;
    link.mode = mode;
    link.name = name;
    link.isRevoked = revoked;
    link.createdAt = Timestamp::parseIso(QStringLiteral("2026-03-05T10:00:00Z"));
    return link;
}

// Some values are stored twice: the role on the item and its connection, the short id and name on
// the item and its link. Keep each pair equal. The connection is inactive yet canReconnect is set,
// which makes it an ended session that can be taken up again.
ConnectionHistoryItem overviewPast(const QString &shortId, const QString &name, SessionRole role) {
    ConnectionHistoryItem item;
    item.shortId = shortId;
    item.linkName = name;
    item.role = role;
    item.canReconnect = true;
    item.link = overviewLink(shortId, SessionMode::Control, name);
    api::models::SharedConnection connection;
    connection.role = role;
    connection.isActive = false;
    connection.localPlaybackMode = api::models::ShareLocalPlaybackMode::PlayOnThisDevice;
    item.connection = connection;
    item.connectedAt = Timestamp::parseIso(QStringLiteral("2026-03-05T21:15:00Z"));
    return item;
}

// One link in force and one revoked link share the list, so a single image covers both. The link
// in force must stay first, because inSession takes the front of this list as its session link.
ShareLinksScreenInputs withData() {
    ShareLinksScreenInputs inputs;
    inputs.webHost = QStringLiteral("lirva.app");
    inputs.links = app::share_link::shareLinkViews(std::vector<ShareLink>{
        overviewLink(QStringLiteral("fri9x2"), SessionMode::Control, QStringLiteral("Friday mix")),
        overviewLink(QStringLiteral("old777"), SessionMode::Listen, QStringLiteral("Old party"),
                     true)});
    inputs.history =
        app::share_link::connectionHistoryViews(std::vector<ConnectionHistoryItem>{overviewPast(
            QStringLiteral("eve123"), QStringLiteral("Evening with Anna"), SessionRole::Listener)});
    inputs.linksResolved = true;
    return inputs;
}

ShareLinksScreenInputs inSession(SessionRole role) {
    ShareLinksScreenInputs inputs = withData();
    // withData has filled the optional with two links, so front() is valid here and yields fri9x2.
    inputs.sessionLink = inputs.links->front();
    inputs.role = app::share_link::shareRole(role);
    inputs.connectionStatus = ShareConnectionStatus::connected;
    inputs.playbackStatus = SharedPlaybackUiStatus::synced;
    inputs.controllerMode = ControllerMode::controlOnly;
    return inputs;
}

// Every state of the overview, by name.
std::vector<std::pair<QString, ShareLinksScreenInputs>> overviewStates() {
    std::vector<std::pair<QString, ShareLinksScreenInputs>> states;
    ShareLinksScreenInputs loading;
    loading.isLoading = true;
    states.emplace_back(QStringLiteral("loading"), loading);
    ShareLinksScreenInputs empty;
    // A list that is set but empty differs from the unset one of the loading state: the answer
    // came and held nothing.
    empty.links = std::vector<app::share_link::ShareLinkView>{};
    empty.history = app::share_link::connectionHistoryViews(std::vector<ConnectionHistoryItem>{});
    empty.linksResolved = true;
    states.emplace_back(QStringLiteral("empty"), empty);
    ShareLinksScreenInputs failed;
    // Here links stays unset, since no list arrived, while the history did arrive, with no
    // entries.
    failed.linksLoadError = QStringLiteral("Failed to load links: The server is unavailable.");
    failed.history = app::share_link::connectionHistoryViews(std::vector<ConnectionHistoryItem>{});
    states.emplace_back(QStringLiteral("error"), failed);
    states.emplace_back(QStringLiteral("data"), withData());
    states.emplace_back(QStringLiteral("host"), inSession(SessionRole::Owner));
    states.emplace_back(QStringLiteral("listener"), inSession(SessionRole::Listener));
    // Replaces the connected and synced values of inSession, so this state also covers a
    // connection that is being restored.
    ShareLinksScreenInputs controller = inSession(SessionRole::Controller);
    controller.connectionStatus = ShareConnectionStatus::reconnecting;
    controller.playbackStatus = SharedPlaybackUiStatus::idle;
    states.emplace_back(QStringLiteral("controller"), controller);
    // Copied from the empty state, so linksResolved is already true; signingIn then builds on this
    // copy in the same way.
    ShareLinksScreenInputs account = empty;
    account.accountRequired = true;
    states.emplace_back(QStringLiteral("account_required"), account);
    ShareLinksScreenInputs signingIn = account;
    signingIn.isSigningIn = true;
    signingIn.canCancelSignIn = true;
    signingIn.signInError = QStringLiteral("Couldn’t sign in with Apple. Please try again.");
    states.emplace_back(QStringLiteral("signing_in"), signingIn);
    return states;
}

TEST(ShareLinksScreenshots, EveryStateInBothThemesWidthsAndDirections) {
    // Another font would change text widths and line breaks, so the images would not be
    // comparable.
    if (!test::appTypefaceInstalled()) {
        GTEST_SKIP() << "the app's typeface is not installed";
    }
    ui::MotionSettings::shared().setReduceMotion(true);
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    const auto states = overviewStates();
    int saved = 0;
    for (const test::ScreenshotVariant &variant : test::screenshotVariants()) {
        theme.setBrightness(variant.brightness);
        const QString suffix = variant.suffix();
        for (const auto &[name, inputs] : states) {
            // The page lives on the stack and owns the layout and the screen as its children, so
            // each round starts without widgets from the last.
            QWidget page;
            test::prepareScreenshotPage(page, variant, theme);
            auto *column = new QVBoxLayout(&page);
            column->setContentsMargins(0, 0, 0, 0);
            // Built anew for each screen, because the constructor takes it by move. The callbacks
            // do nothing: the images need no reaction.
            ShareLinksScreenActions actions;
            actions.addEvent = [](std::shared_ptr<app::share_link::ShareLinkEvent>) {};
            actions.onReload = [] {};
            actions.onSignIn = [] {};
            actions.onCancelSignIn = [] {};
            auto *screen = new ShareLinksScreen(ui, std::move(actions), &page);
            column->addWidget(screen);
            screen->render(inputs);
            page.resize(variant.width, 1500);
            page.show();
            // An empty result means that no image came out; the assertion then ends the whole test
            // instead of going on to the next state.
            ASSERT_FALSE(test::settleAndShoot(page, scheduler,
                                              QStringLiteral("share_links/") + name +
                                                  QStringLiteral("_") + suffix)
                             .isEmpty());
            ++saved;
        }
    }
    // Eight variants times the nine entries of overviewStates make 72 images. Adding a state or a
    // variant means changing this product.
    EXPECT_EQ(saved, 8 * 9);
}

} // namespace share_links_screenshots_test
} // namespace lirva::app::screens::share_link
