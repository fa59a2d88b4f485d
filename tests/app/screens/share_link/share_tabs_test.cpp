// The share-links tabs: which actions an invitation card offers and when,
// the past connections' texts and reconnect buttons, the session tab's
// parts, and, against the real bloc and the fake backend, that the cards'
// actions reach the backend and that a failed load shows its error with a
// retry that loads again.
#include "api/models/connection_history_item.h"
#include "api/models/share_link.h"
#include "api/models/share_local_playback_mode.h"
#include "api/models/shared_connection.h"
#include "app/components/kit_button.h"
#include "app/components/segmented_control.h"
#include "app/components/sheet/bottom_sheet.h"
#include "app/components/state_panels.h"
#include "app/playback/current_play_manager.h"
#include "app/screens/share_link/connection_history_views.h"
#include "app/screens/share_link/link_card.h"
#include "app/screens/share_link/my_links_tab.h"
#include "app/screens/share_link/session_tab_components.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/screens/share_link/share_tabs_binding.h"
#include "app/share_link/links/share_link_links_events.h"
#include "app/share_link/views/history_views.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/contrast.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "tests/app/playback/current_play_host_fixture.h"
#include "tests/app/share_link/share_link_bloc_rig.h"

#include <QtCore/QLocale>
#include <QtGui/QAccessible>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::screens::share_link {
// Named, not anonymous: the test files of this folder build as one unit.
namespace share_tabs_test {

using api::models::ConnectionHistoryItem;
using api::models::SessionMode;
using api::models::SessionRole;
using api::models::ShareLink;
using api::models::ShareLocalPlaybackMode;
using api::models::Timestamp;
using app::playback::ControllerMode;
using app::share_link::ConnectionHistoryView;
using app::share_link::ShareJoinMode;
using app::share_link::ShareLinkState;
using Json = nlohmann::ordered_json;

// As the pages get it: the wire link converted.
app::share_link::ShareLinkView invitation(const QString &shortId, SessionMode mode,
                                          std::optional<QString> name, bool revoked = false) {
    // The time is half an hour before midnight UTC on purpose for the date checks: the cards must
    // read 05.03.2026, while a conversion to a zone one hour ahead would give 06.03.2026.
    ShareLink link;
    link.shortId = shortId;
    link.mode = mode;
    link.name = std::move(name);
    link.isRevoked = revoked;
    link.createdAt = Timestamp::parseIso(QStringLiteral("2026-03-05T23:30:00Z"));
    return app::share_link::shareLinkView(link);
}

// Clicks the centre as a user would, on disabled controls too, where the click must have no
// effect. The assertion leaves only this helper when the control is missing; the calling test goes
// on.
void press(QWidget *control) {
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

// The one control of that key that is shown (a card builds its actions in a
// compact and a wide form and shows one).
template <typename T = QWidget>
T *shown(const QWidget *root, const QString &key) {
    for (T *child : root->findChildren<T *>(key)) {
        // isVisibleTo() asks whether the child or a parent below the window was hidden, and does
        // not depend on the window itself being on screen.
        if (child->isVisibleTo(root->window())) {
            return child;
        }
    }
    return nullptr;
}

// Lets tests pass plain literals as keys; it converts the key and hands over to the overload
// above.
template <typename T = QWidget>
T *shown(const QWidget *root, const char *key) {
    return shown<T>(root, QString::fromLatin1(key));
}

// False for a control that is missing, hidden, disabled or not tappable. A false result therefore
// does not prove absence; tests that need that compare shown() with nullptr.
bool offers(const QWidget *root, const char *key) {
    auto *action = shown<components::AppleInteractiveSurface>(root, key);
    return action != nullptr && action->isEnabled() && action->isTappable();
}

// Base of the view tests: a real window with a column, driven by a virtual clock. Tests put a view
// in with add(), render inputs into it and call settle() before they look at the result.
class ShareTabsViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::MotionSettings::shared().setReduceMotion(true);
        window.resize(700, 900);
        column = new QVBoxLayout(&window);
        column->setAlignment(Qt::AlignTop);
        window.show();
    }
    // Advances 5 x 100 = 500 ms of virtual time. Each round first fires the timers that are due,
    // then carries out deferred deletions, then handles the events left over. The deletions are
    // sent explicitly because processEvents() does not deliver those posted outside an event loop,
    // and replaced widgets could still be found by name.
    void settle() {
        for (int i = 0; i < 5; ++i) {
            scheduler.advance(100);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    template <typename T>
    T *add(T *view) {
        // The layout makes the view a child of the window, which from then on owns it. A child
        // added to a window that is already visible stays hidden until show() is called.
        column->addWidget(view);
        view->show();
        // settle() is not virtual, so this is the version of this class even in ShareTabsBlocTest,
        // which has its own. The tests there add their view before they ask for a load.
        settle();
        return view;
    }

    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    // Declared after theme, scheduler and ui, so the window and its views are destroyed before the
    // objects they were built with.
    QWidget window;
    QVBoxLayout *column = nullptr;
};

// ---------- invitations ----------

MyLinksTabActions everyAction(QStringList &calls) {
    // Each callback writes one line to the caller's list, such as "join abc remote" or "rename
    // abc=Mix 2". The list is held by reference and has to exist whenever a callback fires.
    MyLinksTabActions actions;
    actions.onRevoke = [&calls](const QString &id) { calls << QStringLiteral("revoke ") + id; };
    actions.onRestore = [&calls](const QString &id) { calls << QStringLiteral("restore ") + id; };
    actions.onDelete = [&calls](const QString &id) { calls << QStringLiteral("delete ") + id; };
    actions.onRename = [&calls](const QString &id, const QString &name) {
        calls << QStringLiteral("rename ") + id + QLatin1Char('=') + name;
    };
    actions.onShowPlaybackHistory = [&calls](const QString &id) {
        calls << QStringLiteral("history ") + id;
    };
    actions.onJoin = [&calls](const QString &id, ShareJoinMode mode) {
        calls << QStringLiteral("join ") + id +
                     (mode == ShareJoinMode::remoteControl ? QStringLiteral(" remote")
                                                           : QStringLiteral(" listen"));
    };
    actions.onDisconnect = [&calls] { calls << QStringLiteral("disconnect"); };
    // Saves at once in place of opening a sheet, so a press on rename would end in a logged name
    // without any typing.
    actions.openRenameSheet = [](QWidget *, const QString &current,
                                 std::function<void(const QString &)> save) {
        save(current + QStringLiteral(" 2"));
    };
    return actions;
}

// revoked, active and canJoin are fed to the tab; the fields from badge on are what the card must
// then show. The cases are written without field names, so the order of the fields counts.
struct CardCase {
    const char *name;
    bool revoked;
    bool active;
    bool canJoin;
    const char *badge; // empty: none
    bool makeActive;
    bool disconnect;
    bool revoke;
    bool restore;
    bool struckName;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is mixed in.
// TestWithParam would bring in a second Test base.
class LinkCardCases
    : public ShareTabsViewTest
    , public ::testing::WithParamInterface<CardCase> {};

TEST_P(LinkCardCases, OfferWhatTheInvitationsStateAllows) {
    const CardCase &param = GetParam();
    QStringList calls;
    auto *tab = add(new MyLinksTab(ui, everyAction(calls)));
    MyLinksTabInputs inputs;
    inputs.links = std::vector<app::share_link::ShareLinkView>{invitation(
        QStringLiteral("abc"), SessionMode::Control, QStringLiteral("Mix"), param.revoked)};
    if (param.active) {
        inputs.activeShortId = QStringLiteral("abc");
    }
    inputs.canJoin = param.canJoin;
    inputs.webHost = QStringLiteral("lirva.app");
    tab->render(inputs);
    settle();
    // Checked as an assertion, because front() on an empty list is undefined.
    ASSERT_EQ(tab->cards().size(), 1U);
    LinkCard *card = tab->cards().front();
    // The object name is a fixed prefix plus the short id. Another test below cuts the id back out
    // of it.
    EXPECT_EQ(card->objectName(), QStringLiteral("share_link_card_abc"));
    EXPECT_EQ(card->address(), QStringLiteral("https://lirva.app/share/abc"));
    auto *badge = card->findChild<QLabel *>(QStringLiteral("share_link_card_badge"));
    if (std::string(param.badge).empty()) {
        // Without a badge text there must be no label at all, not just an empty or hidden one.
        EXPECT_EQ(badge, nullptr);
    } else {
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->text(), QString::fromUtf8(param.badge));
    }
    EXPECT_EQ(offers(card, "share_link_card_make_active"), param.makeActive);
    EXPECT_EQ(offers(card, "share_link_card_disconnect"), param.disconnect);
    EXPECT_EQ(offers(card, "share_link_card_revoke"), param.revoke);
    EXPECT_EQ(offers(card, "share_link_card_restore"), param.restore);
    // History, rename and delete do not depend on the state of the invitation, so they are
    // expected in every case and have no field in CardCase.
    EXPECT_TRUE(offers(card, "share_link_card_history"));
    EXPECT_TRUE(offers(card, "share_link_card_rename"));
    EXPECT_TRUE(offers(card, "share_link_card_delete"));
    auto *name = card->findChild<QLabel *>(QStringLiteral("share_link_card_name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->font().strikeOut(), param.struckName);
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("share_link_card_subtitle"))->text(),
              QStringLiteral("Control • 05.03.2026"));
}

// "idle_while_in_a_session" differs from "idle" in canJoin alone: it loses make active and keeps
// revoke. "revoked" has canJoin set and still offers only restore, so being revoked outweighs it.
// "active" has disconnect in the place of both make active and revoke. The lambda turns the name
// field into the test's name.
INSTANTIATE_TEST_SUITE_P(
    States, LinkCardCases,
    ::testing::Values(CardCase{"idle", false, false, true, "", true, false, true, false, false},
                      CardCase{"idle_while_in_a_session", false, false, false, "", false, false,
                               true, false, false},
                      CardCase{"revoked", true, false, true, "Invitation disabled", false, false,
                               false, true, true},
                      CardCase{"active", false, true, false, "Active", false, true, false, false,
                               false}),
    [](const ::testing::TestParamInfo<CardCase> &info) { return info.param.name; });

TEST_F(ShareTabsViewTest, ADisabledInvitationsBadgeIsOrangeOnALightOrangeGroundInBothThemes) {
    QStringList calls;
    auto *tab = add(new MyLinksTab(ui, everyAction(calls)));
    MyLinksTabInputs inputs;
    inputs.links = std::vector<app::share_link::ShareLinkView>{
        invitation(QStringLiteral("off"), SessionMode::Listen, QStringLiteral("Off"), true)};
    tab->render(inputs);
    settle();
    for (const auto brightness :
         {services::settings::Brightness::light, services::settings::Brightness::dark}) {
        // The theme changes while the card is on screen, so this also checks that an existing card
        // takes up the new colours. The badge is looked up again in each pass, in case the card
        // was rebuilt.
        theme.setBrightness(brightness);
        settle();
        auto *badge = tab->findChild<QLabel *>(QStringLiteral("share_link_card_badge"));
        ASSERT_NE(badge, nullptr);
        // The label has no fill of its own to measure; the coloured ground is the surface that is
        // its direct parent.
        auto *ground = qobject_cast<components::AppleInteractiveSurface *>(badge->parentWidget());
        ASSERT_NE(ground, nullptr);
        const QColor text = badge->palette().color(QPalette::WindowText);
        const QColor fill = ground->currentFill();
        // Orange: a hue between 15 and 40 degrees, well saturated.
        EXPECT_GE(text.hslHue(), 15);
        EXPECT_LE(text.hslHue(), 40);
        EXPECT_GE(text.hslSaturationF(), 0.5);
        EXPECT_GE(fill.hslHue(), 15);
        EXPECT_LE(fill.hslHue(), 40);
        // The ratio is taken between the text and its own ground, under both themes, and has to be
        // at least 4.5 to 1.
        EXPECT_GE(ui::theme::contrastRatio(text, fill), 4.5);
    }
    // Light orange under the light theme: a pale ground.
    theme.setBrightness(services::settings::Brightness::light);
    // The loop ended with the dark theme, so the light one has to settle in before the ground is
    // read again.
    settle();
    auto *ground = qobject_cast<components::AppleInteractiveSurface *>(
        tab->findChild<QLabel *>(QStringLiteral("share_link_card_badge"))->parentWidget());
    EXPECT_GE(ground->currentFill().lightnessF(), 0.85);
}

// A link sent without its creation time reads as its mode alone.
TEST_F(ShareTabsViewTest, ACardWithoutItsCreationTimeReadsAsItsModeAlone) {
    QStringList calls;
    auto *tab = add(new MyLinksTab(ui, everyAction(calls)));
    MyLinksTabInputs inputs;
    app::share_link::ShareLinkView link =
        invitation(QStringLiteral("abc"), SessionMode::Listen, QStringLiteral("Mix"));
    // Cleared on the converted view, as the helper always sets a time. The separator has to go
    // with the date: the text is "Listen" and not "Listen • ".
    link.createdAt.reset();
    inputs.links = std::vector<app::share_link::ShareLinkView>{link};
    tab->render(inputs);
    settle();
    ASSERT_EQ(tab->cards().size(), 1U);
    EXPECT_EQ(tab->cards()
                  .front()
                  ->findChild<QLabel *>(QStringLiteral("share_link_card_subtitle"))
                  ->text(),
              QStringLiteral("Listen"));
}

TEST_F(ShareTabsViewTest, ACardsShareHandsOverTheAddressAlone) {
    QStringList calls;
    auto *tab = add(new MyLinksTab(ui, everyAction(calls)));
    MyLinksTabInputs inputs;
    inputs.links = std::vector<app::share_link::ShareLinkView>{
        invitation(QStringLiteral("abc"), SessionMode::Control, QStringLiteral("Mix"))};
    inputs.webHost = QStringLiteral("lirva.app");
    tab->render(inputs);
    settle();
    // The clipboard is shared by the process. Clearing it first makes sure that the text read
    // below comes from this click.
    QGuiApplication::clipboard()->clear();
    auto *share = shown<components::AppleInteractiveSurface>(tab, "share_link_card_share_abc");
    ASSERT_NE(share, nullptr);
    QTest::mouseClick(share, Qt::LeftButton, Qt::NoModifier, share->rect().center());
    settle();
    // Compared as a whole, so an added name or invitation text would fail the test as well as a
    // wrong address.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://lirva.app/share/abc"));
}

TEST_F(ShareTabsViewTest, MakeActiveJoinsInTheModeOfTheInvitation) {
    QStringList calls;
    auto *tab = add(new MyLinksTab(ui, everyAction(calls)));
    MyLinksTabInputs inputs;
    inputs.links = std::vector<app::share_link::ShareLinkView>{
        invitation(QStringLiteral("ctl"), SessionMode::Control, QStringLiteral("Party")),
        invitation(QStringLiteral("lst"), SessionMode::Listen, QStringLiteral("Road"))};
    tab->render(inputs);
    settle();
    // The callbacks only log and nothing is rendered in between, so the list of cards stays valid
    // during the loop. The expected order also shows that cards follow the order of the inputs.
    for (LinkCard *card : tab->cards()) {
        press(shown(card, "share_link_card_make_active"));
    }
    EXPECT_EQ(calls,
              (QStringList{QStringLiteral("join ctl remote"), QStringLiteral("join lst listen")}));
}

TEST_F(ShareTabsViewTest, WhileBusyTheCardsOnlyLetTheUserReadAndShare) {
    QStringList calls;
    auto *tab = add(new MyLinksTab(ui, everyAction(calls)));
    MyLinksTabInputs inputs;
    // Busy applies to the whole tab, so an active, a revoked and an idle invitation are tried
    // together. Between them they would otherwise offer both revoking and restoring.
    inputs.isLoading = true;
    inputs.links = std::vector<app::share_link::ShareLinkView>{
        invitation(QStringLiteral("act"), SessionMode::Control, QStringLiteral("Active one")),
        invitation(QStringLiteral("off"), SessionMode::Listen, QStringLiteral("Off"), true),
        invitation(QStringLiteral("idl"), SessionMode::Listen, QStringLiteral("Idle"))};
    inputs.activeShortId = QStringLiteral("act");
    tab->render(inputs);
    settle();
    ASSERT_EQ(tab->cards().size(), 3U);
    for (LinkCard *card : tab->cards()) {
        SCOPED_TRACE(card->objectName().toStdString());
        for (const char *key : {"share_link_card_revoke", "share_link_card_restore",
                                "share_link_card_rename", "share_link_card_delete"}) {
            // These may be missing or merely disabled; either way they cannot be used.
            EXPECT_FALSE(offers(card, key)) << key;
        }
        // Joining and leaving have to be gone from the card, not just disabled, hence the stricter
        // check with shown().
        EXPECT_EQ(shown(card, "share_link_card_make_active"), nullptr);
        EXPECT_EQ(shown(card, "share_link_card_disconnect"), nullptr);
        EXPECT_TRUE(offers(card, "share_link_card_history"));
        // "share_link_card_" has 16 characters, so mid(16) turns "share_link_card_act" into "act"
        // and the key becomes "share_link_card_copy_act". The temporary byte array lives until the
        // end of the full expression, so the pointer is valid during the call.
        EXPECT_TRUE(
            offers(card, (QStringLiteral("share_link_card_copy_") + card->objectName().mid(16))
                             .toLatin1()
                             .constData()));
    }
    // The list stays; a busy overview with no invitations shows the bar.
    inputs.links = std::vector<app::share_link::ShareLinkView>{};
    // isLoading is still set from above; only the list has become empty.
    tab->render(inputs);
    settle();
    EXPECT_NE(shown(tab, "share_links_loading"), nullptr);
}

TEST_F(ShareTabsViewTest, TheSameInputsAgainKeepTheCards) {
    QStringList calls;
    auto *links = add(new MyLinksTab(ui, everyAction(calls)));
    MyLinksTabInputs inputs;
    inputs.links = std::vector<app::share_link::ShareLinkView>{
        invitation(QStringLiteral("abc"), SessionMode::Listen, {})};
    links->render(inputs);
    settle();
    // A copy of the pointers. The comparisons below only look at addresses, so it does not matter
    // that an old card may have been deleted by then.
    const std::vector<LinkCard *> first = links->cards();
    links->render(inputs);
    settle();
    EXPECT_EQ(links->cards(), first);
    // A single changed input is enough for new cards, so a card pointer must not be kept across a
    // render with other inputs.
    inputs.isLoading = true;
    links->render(inputs);
    settle();
    ASSERT_EQ(links->cards().size(), 1U);
    EXPECT_NE(links->cards(), first);

    auto *history = add(new HistoryTab(ui, HistoryTabActions{}));
    HistoryTabInputs past;
    // One item with no field filled in is enough here, since only the identity of the cards is
    // compared.
    past.items = app::share_link::connectionHistoryViews(
        std::vector<ConnectionHistoryItem>{ConnectionHistoryItem{}});
    history->render(past);
    settle();
    const std::vector<HistoryCard *> before = history->cards();
    history->render(past);
    settle();
    EXPECT_EQ(history->cards(), before);
}

TEST_F(ShareTabsViewTest, TheActionRowStacksBelow480) {
    QStringList calls;
    // Both sides of the limit: a row of 479 pixels is stacked, one of 480 is not.
    for (const auto &[width, compact] : {std::pair{479, true}, std::pair{480, false}}) {
        // Built without a parent, so the card is its own window and resize() sets its width
        // directly with no layout in between. For the same reason the test deletes it itself.
        auto *card = new LinkCard(ui, invitation(QStringLiteral("w"), SessionMode::Listen, {}),
                                  QStringLiteral("lirva.app"), false, LinkCardActions{});
        // The row is the card less its padding on both sides (12 + 12).
        card->resize(width + 24, 300);
        card->show();
        settle();
        EXPECT_EQ(card->isCompact(), compact) << width;
        // Both forms exist in the card at once, so the two checks together make sure that exactly
        // one of them is shown.
        EXPECT_EQ(shown(card, "share_link_actions_compact") != nullptr, compact) << width;
        EXPECT_EQ(shown(card, "share_link_actions_wide") != nullptr, !compact) << width;
        delete card;
    }
}

TEST_F(ShareTabsViewTest, DeletingAsksFirstAndCancelKeepsTheInvitation) {
    QStringList calls;
    auto *tab = add(new MyLinksTab(ui, everyAction(calls)));
    MyLinksTabInputs inputs;
    inputs.links = std::vector<app::share_link::ShareLinkView>{
        invitation(QStringLiteral("abc"), SessionMode::Listen, {})};
    tab->render(inputs);
    settle();
    // Cancel comes first, on the same card that is then deleted, so the log also proves that
    // cancelling left no trace.
    for (const bool confirm : {false, true}) {
        press(shown(tab, "share_link_card_delete"));
        settle();
        // Searched from the window and not from the tab, as the dialog need not be a child of the
        // tab.
        auto *dialog = window.findChild<DeleteShareLinkDialog *>();
        ASSERT_NE(dialog, nullptr);
        // The invitation has no name, and the dialog then calls it "Untitled".
        EXPECT_EQ(dialog->message(),
                  QStringLiteral("Link \"Untitled\" will be permanently deleted."));
        // Matters in the cancel pass: with the dialog open nothing may have been deleted yet. In
        // the confirm pass it is true by itself.
        EXPECT_TRUE(calls.isEmpty() || confirm);
        press(dialog->findChild<QWidget *>(confirm ? QStringLiteral("share_delete_link_confirm")
                                                   : QStringLiteral("share_delete_link_cancel")));
        settle();
        EXPECT_EQ(window.findChild<DeleteShareLinkDialog *>(), nullptr);
    }
    // Exactly one entry after two dialogs: the confirmed deletion.
    EXPECT_EQ(calls, QStringList{QStringLiteral("delete abc")});
}

// links tells two situations apart: unset means not loaded yet, an empty list means loaded with
// nothing in it. key names the one section that has to be shown.
struct SectionCase {
    const char *name;
    std::optional<std::vector<app::share_link::ShareLinkView>> links;
    bool isLoading;
    bool accountRequired;
    std::optional<QString> loadError;
    const char *key;
};

class MyLinksSections
    : public ShareTabsViewTest
    , public ::testing::WithParamInterface<SectionCase> {};

TEST_P(MyLinksSections, ShowOneStateAtATime) {
    const SectionCase &param = GetParam();
    QStringList calls;
    auto *tab = add(new MyLinksTab(ui, everyAction(calls)));
    MyLinksTabInputs inputs;
    inputs.links = param.links;
    inputs.isLoading = param.isLoading;
    inputs.accountRequired = param.accountRequired;
    inputs.loadError = param.loadError;
    tab->render(inputs);
    settle();
    // All the sections are checked in each case, so a case also fails when a second section is
    // shown beside the right one.
    for (const char *key :
         {"share_links_loading", "share_links_error", "share_links_account_required",
          "share_links_empty", "share_links_embedded_list"}) {
        EXPECT_EQ(shown(tab, key) != nullptr, std::string(key) == param.key) << key;
    }
}

// "first_load" shows the loading section with isLoading false, because the list is unset.
// "busy_empty" reaches the same section with a list that is present but empty while isLoading is
// true. "account_required" and "empty" differ only in the flag, which takes precedence over the
// empty text.
INSTANTIATE_TEST_SUITE_P(
    States, MyLinksSections,
    ::testing::Values(SectionCase{"first_load", std::nullopt, false, false, std::nullopt,
                                  "share_links_loading"},
                      SectionCase{"failed", std::nullopt, false, false,
                                  QStringLiteral("Failed to load links: x"), "share_links_error"},
                      SectionCase{"busy_empty", std::vector<app::share_link::ShareLinkView>{}, true,
                                  false, std::nullopt, "share_links_loading"},
                      SectionCase{"account_required", std::vector<app::share_link::ShareLinkView>{},
                                  false, true, std::nullopt, "share_links_account_required"},
                      SectionCase{"empty", std::vector<app::share_link::ShareLinkView>{}, false,
                                  false, std::nullopt, "share_links_empty"},
                      SectionCase{"list",
                                  std::vector<app::share_link::ShareLinkView>{
                                      invitation(QStringLiteral("a"), SessionMode::Listen, {})},
                                  false, false, std::nullopt, "share_links_embedded_list"}),
    [](const ::testing::TestParamInfo<SectionCase> &info) { return info.param.name; });

// ---------- past connections ----------

// The backend's past connection, as shared listening hands it to the pages.
ConnectionHistoryView
pastConnection(std::optional<QString> shortId, std::optional<bool> canReconnect,
               std::optional<SessionRole> role, std::optional<SessionRole> connectionRole,
               std::optional<SessionMode> mode, std::optional<ShareLocalPlaybackMode> playback) {
    ConnectionHistoryItem item;
    item.shortId = std::move(shortId);
    item.linkName = QStringLiteral("Evening");
    item.canReconnect = canReconnect;
    item.role = role;
    // The link is attached only when a mode is given, so a case without a mode tests an item that
    // has no link at all.
    if (mode) {
        ShareLink link;
        link.mode = mode;
        item.link = link;
    }
    // Likewise the connection exists only if one of its two fields is given; the other may stay
    // unset inside it.
    if (connectionRole || playback) {
        api::models::SharedConnection connection;
        connection.role = connectionRole;
        connection.localPlaybackMode = playback;
        item.connection = connection;
    }
    item.connectedAt = Timestamp::parseIso(QStringLiteral("2026-03-05T09:07:00Z"));
    return app::share_link::connectionHistoryView(item);
}

// invite and role are the two expected labels for the item. They are kept apart because the rules
// can give different answers for one item.
struct InviteCase {
    const char *name;
    ConnectionHistoryView item;
    const char *invite;
    const char *role;
};

class HistoryInviteLabels : public ::testing::TestWithParam<InviteCase> {};

TEST_P(HistoryInviteLabels, FollowTheFirstRuleThatMatches) {
    const InviteCase &param = GetParam();
    EXPECT_EQ(shareHistoryInviteLabel(param.item), QString::fromUtf8(param.invite));
    // The role label is taken from the effective role, the one that results from the item's own
    // role and that of its connection.
    EXPECT_EQ(shareHistoryRoleLabel(shareHistoryEffectiveRole(param.item)),
              QString::fromUtf8(param.role));
}

// The cases show which rule wins. A Control link reads "Remote control" even for a listener. With
// a Listen link, a controller role or a RemoteOnly connection gives the same text. An owner reads
// "Owner" only while the mode is unknown; with a Listen link the label is "Listen together". With
// nothing known the labels fall back to "Listen together" and "Listener".
INSTANTIATE_TEST_SUITE_P(
    Rules, HistoryInviteLabels,
    ::testing::Values(InviteCase{"control_link",
                                 pastConnection(QStringLiteral("a"), true, SessionRole::Listener,
                                                std::nullopt, SessionMode::Control, std::nullopt),
                                 "Remote control", "Listener"},
                      InviteCase{"controller_role",
                                 pastConnection(QStringLiteral("a"), true, SessionRole::Controller,
                                                std::nullopt, SessionMode::Listen, std::nullopt),
                                 "Remote control", "Remote control"},
                      // The connection's role wins over the item's own.
                      InviteCase{"connection_listener_over_item_controller",
                                 pastConnection(QStringLiteral("a"), true, SessionRole::Controller,
                                                SessionRole::Listener, SessionMode::Listen,
                                                ShareLocalPlaybackMode::PlayOnThisDevice),
                                 "Listen together", "Listener"},
                      InviteCase{"remote_only_connection",
                                 pastConnection(QStringLiteral("a"), true, SessionRole::Listener,
                                                SessionRole::Listener, SessionMode::Listen,
                                                ShareLocalPlaybackMode::RemoteOnly),
                                 "Remote control", "Listener"},
                      InviteCase{"owner_without_mode",
                                 pastConnection(QStringLiteral("a"), true, SessionRole::Owner,
                                                std::nullopt, std::nullopt, std::nullopt),
                                 "Owner", "Owner"},
                      InviteCase{"owner_of_listen_link",
                                 pastConnection(QStringLiteral("a"), true, SessionRole::Owner,
                                                std::nullopt, SessionMode::Listen, std::nullopt),
                                 "Listen together", "Owner"},
                      InviteCase{"nothing_known",
                                 pastConnection(std::nullopt, std::nullopt, std::nullopt,
                                                std::nullopt, std::nullopt, std::nullopt),
                                 "Listen together", "Listener"}),
    [](const ::testing::TestParamInfo<InviteCase> &info) { return info.param.name; });

// item, hasActiveSession and withReconnect are the inputs. remote tells whether a second button
// stands beside "listen", and struck whether the title is crossed out.
struct ReconnectCase {
    const char *name;
    ConnectionHistoryView item;
    bool hasActiveSession;
    bool withReconnect;
    const char *unavailable; // empty: buttons
    bool remote;
    bool struck;
};

class HistoryReconnectCases
    : public ShareTabsViewTest
    , public ::testing::WithParamInterface<ReconnectCase> {};

TEST_P(HistoryReconnectCases, OfferButtonsOnlyWhereAJoinCanWork) {
    const ReconnectCase &param = GetParam();
    QStringList joins;
    HistoryTabActions actions;
    if (param.withReconnect) {
        actions.reconnect = [&joins](const QString &id, ShareJoinMode mode) {
            joins << id + (mode == ShareJoinMode::remoteControl ? QStringLiteral(" remote")
                                                                : QStringLiteral(" listen"));
        };
    }
    // The card has to follow the same rules in the tab and in the sheet, so each case runs in both
    // forms.
    for (const bool embedded : {true, false}) {
        SCOPED_TRACE(embedded ? "embedded" : "sheet");
        // The actions keep a reference to this list, so it is emptied for the second form and not
        // replaced.
        joins.clear();
        auto *tab = add(new HistoryTab(ui, actions));
        HistoryTabInputs inputs;
        inputs.items = std::vector<ConnectionHistoryView>{param.item};
        inputs.embedded = embedded;
        inputs.hasActiveSession = param.hasActiveSession;
        tab->render(inputs);
        settle();
        ASSERT_EQ(tab->cards().size(), 1U);
        HistoryCard *card = tab->cards().front();
        // Has to be empty exactly where buttons are offered, which is also how the branch below is
        // chosen.
        EXPECT_EQ(card->unavailableText(), QString::fromUtf8(param.unavailable));
        auto *title = card->findChild<QLabel *>(QStringLiteral("share_history_title"));
        EXPECT_EQ(title->font().strikeOut(), param.struck);
        // Used unchanged, so the blank id keeps its two spaces in the keys looked up below. A
        // missing id becomes an empty string.
        const QString id = param.item.shortId.value_or(QString());
        auto *listen =
            card->findChild<ShareSoftButton *>(QStringLiteral("share_history_listen_") + id);
        auto *remote =
            card->findChild<ShareSoftButton *>(QStringLiteral("share_history_remote_") + id);
        if (std::string(param.unavailable).empty()) {
            ASSERT_NE(listen, nullptr);
            // "listen" is pressed before "remote", and the expected log relies on that order.
            press(listen);
            if (param.remote) {
                ASSERT_NE(remote, nullptr);
                press(remote);
                EXPECT_EQ(joins, (QStringList{id + QStringLiteral(" listen"),
                                              id + QStringLiteral(" remote")}));
            } else {
                EXPECT_EQ(remote, nullptr);
                EXPECT_EQ(joins, QStringList{id + QStringLiteral(" listen")});
            }
        } else {
            EXPECT_EQ(listen, nullptr);
            EXPECT_EQ(remote, nullptr);
        }
        // Takes the tab out of the window before the other form is added, so the two do not share
        // the column.
        delete tab;
    }
}

// The cases also fix which reason is given when two apply. "blank_short_id" runs during a session
// and still reads "Unavailable", so the missing id comes first. "during_a_session" has no
// reconnect action and yet asks to disconnect, so the session comes before the missing action. The
// title is struck only when the connection itself cannot be joined, not for the two passing
// reasons.
INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryReconnectCases,
    ::testing::Values(
        ReconnectCase{"control_link",
                      pastConnection(QStringLiteral("ctl"), true, SessionRole::Controller,
                                     std::nullopt, SessionMode::Control, std::nullopt),
                      false, true, "", true, false},
        ReconnectCase{"listen_link",
                      pastConnection(QStringLiteral("lst"), true, SessionRole::Listener,
                                     std::nullopt, SessionMode::Listen, std::nullopt),
                      false, true, "", false, false},
        // The owner never steers their own session from the history.
        ReconnectCase{"owner",
                      pastConnection(QStringLiteral("own"), true, SessionRole::Owner, std::nullopt,
                                     SessionMode::Control, std::nullopt),
                      false, true, "", false, false},
        ReconnectCase{"blank_short_id",
                      pastConnection(QStringLiteral("  "), true, SessionRole::Listener,
                                     std::nullopt, SessionMode::Listen, std::nullopt),
                      true, true, "Unavailable", false, true},
        ReconnectCase{"not_reconnectable",
                      pastConnection(QStringLiteral("old"), false, SessionRole::Listener,
                                     std::nullopt, SessionMode::Listen, std::nullopt),
                      false, true, "Unavailable", false, true},
        ReconnectCase{"during_a_session",
                      pastConnection(QStringLiteral("ctl"), true, SessionRole::Controller,
                                     std::nullopt, SessionMode::Control, std::nullopt),
                      true, false, "Disconnect from the current session first.", false, false},
        ReconnectCase{"no_reconnect_action",
                      pastConnection(QStringLiteral("ctl"), true, SessionRole::Controller,
                                     std::nullopt, SessionMode::Control, std::nullopt),
                      false, false, "Unavailable", false, false}),
    [](const ::testing::TestParamInfo<ReconnectCase> &info) { return info.param.name; });

TEST_F(ShareTabsViewTest, AHistoryCardsMetaRowShowsTheTimeAsWrittenAndTheShortId) {
    ConnectionHistoryView item = pastConnection(QStringLiteral("eve"), true, SessionRole::Listener,
                                                std::nullopt, SessionMode::Listen, std::nullopt);
    // The item carries 09:07 UTC, and the text shows that hour without converting it to the local
    // zone.
    EXPECT_EQ(shareHistoryConnectedAt(item), QStringLiteral("05.03.2026 09:07"));
    auto *card = add(new HistoryCard(ui, item, false, {}, {}));
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("share_history_short_id"))->text(),
              QStringLiteral("eve"));
    // With both values gone the labels still exist: the id turns into a dash and the time into an
    // empty text.
    item.shortId.reset();
    item.connectedAt.reset();
    auto *bare = add(new HistoryCard(ui, item, false, {}, {}));
    EXPECT_EQ(bare->findChild<QLabel *>(QStringLiteral("share_history_short_id"))->text(),
              QStringLiteral("-"));
    EXPECT_EQ(bare->findChild<QLabel *>(QStringLiteral("share_history_connected_at"))->text(),
              QString());
}

