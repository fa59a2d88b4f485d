// The share-links overview on its own: what it shows and enables for each
// input, and which bloc events its controls add (recorded, not run).
#include "api/models/connection_history_item.h"
#include "api/models/share_link.h"
#include "app/components/apple_interactive_surface.h"
#include "app/components/base_icon_button.h"
#include "app/components/input_base.h"
#include "app/playback/current_play_manager.h"
#include "app/screens/share_link/connection_history_views.h"
#include "app/screens/share_link/link_card.h"
#include "app/screens/share_link/my_links_tab.h"
#include "app/screens/share_link/session_tab_components.h"
#include "app/screens/share_link/share_links_screen.h"
#include "app/screens/share_link/share_links_session_tab.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/share_link/links/share_link_links_events.h"
#include "app/share_link/share_link_recovery_events.h"
#include "app/share_link/share_link_session_events.h"
#include "app/share_link/share_link_switching_events.h"
#include "app/share_link/views/history_views.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QLocale>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::screens::share_link {
// Named, not anonymous: the test files of this folder build as one unit.
namespace share_links_screen_test {

using api::models::ConnectionHistoryItem;
using api::models::SessionMode;
using api::models::SessionRole;
using api::models::ShareLink;
using app::playback::ControllerMode;
using app::playback::ShareConnectionStatus;
using app::share_link::ShareJoinMode;
using app::share_link::ShareLinkEvent;
using app::shared_playback::SharedPlaybackUiStatus;

// ---------- layout ----------

struct PaddingCase {
    // Both values are in logical pixels: the width offered to the screen, and the padding expected
    // on one side, which is a fraction when the spare width is odd.
    double width;
    double side;
};

// Needs no window or application state, because sidePadding is called as a static function of the
// width alone.
class SidePaddingCases : public ::testing::TestWithParam<PaddingCase> {};

TEST_P(SidePaddingCases, CentreA780ColumnAbove812) {
    EXPECT_DOUBLE_EQ(ShareLinksScreen::sidePadding(GetParam().width), GetParam().side);
}

// The boundary is 812 = 780 + 2 * 16. Up to there the padding stays at 16; above it each side gets
// half of what the column leaves, so 813 gives (813 - 780) / 2 = 16.5 and 1024 gives (1024 - 780)
// / 2 = 122. The pair 812 and 813 would catch a jump at the switch or a rounding to whole pixels.
INSTANTIATE_TEST_SUITE_P(Widths, SidePaddingCases,
                         ::testing::Values(PaddingCase{599, 16}, PaddingCase{812, 16},
                                           PaddingCase{813, 16.5}, PaddingCase{1024, 122}));

// ---------- the screen ----------

ShareLink link(const QString &shortId, SessionMode mode, std::optional<QString> name) {
    ShareLink result;
    result.shortId = shortId;
    result.mode = mode;
    result.name = std::move(name);
    result.isRevoked = false;
    return result;
}

// The link inside carries the same short id and name as the item itself, so a view built from
// either of them agrees. It is a Listen invitation, unlike the Control one that idle() puts in the
// invitation list.
ConnectionHistoryItem past(const QString &shortId) {
    ConnectionHistoryItem item;
    item.shortId = shortId;
    item.linkName = QStringLiteral("Evening");
    item.role = SessionRole::Listener;
    item.canReconnect = true;
    item.link = link(shortId, SessionMode::Listen, QStringLiteral("Evening"));
    return item;
}

void press(QWidget *control) {
    // A fatal assertion in a helper returns from the helper alone. With a missing control the test
    // is marked as failed and then goes on after the press, so later expectations may fail as a
    // consequence.
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

// Whether the control of that key is shown and can be pressed.
bool offers(const QWidget *root, const QString &key) {
    // The key is the widget's object name. Several widgets may carry the same one, and hidden ones
    // are skipped: isVisibleTo looks for a hidden widget on the way up to the window, not at
    // whether the window itself is on the screen.
    for (auto *surface : root->findChildren<components::AppleInteractiveSurface *>(key)) {
        if (surface->isVisibleTo(root->window())) {
            // The first visible match decides. When it is disabled the answer is false, even if a
            // later widget with the same key could be pressed.
            return surface->isEnabled() && surface->isTappable();
        }
    }
    // Absent, hidden and disabled controls all give false, so a test that must tell them apart
    // also asks shown().
    return false;
}

// Finds the first visible descendant with that object name, or null; the root itself is not
// searched. A test names the type when it needs its methods, such as SessionInfoTile for value().
// With a type given, widgets of another class under the same key are passed over.
template <typename T = QWidget>
T *shown(const QWidget *root, const QString &key) {
    for (T *child : root->findChildren<T *>(key)) {
        if (child->isVisibleTo(root->window())) {
            return child;
        }
    }
    return nullptr;
}

// Puts one real screen into a real window and replaces its surroundings with records: events land
// in a vector, page callbacks in a string list, messages in another. A test calls make() first,
// then render() with its inputs, and only then uses the controls. Time comes from the virtual
// scheduler, so delays pass when a test advances it and not by waiting.
class ShareLinksScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The setting is shared by the whole process, so it is put in place before the window
        // shows and before make() builds the screen.
        ui::MotionSettings::shared().setReduceMotion(true);
        // 700 lies below the 812 at which the side padding starts to grow, so tests that leave the
        // width alone run with the narrow padding of 16.
        window.resize(700, 2400);
        column = new QVBoxLayout(&window);
        // Without margins the screen is as wide as the window, which lets the column test expect
        // exactly 122 at a window width of 1024.
        column->setContentsMargins(0, 0, 0, 0);
        window.show();
    }

