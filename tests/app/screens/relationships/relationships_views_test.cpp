// What the relationships content, its cards and the invitation dialogs
// show for given inputs, and which action each control runs.
#include "app/screens/relationships/relationship_cards.h"
#include "app/screens/relationships/relationship_invite_dialogs.h"
#include "app/screens/relationships/relationships_content.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/screens/relationships/relationships_samples.h"
#include "tests/support/run_task.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::screens::relationships {
namespace relationships_views_test {

using app::share_link::RelationshipInviteStatus;
using app::share_link::RelationshipKind;
using namespace relationships_samples;

// Clicks the middle of a control as a user would. The fatal checks leave only this function, not
// the calling test, so after a failed press the test goes on and its later checks may fail as
// well.
void press(QWidget *control) {
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isEnabled());
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
    // Views a press replaced show on the next turn of the loop.
    QCoreApplication::processEvents();
}

// Every label's text under `root`, in creation order.
QStringList textsOf(const QWidget *root) {
    // `root` must not be null. While `root` is visible, hidden labels are left out, so texts of
    // views that a render has replaced don't count. When `root` itself is not visible, all its
    // labels are taken, because visibility then says nothing about them.
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root->window()) || !root->isVisible()) {
            texts << label->text();
        }
    }
    return texts;
}

// Holds one window per test, with the content placed in its column. The recorded actions append a
// line to `log` instead of doing anything, so a test can compare both which actions ran and in
// what order.
class RelationshipsViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::MotionSettings::shared().setReduceMotion(true);
        // The tests compare English texts, so the locale is fixed here instead of being taken from
        // the machine. Child widgets inherit it from the window.
        window.setLocale(QLocale(QStringLiteral("en_US")));
        window.resize(900, 1400);
        column = new QVBoxLayout(&window);
    }

    // The content in the window, rendered with `inputs`.
    RelationshipsContent *content(const RelationshipsContentInputs &inputs) {
        // The view belongs to the window. A test that calls this more than once deletes the
        // earlier view first, or `find` could return a control of the old one.
        auto *view = new RelationshipsContent(ui, recordingActions(), &window);
        column->addWidget(view);
        view->render(inputs);
        window.show();
        // Lets the shown window handle its pending events, so that visibility and layout are
        // settled before a test looks for controls.
        QCoreApplication::processEvents();
        return view;
    }

    // Each entry is a word for the action followed by its ids, such as "connect r-1 d-track". The
    // actions hold `this`, so they must not run after the fixture is gone.
    RelationshipsContentActions recordingActions() {
        RelationshipsContentActions actions;
        actions.onRefresh = [this]() { log << QStringLiteral("refresh"); };
        actions.onInvite = [this]() { log << QStringLiteral("invite"); };
        actions.onEnterCode = [this]() { log << QStringLiteral("enter code"); };
        actions.onSignIn = [this]() { log << QStringLiteral("sign in"); };
        actions.onLoadLibrary = [this](const QString &id) {
            log << QStringLiteral("library ") + id;
        };
        actions.onConnectDevice = [this](const QString &relationshipId, const QString &deviceId) {
            log << QStringLiteral("connect ") + relationshipId + QLatin1Char(' ') + deviceId;
        };
        actions.onRemove = [this](const QString &id) { log << QStringLiteral("remove ") + id; };
        actions.onDowngrade = [this](const QString &id) {
            log << QStringLiteral("downgrade ") + id;
        };
        actions.onRevokeInvite = [this](const QString &id) {
            log << QStringLiteral("revoke ") + id;
        };
        return actions;
    }

    // The shown control of that key: views replaced by a render are hidden
    // until they are deleted after the event.
    template <typename T = QWidget>
    T *find(const QString &key) {
        // Returns the first match that would be visible with the window shown, or null. Null
        // therefore means "absent or hidden", which is what the tests expect of a control that
        // should not be offered.
        for (T *widget : window.findChildren<T *>(key)) {
            if (widget->isVisibleTo(&window)) {
                return widget;
            }
        }
        return nullptr;
    }

    // `ui` refers to the theme and the scheduler, and the views in the window are built with it.
    // Members are destroyed in reverse order, so this order keeps all three alive until the window
    // and its views are gone.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    QWidget window;
    QVBoxLayout *column = nullptr;
    QStringList log;
};