TEST_F(ShareTabsViewTest, TheHistorySheetClosesBeforeItJoins) {
    std::vector<std::pair<QString, bool>> joins;
    const ConnectionHistoryView item =
        pastConnection(QStringLiteral("ctl"), true, SessionRole::Controller, std::nullopt,
                       SessionMode::Control, std::nullopt);
    showShareConnectionHistory(
        &window, ui, false, {item}, [this, &joins](const QString &id, ShareJoinMode) {
            // Runs at the moment of the join and notes whether a sheet is still visible. A sheet
            // already deleted and one that is only hidden both count as closed.
            auto *open = window.findChild<components::sheet::BottomSheet *>();
            joins.emplace_back(id, open != nullptr && open->isVisible());
        });
    settle();
    auto *sheet = window.findChild<QWidget *>(QStringLiteral("share_history_sheet"));
    ASSERT_NE(sheet, nullptr);
    press(sheet->findChild<QWidget *>(QStringLiteral("share_history_listen_ctl")));
    // Ten rounds of 500 ms of virtual time, enough for the sheet to close and the join to follow.
    for (int i = 0; i < 10; ++i) {
        settle();
    }
    ASSERT_EQ(joins.size(), 1U);
    EXPECT_EQ(joins[0].first, QStringLiteral("ctl"));
    EXPECT_FALSE(joins[0].second);
}