    // Runs delayed work and Qt's events in turns, since each can cause more of the other. It moves
    // the virtual clock by 5 * 10 = 50 ms, and render(), type() and make() all end with it. A test
    // that measures a delay must not call any of them between the start of the delay and its
    // check.
    void settle() {
        for (int i = 0; i < 5; ++i) {
            scheduler.advance(10);
            // processEvents() does not carry out deleteLater() when no event loop is running, as
            // in a test. Without this line replaced widgets would stay among the children and
            // could still be found by key.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // Without withReload the action stays empty, and the screen then refreshes by adding its own
    // two load events. With it, a refresh shows up as "reload" in calls instead.
    ShareLinksScreen *make(bool withReload = false) {
        ShareLinksScreenActions actions;
        // Nothing handles the event, so no state changes and no completion callback runs unless
        // the test calls it. The inputs stay as last rendered until the next render().
        actions.addEvent = [this](std::shared_ptr<ShareLinkEvent> event) {
            events.push_back(std::move(event));
        };
        actions.onSignIn = [this] { calls << QStringLiteral("sign in"); };
        actions.onCancelSignIn = [this] { calls << QStringLiteral("cancel sign in"); };
        if (withReload) {
            actions.onReload = [this] { calls << QStringLiteral("reload"); };
        }
        actions.showPlaybackHistory = [this](QWidget *, const QString &shortId) {
            calls << QStringLiteral("history ") + shortId;
        };
        // No sheet opens. The callback is kept so that the test can play the user who confirms the
        // sheet, at a time of its choosing.
        actions.openCreateSheet = [this](QWidget *, CreateLinkAction onCreate) {
            calls << QStringLiteral("create sheet");
            created = std::move(onCreate);
        };
        // Answers at once, inside the press: the rename event is already recorded when press()
        // returns.
        actions.openRenameSheet = [](QWidget *, const QString &,
                                     std::function<void(const QString &)> save) {
            save(QStringLiteral("Renamed"));
        };
        actions.showMessage = [this](const QString &text) { messages << text; };
        // The window is the parent and deletes the screen with itself; the member is a plain
        // pointer to it.
        screen = new ShareLinksScreen(ui, std::move(actions), &window);
        column->addWidget(screen);
        settle();
        return screen;
    }

    // Inputs of an idle overview without a session: invitations and history
    // loaded.
    static ShareLinksScreenInputs idle() {
        ShareLinksScreenInputs inputs;
        // Exactly one invitation, mix1, which the card tests rely on when they expect a single
        // card.
        inputs.links = app::share_link::shareLinkViews(std::vector<ShareLink>{
            link(QStringLiteral("mix1"), SessionMode::Control, QStringLiteral("Mix"))});
        inputs.history = app::share_link::connectionHistoryViews(
            std::vector<ConnectionHistoryItem>{past(QStringLiteral("eve1"))});
        inputs.webHost = QStringLiteral("lirva.app");
        // Says that the list is an answer and not a state before loading. Tests of the unknown
        // state must reset the links and clear this flag as well.
        inputs.linksResolved = true;
        return inputs;
    }

    // The session runs on mix1, the same short id as the invitation in idle(). That makes the one
    // listed card the card of the running session, which therefore offers to disconnect.
    static ShareLinksScreenInputs inSession(SessionRole role) {
        ShareLinksScreenInputs inputs = idle();
        inputs.sessionLink = app::share_link::shareLinkView(
            link(QStringLiteral("mix1"), SessionMode::Control, QStringLiteral("Mix")));
        inputs.role = app::share_link::shareRole(role);
        // Set here because a session link alone does not state the connection; the status cases
        // overwrite it.
        inputs.connectionStatus = ShareConnectionStatus::connected;
        return inputs;
    }

    // Needs make() first, as the screen is null until then. The inputs replace the earlier ones as
    // a whole, so a test starts from a full set and changes single fields.
    void render(const ShareLinksScreenInputs &inputs) {
        screen->render(inputs);
        settle();
    }

    // Replaces the text instead of adding to it, and sends real key events, so the field's own
    // reactions to typing take part. The focus is set first because joining is expected to drop it
    // again.
    void type(const QString &text) {
        QLineEdit *field = screen->sessionTab()->linkField();
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, text);
        settle();
    }

    // Filters the record by type and keeps the order in which the events came. The pointers stay
    // valid while the events vector holds its entries, even if it grows, because the vector moves
    // shared pointers and not the events.
    template <typename E>
    std::vector<const E *> added() const {
        std::vector<const E *> found;
        for (const auto &event : events) {
            if (const auto *typed = dynamic_cast<const E *>(event.get())) {
                found.push_back(typed);
            }
        }
        return found;
    }

    // The order of these members matters. The context is built from the theme and the scheduler,
    // so it follows both; the window comes after all three, so it and the screen inside it are
    // destroyed while they still exist.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    QWidget window;
    QVBoxLayout *column = nullptr;
    // Null before make(). A test that deletes the screen itself sets it back to null, since the
    // window no longer has it as a child.
    ShareLinksScreen *screen = nullptr;
    // Starts empty for each test, as GoogleTest builds a new fixture object every time. Building
    // and rendering the screen add nothing here, so tests can compare exact counts.
    std::vector<std::shared_ptr<ShareLinkEvent>> events;
    QStringList calls;
    QStringList messages;
    // Stays empty until the create sheet is asked for.
    CreateLinkAction created;
};

TEST_F(ShareLinksScreenTest, TheColumnIsCentredOnAWideWindowAndPaddedOnANarrowOne) {
    make();
    render(idle());
    auto *content = screen->scrollArea()->widget();
    // The window was 700 wide when the content was laid out, so the 122 expected next proves that
    // a resize recomputes the padding. Going back to 700 afterwards proves the other direction.
    window.resize(1024, 900);
    settle();
    EXPECT_EQ(content->layout()->contentsMargins().left(), 122);
    EXPECT_EQ(content->layout()->contentsMargins().top(), 12);
    EXPECT_EQ(content->layout()->contentsMargins().bottom(), 32);
    window.resize(700, 900);
    settle();
    EXPECT_EQ(content->layout()->contentsMargins().left(), 16);
    EXPECT_EQ(content->layout()->contentsMargins().right(), 16);
}

TEST_F(ShareLinksScreenTest, TheJoinButtonsFollowTheFieldAndAJoinClearsIt) {
    make();
    render(idle());
    const QString listen = QStringLiteral("share_session_join_listen");
    const QString remote = QStringLiteral("share_session_join_remote");
    EXPECT_FALSE(offers(screen, listen));
    EXPECT_FALSE(offers(screen, remote));
    // Blanks: the clear button is there, joining is not.
    type(QStringLiteral("   "));
    EXPECT_TRUE(screen->sessionTab()->linkInput()->clearButton()->isVisibleTo(&window));
    EXPECT_FALSE(offers(screen, listen));
    // The query must not end up in the short id, and the capitals in it must survive: from this
    // text the join below has to carry exactly AbC12.
    type(QStringLiteral("https://lirva.app/share/AbC12?utm=x"));
    EXPECT_TRUE(offers(screen, listen));
    EXPECT_TRUE(offers(screen, remote));
    press(shown(screen, remote));
    settle();
    const auto joins = added<app::share_link::JoinShareLinkEvent>();
    ASSERT_EQ(joins.size(), 1U);
    EXPECT_EQ(joins[0]->shortId, QStringLiteral("AbC12"));
    EXPECT_EQ(joins[0]->joinMode, ShareJoinMode::remoteControl);
    EXPECT_TRUE(screen->sessionTab()->linkField()->text().isEmpty());
    // With the focus gone and the text empty, the field is as it was before typing, and the join
    // buttons are off again without a new render.
    EXPECT_FALSE(screen->sessionTab()->linkField()->hasFocus());
    EXPECT_FALSE(offers(screen, listen));
    // The clear button empties the field.
    type(QStringLiteral("AbC12"));
    press(screen->sessionTab()->linkInput()->clearButton());
    settle();
    EXPECT_TRUE(screen->sessionTab()->linkField()->text().isEmpty());
    EXPECT_FALSE(offers(screen, listen));
}

TEST_F(ShareLinksScreenTest, AFocusedLinkFieldScrollsIntoViewAfterTheNextFrameAnd60Ms) {
    // A low window leaves the content taller than the viewport; in the fixture's usual height of
    // 2400 there might be nothing to scroll.
    window.resize(700, 400);
    make();
    render(idle());
    QScrollBar *bar = screen->scrollArea()->verticalScrollBar();
    QLineEdit *field = screen->sessionTab()->linkField();
    // The window may have given the field the focus when it showed: that
    // scroll ends first.
    field->clearFocus();
    // Far longer than the 60 ms of waiting and 220 ms of scrolling together, so nothing from an
    // earlier focus can move the bar during the measurement.
    scheduler.advance(1000);
    settle();
    bar->setValue(0);
    field->setFocus();
    // Delivers the focus event without settle(), which would also use up 50 ms of the delay that
    // is measured here.
    QCoreApplication::processEvents();
    // The scroll area may bring the field just into view by itself; the
    // field's own placement waits for the frame and 60 ms.
    const int before = bar->value();
    // 50 ms is still short of the 60, so the bar must stand where it was.
    scheduler.advance(50);
    EXPECT_EQ(bar->value(), before);
    // Then 220 ms of scrolling, to the field at 35 % of the viewport.
    scheduler.advance(20 + 220 + 50);
    // The field's position inside the scrolled content does not depend on the bar. Taking the
    // bar's value off it gives the distance from the top of the viewport.
    const int fieldTop = field->mapTo(screen->scrollArea()->widget(), QPoint(0, 0)).y();
    const int viewport = screen->scrollArea()->viewport()->height();
    // Makes sure that a scroll took place, so the test cannot pass because the field happened to
    // stand at the right height already.
    EXPECT_NE(bar->value(), before);
    // In a viewport 400 high the field would have to stop at 140, give or take 2 for rounding to
    // whole pixels.
    EXPECT_NEAR(fieldTop - bar->value(), viewport * 0.35, 2);
}

TEST_F(ShareLinksScreenTest, ALinkWithoutAShortIdJoinsNothingAndSaysSo) {
    make();
    render(idle());
    type(QStringLiteral("https://lirva.app/share/"));
    // The button can be pressed although the link is incomplete: it asks for text that is not
    // blank, and the text is read for a short id only on the press.
    press(shown(screen, QStringLiteral("share_session_join_listen")));
    settle();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(messages, QStringList{QStringLiteral("This is not an invitation link or code.")});
    // The text stays for the user to correct.
    EXPECT_EQ(screen->sessionTab()->linkField()->text(),
              QStringLiteral("https://lirva.app/share/"));
}

// What a person pastes into the overview's field: the sentence the app
// copies, a link with or without its scheme, a code. One reading with the
// share sheet's join card.
struct FieldCase {
    // Becomes part of the test's name, so it must be unique within the suite and consist of
    // letters, digits and underscores.
    const char *name;
    const char *typed;
    // Empty when the text names no invitation; the test then expects the message in place of a
    // join.
    std::optional<QString> shortId;
};

// The base fixture is already a GoogleTest class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ShareLinksFieldTest
    : public ShareLinksScreenTest
    , public ::testing::WithParamInterface<FieldCase> {};

TEST_P(ShareLinksFieldTest, JoinsTheInvitationThePastedTextNamesOrSaysItNamesNone) {
    make();
    render(idle());
    type(QString::fromUtf8(GetParam().typed));
    press(shown(screen, QStringLiteral("share_session_join_listen")));
    settle();
    const auto joins = added<app::share_link::JoinShareLinkEvent>();
    // The two outcomes exclude each other: a join comes without a message, and a message without a
    // join.
    if (GetParam().shortId) {
        ASSERT_EQ(joins.size(), 1U);
        EXPECT_EQ(joins[0]->shortId, *GetParam().shortId);
        EXPECT_TRUE(messages.isEmpty());
    } else {
        EXPECT_TRUE(joins.empty());
        EXPECT_EQ(messages, QStringList{QStringLiteral("This is not an invitation link or code.")});
    }
}

// The pairs mark the limits of the reading. Blanks around a code are dropped, but blanks between
// words make a sentence, which is not taken for a code. A link counts inside a sentence or without
// its scheme, but not when nothing follows the last slash.
INSTANTIATE_TEST_SUITE_P(
    Pasted, ShareLinksFieldTest,
    ::testing::Values(
        FieldCase{"copied_sentence", "Listen to music with me! https://lirva.app/share/abc123",
                  QStringLiteral("abc123")},
        FieldCase{"link_without_scheme", "lirva.app/share/abc123", QStringLiteral("abc123")},
        FieldCase{"www_link_without_scheme", "www.lirva.app/share/abc123",
                  QStringLiteral("abc123")},
        FieldCase{"web_link_with_query", "https://lirva.app/share/AbC12?utm=x",
                  QStringLiteral("AbC12")},
        FieldCase{"bare_code", "  AbC12  ", QStringLiteral("AbC12")},
        FieldCase{"app_link", "lirvaapp://share/zz_9", QStringLiteral("zz_9")},
        FieldCase{"trailing_slash", "https://lirva.app/share/", std::nullopt},
        FieldCase{"sentence_without_link", "see you later", std::nullopt}),
    [](const ::testing::TestParamInfo<FieldCase> &info) { return info.param.name; });

TEST_F(ShareLinksScreenTest, AHostIsToldToEndItsSessionBeforeJoiningAnother) {
    make();
    render(inSession(SessionRole::Owner));
    // Called directly, because the start card with the join field is not shown during a session.
    screen->joinLink(QStringLiteral("other"), ShareJoinMode::listen);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(messages, QStringList{QStringLiteral(
                            "End the current host session before joining another one.")});
    // A listener's join goes to the bloc (which asks about the conflict).
    render(inSession(SessionRole::Listener));
    screen->joinLink(QStringLiteral("other"), ShareJoinMode::listen);
    EXPECT_EQ(added<app::share_link::JoinShareLinkEvent>().size(), 1U);
}

TEST_F(ShareLinksScreenTest, WhileBusyNothingThatChangesCanBePressed) {
    make();
    ShareLinksScreenInputs busy = idle();
    // The one difference from idle(), so whatever is off below is off because of the loading.
    busy.isLoading = true;
    render(busy);
    type(QStringLiteral("AbC12"));
    EXPECT_FALSE(screen->sessionTab()->linkField()->isEnabled());
    EXPECT_FALSE(offers(screen, QStringLiteral("share_session_join_listen")));
    EXPECT_FALSE(offers(screen, QStringLiteral("share_session_create_invitation")));
    EXPECT_FALSE(offers(screen, QStringLiteral("share_overview_refresh")));
    EXPECT_FALSE(offers(screen, QStringLiteral("share_link_card_rename")));
    // The same screen gets the idle inputs again: the lock must lift with the next render and
    // leave nothing behind.
    render(idle());
    EXPECT_TRUE(screen->sessionTab()->linkField()->isEnabled());
    EXPECT_TRUE(offers(screen, QStringLiteral("share_overview_refresh")));
    EXPECT_TRUE(offers(screen, QStringLiteral("share_session_create_invitation")));
}

TEST_F(ShareLinksScreenTest, TheStartCardOffersSignInOrCreateOnceTheInvitationsAreKnown) {
    make();
    ShareLinksScreenInputs unknown = idle();
    // No list at all means that the invitations are not known yet. The empty list further down
    // means that they are known and there are none, and only that state may lead to the sign-in
    // card.
    unknown.links.reset();
    unknown.linksResolved = false;
    unknown.isLoading = true;
    render(unknown);
    EXPECT_EQ(shown(screen, QStringLiteral("share_session_or")), nullptr);
    EXPECT_EQ(shown(screen, QStringLiteral("share_session_account_required")), nullptr);
    EXPECT_EQ(shown(screen, QStringLiteral("share_session_create_card")), nullptr);

    ShareLinksScreenInputs account = idle();
    account.links = std::vector<app::share_link::ShareLinkView>{};
    account.accountRequired = true;
    render(account);
    EXPECT_NE(shown(screen, QStringLiteral("share_session_or")), nullptr);
    EXPECT_NE(shown(screen, QStringLiteral("share_session_account_required")), nullptr);
    EXPECT_EQ(shown(screen, QStringLiteral("share_session_create_card")), nullptr);
    EXPECT_EQ(screen->linksHeader()->subtitle(), QStringLiteral("Apple ID sign-in required"));
    press(shown(screen, QStringLiteral("share_session_sign_in")));
    EXPECT_EQ(calls, QStringList{QStringLiteral("sign in")});

    // Signing in: the button waits; Cancel gives up.
    account.isSigningIn = true;
    account.canCancelSignIn = true;
    render(account);
    EXPECT_FALSE(offers(screen, QStringLiteral("share_session_sign_in")));
    press(shown(screen, QStringLiteral("share_session_sign_in_cancel")));
    // The earlier "sign in" is still the first entry, so the last one is compared.
    EXPECT_EQ(calls.last(), QStringLiteral("cancel sign in"));

    render(idle());
    EXPECT_NE(shown(screen, QStringLiteral("share_session_create_card")), nullptr);
    EXPECT_EQ(shown(screen, QStringLiteral("share_session_account_required")), nullptr);
}

TEST_F(ShareLinksScreenTest, CreatingAddsTheEventAndReloadsHalfASecondLater) {
    make();
    render(idle());
    press(shown(screen, QStringLiteral("share_session_create_invitation")));
    ASSERT_EQ(calls, QStringList{QStringLiteral("create sheet")});
    // The sheet must have handed over a callback before the test can call it in the user's place.
    ASSERT_TRUE(created);
    created(QStringLiteral("Friday"), app::share_link::ShareLinkMode::listen);
    const auto creates = added<app::share_link::CreateShareLinkEvent>();
    ASSERT_EQ(creates.size(), 1U);
    EXPECT_EQ(creates[0]->name, QStringLiteral("Friday"));
    EXPECT_EQ(creates[0]->mode, app::share_link::ShareLinkMode::listen);
    // Creating from this screen asks for no sharing step afterwards.
    EXPECT_FALSE(creates[0]->shareAfterCreate);
    // One millisecond short of the half second, then exactly on it. There is no settle() after
    // created(), because its 50 ms would move the limit.
    scheduler.advance(499);
    EXPECT_TRUE(added<app::share_link::LoadMyShareLinksEvent>().empty());
    scheduler.advance(1);
    // Without a reload of the page's own, the screen lists both itself.
    EXPECT_EQ(added<app::share_link::LoadMyShareLinksEvent>().size(), 1U);
    EXPECT_EQ(added<app::share_link::LoadConnectionHistoryEvent>().size(), 1U);
}

TEST_F(ShareLinksScreenTest, TheReloadAfterCreatingUsesThePagesReloadAndNotAfterTheScreenWent) {
    make(true);
    render(idle());
    screen->createLink(QStringLiteral("One"), app::share_link::ShareLinkMode::control);
    scheduler.advance(500);
    EXPECT_EQ(calls, QStringList{QStringLiteral("reload")});
    // Starts a second delay that is still running when the screen is deleted on the next line.
    screen->createLink(QStringLiteral("Two"), app::share_link::ShareLinkMode::control);
    // Qt takes a deleted widget out of its parent and its layout, so the window will not delete it
    // again.
    delete screen;
    screen = nullptr;
    // The full delay passes without a screen. The one "reload" from the first creation must remain
    // the only one, which shows that the pending call ended with the screen.
    scheduler.advance(500);
    EXPECT_EQ(calls, QStringList{QStringLiteral("reload")});
}

TEST_F(ShareLinksScreenTest, TheRefreshButtonAndTheInvitationRetryReload) {
    make(true);
    ShareLinksScreenInputs failed = idle();
    // A failed load leaves no list and an error text; both are needed for the error to stand in
    // for the cards.
    failed.links.reset();
    failed.linksResolved = false;
    failed.linksLoadError = QStringLiteral("Failed to load links: The server is unavailable.");
    render(failed);
    EXPECT_EQ(screen->refreshButton()->tooltip(), QStringLiteral("Refresh"));
    press(screen->refreshButton());
    EXPECT_EQ(calls, QStringList{QStringLiteral("reload")});
    QWidget *error = shown(screen, QStringLiteral("share_links_error"));
    ASSERT_NE(error, nullptr);
    // Looked up inside the invitations' error, so a retry button elsewhere on the screen cannot be
    // pressed by mistake.
    press(error->findChild<QWidget *>(QStringLiteral("error_retry_button")));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("reload"), QStringLiteral("reload")}));
}

