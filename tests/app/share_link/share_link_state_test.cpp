/*
 * Checks how a share-link state is copied, cleared, compared and printed, and how two separate
 * statuses merge into the one shown. Tests chain copyWith, copyWithoutError and clearSession on a
 * default state, then look at which fields survived, because the copy functions differ in what
 * they drop. No bloc, server or clock is involved, so a failure here points at the state's own
 * rules. The last part runs a table of connection and sync statuses through
 * effectiveShareConnectionStatus.
 */
#include "app/share_link/owner_playback_connection_attempt.h"
#include "app/share_link/share_link_session.h"
#include "app/share_link/share_link_state.h"

#include <gtest/gtest.h>

namespace lirva::app::share_link {

namespace {

// Fills in the two fields these tests look at; the other fields keep the defaults of ShareLink, so
// a comparison should not count on them.
ShareLink link(const QString &shortId, bool personal) {
    ShareLink made;
    made.shortId = shortId;
    made.isPersonal = personal;
    return made;
}

ShareLinkState withConflict() {
    // Error and conflict are given in the same copy. A later copy that brings an error alone drops
    // the conflict, so the pair has to be set together.
    return ShareLinkState().copyWith(
        {.error = QStringLiteral("busy"),
         .sessionConflict = std::make_shared<ShareSessionConflict>(ShareSessionConflict{
             .retry = {}, .endsForEveryone = false, .sessionName = QStringLiteral("join")})});
}

TEST(ShareLinkStateTest, ANewErrorDropsTheConflictAndOtherChangesKeepIt) {
    const ShareLinkState conflicted = withConflict();
    ASSERT_NE(conflicted.sessionConflict, nullptr);
    const ShareLinkState replaced = conflicted.copyWith({.error = QStringLiteral("other")});
    EXPECT_EQ(replaced.error, QStringLiteral("other"));
    EXPECT_EQ(replaced.sessionConflict, nullptr);
    const ShareLinkState loading = conflicted.copyWith({.isLoading = true});
    EXPECT_EQ(loading.error, QStringLiteral("busy"));
    // Compares the pointers: the copy shares the very same conflict object and does not hold an
    // equal second one.
    EXPECT_EQ(loading.sessionConflict, conflicted.sessionConflict);
    EXPECT_TRUE(loading.isLoading);
}

TEST(ShareLinkStateTest, ClearFlagsWinOverGivenValues) {
    SharePresenceView presence;
    presence.hostOnline = true;
    // The first copy stores a presence, a message and code 3. The second passes clear flags next
    // to a fresh presence and code 5. The flags win, so neither the old values nor the new ones
    // remain, and clearPublishError removes the message and the code together.
    const ShareLinkState state =
        ShareLinkState()
            .copyWith(
                {.presence = presence, .publishError = QStringLiteral("p"), .publishErrorCode = 3})
            .copyWith({.clearPresence = true,
                       .clearPublishError = true,
                       .presence = presence,
                       .publishErrorCode = 5});
    EXPECT_FALSE(state.presence.has_value());
    EXPECT_FALSE(state.publishError.has_value());
    EXPECT_FALSE(state.publishErrorCode.has_value());
}

TEST(ShareLinkStateTest, CopyWithoutErrorKeepsEverythingButTheErrorAndConflict) {
    const ShareLinkState conflicted = withConflict().copyWith(
        {.connectionError = QStringLiteral("lost"), .sharedPlaybackError = QStringLiteral("s")});
    // Called without arguments, this drops the general error and its conflict. The connection
    // error and the shared playback error are separate fields and must outlive it, or an unrelated
    // failure would vanish from the state.
    const ShareLinkState clean = conflicted.copyWithoutError();
    EXPECT_FALSE(clean.error.has_value());
    EXPECT_EQ(clean.sessionConflict, nullptr);
    EXPECT_EQ(clean.connectionError, QStringLiteral("lost"));
    EXPECT_EQ(clean.sharedPlaybackError, QStringLiteral("s"));
}

TEST(ShareLinkStateTest, CopyWithCannotChangeTheInvitationOrFamilyFields) {
    // The invitation and the family ids go in through copyWithoutError, and the copyWith below has
    // to carry them over untouched.
    const ShareLinkState invited = ShareLinkState().copyWithoutError(
        {.activeFamilyDeviceId = QStringLiteral("dev"),
         .activeFamilyRelationshipId = QStringLiteral("rel"),
         .activePublicInvitation = link(QStringLiteral("inv"), false)});
    const ShareLinkState copied = invited.copyWith({.isLoading = true});
    EXPECT_EQ(copied.activePublicInvitation->shortId, QStringLiteral("inv"));
    EXPECT_EQ(copied.activeFamilyDeviceId, QStringLiteral("dev"));
    // One flag covers the whole family session: the relationship id and the device id go together,
    // so no half-filled pair is left behind.
    const ShareLinkState cleared = invited.copyWithoutError(
        {.clearActiveFamilySession = true, .clearActivePublicInvitation = true});
    EXPECT_FALSE(cleared.activePublicInvitation.has_value());
    EXPECT_FALSE(cleared.activeFamilyRelationshipId.has_value());
    EXPECT_FALSE(cleared.activeFamilyDeviceId.has_value());
}

TEST(ShareLinkStateTest, ClearSessionKeepsTheChosenDeviceAndItsAttempt) {
    // A fixed time of 1,000 ms after the epoch keeps the attempt independent of the wall clock. It
    // is held by shared pointer, so the check below can ask for the same object after clearing.
    const auto attempt = std::make_shared<const OwnerPlaybackConnectionAttempt>(
        OwnerPlaybackConnectionAttempt::start(OwnerPlaybackConnectionPhase::registering,
                                              QDateTime::fromMSecsSinceEpoch(1'000, Qt::UTC)));
    const ShareLinkState busy =
        ShareLinkState()
            .copyWithoutError({.activeSession = link(QStringLiteral("me"), true),
                               .myRole = app::share_link::ShareRole::owner,
                               .ownerDeviceConnectionAttempt = attempt,
                               .selectedOwnerDeviceId = QStringLiteral("d1")})
            .copyWith({.connectionStatus = ShareConnectionStatus::connected,
                       .controllerMode = ControllerMode::controlOnly});
    // Clearing resets the connection status and the controller mode as well as the session and
    // role: connected becomes disconnected and controlOnly becomes listenLoose.
    const ShareLinkState cleared = busy.clearSession();
    EXPECT_FALSE(cleared.activeSession.has_value());
    EXPECT_FALSE(cleared.myRole.has_value());
    EXPECT_EQ(cleared.selectedOwnerDeviceId, QStringLiteral("d1"));
    EXPECT_EQ(cleared.ownerDeviceConnectionAttempt, attempt);
    EXPECT_EQ(cleared.connectionStatus, ShareConnectionStatus::disconnected);
    EXPECT_EQ(cleared.controllerMode, ControllerMode::listenLoose);
}

TEST(ShareLinkStateTest, APersonalSessionIsNotAPublicOne) {
    const ShareLinkState personal =
        ShareLinkState().copyWith({.activeSession = link(QStringLiteral("me"), true)});
    EXPECT_TRUE(personal.hasActiveSession());
    EXPECT_FALSE(personal.hasActivePublicSession());
    // The personal session is still the active one here; the invitation alone is enough to make
    // the state count as public.
    const ShareLinkState invited =
        personal.copyWithoutError({.activePublicInvitation = link(QStringLiteral("inv"), false)});
    EXPECT_TRUE(invited.hasActivePublicSession());
    EXPECT_FALSE(ShareLinkState().hasActiveSession());
}

TEST(ShareLinkStateTest, EveryCopyIsANewStateEvenWithEqualFields) {
    const ShareLinkState first;
    const ShareLinkState copy = first.copyWith({});
    // A copy with nothing changed still differs from its source, while an object equals itself.
    // Comparing two states therefore cannot answer whether any field changed.
    EXPECT_FALSE(copy == first);
    EXPECT_TRUE(copy == copy);
}

TEST(ShareLinkStateTest, TheTextFormNamesAbsentValuesNull) {
    // The whole string is compared, so a change to the order, the labels or the enum spelling of
    // the text form breaks this test.
    EXPECT_EQ(ShareLinkState().toString(),
              QStringLiteral("ShareLinkState(isLoading: false, session: null, familyRelationship: "
                             "null, familyDevice: null, publicInvitation: null, role: null, mode: "
                             "ControllerMode.listenLoose, connection: "
                             "ShareConnectionStatus.disconnected, publish: "
                             "SharePublishStatus.idle, sync: SharedPlaybackUiStatus.idle, "
                             "syncError: null, selectedDevice: null)"));
}

struct EffectiveCase {
    // Becomes the suffix of the test name, so it has to be unique in the table and made of
    // letters, digits and underscores, as GoogleTest requires.
    const char *name;
    ShareConnectionStatus connection;
    SharedPlaybackUiStatus sync;
    ShareConnectionStatus expected;
};

class EffectiveStatusTest : public ::testing::TestWithParam<EffectiveCase> {};

TEST_P(EffectiveStatusTest, TheCoordinatorWinsWhereItSaysMore) {
    const EffectiveCase &c = GetParam();
    EXPECT_EQ(effectiveShareConnectionStatus(c.connection, c.sync), c.expected);
}

using C = ShareConnectionStatus;
using S = SharedPlaybackUiStatus;
// The first six rows show a sync status overriding the connection, such as connected with
// recovering giving reconnecting. In the last four (synced, idle, commandPending, applying) the
// connection passes through unchanged, even when it is error.
INSTANTIATE_TEST_SUITE_P(
    Statuses, EffectiveStatusTest,
    ::testing::Values(EffectiveCase{"recovering", C::connected, S::recovering, C::reconnecting},
                      EffectiveCase{"connecting", C::disconnected, S::connecting, C::connecting},
                      EffectiveCase{"host_unavailable", C::connected, S::hostUnavailable,
                                    C::disconnected},
                      EffectiveCase{"sync_error", C::connected, S::syncError, C::error},
                      EffectiveCase{"unavailable", C::connected, S::unavailableOnDevice, C::error},
                      EffectiveCase{"rejected", C::connected, S::rejected, C::error},
                      EffectiveCase{"synced", C::reconnecting, S::synced, C::reconnecting},
                      EffectiveCase{"idle", C::connected, S::idle, C::connected},
                      EffectiveCase{"pending", C::connecting, S::commandPending, C::connecting},
                      EffectiveCase{"applying", C::error, S::applying, C::error}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace lirva::app::share_link