// ---------- session tab parts ----------

TEST_F(ShareTabsViewTest, TheSignInCardStandsSideBySideFrom520) {
    // Both sides of the limit: stacked at 519 pixels, side by side at 520.
    for (const auto &[width, side] : {std::pair{519, false}, std::pair{520, true}}) {
        // Without a parent the card takes the width it is given, and the test has to delete it.
        auto *card = new ShareInvitationsSignInCard(ui, false, std::nullopt, [] {});
        card->resize(width, 200);
        card->show();
        settle();
        EXPECT_EQ(card->isSideBySide(), side) << width;
        delete card;
    }
}

TEST_F(ShareTabsViewTest, WhileSigningInTheButtonWaitsAndTheErrorStays) {
    int signIns = 0;
    auto *idle = add(new ShareInvitationsSignInCard(
        ui, false, std::nullopt, [&signIns] { ++signIns; }, &window));
    EXPECT_EQ(idle->button()->label(), QStringLiteral("Sign in with Apple"));
    // Shows that the callback works when idle, so the unchanged count further down is due to the
    // busy state.
    press(idle->button());
    EXPECT_EQ(signIns, 1);
    auto *busy = add(new ShareInvitationsSignInCard(
        ui, true, QStringLiteral("Couldn’t sign in with Apple. Please try again."),
        [&signIns] { ++signIns; }, &window));
    EXPECT_EQ(busy->button()->label(), QStringLiteral("Signing in…"));
    EXPECT_TRUE(busy->button()->isBusy());
    EXPECT_FALSE(busy->button()->isEnabled());
    // A press while busy must not start a second sign-in, so the count stays at 1.
    press(busy->button());
    EXPECT_EQ(signIns, 1);
    EXPECT_NE(busy->findChild<QWidget *>(QStringLiteral("share_session_sign_in_error")), nullptr);
}