TEST_F(ShareLinksScreenTest, TheLinkCardsActionsAddTheirEventsAndReloadWhenDone) {
    make(true);
    render(idle());
    const std::vector<LinkCard *> cards = screen->linksTab()->cards();
    ASSERT_EQ(cards.size(), 1U);
    press(shown(cards.front(), QStringLiteral("share_link_card_rename")));
    press(shown(cards.front(), QStringLiteral("share_link_card_revoke")));
    press(shown(cards.front(), QStringLiteral("share_link_card_make_active")));
    const auto renames = added<app::share_link::RenameShareLinkEvent>();
    ASSERT_EQ(renames.size(), 1U);
    EXPECT_EQ(renames[0]->shortId, QStringLiteral("mix1"));
    EXPECT_EQ(renames[0]->name, QStringLiteral("Renamed"));
    const auto revokes = added<app::share_link::RevokeShareLinkEvent>();
    ASSERT_EQ(revokes.size(), 1U);
    // The test takes the part of the bloc here and reports success. Until then calls is empty;
    // afterwards each completion reloads at once, without the half second that follows a creation,
    // as the clock is not advanced in between.
    revokes[0]->onDone();
    renames[0]->onDone(app::share_link::ShareLinkView{});
    EXPECT_EQ(calls, (QStringList{QStringLiteral("reload"), QStringLiteral("reload")}));
    // "Make active" of a control invitation joins it as a remote.
    const auto joins = added<app::share_link::JoinShareLinkEvent>();
    ASSERT_EQ(joins.size(), 1U);
    EXPECT_EQ(joins[0]->joinMode, ShareJoinMode::remoteControl);
    // Called on the screen directly; these two check the events that the calls add, not the
    // controls that lead to them.
    screen->deleteLink(QStringLiteral("mix1"));
    screen->restoreLink(QStringLiteral("mix1"));
    ASSERT_EQ(added<app::share_link::DeleteShareLinkEvent>().size(), 1U);
    ASSERT_EQ(added<app::share_link::RestoreShareLinkEvent>().size(), 1U);
    EXPECT_TRUE(added<app::share_link::DeleteShareLinkEvent>()[0]->onDone);
}