// Each case renders a new view and checks both what must show and what must not. The states
// exclude each other in part: loading replaces the body only while there are no cards, and
// otherwise just adds the reloading mark above them.
TEST_F(RelationshipsViewsTest, TheBodyFollowsTheState) {
    struct Case {
        const char *name;
        RelationshipsContentInputs inputs;
        QStringList shown;
        QStringList hidden;
    };
    // Removing the relationships matters: with cards present, the same flag leads to the reloading
    // state of the next case.
    RelationshipsContentInputs loadingEmpty = familyInputs();
    loadingEmpty.relationships.clear();
    loadingEmpty.loading = true;
    RelationshipsContentInputs reloading = familyInputs();
    reloading.loading = true;
    RelationshipsContentInputs signIn = familyInputs();
    signIn.accountRequired = true;
    // The error is set on purpose: the sign-in panel takes the place of the separate error view,
    // the cards and the add button, so "relationships_error" must stay away.
    signIn.error = QStringLiteral("Couldn’t sign in with Apple. Please try again.");
    RelationshipsContentInputs empty = familyInputs();
    // A friend alone does not fill the family section, so the empty panel shows there and the
    // friend's card does not.
    empty.relationships = {friendOf(QStringLiteral("r-2"), QStringLiteral("Sam Ortiz"))};
    RelationshipsContentInputs failed = familyInputs();
    failed.error = QStringLiteral("The requested data is no longer available.");
    const std::vector<Case> cases{
        {"loading with nothing yet",
         loadingEmpty,
         {QStringLiteral("relationships_loading")},
         {QStringLiteral("relationships_reloading"), QStringLiteral("relationships_family_empty")}},
        {"reloading over cards",
         reloading,
         {QStringLiteral("relationships_reloading"), QStringLiteral("family_card_r-1")},
         {QStringLiteral("relationships_loading")}},
        {"account required",
         signIn,
         {QStringLiteral("relationships_account_required"),
          QStringLiteral("relationships_sign_in")},
         {QStringLiteral("relationships_error"), QStringLiteral("family_card_r-1"),
          QStringLiteral("relationships_add")}},
        {"no family, only a friend",
         empty,
         {QStringLiteral("relationships_family_empty"), QStringLiteral("relationships_add"),
          QStringLiteral("relationships_enter_invite")},
         {QStringLiteral("friend_card_r-2")}},
        {"failed",
         failed,
         {QStringLiteral("relationships_error"), QStringLiteral("family_card_r-1")},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RelationshipsContent *view = content(c.inputs);
        for (const QString &key : c.shown) {
            EXPECT_NE(find(key), nullptr) << key.toStdString();
        }
        for (const QString &key : c.hidden) {
            EXPECT_EQ(find(key), nullptr) << key.toStdString();
        }
        // Deleting the view takes it out of the window and its layout, so the next case cannot
        // find controls of this one.
        delete view;
    }
}

TEST_F(RelationshipsViewsTest, SignInPanelRunsSignInAndIsBusyWhileSigningIn) {
    RelationshipsContentInputs inputs = familyInputs();
    inputs.accountRequired = true;
    RelationshipsContent *view = content(inputs);
    EXPECT_TRUE(textsOf(view).contains(QStringLiteral("Sign in to Lirva")));
    EXPECT_TRUE(textsOf(view).contains(
        QStringLiteral("Sign in to invite family and control shared devices.")));
    press(find(QStringLiteral("relationships_sign_in")));
    EXPECT_EQ(log, QStringList{QStringLiteral("sign in")});
    inputs.signingIn = true;
    // Renders into the same view, as a change of state would while the panel is open.
    view->render(inputs);
    QCoreApplication::processEvents();
    // Looked up again after the render, because a pointer from before it may belong to a view that
    // has been replaced.
    auto *button = find(QStringLiteral("relationships_sign_in"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(textsOf(view).contains(QStringLiteral("Signing in…")));
}

// A family member is listed under both family and friends: r-1 appears in each, while the plain
// friend r-2 appears only under friends. The expected lists also fix the order of the cards.
TEST_F(RelationshipsViewsTest, EachSectionListsItsOwnItems) {
    RelationshipsContentInputs inputs = familyInputs();
    inputs.relationships.push_back(friendOf(QStringLiteral("r-2"), QStringLiteral("Sam Ortiz")));
    app::share_link::RelationshipView kindless =
        friendOf(QStringLiteral("r-3"), QStringLiteral("Kim"));
    // A relationship without a kind belongs to no section, so r-3 is missing from all the expected
    // lists.
    kindless.kind.reset();
    inputs.relationships.push_back(kindless);
    inputs.invites = {inviteOf(QStringLiteral("i-1"), RelationshipKind::Friend,
                               RelationshipInviteStatus::Pending)};
    struct Case {
        RelationshipsSection section;
        QStringList cards;
    };
    const std::vector<Case> cases{
        {RelationshipsSection::family, {QStringLiteral("family_card_r-1")}},
        {RelationshipsSection::friends,
         {QStringLiteral("friend_card_r-1"), QStringLiteral("friend_card_r-2")}},
        {RelationshipsSection::requests, {QStringLiteral("invite_card_i-1")}}};
    for (const Case &c : cases) {
        inputs.section = c.section;
        RelationshipsContent *view = content(inputs);
        QStringList cards;
        // Matches names that start with one of the three card prefixes. "family_card_r-1" counts,
        // while parts inside a card such as "family_device_d-1" do not.
        static const QRegularExpression card(QStringLiteral("^(family|friend|invite)_card_"));
        for (const QWidget *widget : view->findChildren<QWidget *>()) {
            if (card.match(widget->objectName()).hasMatch() && widget->isVisibleTo(&window)) {
                cards << widget->objectName();
            }
        }
        EXPECT_EQ(cards, c.cards);
        delete view;
    }
}

// With items, the intro carries the add, enter and refresh buttons. Without items, the first two
// move to the empty panel, so they are not offered twice.
TEST_F(RelationshipsViewsTest, TheIntroOffersItsActionsOnlyOverItems) {
    RelationshipsContent *view = content(familyInputs());
    press(find(QStringLiteral("relationships_add")));
    press(find(QStringLiteral("relationships_enter_invite")));
    press(find(QStringLiteral("relationships_refresh")));
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(log, (QStringList{QStringLiteral("invite"), QStringLiteral("enter code"),
                                QStringLiteral("refresh")}));
    EXPECT_TRUE(textsOf(view).contains(QStringLiteral("Invite family")));
    RelationshipsContentInputs none = familyInputs();
    // Both are needed for the empty panel: no items, and no load still running that could bring
    // some.
    none.relationships.clear();
    none.loading = false;
    view->render(none);
    QCoreApplication::processEvents();
    // The empty panel's own buttons; the intro keeps only its refresh.
    auto *intro = find(QStringLiteral("relationships_intro"));
    ASSERT_NE(intro, nullptr);
    // Searches inside the intro only, because the empty panel has a button with the same name that
    // `find` would return.
    EXPECT_EQ(intro->findChild<QWidget *>(QStringLiteral("relationships_add")), nullptr);
    EXPECT_NE(intro->findChild<QWidget *>(QStringLiteral("relationships_refresh")), nullptr);
    EXPECT_TRUE(textsOf(view).contains(QStringLiteral("Create invitation")));
}

// Pins the exact limit from both sides: at 680 pixels the actions sit beside the title, at 679
// they do not.
TEST_F(RelationshipsViewsTest, TheIntroActionsJoinTheTitleRowFrom680Pixels) {
    for (const auto &[width, beside] : {std::pair{680, true}, std::pair{679, false}}) {
        QWidget host;
        host.setLocale(QLocale(QStringLiteral("en_US")));
        auto *intro = new RelationshipsIntro(ui, RelationshipsSection::friends, true, {}, &host);
        host.show();
        // The host has no layout, so the intro keeps exactly the width given here.
        intro->resize(width, 200);
        QCoreApplication::processEvents();
        EXPECT_EQ(intro->actionsBesideTitle(), beside) << width;
    }
}

TEST_F(RelationshipsViewsTest, DeviceRowsSayWhatPlaysAndWhetherTheyCanBeControlled) {
    RelationshipsContentInputs inputs = familyInputs();
    // Each device stands for one rule. An unknown online state counts as offline, and a blank
    // title falls back to "Online" even though "Nobody" is given with it. A busy device keeps its
    // "Online" text but cannot be connected.
    inputs.familyDevices[QStringLiteral("r-1")] = {
        deviceOf(QStringLiteral("d-away"), QStringLiteral("Old laptop"), std::nullopt, {}, {}),
        deviceOf(QStringLiteral("d-track"), QStringLiteral(""), true, QStringLiteral("Morning"),
                 QStringLiteral("")),
        deviceOf(QStringLiteral("d-artist"), QStringLiteral("Kitchen"), true, QStringLiteral(" "),
                 QStringLiteral("Nobody")),
        deviceOf(QStringLiteral("d-busy"), QStringLiteral("Den"), true, {}, {}),
        deviceOf(QStringLiteral("d-mine"), QStringLiteral("Desk"), true, {}, {})};
    // Devices are marked busy under "device:" plus their id, unlike relationships and invitations,
    // which use the bare id.
    inputs.busyIds = {QStringLiteral("device:d-busy"), QStringLiteral("device:d-mine")};
    inputs.activeFamilyRelationshipId = QStringLiteral("r-1");
    inputs.activeFamilyDeviceId = QStringLiteral("d-mine");
    content(inputs);
    struct Row {
        const char *key;
        QStringList texts;
        bool enabled;
    };
    // d-mine is left out, since it has no connect control to check and is looked at separately
    // below.
    const std::vector<Row> rows{
        {"d-away", {QStringLiteral("Old laptop"), QStringLiteral("Offline")}, false},
        {"d-track", {QStringLiteral("Lirva device"), QStringLiteral("Morning")}, true},
        {"d-artist", {QStringLiteral("Kitchen"), QStringLiteral("Online")}, true},
        {"d-busy", {QStringLiteral("Den"), QStringLiteral("Online")}, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        const QString key = QString::fromLatin1(row.key);
        auto *device = find(QStringLiteral("family_device_") + key);
        ASSERT_NE(device, nullptr);
        const QStringList texts = textsOf(device);
        // Only the first two labels are compared, the name and the state line. Labels after them,
        // such as those of the control, are not part of this check.
        EXPECT_EQ(texts.mid(0, 2), row.texts);
        auto *control = find(QStringLiteral("family_connect_") + key);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->isEnabled(), row.enabled);
    }
    // This computer's own device shows "Controlling", even while busy.
    EXPECT_EQ(find(QStringLiteral("family_connect_d-mine")), nullptr);
    ASSERT_NE(find(QStringLiteral("family_controlling_d-mine")), nullptr);
    EXPECT_TRUE(textsOf(find(QStringLiteral("family_controlling_d-mine")))
                    .contains(QStringLiteral("Controlling")));
    // The action gets the relationship id as well as the device id, so the log reads "connect r-1
    // d-track".
    press(find(QStringLiteral("family_connect_d-track")));
    EXPECT_EQ(log, QStringList{QStringLiteral("connect r-1 d-track")});
}

TEST_F(RelationshipsViewsTest, AFamilyMemberWithoutDevicesSaysSoAndItsMenuChanges) {
    // The sample inputs give r-1 no devices, which is why the card shows its note instead of rows.
    content(familyInputs());
    EXPECT_NE(find(QStringLiteral("family_no_devices")), nullptr);
    auto *card = find<FamilyCard>(QStringLiteral("family_card_r-1"));
    ASSERT_NE(card, nullptr);
    // Choosing an entry directly avoids opening the popup menu. The recorded actions change no
    // inputs, so the same card can be used for both choices.
    card->chooseMenuEntry(QStringLiteral("downgrade"));
    card->chooseMenuEntry(QStringLiteral("remove"));
    EXPECT_EQ(log, (QStringList{QStringLiteral("downgrade r-1"), QStringLiteral("remove r-1")}));
    EXPECT_TRUE(find(QStringLiteral("family_menu_r-1"))->isEnabled());
}

// Only a pending invitation that is not busy has a revoke control. A missing status reads
// "Expired", an accepted one names who accepted it, and a pending one reads "Active".
TEST_F(RelationshipsViewsTest, InvitationCardsShowStatusAndRevokeOnlyActiveOnes) {
    RelationshipsContentInputs inputs = familyInputs();
    inputs.section = RelationshipsSection::requests;
    app::share_link::RelationshipInviteView noStatus =
        inviteOf(QStringLiteral("i-none"), RelationshipKind::Friend, std::nullopt);
    app::share_link::RelationshipInviteView accepted = inviteOf(
        QStringLiteral("i-ok"), RelationshipKind::Family, RelationshipInviteStatus::Accepted);
    // The spaces around the name are deliberate: the expected status "Accepted · Dana" shows that
    // it is trimmed.
    accepted.redeemedBy = app::share_link::RelationshipPersonView{QStringLiteral(" Dana ")};
    inputs.invites = {noStatus, accepted,
                      inviteOf(QStringLiteral("i-open"), RelationshipKind::Friend,
                               RelationshipInviteStatus::Pending),
                      inviteOf(QStringLiteral("i-busy"), RelationshipKind::Friend,
                               RelationshipInviteStatus::Pending)};
    inputs.busyIds = {QStringLiteral("i-busy")};
    content(inputs);
    EXPECT_EQ(find<QLabel>(QStringLiteral("invite_status_i-none"))->text(),
              QStringLiteral("Expired"));
    EXPECT_EQ(find(QStringLiteral("relationship_revoke_i-none")), nullptr);
    EXPECT_EQ(find<QLabel>(QStringLiteral("invite_status_i-ok"))->text(),
              QStringLiteral("Accepted · Dana"));
    EXPECT_TRUE(textsOf(find(QStringLiteral("invite_card_i-ok")))
                    .contains(QStringLiteral("Family invitation")));
    EXPECT_EQ(find<QLabel>(QStringLiteral("invite_status_i-open"))->text(),
              QStringLiteral("Active"));
    // While a revoke is under way the control is gone altogether, not merely disabled, so it
    // cannot be pressed twice.
    EXPECT_EQ(find(QStringLiteral("relationship_revoke_i-busy")), nullptr);
    press(find(QStringLiteral("relationship_revoke_i-open")));
    EXPECT_EQ(log, QStringList{QStringLiteral("revoke i-open")});
}

// Follows one card through its life: opening asks for the library, the next render fills it in,
// and closing hides it again without another request.
TEST_F(RelationshipsViewsTest, AFriendCardOpensOntoTheLibrary) {
    RelationshipsContentInputs inputs = familyInputs();
    inputs.section = RelationshipsSection::friends;
    RelationshipsContent *view = content(inputs);
    EXPECT_TRUE(textsOf(find(QStringLiteral("friend_card_r-1")))
                    .contains(QStringLiteral("Family · likes and playlists")));
    press(find(QStringLiteral("friend_expand_r-1")));
    QCoreApplication::processEvents();
    // No library for r-1 was in the inputs, so opening the card asks for it exactly once.
    EXPECT_EQ(log, QStringList{QStringLiteral("library r-1")});
    FriendLibraryView library;
    library.playlists = {playlistOf(QStringLiteral(""), 3)};
    library.likes = {likeOf(QStringLiteral("USRC17607839"), QStringLiteral(" "))};
    inputs.libraries[QStringLiteral("r-1")] = library;
    // The card was opened before this render and its lists are expected straight after it, so a
    // render must keep open cards open.
    view->render(inputs);
    QCoreApplication::processEvents();
    const QStringList playlists = textsOf(find(QStringLiteral("friend_library_playlists")));
    EXPECT_EQ(playlists, (QStringList{QStringLiteral("Playlists"), QStringLiteral("Playlist"),
                                      QStringLiteral("3 tracks")}));
    const QStringList likes = textsOf(find(QStringLiteral("friend_library_likes")));
    // The like's second value is blank, so its first one is shown instead.
    EXPECT_EQ(likes, (QStringList{QStringLiteral("Recent likes"), QStringLiteral("USRC17607839")}));
    // Removing from the friends section; collapsing loads nothing.
    press(find(QStringLiteral("friend_remove_r-1")));
    press(find(QStringLiteral("friend_expand_r-1")));
    QCoreApplication::processEvents();
    // The removal was only recorded, so the card was still there to be closed. The log has one
    // "library" entry, which shows that closing asked for nothing.
    EXPECT_EQ(log, (QStringList{QStringLiteral("library r-1"), QStringLiteral("remove r-1")}));
    EXPECT_EQ(find(QStringLiteral("friend_library_playlists")), nullptr);
}

TEST_F(RelationshipsViewsTest, RussianLibraryCountsAndFailedLibrary) {
    // Must come before the content is built, so that the views inherit the Russian locale from the
    // start.
    window.setLocale(QLocale(QStringLiteral("ru_RU")));
    RelationshipsContentInputs inputs = familyInputs();
    inputs.section = RelationshipsSection::friends;
    FriendLibraryView library;
    library.playlists = {playlistOf(QStringLiteral("Дорога"), 3)};
    inputs.libraries[QStringLiteral("r-1")] = library;
    FriendLibraryView failed;
    failed.error = QStringLiteral("Запрошенные данные больше недоступны.");
    inputs.relationships.push_back(friendOf(QStringLiteral("r-2"), QStringLiteral("Sam")));
    inputs.libraries[QStringLiteral("r-2")] = failed;
    RelationshipsContent *view = content(inputs);
    // Both cards are open at once: r-1 gives the counted playlist and r-2 the error, each from its
    // own library entry.
    press(find(QStringLiteral("friend_expand_r-1")));
    press(find(QStringLiteral("friend_expand_r-2")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(textsOf(view).contains(QStringLiteral("3 треков")));
    EXPECT_TRUE(textsOf(view).contains(QStringLiteral("Семья · лайки и плейлисты")));
    EXPECT_EQ(find<QLabel>(QStringLiteral("friend_library_error"))->text(), failed.error);
}

TEST_F(RelationshipsViewsTest, TheComposerEndsWithTheChosenKindOrNothing) {
    // No content is rendered here, so the window that hosts the dialog has to be shown by hand.
    window.show();
    struct Case {
        const char *name;
        std::function<void()> act;
        std::optional<RelationshipKind> expected;
    };
    // The dialog starts with the friend kind chosen. It can end in four ways: create at once,
    // switch and create, cancel, or a click outside, and the last two give no kind.
    const std::vector<Case> cases{
        {"create as preselected",
         [this]() { press(find(QStringLiteral("relationship_create_invite"))); },
         RelationshipKind::Friend},
        {"switch to family, then create",
         [this]() {
             press(find(QStringLiteral("relationship_invite_kind_family")));
             QCoreApplication::processEvents();
             EXPECT_TRUE(textsOf(find(QStringLiteral("relationship_invite_composer")))
                             .contains(QStringLiteral(
                                 "Devices and playback control, plus likes and playlists.")));
             press(find(QStringLiteral("relationship_create_invite")));
         },
         RelationshipKind::Family},
        {"cancel", [this]() { press(find(QStringLiteral("relationship_invite_cancel"))); },
         std::nullopt},
        {"click beside the dialog",
         [this]() {
             QWidget *modal = find(QStringLiteral("adaptive_modal_page_dialog"));
             ASSERT_NE(modal, nullptr);
             // The point (2, 2) lies in the corner of the modal page, away from the dialog in the
             // middle, so the click counts as one beside it.
             QTest::mouseClick(modal, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
         },
         std::nullopt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The outer optional says whether the dialog has ended, the inner one which kind was
        // chosen. A cancelled dialog thus gives a set outer value holding an empty inner one,
        // which differs from "still open".
        auto result = std::make_shared<std::optional<std::optional<RelationshipKind>>>();
        // A coroutine copies its parameters into its own frame but not a lambda's captures.
        // Everything is therefore passed as an argument, and the shared pointer stays valid even
        // if the test leaves early.
        auto run = [](QWidget *host, ui::UiContext context,
                      std::shared_ptr<std::optional<std::optional<RelationshipKind>>> into)
            -> QCoro::Task<void> {
            QCoro::Task<std::optional<RelationshipKind>> shown =
                showInviteComposer(host, context, RelationshipKind::Friend);
            *into = co_await std::move(shown);
        };
        utils::spawn(run(&window, ui, result));
        QCoreApplication::processEvents();
        EXPECT_TRUE(textsOf(find(QStringLiteral("relationship_invite_composer")))
                        .contains(QStringLiteral("Likes and playlists only — no device access.")));
        c.act();
        // This check must pass before the result is read, as `**result` needs the outer optional
        // to be set.
        ASSERT_TRUE(test::pumpUntil([&result]() { return result->has_value(); }));
        EXPECT_EQ(**result, c.expected);
        // Deletes the closed dialog now, since processing events alone may leave deferred
        // deletions waiting. Otherwise the next case could meet leftovers of this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(RelationshipsViewsTest, TheReadyInvitationCopiesAndSharesItsLinkUntilDone) {
    window.show();
    const QString url = QStringLiteral("https://lirva.app/invite/tok-1");
    InviteLinkActions actions;
    actions.onCopy = [this](const QString &link) { log << QStringLiteral("copy ") + link; };
    actions.onShare = [this](const QString &link) { log << QStringLiteral("share ") + link; };
    auto closed = std::make_shared<bool>(false);
    // As with the composer, everything is passed by value so that it lives in the coroutine's
    // frame while the dialog is open.
    auto run = [](QWidget *host, ui::UiContext context, QString link, InviteLinkActions wired,
                  std::shared_ptr<bool> done) -> QCoro::Task<void> {
        QCoro::Task<void> shown = showInviteLink(host, context, std::move(link),
                                                 RelationshipKind::Family, std::move(wired));
        co_await std::move(shown);
        *done = true;
    };
    utils::spawn(run(&window, ui, url, actions, closed));
    QCoreApplication::processEvents();
    EXPECT_EQ(find<QLabel>(QStringLiteral("relationship_invite_url"))->text(), url);
    EXPECT_TRUE(textsOf(find(QStringLiteral("relationship_invite_ready")))
                    .contains(QStringLiteral("The recipient will be able to control your devices "
                                             "and view your library.")));
    press(find(QStringLiteral("relationship_invite_copy")));
    press(find(QStringLiteral("relationship_invite_share")));
    QCoreApplication::processEvents();
    // Copying and sharing leave the dialog open, so the link can be used more than once; only the
    // done button ends the wait.
    EXPECT_FALSE(*closed);
    EXPECT_EQ(log, (QStringList{QStringLiteral("copy ") + url, QStringLiteral("share ") + url}));
    press(find(QStringLiteral("relationship_invite_done")));
    ASSERT_TRUE(test::pumpUntil([closed]() { return *closed; }));
}

TEST_F(RelationshipsViewsTest, OnThisDesktopCopyAndSharePutTheLinkAloneOnTheClipboard) {
    const InviteLinkActions actions = clipboardInviteLinkActions();
    actions.onCopy(QStringLiteral("https://lirva.app/invite/copy-1"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("https://lirva.app/invite/copy-1"));
    // No share sheet here, and never a mail link: the link goes to the clipboard.
    actions.onShare(QStringLiteral("https://lirva.app/invite/share-2"));
    // The link differs from the copied one, so this cannot pass on text left behind by `onCopy`.
    // Comparing the whole text also shows that nothing is added around the link.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("https://lirva.app/invite/share-2"));
}

} // namespace relationships_views_test
} // namespace lirva::app::screens::relationships