TEST_F(ShareTabsViewTest, TheModeSectionFollowsTheModeAndReportsAChange) {
    std::vector<ControllerMode> changes;
    auto *remote = add(new ControllerModeSection(
        ui, ControllerMode::controlOnly, true,
        [&changes](ControllerMode mode) { changes.push_back(mode); }, &window));
    EXPECT_EQ(
        remote->findChild<QLabel *>(QStringLiteral("share_controller_mode_description"))->text(),
        QStringLiteral("Controls the session without playing music here."));
    // The first segment stands for listening. The section starts in controlOnly, so this press is
    // a real change and is reported as listenLoose.
    press(remote->control()->buttons().at(0));
    EXPECT_EQ(changes, std::vector<ControllerMode>{ControllerMode::listenLoose});
    // Disabled: the description still follows the mode; nothing changes.
    auto *off = add(new ControllerModeSection(
        ui, std::nullopt, false, [&changes](ControllerMode mode) { changes.push_back(mode); },
        &window));
    EXPECT_EQ(off->findChild<QLabel *>(QStringLiteral("share_controller_mode_description"))->text(),
              QStringLiteral("Plays music here and stays in sync with the session."));
    // An unset mode is shown as listening: the first segment is selected and the description is
    // the one for playing here.
    EXPECT_TRUE(off->control()->buttons().at(0)->isSelected());
    // The section is disabled, so pressing the other segment leaves the list with the one change
    // from above.
    press(off->control()->buttons().at(1));
    EXPECT_EQ(changes.size(), 1U);
}