struct HeaderCase {
    const char *name;
    const char *locale;
    // The number of entries to generate, not a text: the test builds that many invitations and
    // connections itself.
    int links;
    int history;
    const char *linksSubtitle;
    const char *historySubtitle;
};

class HeaderSubtitleCases
    : public ShareLinksScreenTest
    , public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderSubtitleCases, CountTheInvitationsAndConnectionsWithoutASingularForm) {
    const HeaderCase &param = GetParam();
    // Widgets take over the locale of their parent, so setting it on the window before make()
    // gives it to the screen from the start.
    window.setLocale(QLocale(QString::fromLatin1(param.locale)));
    make();
    ShareLinksScreenInputs inputs = idle();
    // Drops the one invitation of idle() but keeps a known list, so a count of 0 reads "No
    // invitations" and not as still unknown.
    inputs.links = std::vector<app::share_link::ShareLinkView>{};
    for (int i = 0; i < param.links; ++i) {
        // Numbered short ids, l0, l1 and so on, keep the entries distinct. They have no name,
        // which must not affect the count.
        inputs.links->push_back(app::share_link::shareLinkView(
            link(QStringLiteral("l%1").arg(i), SessionMode::Listen, {})));
    }
    inputs.history = app::share_link::connectionHistoryViews(std::vector<ConnectionHistoryItem>{});
    for (int i = 0; i < param.history; ++i) {
        inputs.history->push_back(
            app::share_link::connectionHistoryView(past(QStringLiteral("h%1").arg(i))));
    }
    render(inputs);
    EXPECT_EQ(screen->linksHeader()->subtitle(), QString::fromUtf8(param.linksSubtitle));
    EXPECT_EQ(screen->historyHeader()->subtitle(), QString::fromUtf8(param.historySubtitle));
}

