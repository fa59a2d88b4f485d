/*
 * Draws the share playback button, the playback sheet and the chooser of existing links, and saves
 * a screenshot of each in every tried mix of theme, width and direction. states() derives a list
 * of named states from the bloc's current state, and the test feeds that list to the same widgets
 * through render(). Time runs on a virtual clock, so settle() has to come between a change and its
 * shot. The page and its widgets are built anew for each mix, while theme, scheduler and bloc live
 * in the fixture. The closing count fails if the number of shots changes without it.
 */
#include "api/models/connection_history_item.h"
#include "api/models/share_link.h"
#include "app/components/sheet/bottom_sheet.h"
#include "app/screens/share_link/existing_links_sheet.h"
#include "app/screens/share_link/share_playback_button.h"
#include "app/screens/share_link/share_playback_sheet.h"
#include "app/share_link/views/history_views.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/playback/current_play_host_fixture.h"
#include "tests/app/share_link/share_link_bloc_rig.h"
#include "tests/support/screenshot.h"

#include <QtCore/QLocale>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::screens::share_link {
// Named, not anonymous: the test files of this folder build as one unit.
namespace playback_screenshots_test {

using api::models::ConnectionHistoryItem;
using api::models::SessionMode;
using api::models::SessionRole;
using api::models::ShareLink;
using api::models::Timestamp;
using app::share_link::ShareConnectionStatus;
using app::share_link::SharedPlaybackUiStatus;
using app::share_link::ShareLinkState;

ShareLink linkOf(const QString &shortId, SessionMode mode, const QString &name) {
    ShareLink link;
    link.shortId = shortId;
    link.mode = mode;
    link.name = name;
    link.ownerId = QStringLiteral("me");
    return link;
}

// A state the sheet and the button are seen in, with the user's invitations.
struct SeenState {
    // Becomes part of the file name, as in "button_host_dark_599_rtl", so two states of the same
    // name would ask for the same screenshot.
    QString name;
    ShareLinkState state;
    // Defaults to empty, so an entry may give only name and state. The sheet is rendered with it;
    // the buttons are rendered from the state alone.
    app::share_link::ShareLinksState links{};
};

// The states the sheet and the button are seen in.
std::vector<SeenState> states(const ShareLinkState &base) {
    // Entries are copies with a few fields changed. The host state has to be built before the
    // listener and the controller, because both start from it.
    std::vector<SeenState> result;
    ShareLinkState none = base;
    result.push_back({QStringLiteral("no_session"), none});

    ShareLinkState host = base;
    host.activeSession =
        linkOf(QStringLiteral("fri9x2"), SessionMode::Listen, QStringLiteral("Friday mix"));
    host.myRole = app::share_link::ShareRole::owner;
    host.connectionStatus = ShareConnectionStatus::connected;
    host.sharedPlaybackStatus = SharedPlaybackUiStatus::synced;
    result.push_back({QStringLiteral("host"), host});

    // Keeps the host's session, "Friday mix" in Listen mode, and changes the role and both
    // statuses. It is the one state with a playback error text.
    ShareLinkState listener = host;
    listener.myRole = app::share_link::ShareRole::listener;
    listener.connectionStatus = ShareConnectionStatus::reconnecting;
    listener.sharedPlaybackStatus = SharedPlaybackUiStatus::recovering;
    listener.sharedPlaybackError = QStringLiteral("The host did not answer in time.");
    result.push_back({QStringLiteral("listener"), listener});

    // Copied from host and not from listener, so the connection stays connected and no error text
    // is carried over.
    ShareLinkState controller = host;
    controller.activeSession =
        linkOf(QStringLiteral("ctl7aa"), SessionMode::Control, QStringLiteral("Kitchen speaker"));
    controller.myRole = app::share_link::ShareRole::controller;
    controller.sharedPlaybackStatus = SharedPlaybackUiStatus::commandPending;
    result.push_back({QStringLiteral("controller"), controller});

    ShareLinkState loading = base;
    loading.isLoading = true;
    result.push_back({QStringLiteral("loading"), loading});

    // Differs from "no_session" in the links alone: the state pushed below is base itself. The
    // buttons therefore get the same state under both names, and only the sheet is handed the past
    // connection.
    app::share_link::ShareLinksState reconnect;
    ConnectionHistoryItem item;
    item.shortId = QStringLiteral("eve123");
    item.linkName = QStringLiteral("Evening with Anna");
    item.role = SessionRole::Controller;
    item.canReconnect = true;
    item.connectedAt = Timestamp::parseIso(QStringLiteral("2026-03-05T09:07:00Z"));
    reconnect.connectionHistory =
        app::share_link::connectionHistoryViews(std::vector<ConnectionHistoryItem>{item});
    result.push_back({QStringLiteral("quick_reconnect"), base, reconnect});

    app::share_link::ShareLinksState links;
    links.myLinks = app::share_link::shareLinkViews(std::vector<ShareLink>{
        linkOf(QStringLiteral("c1"), SessionMode::Control, QStringLiteral("Living room")),
        linkOf(QStringLiteral("c2"), SessionMode::Control, QStringLiteral("Party")),
        linkOf(QStringLiteral("l1"), SessionMode::Listen, QStringLiteral("Road trip"))});
    result.push_back({QStringLiteral("existing_links"), base, links});
    return result;
}

class SharePlaybackScreenshotsTest : public ::testing::Test {
protected:
    // The motion setting is shared by the whole process and other tests here turn reduced motion
    // on, so it is set again before each test. A failed start of the rig ends SetUp with a fatal
    // failure, and the test body does not run.
    void SetUp() override {
        ui::MotionSettings::shared().setReduceMotion(false);
        ASSERT_TRUE(rig.started);
        rig.makeBloc();
        // The widgets take a shared_ptr, but the rig keeps the ownership. The empty deleter lets
        // the last copy go without deleting the bloc a second time.
        bloc = std::shared_ptr<app::share_link::ShareLinkBloc>(
            rig.bloc.get(), [](app::share_link::ShareLinkBloc *) {});
    }