TEST_F(ShareTabsViewTest, ADestructiveFilledButtonIsErrorColouredWithOnPrimaryContent) {
    auto *button = add(new ShareSoftButton(
        ui, components::Glyph::logout, QStringLiteral("Disconnect"),
        ShareSoftButton::Look{.filled = true, .destructive = true, .disabledContent = 0.32}));
    // A soft button is enabled by having an action, so the error colour can only be checked after
    // this.
    button->setAction([] {});
    const auto &t = theme.theme();
    EXPECT_EQ(button->currentFill(), t.colors.error);
    // Taking the action away disables the button again. The fill then is the surface's content
    // colour at 0.06 and no longer the error colour, even though the look is still destructive.
    button->setAction({});
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->currentFill(), ui::theme::faded(t.colors.onSurface, 0.06));
}

// "Listen" and "Remote" before a code is typed: a screen reader meets them
// as unavailable buttons, as the kit's buttons, not as nameless panels.
TEST_F(ShareTabsViewTest, AnUnavailableSoftButtonIsStillAButtonForScreenReaders) {
    auto *button = add(new ShareSoftButton(ui, components::Glyph::headphones,
                                           QStringLiteral("Listen"), ShareSoftButton::Look{}));
    // Taken once and used again after the action is set, so the second half checks that the same
    // accessible object follows the button's state.
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_TRUE(node->state().disabled);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Listen"));
    button->setAction([] {});
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_FALSE(node->state().disabled);
}