// "1 connections" is the expected text: the wording is the same for every number above zero, and
// the Russian texts put the number last for the same effect.
INSTANTIATE_TEST_SUITE_P(
    Counts, HeaderSubtitleCases,
    ::testing::Values(HeaderCase{"none", "en_US", 0, 0, "No invitations", "No past connections"},
                      HeaderCase{"one_each", "en_US", 1, 1, "1 saved", "1 connections"},
                      HeaderCase{"several", "en_US", 3, 2, "3 saved", "2 connections"},
                      HeaderCase{"russian", "ru_RU", 1, 2, "Сохранено: 1", "Подключений: 2"}),
    [](const ::testing::TestParamInfo<HeaderCase> &info) { return info.param.name; });

TEST_F(ShareLinksScreenTest, TheSessionHeaderSaysWhetherASessionRuns) {
    make();
    render(idle());
    EXPECT_EQ(screen->sessionHeader()->title(), QStringLiteral("Start listening together"));
    EXPECT_EQ(screen->sessionHeader()->subtitle(),
              QStringLiteral("Join friends or invite them to your music"));
    EXPECT_FALSE(screen->sessionHeader()->isActive());
    EXPECT_EQ(screen->sessionHeader()->glyph(), components::Glyph::cast);
    EXPECT_EQ(shown(screen, QStringLiteral("share_overview_active_indicator")), nullptr);
    ShareLinksScreenInputs session = inSession(SessionRole::Listener);
    render(session);
    EXPECT_EQ(screen->sessionHeader()->title(), QStringLiteral("Current session"));
    EXPECT_EQ(screen->sessionHeader()->glyph(), components::Glyph::castConnected);
    EXPECT_EQ(screen->sessionHeader()->subtitle(), QStringLiteral("Mix"));
    EXPECT_TRUE(screen->sessionHeader()->isActive());
    EXPECT_NE(shown(screen->sessionHeader(), QStringLiteral("share_overview_active_indicator")),
              nullptr);
    // A session whose invitation has no name still needs a subtitle, so a general text takes its
    // place.
    session.sessionLink->name.reset();
    render(session);
    EXPECT_EQ(screen->sessionHeader()->subtitle(), QStringLiteral("Listening together"));
}

