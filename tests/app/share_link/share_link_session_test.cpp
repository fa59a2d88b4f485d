// Which session counts as running and as public, and the identity a
// conflict's retry compares: from the state, the current-play manager and
// the coordinator, as the session lifecycle reads them.
#include "app/services/common/shared_playback_engine.h"
#include "app/share_link/share_link_session.h"
#include "app/share_link/share_link_session_events.h"
#include "tests/app/share_link/share_link_bloc_rig.h"
#include "tests/support/music_channel_peer.h"
#include "toolkit/binary_messenger.h"

#include <gtest/gtest.h>

namespace lirva::app::share_link {
namespace {

// Puts the bloc in a given state.
class SetStateEvent final : public ShareLinkEvent {
public:
    // Takes the function by value and moves it in, so the event owns it until the bloc handles the
    // event.
    explicit SetStateEvent(std::function<ShareLinkState(const ShareLinkState &)> make)
        : make(std::move(make)) {}
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override {
        // The function is given the state as it is when the event is handled, not when it was
        // queued, so a change builds on whatever earlier events emitted.
        emitter(make(bloc.state()));
        // Nothing is awaited here; this statement is what makes the body a coroutine, so that it
        // can return a Task at all.
        co_return;
    }
    std::function<ShareLinkState(const ShareLinkState &)> make;
};

// Both links in the table share this owner, so a personal link and an invitation differ only in
// short id and personal flag.
ShareLink link(const char *shortId, bool personal) {
    ShareLink made;
    made.shortId = QString::fromLatin1(shortId);
    made.isPersonal = personal;
    made.ownerId = QStringLiteral("device-1");
    return made;
}

// One row of the table: the four optionals are the inputs, the last three fields are what the bloc
// must report. Judging by the rows and the coordinator test below, the identity holds, in order,
// the connection id, the activated invitation's short id, the session id and the session link's
// short id.
struct ActiveCase {
    const char *name;
    std::optional<ShareLink> activeSession;
    std::optional<ShareLink> publicInvitation;
    std::optional<QString> familyRelationship;
    std::optional<ShareLink> managerLink;
    bool active;
    bool publicSession;
    ShareSessionIdentity identity;
};

class ShareLinkSessionTest : public ::testing::Test {
public:
    // The two messenger ends are joined before the rig is built on the app end, which is why the
    // rig is created in the body and not as a plain member.
    ShareLinkSessionTest() {
        toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
        owned = std::make_unique<rig::ShareLinkBlocRig>(scheduler, appEnd);
    }
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a rig
        // that did not start. TearDown still runs.
        ASSERT_TRUE(rig().started) << rig().fakes.errorString().toStdString();
        rig().makeBloc();
    }
    void TearDown() override {
        peer.releasePending();
        // The rig goes after the pending work is released and before the members it was built on.
        // rig() dereferences this pointer, so nothing may call it from here on.
        owned.reset();
    }
    rig::ShareLinkBlocRig &rig() { return *owned; }

    // Goes through the bloc's own event path and returns once a further state has been recorded,
    // so the caller can read the new state at once.
    void setState(std::function<ShareLinkState(const ShareLinkState &)> make) {
        // Counted before the event is added, so a state emitted at any point after that is
        // noticed.
        const std::size_t before = rig().states.size();
        rig().bloc->add(std::make_shared<SetStateEvent>(std::move(make)));
        ASSERT_TRUE(rig().pumpUntil([this, before]() { return rig().states.size() > before; }));
    }

