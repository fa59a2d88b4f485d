// The invitation screen against the fake backend over loopback.
#include "api/models/relationship_dto.h"
#include "api/models/relationship_invite_dto.h"
#include "api/models/relationship_invite_preview_dto.h"
#include "api/models/relationship_kind.h"
#include "api/rest/api_client.h"
#include "app/components/apple_interactive_surface.h"
#include "app/components/input_base.h"
#include "app/components/link_action_field.h"
#include "app/components/state_panels.h"
#include "app/screens/relationship_invite/relationship_invite_screen.h"
#include "app/share_link/relationships/generated_relationships_gateway.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/fake_services/fake_relationships.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QLocale>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

namespace lirva::app::screens::relationship_invite {
namespace relationship_invite_screen_test {

namespace models = api::models;
using app::share_link::relationships::GeneratedRelationshipsGateway;
using test::FakeRelationships;

// Four users of the fake backend: the signed-in user fake-user-1 (Alex
// Rivera, who makes the invitations), their family member, their friend
// (Sam Ortiz) and fake-user-4, who has no relationship yet and accepts.
class InviteScreenTest : public ::testing::Test {
protected:
    // The sign-in order fixes who is who: "invite-a" becomes fake-user-1 and "invite-d"
    // fake-user-4, and the tokens are stored in the same order. If the backend does not start, the
    // fatal assertion ends the setup and the test body is not run. Reduced motion is switched on
    // before any screen exists.
    void SetUp() override {
        ui::MotionSettings::shared().setReduceMotion(true);
        ASSERT_TRUE(fakes.start(0)) << fakes.errorString().toStdString();
        for (const char *system : {"invite-a", "invite-b", "invite-c", "invite-d"}) {
            tokens.push_back(QString::fromLatin1(fakes.signInToken(QString::fromLatin1(system))));
        }
    }

    // Users count from 1 as in their ids, so user 4 reads `tokens[3]`. A number outside 1 to 4
    // makes `at` throw; 0 does too, as it wraps to a huge index. The backend must be running
    // already, because its address goes into the client.
    std::shared_ptr<const GeneratedRelationshipsGateway> gatewayAs(int user) const {
        return std::make_shared<const GeneratedRelationshipsGateway>(api::rest::ApiClient::create(
            api::rest::HttpBearerAuth(tokens.at(static_cast<std::size_t>(user - 1))),
            QStringLiteral("http://") + fakes.backendAuthority()));
    }

    // The lambda holds a shared pointer to one gateway, so the gateway lives as long as the calls
    // do, even after this function and the screen are gone.
    RelationshipInviteCalls callsAs(int user) const {
        const auto gateway = gatewayAs(user);
        return RelationshipInviteCalls::over([gateway] { return gateway; });
    }

    // The token of a new invitation by `userId`.
    QString invitation(const char *userId, const char *kind) {
        // Works directly on the fake backend, with the maker named by user id, so no signed-in
        // gateway is needed. Creating gives the invitation's id, and a second lookup turns that id
        // into the token used in links.
        FakeRelationships &relationships = fakes.relationships();
        return relationships.inviteToken(
            relationships.createInvite(QString::fromLatin1(userId), QString::fromLatin1(kind)));
    }

    // Does not wait for a preview, so a test can look at the loading state first and then call
    // `settled`. Passing no calls stands for an app without a backend. The locale is set on the
    // window before the screen is created, so the child screen takes it over.
    RelationshipInviteScreen &open(const QString &initial,
                                   std::optional<RelationshipInviteCalls> calls,
                                   const char *locale = "en_US") {
        window.setLocale(QLocale(QString::fromLatin1(locale)));
        RelationshipInviteScreenDeps deps{.ui = ui,
                                          .initialInput = initial,
                                          .close = [this] { ++closes; },
                                          .calls = std::move(calls),
                                          .webHost = QStringLiteral("lirva.app")};
        // The window is the parent and owner of the screen; the member is a plain pointer for the
        // tests to reach it.
        screen = new RelationshipInviteScreen(std::move(deps), &window);
        window.resize(700, 900);
        window.show();
        return *screen;
    }