struct SessionCase {
    const char *name;
    // Empty for a session whose role is not known; the card must still show then, with "Unknown".
    std::optional<SessionRole> role;
    const char *roleText;
    bool modeSection;
};

class SessionCardCases
    : public ShareLinksScreenTest
    , public ::testing::WithParamInterface<SessionCase> {};

TEST_P(SessionCardCases, ShowTheRoleAndOnlyAControllerGetsTheModeSection) {
    const SessionCase &param = GetParam();
    make();
    // inSession() needs some role; the next statement replaces it with that of the case, which may
    // be none.
    ShareLinksScreenInputs inputs = inSession(SessionRole::Listener);
    inputs.role =
        param.role ? std::optional(app::share_link::shareRole(*param.role)) : std::nullopt;
    render(inputs);
    EXPECT_EQ(shown(screen, QStringLiteral("share_session_start_card")), nullptr);
    EXPECT_EQ(shown<SessionInfoTile>(screen, QStringLiteral("share_session_role"))->value(),
              QString::fromUtf8(param.roleText));
    // The mode belongs to the invitation and not to the role: mix1 is a Control invitation, so an
    // owner and a listener read "Control" here as well.
    EXPECT_EQ(shown<SessionInfoTile>(screen, QStringLiteral("share_session_mode"))->value(),
              QStringLiteral("Control"));
    QWidget *mode = shown(screen, QStringLiteral("share_controller_mode_section"));
    EXPECT_EQ(mode != nullptr, param.modeSection);
    if (mode != nullptr) {
        // Between the history button and Sync.
        const int history = shown(screen, QStringLiteral("share_session_playback_history"))
                                ->mapTo(screen, QPoint())
                                .y();
        const int sync =
            shown(screen, QStringLiteral("share_session_sync"))->mapTo(screen, QPoint()).y();
        // All three positions are mapped to the screen, so they can be compared although the
        // widgets may have different parents. A larger y is further down.
        const int at = mode->mapTo(screen, QPoint()).y();
        EXPECT_LT(history, at);
        EXPECT_LT(at, sync);
    }
    // No join anywhere in a session.
    EXPECT_EQ(shown(screen, QStringLiteral("share_link_card_make_active")), nullptr);
    // The listed invitation is the one in use, so its card offers to leave the session where it
    // would otherwise offer to join.
    EXPECT_TRUE(offers(screen, QStringLiteral("share_link_card_disconnect")));
}