TEST_F(ShareTabsViewTest, TheInfoTilesNameTheRoleAndMode) {
    EXPECT_EQ(sessionRoleInfo(app::share_link::shareRole(SessionRole::Controller)).value,
              QStringLiteral("Remote control"));
    EXPECT_EQ(sessionRoleInfo(app::share_link::shareRole(SessionRole::Owner)).value,
              QStringLiteral("Owner"));
    // Missing values are treated differently: an unset role is named "Unknown" with the person
    // glyph, while an unset mode, checked below, reads as "Listen".
    EXPECT_EQ(sessionRoleInfo(std::nullopt).value, QStringLiteral("Unknown"));
    EXPECT_EQ(sessionRoleInfo(std::nullopt).glyph, components::Glyph::person);
    EXPECT_EQ(sessionModeInfo(app::share_link::shareLinkMode(SessionMode::Control)).value,
              QStringLiteral("Control"));
    EXPECT_EQ(sessionModeInfo(std::nullopt).value, QStringLiteral("Listen"));
}

// ---------- against the bloc and the fake backend ----------

class ShareTabsBlocTest : public ShareTabsViewTest {
protected:
    // The base fixture comes first, as the window has to exist. The backend gets its one
    // invitation, "mix", before the bloc is made, and the tests that load links count on exactly
    // one card.
    void SetUp() override {
        ShareTabsViewTest::SetUp();
        ASSERT_TRUE(rig.started);
        backend().addSession(QStringLiteral("mix"), QStringLiteral("Mix"));
        rig.makeBloc();
    }