    // Declaration order matters: the peer is constructed from the host end and the scheduler, and
    // the rig, declared last, would be destroyed first even without TearDown.
    utils::VirtualScheduler scheduler;
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    test::MusicChannelPeer peer{hostEnd, scheduler};
    std::unique_ptr<rig::ShareLinkBlocRig> owned;
};

class ShareLinkActiveSessions
    : public ShareLinkSessionTest
    , public ::testing::WithParamInterface<ActiveCase> {};

TEST_P(ShareLinkActiveSessions, AreReadFromStateAndManager) {
    const ActiveCase &param = GetParam();
    setState([&param](const ShareLinkState &state) {
        ShareLinkStateChangesWithoutError changes;
        changes.activeSession = param.activeSession;
        changes.activePublicInvitation = param.publicInvitation;
        changes.activeFamilyRelationshipId = param.familyRelationship;
        return state.copyWithoutError(std::move(changes));
    });
    // The manager gets its link directly and without a connection id, so the bloc's state knows
    // nothing of it and the identity's first field stays empty in these rows.
    if (param.managerLink) {
        rig().manager->attachSharedSession(std::nullopt, ControllerMode::listenLoose,
                                           *param.managerLink, SessionRole::Owner);
    }
    const ShareLinkBloc &bloc = *rig().bloc;
    EXPECT_EQ(hasActiveShareSession(bloc), param.active);
    // Independent of the check above: the row with only a family relationship expects no active
    // session and yet a public one.
    EXPECT_EQ(hasActivePublicShareSession(bloc), param.publicSession);
    EXPECT_EQ(shareSessionIdentity(bloc), param.identity);
}

// The short ids differ so that the identity shows which link was read: with this one in the state
// and the invitation in the manager, "device-link" is expected, not "inv1".
const ShareLink kPersonal = link("device-link", true);
const ShareLink kInvitation = link("inv1", false);

// The last argument turns each row's name into part of the test name, so names must be unique and
// use only letters, digits and underscores. An invitation activated on a personal session fills
// two identity fields, "inv1" and "device-link", and makes the session public although its own
// link is personal.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShareLinkActiveSessions,
    ::testing::Values(
        ActiveCase{
            "nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, {}},
        ActiveCase{"personal_session",
                   kPersonal,
                   std::nullopt,
                   std::nullopt,
                   std::nullopt,
                   true,
                   false,
                   {std::nullopt, std::nullopt, std::nullopt, QStringLiteral("device-link")}},
        ActiveCase{"invitation_session",
                   kInvitation,
                   std::nullopt,
                   std::nullopt,
                   std::nullopt,
                   true,
                   true,
                   {std::nullopt, std::nullopt, std::nullopt, QStringLiteral("inv1")}},
        ActiveCase{
            "invitation_activated_on_personal_session",
            kPersonal,
            kInvitation,
            std::nullopt,
            std::nullopt,
            true,
            true,
            {std::nullopt, QStringLiteral("inv1"), std::nullopt, QStringLiteral("device-link")}},
        ActiveCase{"family_device_without_session",
                   std::nullopt,
                   std::nullopt,
                   QStringLiteral("rel-1"),
                   std::nullopt,
                   false,
                   true,
                   {}},
        ActiveCase{"manager_personal_link_only",
                   std::nullopt,
                   std::nullopt,
                   std::nullopt,
                   kPersonal,
                   true,
                   false,
                   {std::nullopt, std::nullopt, std::nullopt, QStringLiteral("device-link")}},
        ActiveCase{"manager_invitation_only",
                   std::nullopt,
                   std::nullopt,
                   std::nullopt,
                   kInvitation,
                   true,
                   true,
                   {std::nullopt, std::nullopt, std::nullopt, QStringLiteral("inv1")}},
        ActiveCase{"state_link_wins_over_manager_link",
                   kPersonal,
                   std::nullopt,
                   std::nullopt,
                   kInvitation,
                   true,
                   false,
                   {std::nullopt, std::nullopt, std::nullopt, QStringLiteral("device-link")}}),
    [](const ::testing::TestParamInfo<ActiveCase> &info) { return std::string(info.param.name); });

// The coordinator is connected directly, with no link put in the state or the manager. With
// nothing to mark the session as personal it counts as public, and its identity comes from the
// context alone.
TEST_F(ShareLinkSessionTest, ACoordinatorContextWithoutAnyLinkIsAPublicSession) {
    const QString id = rig().backend().addSession(QStringLiteral("mix"), QStringLiteral("Mix"));
    shared_playback::ShareSessionContextPtr context;
    // The pointers are parameters, not captures, because a coroutine keeps its parameters in its
    // own frame while captures live in the lambda object.
    auto started = [](ShareLinkSessionTest *self,
                      shared_playback::ShareSessionContextPtr *out) -> QCoro::Task<void> {
        *out = co_await self->rig().sharedApi->joinSession(
            QStringLiteral("mix"), shared_playback::SharedPlaybackLocalMode::remoteOnly);
        co_await self->rig().coordinator->connect(*out);
    };
    // Drives the coroutine to its end; a returned text is the failure, an empty result means the
    // join and the connect both succeeded.
    const std::optional<QString> failed = rig().finish(started(this, &context));
    ASSERT_FALSE(failed.has_value()) << failed->toStdString();
    const ShareLinkBloc &bloc = *rig().bloc;
    EXPECT_TRUE(hasActiveShareSession(bloc));
    EXPECT_TRUE(hasActivePublicShareSession(bloc));
    EXPECT_EQ(shareSessionIdentity(bloc),
              (ShareSessionIdentity{context->connectionId, std::nullopt, id, std::nullopt}));
}

TEST_F(ShareLinkSessionTest, AccountRequiredIsTheBackendsCodeOnly) {
    // Status 403 and the message are the same for each call, so only the code can make the answers
    // differ.
    const auto http = [](const char *code) {
        return std::make_exception_ptr(services::common::SharedPlaybackHttpException(
            false, 403, QString::fromLatin1(code), QStringLiteral("Sign in first")));
    };
    EXPECT_TRUE(isAccountRequired(http("account_required")));
    EXPECT_FALSE(isAccountRequired(http("link_revoked")));
    // The right words in another exception type do not count: the code is read from the HTTP
    // exception, not from the text.
    EXPECT_FALSE(
        isAccountRequired(std::make_exception_ptr(std::runtime_error("account_required"))));
    // A null pointer must get its answer before any rethrow, since std::rethrow_exception may not
    // be given one.
    EXPECT_FALSE(isAccountRequired(nullptr));
}

TEST_F(ShareLinkSessionTest, TheConflictTextFollowsTheInterfaceLanguage) {
    EXPECT_EQ(disconnectBeforeStartingAnotherSessionMessage(*rig().bloc),
              QStringLiteral("Disconnect from the current session first."));
    EXPECT_EQ(JoinShareLinkEvent::remoteControlNeedsControlLinkMessage(*rig().bloc),
              QStringLiteral("Remote control requires a control invitation."));
    // Switched while the same bloc lives on, so the texts must look up the language at each call
    // and not keep the one from construction.
    rig().languageCode = QStringLiteral("ru");
    EXPECT_EQ(disconnectBeforeStartingAnotherSessionMessage(*rig().bloc),
              QStringLiteral("Сначала отключитесь от текущей сессии."));
    EXPECT_EQ(JoinShareLinkEvent::remoteControlNeedsControlLinkMessage(*rig().bloc),
              QStringLiteral("Для пульта нужна ссылка управления."));
}

} // namespace
} // namespace lirva::app::share_link