    // Pumps the event loop until neither a preview nor an acceptance is running. It is satisfied
    // at once when nothing has started, so it relies on the screen setting those flags
    // synchronously in the action that precedes it. Callers assert the result, because a wait that
    // ends unfulfilled gives false.
    bool settled() const {
        return test::pumpUntil(
            [this] { return !screen->state().loading && !screen->state().accepting; });
    }

    // The view shown under `key` (hidden and leaving views do not count).
    template <typename T = QWidget>
    T *shown(const char *key) const {
        // Several views can carry the same name while one replaces another, so the search goes on
        // past hidden ones. Visibility is judged relative to the screen. With no visible match the
        // result is null, which the tests use to check that something is absent.
        for (T *view : screen->findChildren<T *>(QString::fromLatin1(key))) {
            if (view->isVisibleTo(screen)) {
                return view;
            }
        }
        return nullptr;
    }

    // The key may name a label or a box around one. A label gives its own text, and a box gives
    // the text of the first label found inside it. A missing view gives an empty string, so
    // comparing with the expected text fails instead of crashing.
    QString shownText(const char *key) const {
        if (auto *label = shown<QLabel>(key)) {
            return label->text();
        }
        QWidget *view = shown(key);
        if (view == nullptr) {
            return {};
        }
        const QList<QLabel *> labels = view->findChildren<QLabel *>();
        return labels.isEmpty() ? QString() : labels.front()->text();
    }

    // The texts of the panel's own labels (title, message) and those in it.
    QStringList panelTexts() const {
        // Gathers labels at any depth in the panel but skips hidden ones, so a text left in a
        // hidden view does not count. The list is empty when the panel itself is not shown.
        QStringList texts;
        if (QWidget *panel = shown("relationship_invite_panel")) {
            for (const QLabel *label : panel->findChildren<QLabel *>()) {
                if (label->isVisibleTo(screen)) {
                    texts << label->text();
                }
            }
        }
        return texts;
    }

    // Filters the backend's request log down to preview loads; acceptances and other calls are
    // left out. The whole line is kept, so its end shows which token was asked for.
    QStringList previewRequests() {
        QStringList found;
        for (const QString &line : fakes.relationships().requests()) {
            if (line.startsWith(QStringLiteral("GET /api/relationship-invites/public/"))) {
                found << line;
            }
        }
        return found;
    }

    // Takes the keyboard path: the Return key goes to the field itself, so this works even when
    // the check button cannot be pressed.
    void submit(const QString &text) {
        screen->input()->field()->setText(text);
        QTest::keyClick(screen->input()->field(), Qt::Key_Return);
        // Views added to a shown screen appear with the next turn of the loop.
        QCoreApplication::processEvents();
    }

    // Takes the button path, with whatever text the field holds. The assertions are fatal for this
    // helper alone: after a failure it returns and the calling test carries on.
    void pressCheck() {
        auto *check = shown<components::LinkActionButton>("relationship_invite_preview");
        ASSERT_NE(check, nullptr);
        ASSERT_TRUE(check->isEnabledAction());
        check->accessiblePress();
        QCoreApplication::processEvents();
    }