    test::FakeSharedSessions &backend() { return rig.fakes.sharedSessions(); }

    // The views' own waits are on the virtual clock; the loopback backend
    // answers in real time. The clock stands still while a request is out,
    // or a slow machine would let the client's timeouts run out under it.
    void settle() {
        // Hides the version of the base class. The pump runs in every round, even while the clock
        // is held, since it is what lets the answer arrive and the clock move on.
        for (int i = 0; i < 5; ++i) {
            if (rig.apiClient->requestsInFlight() == 0) {
                scheduler.advance(100);
            }
            rig.pump();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Wires a tab to the real bloc in both directions: its actions go to the bloc, and each state
    // the bloc reports is turned into inputs and rendered.
    MyLinksTab *linksTab() {
        MyLinksTabActions actions = myLinksTabActions(*rig.bloc);
        actions.openRenameSheet = [](QWidget *, const QString &,
                                     std::function<void(const QString &)> save) {
            // Replaces the rename sheet and saves a fixed name at once, so the tests follow only
            // the way from the card to the backend.
            save(QStringLiteral("Renamed"));
        };
        auto *tab = add(new MyLinksTab(ui, std::move(actions)));
        rig.bloc->listen(tab, [this, tab](const ShareLinkState &state) {
            tab->render(myLinksTabInputs(*rig.bloc, state));
        });
        // Gives the tab its first inputs now, without waiting for the next change of state.
        tab->render(myLinksTabInputs(*rig.bloc, rig.bloc->state()));
        return tab;
    }

    // Waits for the list itself and not for a status flag, as an unset list means that nothing has
    // been loaded. A timeout leaves only this helper.
    void loadLinks() {
        rig.bloc->add(std::make_shared<app::share_link::LoadMyShareLinksEvent>());
        ASSERT_TRUE(
            rig.pumpUntil([this] { return rig.bloc->links().state().myLinks.has_value(); }));
        settle();
    }

    // Gives a JSON null when the backend no longer has the link. value() works on objects only, so
    // deletion is checked with is_null().
    Json backendLink() { return backend().link(QStringLiteral("mix")).value_or(Json(nullptr)); }

    // Presses the control once the bloc is idle enough to offer it.
    void pressWhenOffered(QWidget *root, const char *key) {
        ASSERT_TRUE(rig.pumpUntil([this, root, key] {
            settle();
            // Each try looks the control up again by key. The cards are rebuilt when their inputs
            // change, so a pointer from an earlier try could be stale.
            return offers(root, key);
        })) << key;
        press(shown(root, key));
    }

    // Declared before the rig, which is built from its appEnd.
    playback::host_fixture::CurrentPlayHostEnd host{scheduler};
    app::share_link::rig::ShareLinkBlocRig rig{scheduler, host.appEnd};
};

TEST_F(ShareTabsBlocTest, TheCardsActionsReachTheBackend) {
    MyLinksTab *tab = linksTab();
    loadLinks();
    ASSERT_EQ(tab->cards().size(), 1U);

    pressWhenOffered(tab, "share_link_card_rename");
    // Asks the backend and not the tab: the new name must have arrived there before the next
    // action is pressed.
    ASSERT_TRUE(rig.pumpUntil([this] { return backendLink().value("name", "") == "Renamed"; }));

    pressWhenOffered(tab, "share_link_card_revoke");
    // The default is the opposite of what is waited for, here and in the restore step below. A
    // missing field therefore cannot end the wait early.
    ASSERT_TRUE(rig.pumpUntil([this] { return backendLink().value("isRevoked", false); }));
    // The list is loaded again: the card now offers to restore.
    pressWhenOffered(tab, "share_link_card_restore");
    ASSERT_TRUE(rig.pumpUntil([this] { return !backendLink().value("isRevoked", true); }));

    pressWhenOffered(tab, "share_link_card_delete");
    // The dialog opens in response to the press, so it needs a moment before it can be found.
    settle();
    auto *dialog = window.findChild<DeleteShareLinkDialog *>();
    ASSERT_NE(dialog, nullptr);
    press(dialog->findChild<QWidget *>(QStringLiteral("share_delete_link_confirm")));
    ASSERT_TRUE(rig.pumpUntil([this] { return backendLink().is_null(); }));
    // The backend has already dropped the link; now the tab has to follow by loading the list
    // again and showing its empty state.
    ASSERT_TRUE(rig.pumpUntil([this, tab] {
        settle();
        return shown(tab, "share_links_empty") != nullptr;
    }));
}

TEST_F(ShareTabsBlocTest, AFailedLinksLoadShowsTheErrorAndItsRetryLoads) {
    MyLinksTab *tab = linksTab();
    // Nothing has been loaded yet, which the tab shows as loading even before a request goes out.
    EXPECT_NE(shown(tab, "share_links_loading"), nullptr);
    // Only the next request for the list fails, so the retry further down gets a normal answer.
    backend().failNext(QStringLiteral("links/list"), 500, "server_error");
    rig.bloc->add(std::make_shared<app::share_link::LoadMyShareLinksEvent>());
    ASSERT_TRUE(rig.pumpUntil([this] { return rig.bloc->state().error.has_value(); }));
    settle();
    QWidget *error = shown(tab, "share_links_error");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(shown(tab, "share_links_loading"), nullptr);
    // The error stays when it was presented and cleared elsewhere.
    rig.bloc->add(std::make_shared<app::share_link::ClearShareErrorInternalEvent>());
    // Waits until the error has left the bloc's state. The tab must still show it, so what the tab
    // displays cannot depend on that field alone.
    ASSERT_TRUE(rig.pumpUntil([this] { return !rig.bloc->state().error.has_value(); }));
    settle();
    // Looked up again, because the render after the clearing may have replaced the panel.
    error = shown(tab, "share_links_error");
    ASSERT_NE(error, nullptr);
    press(error->findChild<QWidget *>(QStringLiteral("error_retry_button")));
    settle();
    // The list section appears only after a successful load, so this proves that the button sent a
    // new request.
    ASSERT_TRUE(rig.pumpUntil([this, tab] {
        settle();
        return shown(tab, "share_links_embedded_list") != nullptr;
    }));
    EXPECT_EQ(tab->cards().size(), 1U);
}

TEST_F(ShareTabsBlocTest, AFailedHistoryLoadShowsTheErrorAndItsRetryLoads) {
    // Wired like the links tab: actions to the bloc, each new state rendered, and one render up
    // front.
    auto *tab = add(new HistoryTab(ui, historyTabActions(*rig.bloc)));
    rig.bloc->listen(tab, [this, tab](const ShareLinkState &state) {
        tab->render(historyTabInputs(*rig.bloc, state, true));
    });
    tab->render(historyTabInputs(*rig.bloc, rig.bloc->state(), true));
    backend().failNext(QStringLiteral("links/history"), 500, "server_error");
    rig.bloc->add(std::make_shared<app::share_link::LoadConnectionHistoryEvent>());
    ASSERT_TRUE(rig.pumpUntil([this] { return rig.bloc->state().error.has_value(); }));
    settle();
    QWidget *error = shown(tab, "share_history_error");
    ASSERT_NE(error, nullptr);
    press(error->findChild<QWidget *>(QStringLiteral("error_retry_button")));
    // The backend has no past connections here, so a successful retry ends in the empty state and
    // not in a list.
    ASSERT_TRUE(rig.pumpUntil([this, tab] {
        settle();
        return shown(tab, "share_history_empty") != nullptr;
    }));
    // An empty history has to be stored as loaded; if it stayed unset, it could not be told from
    // one that was not loaded.
    EXPECT_TRUE(rig.bloc->links().state().connectionHistory.has_value());
}

TEST_F(ShareTabsBlocTest, AHistoryCardsListenJoinsTheInvitation) {
    // The invitation belongs to another user, so this one meets it as a guest and can join it from
    // the history.
    backend().takeScriptedHostOffline(QStringLiteral("guest1"), QStringLiteral("Guest mix"),
                                      QStringLiteral("fake-user-2"), QStringLiteral("Control"));
    // The entry has to pass the checks for showing buttons: a short id that is not blank and
    // canReconnect set to true. The short id is the same as that of the session above, so the join
    // finds it.
    backend().addHistoryEntry(
        QStringLiteral("fake-user-1"),
        Json{{"connection", Json{{"id", "c-guest1"},
                                 {"role", "Controller"},
                                 {"localPlaybackMode", "PlayOnThisDevice"},
                                 {"isActive", false},
                                 {"connectedAt", "2026-03-04T10:00:00.000Z"}}},
             {"link", Json{{"shortId", "guest1"},
                           {"name", "Guest mix"},
                           {"mode", "Control"},
                           {"isPersonal", false},
                           {"isRevoked", false}}},
             {"shortId", "guest1"},
             {"linkName", "Guest mix"},
             {"role", "Controller"},
             {"connectedAt", "2026-03-04T10:00:00.000Z"},
             {"canReconnect", true}});
    auto *tab = add(new HistoryTab(ui, historyTabActions(*rig.bloc)));
    rig.bloc->listen(tab, [this, tab](const ShareLinkState &state) {
        tab->render(historyTabInputs(*rig.bloc, state, true));
    });
    rig.bloc->add(std::make_shared<app::share_link::LoadConnectionHistoryEvent>());
    ASSERT_TRUE(rig.pumpUntil([this, tab] {
        settle();
        return shown(tab, "share_history_listen_guest1") != nullptr;
    }));
    // Counted before the press, so the check below is about the one request this press causes. The
    // filter matches the text anywhere in a logged request.
    const int joinsBefore = int(backend().requests().filter(u"guest1/join").size());
    press(shown(tab, "share_history_listen_guest1"));
    ASSERT_TRUE(rig.pumpUntil([this, joinsBefore] {
        // Exactly one more join is expected. If the wait runs out, all the logged requests are
        // printed to show what was sent instead.
        return int(backend().requests().filter(u"guest1/join").size()) == joinsBefore + 1;
    })) << backend().requests().join(QLatin1Char('\n')).toStdString();
}

} // namespace share_tabs_test
} // namespace lirva::app::screens::share_link