INSTANTIATE_TEST_SUITE_P(
    Roles, SessionCardCases,
    ::testing::Values(SessionCase{"owner", SessionRole::Owner, "Owner", false},
                      SessionCase{"listener", SessionRole::Listener, "Listener", false},
                      SessionCase{"controller", SessionRole::Controller, "Remote control", true},
                      SessionCase{"unknown", std::nullopt, "Unknown", false}),
    [](const ::testing::TestParamInfo<SessionCase> &info) { return info.param.name; });

struct StatusCase {
    const char *name;
    ShareConnectionStatus connection;
    SharedPlaybackUiStatus playback;
    const char *text;
};

class SessionStatusCases
    : public ShareLinksScreenTest
    , public ::testing::WithParamInterface<StatusCase> {};

TEST_P(SessionStatusCases, ThePillFollowsTheEffectiveStatus) {
    make();
    ShareLinksScreenInputs inputs = inSession(SessionRole::Listener);
    // Both parts of the status are replaced, since the pill's text comes from the two together.
    inputs.connectionStatus = GetParam().connection;
    inputs.playbackStatus = GetParam().playback;
    render(inputs);
    auto *pill =
        shown<components::AppleInteractiveSurface>(screen, QStringLiteral("share_session_status"));
    ASSERT_NE(pill, nullptr);
    // The text is read from the label inside the pill, as the surface itself is just the frame.
    EXPECT_EQ(pill->findChild<QLabel *>()->text(), QString::fromUtf8(GetParam().text));
}