    test::FakeServices fakes;
    // The token of user n is at index n - 1, in the order of the sign-ins in `SetUp`.
    std::vector<QString> tokens;
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    // Declared after the theme, the scheduler and the context, so it is destroyed before them and
    // takes the screen with it while they still exist.
    QWidget window;
    // Not owned here; the window deletes it. A test that deletes the screen itself has to clear
    // this pointer.
    RelationshipInviteScreen *screen = nullptr;
    int closes = 0;
};

TEST_F(InviteScreenTest, ALinkWithATokenLoadsThePreviewAtOnceAndAcceptsIt) {
    const QString token = invitation("fake-user-1", "Family");
    // The spaces around the token check trimming: the field must show the bare token, and the
    // request must carry it without them.
    open(QStringLiteral("  ") + token + QStringLiteral(" "), callsAs(4));
    EXPECT_EQ(screen->input()->field()->text(), token);
    EXPECT_TRUE(screen->state().loading);
    ASSERT_TRUE(settled());
    // Comparing the whole list also proves that opening the screen asked for the preview exactly
    // once.
    EXPECT_EQ(previewRequests(),
              QStringList{QStringLiteral("GET /api/relationship-invites/public/") + token});
    EXPECT_EQ(shownText("relationship_invite_headline"),
              QStringLiteral("Alex Rivera invited you to their family."));
    auto *accept = shown<components::LinkActionButton>("relationship_invite_accept");
    ASSERT_NE(accept, nullptr);
    EXPECT_EQ(accept->accessibleName(), QStringLiteral("Accept invitation"));
    accept->accessiblePress();
    // The flag is already set when the press returns, before the event loop runs. Without that,
    // the wait that follows could end before the acceptance had begun.
    EXPECT_TRUE(screen->state().accepting);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(screen->state().accepted);
    // Asks the backend itself, so a screen that merely claimed success would not pass.
    EXPECT_EQ(fakes.relationships().kindBetween(QStringLiteral("fake-user-1"),
                                                QStringLiteral("fake-user-4")),
              QStringLiteral("Family"));
    EXPECT_EQ(shownText("relationship_invite_accepted"),
              QStringLiteral("You are now family and can see and control each other’s devices."));
    // Only the notice and the close button lead on.
    EXPECT_EQ(shown("relationship_invite_input"), nullptr);
    EXPECT_EQ(shown("relationship_invite_preview"), nullptr);
    EXPECT_EQ(shown("relationship_invite_preview_box"), nullptr);
    EXPECT_NE(shown("relationship_invite_close"), nullptr);
    EXPECT_TRUE(panelTexts().contains(QStringLiteral("Invitation accepted")));
}

TEST_F(InviteScreenTest, AFriendInvitationPastedAsALinkReadsInRussian) {
    const QString token = invitation("fake-user-3", "Friend");
    open(QString(), callsAs(4), "ru_RU");
    // The token has to be cut out of the path: from ".../invite/TOKEN?utm=1" only TOKEN may reach
    // the backend. A leftover query would name an unknown invitation, and Sam Ortiz's headline
    // would not appear.
    submit(QStringLiteral("https://lirva.app/invite/") + token + QStringLiteral("?utm=1"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(shownText("relationship_invite_headline"),
              QStringLiteral("Sam Ortiz приглашает вас в друзья."));
    shown<components::LinkActionButton>("relationship_invite_accept")->accessiblePress();
    ASSERT_TRUE(settled());
    EXPECT_EQ(shownText("relationship_invite_accepted"),
              QStringLiteral("Теперь вы друзья и можете смотреть лайки и плейлисты друг друга."));
}

TEST_F(InviteScreenTest, WithoutATokenNothingLoadsAndABadInputAsksForALink) {
    open(QString(), callsAs(4));
    EXPECT_FALSE(screen->state().loading);
    EXPECT_TRUE(panelTexts().contains(QStringLiteral("Lirva invitation")));
    EXPECT_TRUE(panelTexts().contains(QStringLiteral(
        "Paste a one-time link or short code. You’ll see who sent it before joining.")));
    EXPECT_EQ(screen->input()->field()->placeholderText(),
              QStringLiteral("https://lirva.app/invite/…"));
    EXPECT_EQ(screen->input()->field()->accessibleName(),
              QStringLiteral("Invitation link or code"));
    // The space keeps this from being read as a code. The button can still be pressed, and the
    // input is turned down on the screen itself, which is why the backend's log stays empty at the
    // end.
    screen->input()->field()->setText(QStringLiteral("two words"));
    pressCheck();
    EXPECT_EQ(screen->state().error, QStringLiteral("Enter an invitation link or its code."));
    EXPECT_NE(shown("relationship_invite_error"), nullptr);
    // No token: nothing to try again.
    EXPECT_EQ(shown("relationship_invite_retry"), nullptr);
    EXPECT_TRUE(previewRequests().isEmpty());
}

TEST_F(InviteScreenTest, AnUnknownInvitationShowsItsMessageAndTryAgainReloadsThePreview) {
    // A single word passes as a code, so unlike "two words" it is sent to the backend, which does
    // not know it.
    open(QStringLiteral("nope"), callsAs(4));
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen->state().error,
              QStringLiteral("This invitation was not found or the link is invalid."));
    auto *retry = shown<components::AppleInteractiveSurface>("relationship_invite_retry");
    ASSERT_NE(retry, nullptr);
    // Pressing retry must clear the old message and start loading at once. The count of 2 below is
    // the load on opening plus this one.
    retry->accessiblePress();
    EXPECT_TRUE(screen->state().loading);
    EXPECT_FALSE(screen->state().error.has_value());
    ASSERT_TRUE(settled());
    EXPECT_EQ(previewRequests().size(), 2);
}

// One way an invitation can stop being acceptable. `before` gets both the fake backend and the
// sender's gateway, so a case can change the invitation directly or through the API. `reason` is
// UTF-8 text and `name` becomes the end of the test's name.
struct ReasonCase {
    const char *name;
    // What happens to the invitation before the preview.
    std::function<void(test::FakeServices &, const QString &id,
                       const std::shared_ptr<const GeneratedRelationshipsGateway> &maker)>
        before;
    const char *reason;
};

class InviteReasons
    : public InviteScreenTest
    , public ::testing::WithParamInterface<ReasonCase> {};

// The invitation is spoiled before the screen opens, so the very first preview already reports its
// status. The preview itself loads normally: the outcome is a reason in place of the accept
// button, not a load error.
TEST_P(InviteReasons, AnInvitationThatCannotBeAcceptedSaysWhy) {
    FakeRelationships &relationships = fakes.relationships();
    const QString id =
        relationships.createInvite(QStringLiteral("fake-user-1"), QStringLiteral("Friend"));
    // The gateway is that of user 1, who made the invitation above, because the "revoked" case
    // acts as the sender.
    GetParam().before(fakes, id, gatewayAs(1));
    open(relationships.inviteToken(id), callsAs(4));
    ASSERT_TRUE(settled());
    EXPECT_EQ(shown("relationship_invite_accept"), nullptr);
    EXPECT_EQ(shownText("relationship_invite_reason"), QString::fromUtf8(GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, InviteReasons,
    ::testing::Values(ReasonCase{"expired",
                                 [](test::FakeServices &fakes, const QString &id, const auto &) {
                                     fakes.relationships().expireInvite(id);
                                 },
                                 "This invitation has expired."},
                      ReasonCase{"revoked",
                                 [](test::FakeServices &, const QString &id, const auto &maker) {
                                     // Goes through the API as the sender and waits for the call
                                     // to finish, so the status has changed before the preview is
                                     // requested.
                                     test::runTask(maker->revokeInvite(id));
                                 },
                                 "The sender revoked this invitation."},
                      ReasonCase{
                          "used",
                          [](test::FakeServices &fakes, const QString &id, const auto &) {
                              // The friend (fake-user-3) took it first.
                              const QString token = fakes.relationships().inviteToken(id);
                              // The case is a lambda outside the fixture and cannot use its
                              // `gatewayAs`, so it signs the friend in again by the same name and
                              // builds a gateway of its own.
                              const auto friendGateway =
                                  std::make_shared<const GeneratedRelationshipsGateway>(
                                      api::rest::ApiClient::create(
                                          api::rest::HttpBearerAuth(QString::fromLatin1(
                                              fakes.signInToken(QStringLiteral("invite-c")))),
                                          QStringLiteral("http://") + fakes.backendAuthority()));
                              (void)test::runTask(friendGateway->acceptInvite(token));
                          },
                          "This invitation has already been used."}),
    [](const ::testing::TestParamInfo<ReasonCase> &info) { return std::string(info.param.name); });

TEST_F(InviteScreenTest, AFailedAcceptanceKeepsThePreviewAndSaysWhy) {
    const QString token = invitation("fake-user-1", "Family");
    open(token, callsAs(4));
    ASSERT_TRUE(settled());
    // Scripts the answer to the acceptance instead of expiring the invitation, so the preview
    // already on screen still offers the button. The screen takes its message from the code inside
    // "extensions", not from the title "Gone".
    fakes.relationships().answerNext(
        QStringLiteral("POST /api/relationship-invites/accept"), 410,
        R"({"title": "Gone", "extensions": {"code": "relationship_invite_expired"}})");
    shown<components::LinkActionButton>("relationship_invite_accept")->accessiblePress();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(screen->state().accepted);
    EXPECT_EQ(screen->state().error, QStringLiteral("This invitation has expired."));
    // After a failure the user can still see who sent the invitation, accept again or reload, so
    // all three views must remain beside the error.
    EXPECT_NE(shown("relationship_invite_preview_box"), nullptr);
    EXPECT_NE(shown("relationship_invite_accept"), nullptr);
    EXPECT_NE(shown("relationship_invite_retry"), nullptr);
}

TEST_F(InviteScreenTest, AcceptingOnesOwnInvitationIsRefusedWithItsMessage) {
    const QString token = invitation("fake-user-1", "Friend");
    // The scripted preview says the invitation can be accepted, which makes the accept button
    // appear for the sender. The acceptance is not scripted, so the refusal is the fake backend's
    // own answer.
    fakes.relationships().answerNext(
        QStringLiteral("GET /api/relationship-invites/public/"), 200,
        R"({"inviterDisplayName": "Alex Rivera", "kind": "Friend", "status": "Pending",
            "expiresAt": null, "canAccept": true})");
    // User 1 is the same user who made the invitation above.
    open(token, callsAs(1));
    ASSERT_TRUE(settled());
    shown<components::LinkActionButton>("relationship_invite_accept")->accessiblePress();
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen->state().error, QStringLiteral("You can’t accept your own invitation."));
}

TEST_F(InviteScreenTest, AnEmptyPreviewLeavesOnlyTheInput) {
    // A 204 answer has no body, so there is neither a preview nor an error to show. The screen
    // must leave the loading state all the same and keep its input usable.
    fakes.relationships().answerNext(QStringLiteral("GET /api/relationship-invites/public/"), 204,
                                     {});
    open(QStringLiteral("tok"), callsAs(4));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(screen->state().preview.has_value());
    EXPECT_FALSE(screen->state().error.has_value());
    EXPECT_EQ(shown("relationship_invite_loading"), nullptr);
    EXPECT_NE(shown("relationship_invite_input"), nullptr);
}

TEST_F(InviteScreenTest, WithoutABackendTheCheckButtonIsDisabled) {
    open(QString(), std::nullopt);
    // The button stays in place without a backend but is disabled, so the null check and the
    // enabled check test two different things.
    auto *check = shown<components::LinkActionButton>("relationship_invite_preview");
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isEnabledAction());
}

TEST_F(InviteScreenTest, TheCloseButtonRunsTheCloseAction) {
    open(QString(), callsAs(4));
    auto *close = shown<components::AppleInteractiveSurface>("relationship_invite_close");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->accessibleName(), QStringLiteral("Close"));
    // The screen just calls the action it was given; the fixture's action counts and closes
    // nothing, so exactly one call is expected.
    close->accessiblePress();
    EXPECT_EQ(closes, 1);
}

// Previews held back until the test lets each one go, so the answers can
// come in any order; each still goes to the fake backend.
struct HeldPreviews {
    // Serves purely as a signal source: changing its name emits `objectNameChanged`, which wakes
    // the waiting previews without a signal class of our own.
    QObject gate;
    QStringList released;
    // Tokens whose backend answer has arrived, in order of arrival. Tests wait on its size to know
    // how many answers are in.
    QStringList finished;

