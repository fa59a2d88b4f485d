// What the owner devices screen derives from a share-link state: which
// blocks it shows, what each device's row allows, and the connection
// report it offers for copying.
#include "api/models/owner_playback_device_dto.h"
#include "app/share_link/owner_devices_overview.h"
#include "app/share_link/owner_playback_connection_attempt.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace lirva::app::share_link {
// Named, not anonymous: the test files of this folder build as one unit.
namespace owner_devices_overview_test {

using api::models::OwnerPlaybackDeviceDto;
using Body = OwnerDevicesOverview::Body;

// Tests three steps separately: ownerDevicesOverview reduces two states to the blocks on screen,
// ownerDeviceRowFlags combines one device with such an overview, and ownerDeviceConnectionReport
// writes text. The helpers device, link and attempt build the inputs. The values activeDeviceId,
// busy and connectingThisComputer link the first two steps: the first table expects them as
// results, and the second sets them by hand, so a failing row there does not point to
// ownerDevicesOverview.
OwnerPlaybackDeviceDto device(const QString &id, std::optional<bool> available,
                              std::optional<bool> current = std::nullopt) {
    OwnerPlaybackDeviceDto made;
    made.deviceId = id;
    made.name = QStringLiteral("Device ") + id;
    made.platform = QStringLiteral("linux");
    made.isAvailable = available;
    // Left out, this stays unset instead of becoming false. The rows pass true for "pc" alone, so
    // a device without the value has to count as another computer.
    made.isCurrentDevice = current;
    return made;
}

// Builds the link of a session hosted by the given owner; link("pc", true) has the short id
// "device-pc" and the owner "pc". The rows use personal links for sessions on own or family
// devices and a link that is not personal for a friend's.
ShareLink link(const QString &ownerId, bool personal) {
    ShareLink made;
    made.shortId = QStringLiteral("device-") + ownerId;
    made.ownerId = ownerId;
    made.isPersonal = personal;
    return made;
}

std::shared_ptr<const OwnerPlaybackConnectionAttempt>
attempt(OwnerPlaybackConnectionResult result) {
    // The start time is fixed, so the attempt is the same on every run.
    OwnerPlaybackConnectionAttempt made = OwnerPlaybackConnectionAttempt::start(
        OwnerPlaybackConnectionPhase::registering,
        QDateTime::fromMSecsSinceEpoch(1'780'000'000'000, Qt::UTC));
    // Set after start(), so a row picks the outcome while phase and time stay the same.
    made.result = result;
    // Copies the finished attempt into a const object, so the state that receives it can share it
    // but not change it.
    return std::make_shared<const OwnerPlaybackConnectionAttempt>(made);
}

// One row: how to fill the two states, then every value expected of the overview. The rows are
// filled by position, and several neighbours are plain booleans, so a swapped pair still compiles;
// keep to the order of the fields.
struct OverviewCase {
    const char *name;
    // Gets both states in their default form and sets only what the row is about; whatever it
    // leaves alone is part of the case.
    std::function<void(ShareLinkState &, OwnerDevicesState &)> arrange;
    Body body;
    bool connectionPanel;
    bool sessionPanel;
    bool refreshBar;
    // The error as a notice of its own. It is absent when the connection panel or the request to
    // sign in takes its place, even though the state still holds one.
    std::optional<QString> error;
    bool connecting;
    // Equals connecting in every row but one: when an account is required during an attempt,
    // connecting is true and busy is false.
    bool busy;
    bool connectingThisComputer;
    // Names one of the account's own devices as the one in use, and is absent for a friend's or a
    // family device's session.
    std::optional<QString> activeDeviceId;
};

class OwnerDevicesOverviewTest : public ::testing::TestWithParam<OverviewCase> {};

TEST_P(OwnerDevicesOverviewTest, ShowsTheBlocksTheStateCallsFor) {
    const OverviewCase &c = GetParam();
    ShareLinkState state;
    OwnerDevicesState devices;
    // Has to run before the overview is computed, which takes the two states as they are at that
    // moment.
    c.arrange(state, devices);
    const OwnerDevicesOverview overview = ownerDevicesOverview(state, devices);
    EXPECT_EQ(overview.body, c.body);
    EXPECT_EQ(overview.connectionPanelShown, c.connectionPanel);
    EXPECT_EQ(overview.sessionPanelShown, c.sessionPanel);
    EXPECT_EQ(overview.refreshBarShown, c.refreshBar);
    EXPECT_EQ(overview.error, c.error);
    EXPECT_EQ(overview.connecting, c.connecting);
    EXPECT_EQ(overview.busy, c.busy);
    EXPECT_EQ(overview.connectingThisComputer, c.connectingThisComputer);
    EXPECT_EQ(overview.activeDeviceId, c.activeDeviceId);
}

const QString kFailure = QStringLiteral("The server is unavailable.");

// Read each row as body, connection panel, session panel, refresh bar, error, connecting, busy,
// connecting this computer, active device. Many rows pair up with a neighbour that differs in one
// respect, so a change to one rule should show up in a few named rows.
INSTANTIATE_TEST_SUITE_P(
    States, OwnerDevicesOverviewTest,
    ::testing::Values(OverviewCase{"FirstLoadShowsOnlyTheIndicator",
                                   [](ShareLinkState &, OwnerDevicesState &d) { d.loading = true; },
                                   Body::loading, false, false, false, std::nullopt, true, true,
                                   false, std::nullopt},
                      OverviewCase{"FirstLoadWhileThisComputerConnectsLetsThePanelExplain",
                                   [](ShareLinkState &s, OwnerDevicesState &d) {
                                       // The same load as in the row before, plus a running
                                       // attempt. The body changes from loading to nothing and the
                                       // connection panel appears, so the screen does not show an
                                       // indicator and the panel at once.
                                       d.loading = true;
                                       s.ownerDeviceConnectionAttempt =
                                           attempt(OwnerPlaybackConnectionResult::inProgress);
                                   },
                                   Body::nothing, true, false, false, std::nullopt, true, true,
                                   true, std::nullopt},
                      OverviewCase{"NoDevicesIsTheEmptyState",
                                   [](ShareLinkState &, OwnerDevicesState &d) {
                                       // An empty list is an answer and gives the empty body; an
                                       // absent list would not.
                                       d.devices = std::vector<OwnerDeviceView>{};
                                   },
                                   Body::empty, false, false, false, std::nullopt, false, false,
                                   false, std::nullopt},
                      OverviewCase{"AnAccountRequirementHidesThePanelAndTheError",
                                   [](ShareLinkState &s, OwnerDevicesState &d) {
                                       // Outranks the two values set below: the error is not
                                       // reported, the panel stays hidden, and
                                       // connectingThisComputer is false although an attempt is in
                                       // progress.
                                       d.accountRequired = true;
                                       d.error = kFailure;
                                       s.ownerDeviceConnectionAttempt =
                                           attempt(OwnerPlaybackConnectionResult::inProgress);
                                   },
                                   Body::signIn, false, false, false, std::nullopt, true, false,
                                   false, std::nullopt},
                      OverviewCase{
                          "AFailedLoadWithoutASessionIsThePanels",
                          [](ShareLinkState &, OwnerDevicesState &d) { d.error = kFailure; },
                          Body::nothing, true, false, false, std::nullopt, false, false, false,
                          std::nullopt},
                      OverviewCase{"AFailedLoadWhileFollowingSomeoneIsANotice",
                                   [](ShareLinkState &s, OwnerDevicesState &d) {
                                       // The device is this computer and is reported away, the
                                       // same list as in the next row, where the connection panel
                                       // does show. Here the session of someone else keeps it
                                       // hidden.
                                       d.devices = ownerDeviceViews(
                                           {device(QStringLiteral("pc"), false, true)});
                                       // The same failure as in the row before, which has no
                                       // session and leaves it to the panel. With no panel on
                                       // screen, it has to come out as the overview's own error.
                                       d.error = kFailure;
                                       s.activeSession = link(QStringLiteral("friend"), false);
                                       s.myRole = app::share_link::ShareRole::listener;
                                   },
                                   Body::list, false, false, false, kFailure, false, false, false,
                                   std::nullopt},
                      OverviewCase{"ThisComputerAwayInItsOwnSessionShowsBothPanels",
                                   [](ShareLinkState &s, OwnerDevicesState &d) {
                                       d.devices = ownerDeviceViews(
                                           {device(QStringLiteral("pc"), false, true)});
                                       // The personal link belongs to "pc" and the role is owner,
                                       // so the session panel joins the connection panel. The
                                       // active device is "pc" even though no
                                       // selectedOwnerDeviceId is set.
                                       s.activeSession = link(QStringLiteral("pc"), true);
                                       s.myRole = app::share_link::ShareRole::owner;
                                   },
                                   Body::list, true, true, false, std::nullopt, false, false, false,
                                   QStringLiteral("pc")},
                      OverviewCase{"SteeringAnotherOwnDeviceNeverShowsTheConnectionPanel",
                                   [](ShareLinkState &s, OwnerDevicesState &d) {
                                       // This computer is away here too, as in the row before, but
                                       // the session runs on "studio", and so the connection panel
                                       // stays hidden while the session panel shows.
                                       d.devices = ownerDeviceViews(
                                           {device(QStringLiteral("pc"), false, true),
                                            device(QStringLiteral("studio"), true)});
                                       s.activeSession = link(QStringLiteral("studio"), true);
                                       s.myRole = app::share_link::ShareRole::controller;
                                       s.selectedOwnerDeviceId = QStringLiteral("studio");
                                   },
                                   Body::list, false, true, false, std::nullopt, false,
                                   false, false, QStringLiteral("studio")},
                      OverviewCase{"AFamilyDeviceSessionHasNoSessionPanelHere",
                                   [](ShareLinkState &s, OwnerDevicesState &d) {
                                       d.devices = ownerDeviceViews(
                                           {device(QStringLiteral("pc"), true, true)});
                                       // A personal link with the controller role, as in the row
                                       // before, but its owner is not in the list and a family
                                       // relationship is set. Neither a session panel nor an
                                       // active device may result.
                                       s.activeSession = link(QStringLiteral("mila-mac"), true);
                                       s.myRole = app::share_link::ShareRole::controller;
                                       s.activeFamilyRelationshipId = QStringLiteral("rel1");
                                   },
                                   // None of the account's own devices
                                   // is the one steered.
                                   Body::list, false, false, false, std::nullopt, false,
                                   false, false, std::nullopt},
                      OverviewCase{"ARefreshKeepsTheListWithTheThinBar",
                                   [](ShareLinkState &, OwnerDevicesState &d) {
                                       d.devices = ownerDeviceViews(
                                           {device(QStringLiteral("pc"), true, true)});
                                       // With a list at hand the same flag that gives the first
                                       // load its indicator leaves the list in place and adds only
                                       // the bar.
                                       d.loading = true;
                                   },
                                   Body::list, false, false, true, std::nullopt, true, true, false,
                                   std::nullopt},
                      OverviewCase{"ASwitchIsBusyButNoRefresh",
                                   [](ShareLinkState &s, OwnerDevicesState &d) {
                                       d.devices = ownerDeviceViews(
                                           {device(QStringLiteral("pc"), true, true)});
                                       // This is the flag of the share-link state, not of the
                                       // devices. It makes the overview connecting and busy just
                                       // as a refresh does, but must not bring up the bar.
                                       s.isLoading = true;
                                   },
                                   Body::list, false, false, false, std::nullopt, true, true, false,
                                   std::nullopt}),
    [](const ::testing::TestParamInfo<OverviewCase> &info) {
        return std::string(info.param.name);
    });

// One row: a device as the backend sends it, the three overview values that matter to a row, and
// the flags expected.
struct RowCase {
    const char *name;
    OwnerPlaybackDeviceDto device;
    std::optional<QString> activeDeviceId;
    bool busy;
    bool connectingThisComputer;
    // Filled by position, with five booleans and more after the id; the order is given at the top
    // of the table.
    OwnerDeviceRowFlags expected;
};

class OwnerDeviceRowFlagsTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(OwnerDeviceRowFlagsTest, AllowsWhatTheDeviceAndTheStateAllow) {
    const RowCase &c = GetParam();
    // Only the three values set below differ from the defaults, so the flags must not depend on
    // the body or the panels.
    OwnerDevicesOverview overview;
    overview.activeDeviceId = c.activeDeviceId;
    overview.busy = c.busy;
    overview.connectingThisComputer = c.connectingThisComputer;
    // The device passes through ownerDeviceView first, as it does for the screen's list, so the
    // expected flags describe both steps together. Trimming " studio " to "studio", for example,
    // may happen in either.
    EXPECT_EQ(ownerDeviceRowFlags(ownerDeviceView(c.device), overview), c.expected);
}

// Revocable and canRevoke are separate: this computer and the active device are not revocable at
// all, while a busy state or a blank id leaves a device revocable but turns canRevoke off. Enabled
// and canSelect differ as well: the active device stays enabled though it cannot be chosen again.
// Being reported away disables other devices but not this computer, and connecting is only ever
// set on this computer's row.
INSTANTIATE_TEST_SUITE_P(
    Rows, OwnerDeviceRowFlagsTest,
    ::testing::Values(
        // id, selected, canSelect, enabled, connecting, revocable, canRevoke
        RowCase{"AnOnlineDeviceCanBeChosenAndRevoked",
                device(QStringLiteral("studio"), true),
                std::nullopt,
                false,
                false,
                {QStringLiteral("studio"), false, true, true, false, true, true}},
        RowCase{"AnOfflineDeviceIsDisabledButCanBeRevoked",
                device(QStringLiteral("old"), false),
                std::nullopt,
                false,
                false,
                {QStringLiteral("old"), false, false, false, false, true, true}},
        RowCase{"NothingIsRevokedWhileBusy",
                device(QStringLiteral("old"), false),
                std::nullopt,
                true,
                false,
                {QStringLiteral("old"), false, false, false, false, true, false}},
        RowCase{"ThisComputerCanBeChosenEvenWhenReportedAway",
                device(QStringLiteral("pc"), false, true),
                QStringLiteral("studio"),
                false,
                false,
                {QStringLiteral("pc"), false, true, true, false, false, false}},
        RowCase{"TheActiveDeviceIsMarkedAndNeitherChosenNorRevoked",
                device(QStringLiteral("studio"), true),
                QStringLiteral("studio"),
                false,
                false,
                {QStringLiteral("studio"), true, false, true, false, false, false}},
        RowCase{"ABlankIdCanNeitherBeChosenNorRevoked",
                device(QStringLiteral("  "), true),
                std::nullopt,
                false,
                false,
                {QString(), false, false, false, false, true, false}},
        RowCase{"TheIdIsTrimmed",
                device(QStringLiteral(" studio "), true),
                std::nullopt,
                false,
                false,
                {QStringLiteral("studio"), false, true, true, false, true, true}},
        RowCase{"ThisComputerShowsItsConnection",
                device(QStringLiteral("pc"), false, true),
                std::nullopt,
                false,
                true,
                {QStringLiteral("pc"), false, true, true, true, false, false}},
        RowCase{"NoOtherDeviceShowsThisComputersConnection",
                device(QStringLiteral("studio"), true),
                std::nullopt,
                false,
                true,
                {QStringLiteral("studio"), false, true, true, false, true, true}}),
    [](const ::testing::TestParamInfo<RowCase> &info) { return std::string(info.param.name); });

TEST(OwnerDeviceConnectionReportTest, WithoutAnAttemptItIsFiveLines) {
    const QString report =
        ownerDeviceConnectionReport(nullptr, base::device::AppDistribution::debianPackage);
    // Splitting keeps empty parts, so the fourth entry stands for the blank line, and a line break
    // at the end of the report would add a sixth entry and fail.
    EXPECT_EQ(
        report.split(QLatin1Char('\n')),
        (QStringList{QStringLiteral("Lirva playback connection"), QStringLiteral("Platform: Linux"),
                     QStringLiteral("Distribution: deb package"), QString(),
                     QStringLiteral("No connection attempt recorded in this app session.")}));
}

TEST(OwnerDeviceConnectionReportTest, AnAttemptFollowsTheHeaderWithItsOwnReport) {
    // Started at 1'780'000'000 seconds: 20'601 whole days reach 2026-05-28, and the remaining
    // 73'600 seconds are 20:26:40. The milliseconds are written out as .000 even when they are
    // zero.
    OwnerPlaybackConnectionAttempt failed = OwnerPlaybackConnectionAttempt::start(
        OwnerPlaybackConnectionPhase::connecting,
        QDateTime::fromMSecsSinceEpoch(1'780'000'000'000, Qt::UTC));
    // Written straight into the field, which does not touch the attempt's times, so the report is
    // expected to show the same moment as started and updated.
    failed.result = OwnerPlaybackConnectionResult::failed;
    // Appears as the last line of the report.
    failed.errorType = QStringLiteral("TimeoutException");
    // Passed by address because the attempt is optional: a null pointer, as in the test above,
    // asks for the report without one.
    const QString report =
        ownerDeviceConnectionReport(&failed, base::device::AppDistribution::buildTree);
    // Compares the complete text, so the order of the lines, the single blank line after the
    // header and the missing line break at the end are all fixed here. Any new line in the report
    // needs a change in this test.
    EXPECT_EQ(report, QStringLiteral("Lirva playback connection\n"
                                     "Platform: Linux\n"
                                     "Distribution: build tree\n"
                                     "\n"
                                     "Last connection attempt\n"
                                     "Started (UTC): 2026-05-28T20:26:40.000Z\n"
                                     "Updated (UTC): 2026-05-28T20:26:40.000Z\n"
                                     "Phase: connecting\n"
                                     "Result: failed\n"
                                     "Error type: TimeoutException"));
}

} // namespace owner_devices_overview_test
} // namespace lirva::app::share_link