// Playback stays idle in each case but the connected one, which is paired with synced; the other
// texts thus come from the connection.
INSTANTIATE_TEST_SUITE_P(
    Statuses, SessionStatusCases,
    ::testing::Values(StatusCase{"disconnected", ShareConnectionStatus::disconnected,
                                 SharedPlaybackUiStatus::idle, "No connection"},
                      StatusCase{"connecting", ShareConnectionStatus::connecting,
                                 SharedPlaybackUiStatus::idle, "Connecting..."},
                      StatusCase{"connected", ShareConnectionStatus::connected,
                                 SharedPlaybackUiStatus::synced, "Connected"},
                      StatusCase{"reconnecting", ShareConnectionStatus::reconnecting,
                                 SharedPlaybackUiStatus::idle, "Reconnecting..."},
                      StatusCase{"error", ShareConnectionStatus::error,
                                 SharedPlaybackUiStatus::idle, "Connection error"}),
    [](const ::testing::TestParamInfo<StatusCase> &info) { return info.param.name; });

TEST_F(ShareLinksScreenTest, TheSessionsActionsAddTheirEventsAndWaitWhileBusy) {
    make();
    render(inSession(SessionRole::Controller));
    // Three presses in a row work because the events are only recorded: the disconnect ends
    // nothing, and the history button is still there afterwards.
    press(shown(screen, QStringLiteral("share_session_sync")));
    press(shown(screen, QStringLiteral("share_session_disconnect")));
    press(shown(screen, QStringLiteral("share_session_playback_history")));
    EXPECT_EQ(added<app::share_link::ForceSyncEvent>().size(), 1U);
    const auto closes = added<app::share_link::CloseShareSessionEvent>();
    ASSERT_EQ(closes.size(), 1U);
    // Set even though the role here is a controller, so the flag does not depend on being the
    // owner.
    EXPECT_TRUE(closes[0]->reRegisterOwnerDevice);
    // The short id comes from the session's link, not from the connection history, whose entry is
    // eve1.
    EXPECT_EQ(calls, QStringList{QStringLiteral("history mix1")});
    screen->changeMode(ControllerMode::controlOnly);
    const auto modes = added<app::share_link::ChangeControllerModeEvent>();
    ASSERT_EQ(modes.size(), 1U);
    EXPECT_EQ(modes[0]->mode, ControllerMode::controlOnly);

    ShareLinksScreenInputs busy = inSession(SessionRole::Controller);
    busy.isLoading = true;
    render(busy);
    EXPECT_FALSE(offers(screen, QStringLiteral("share_session_sync")));
    EXPECT_FALSE(offers(screen, QStringLiteral("share_session_disconnect")));
    // Opening the history adds no event and changes nothing in the session, so it stays available
    // while the other two wait.
    EXPECT_TRUE(offers(screen, QStringLiteral("share_session_playback_history")));
}

TEST_F(ShareLinksScreenTest, ASessionPanelStandsInPlaceOfTheSessionSection) {
    make();
    render(inSession(SessionRole::Controller));
    // Created without a parent. After setSessionPanel() it is found among the screen's
    // descendants, so the screen has taken it into its widget tree.
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("panel"));
    screen->setSessionPanel(panel);
    settle();
    EXPECT_NE(shown(screen, QStringLiteral("panel")), nullptr);
    EXPECT_EQ(shown(screen, QStringLiteral("share_session_sync")), nullptr);
    // Null brings the session section back without a new render, from the inputs the screen
    // already has.
    screen->setSessionPanel(nullptr);
    settle();
    EXPECT_NE(shown(screen, QStringLiteral("share_session_sync")), nullptr);
}

TEST_F(ShareLinksScreenTest, WithoutAPageReloadTheRefreshListsInvitationsThenHistory) {
    make();
    render(idle());
    press(screen->refreshButton());
    // Exactly two, so the refresh adds nothing else and the earlier render added nothing either.
    // The order is part of the check: invitations first, history second.
    ASSERT_EQ(events.size(), 2U);
    EXPECT_NE(dynamic_cast<const app::share_link::LoadMyShareLinksEvent *>(events[0].get()),
              nullptr);
    EXPECT_NE(dynamic_cast<const app::share_link::LoadConnectionHistoryEvent *>(events[1].get()),
              nullptr);
}

} // namespace share_links_screen_test
} // namespace lirva::app::screens::share_link