    void release(const QString &token) {
        // The token is recorded before the rename, because the signal may resume a waiting preview
        // at once and that preview looks in this list. Qt emits the signal only when the name
        // really changes, so the count is appended: releasing "t" twice gives "t1" and then "t2".
        released << token;
        gate.setObjectName(token + QString::number(released.size()));
    }
};

// Takes its arguments by value, so the coroutine keeps the gate, the gateway and the token alive
// while it is suspended, even if the screen that asked has been deleted.
QCoro::Task<std::optional<app::share_link::RelationshipInvitePreviewView>>
heldPreview(std::shared_ptr<HeldPreviews> held,
            std::shared_ptr<const GeneratedRelationshipsGateway> gateway, QString token) {
    // The gate wakes every waiting preview, whichever token was released, so each one checks again
    // and goes back to waiting if it was not meant. A token released beforehand skips the wait.
    while (!held->released.contains(token)) {
        co_await qCoro(&held->gate, &QObject::objectNameChanged);
    }
    auto task = gateway->getInvitePreview(token);
    auto preview = co_await std::move(task);
    // Noted before the result is handed to the caller, so a test that sees the token here still
    // has to let the screen take the answer in.
    held->finished << token;
    if (!preview) {
        co_return std::nullopt;
    }
    co_return app::share_link::relationshipInvitePreviewView(*preview);
}

TEST_F(InviteScreenTest, OnlyTheNewestPreviewIsShownWhenTheFirstAnswersLast) {
    const QString family = invitation("fake-user-1", "Family");
    const QString friends = invitation("fake-user-3", "Friend");
    auto held = std::make_shared<HeldPreviews>();
    RelationshipInviteCalls calls = callsAs(4);
    const auto gateway = gatewayAs(4);
    // Replaces the preview call alone; accepting still goes through the ordinary gateway.
    calls.preview = [held, gateway](QString token) {
        return heldPreview(held, gateway, std::move(token));
    };
    open(family, calls);
    ASSERT_TRUE(screen->state().loading);
    // The field's submit works while the check button waits.
    submit(friends);
    // The second request is let go first. Its signal also wakes the family preview, which finds
    // its token missing from the list and keeps waiting, so the answers arrive in reverse order.
    held->release(friends);
    ASSERT_TRUE(test::pumpUntil([&held] { return held->finished.size() == 1; }));
    // A separate wait from the one above, since the answer is noted before the screen has received
    // it.
    ASSERT_TRUE(test::pumpUntil([this] { return !screen->state().loading; }));
    held->release(family);
    ASSERT_TRUE(test::pumpUntil([&held] { return held->finished.size() == 2; }));
    // Gives the screen a turn to receive the late family answer. Without it the checks below could
    // pass merely because that answer had not been delivered yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->state().loading);
    EXPECT_EQ(screen->state().token, friends);
    EXPECT_EQ(shownText("relationship_invite_headline"),
              QStringLiteral("Sam Ortiz invited you to be friends."));
}

TEST_F(InviteScreenTest, ABadInputDropsAPreviewStillOnItsWay) {
    auto held = std::make_shared<HeldPreviews>();
    RelationshipInviteCalls calls = callsAs(4);
    const auto gateway = gatewayAs(4);
    calls.preview = [held, gateway](QString token) {
        return heldPreview(held, gateway, std::move(token));
    };
    const QString token = invitation("fake-user-1", "Family");
    open(token, calls);
    // A link that ends before its token is bad input. It must end the loading state at once,
    // although the first request is still held at the gate.
    submit(QStringLiteral("https://lirva.app/invite/"));
    EXPECT_FALSE(screen->state().loading);
    held->release(token);
    ASSERT_TRUE(test::pumpUntil([&held] { return held->finished.size() == 1; }));
    // Lets the released answer reach the screen, which must ignore it: the message about the bad
    // input has to stay and no preview may replace it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->state().preview.has_value());
    EXPECT_EQ(screen->state().error, QStringLiteral("Enter an invitation link or its code."));
}

TEST_F(InviteScreenTest, AnAnswerAfterTheScreenIsGoneIsDropped) {
    auto held = std::make_shared<HeldPreviews>();
    RelationshipInviteCalls calls = callsAs(4);
    const auto gateway = gatewayAs(4);
    calls.preview = [held, gateway](QString token) {
        return heldPreview(held, gateway, std::move(token));
    };
    const QString token = invitation("fake-user-1", "Family");
    open(token, calls);
    // Deleted while its preview is still waiting at the gate. Qt takes a deleted child off its
    // parent's list, so the window does not delete it a second time.
    delete screen;
    screen = nullptr;
    // Lets the request run to its end with no screen to receive the result. The held state and the
    // gateway survive because the coroutine shares ownership of them.
    held->release(token);
    EXPECT_TRUE(test::pumpUntil([&held] { return held->finished.size() == 1; }));
}

} // namespace relationship_invite_screen_test
} // namespace lirva::app::screens::relationship_invite