    // Moves the virtual clock by 10 x 100 = 1000 ms in small steps. Deferred deletions are
    // delivered after each step, since no event loop runs here that would do it.
    void settle() {
        for (int i = 0; i < 10; ++i) {
            scheduler.advance(100);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The order of these members matters: ui, host and rig are each built from members declared
    // above them, and destruction runs the other way round.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    playback::host_fixture::CurrentPlayHostEnd host{scheduler};
    app::share_link::rig::ShareLinkBlocRig rig{scheduler, host.appEnd};
    std::shared_ptr<app::share_link::ShareLinkBloc> bloc;
};

TEST_F(SharePlaybackScreenshotsTest, Screenshots) {
    // Without the typeface the shots would show another font, so the test is skipped, not failed.
    if (!test::appTypefaceInstalled()) {
        GTEST_SKIP() << "the app's typeface is not installed";
    }
    int saved = 0;
    // Taken once, before the loops, so all variants show the same states.
    const auto all = states(rig.bloc->state());
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        // Set before the page is built, because the page's palette below copies a colour out of
        // the current theme.
        theme.setBrightness(brightness);
        for (const int width : {599, 1024}) {
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                const QString suffix =
                    QStringLiteral("%1_%2_%3")
                        .arg(brightness == ui::theme::Brightness::dark ? QStringLiteral("dark")
                                                                       : QStringLiteral("light"))
                        .arg(width)
                        .arg(direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                          : QStringLiteral("ltr"));
                // Lives for one variant. Leaving the scope deletes the page with its child
                // widgets, so the next variant starts with new ones.
                QWidget page;
                page.setLayoutDirection(direction);
                // Locale and layout direction are separate settings in Qt. A shot with the suffix
                // "rtl" is mirrored and also formatted for ru_RU.
                page.setLocale(QLocale(direction == Qt::RightToLeft ? QStringLiteral("ru_RU")
                                                                    : QStringLiteral("en_US")));
                page.setAutoFillBackground(true);
                QPalette palette = page.palette();
                palette.setColor(QPalette::Window, theme.theme().scaffoldBackground);
                page.setPalette(palette);
                page.resize(width, 900);
                auto *column = new QVBoxLayout(&page);
                auto *buttons = new QWidget(&page);
                auto *row = new QHBoxLayout(buttons);
                SharePlaybackActions actions;
                // Plain pointers for rendering later; the buttons belong to their parent widget.
                std::vector<SharePlaybackButton *> shown;
                for (const SharePlaybackButtonOptions &options :
                     {SharePlaybackButtonOptions{},
                      SharePlaybackButtonOptions{.dense = true, .key = QStringLiteral("dense")},
                      SharePlaybackButtonOptions{.showSessionLabel = true,
                      .key = QStringLiteral("labelled")}}) {
                    auto *button = new SharePlaybackButton(ui, bloc, actions, options, buttons);
                    row->addWidget(button);
                    shown.push_back(button);
                }
                row->addStretch(1);
                column->addWidget(buttons);
                column->addStretch(1);
                page.show();

                // The buttons in each state, one shot per state.
                for (const auto &[name, state, links] : all) {
                    // The three forms share one shot, so all of them get the state before the
                    // clock is moved.
                    for (SharePlaybackButton *button : shown) {
                        button->render(state);
                    }
                    settle();
                    ASSERT_FALSE(
                        test::saveScreenshot(*buttons, QStringLiteral("share_link/button_") + name +
                                                           QStringLiteral("_") + suffix)
                            .isEmpty());
                    ++saved;
                }

                // The sheet over the page, in each state.
                components::sheet::BottomSheetOptions options;
                options.heightFraction = 0.9;
                // Filled in by the builder callback, which captures it by reference. It is checked
                // only after settling, so the check does not depend on the moment the builder
                // runs.
                SharePlaybackSheet *sheet = nullptr;
                auto *bottom = new components::sheet::BottomSheet(
                    buttons, ui, options, [&](components::sheet::BottomSheet &) -> QWidget * {
                        sheet = new SharePlaybackSheet(ui, bloc, actions, {}, buttons);
                        return sheet;
                    });
                settle();
                ASSERT_NE(sheet, nullptr);
                for (const auto &[name, state, links] : all) {
                    // One sheet goes through all the states, so each render has to replace what
                    // the last one left, such as the listener's error text before the controller's
                    // shot.
                    sheet->render(state, links);
                    settle();
                    ASSERT_FALSE(test::saveScreenshot(page, QStringLiteral("share_link/sheet_") +
                                                                name + QStringLiteral("_") + suffix)
                                     .isEmpty());
                    ++saved;
                }
                // The sheet has to be gone before the chooser opens, since the chooser's shot
                // takes in the whole page.
                bottom->dismiss();
                settle();

                // The link chooser.
                openExistingLinksSheet(
                    buttons, ui,
                    app::share_link::shareLinkViews(
                        {linkOf(QStringLiteral("c1"), SessionMode::Control,
                                QStringLiteral("Living room")),
                         linkOf(QStringLiteral("c2"), SessionMode::Control,
                                QStringLiteral("A very long invitation name that does not fit"))}),
                    app::share_link::ShareLinkMode::control, QStringLiteral("lirva.app"), {}, {});
                settle();
                ASSERT_FALSE(
                    test::saveScreenshot(page, QStringLiteral("share_link/chooser_") + suffix)
                        .isEmpty());
                ++saved;
                // The chooser was opened through a function that hands back nothing used here, so
                // it is found among the page's children.
                for (auto *open : page.findChildren<components::sheet::BottomSheet *>()) {
                    open->dismiss();
                }
                settle();
            }
        }
    }
    // 2 themes x 2 widths x 2 directions make 8 variants, each with 7 button shots, 7 sheet shots
    // and 1 chooser: 120 in all. A new entry in states() raises both sevens.
    EXPECT_EQ(saved, 8 * (7 + 7 + 1));
}

} // namespace playback_screenshots_test
} // namespace lirva::app::screens::share_link
