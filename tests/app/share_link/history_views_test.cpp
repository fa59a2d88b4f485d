// A past connection of the backend reaches the pages as a view: the fields
// the history, the quick reconnect card and the quick connections read,
// with absent fields absent and absent flags false.
#include "app/share_link/views/history_views.h"

#include "api/models/connection_history_item.h"
#include "api/models/session_mode.h"
#include "api/models/session_role.h"
#include "api/models/share_link.h"
#include "api/models/share_local_playback_mode.h"
#include "api/models/shared_connection.h"

#include <gtest/gtest.h>

#include <functional>

namespace lirva::app::share_link {
namespace {

using api::models::ConnectionHistoryItem;
using api::models::SessionMode;
using api::models::SessionRole;
using api::models::SharedConnection;
using api::models::ShareLocalPlaybackMode;
using api::models::Timestamp;

// Turns hand-built backend items into views and compares each whole view with the expected one.
// The table rows go through connectionHistoryView, and full() supplies the richest item, which one
// row reuses with its flags taken away. Two plain tests cover what the table leaves out:
// setConnectedAt, which fills the date and its microsecond count together, and
// connectionHistoryViews, which converts a list. Nothing is shared between tests, since full()
// builds a new item on each call.
struct Case {
    const char *name;
    // A function rather than a finished item, so a row can build its input with statements, or
    // name full directly, and the item is made when the test runs.
    std::function<ConnectionHistoryItem()> input;
    // Compared as a whole, so a field that a row does not name is still a claim: it must hold its
    // default in the result.
    ConnectionHistoryView expected;
};

// Empty because the rows carry all the data; TEST_P only needs a fixture type that knows its
// parameter type.
class ConnectionHistoryViewTest : public ::testing::TestWithParam<Case> {};

TEST_P(ConnectionHistoryViewTest, KeepsWhatThePagesRead) {
    EXPECT_EQ(connectionHistoryView(GetParam().input()), GetParam().expected);
}

ConnectionHistoryItem full() {
    ConnectionHistoryItem item;
    // The spaces are deliberate input: the expected view holds " eve123 " too, so the conversion
    // must not trim the id.
    item.shortId = QStringLiteral(" eve123 ");
    item.linkName = QStringLiteral("Evening with Anna");
    // Differs from the connection's role below. The view keeps both, listener in role and
    // controller in connectionRole, so mixing up the two sources fails the row.
    item.role = SessionRole::Listener;
    item.canReconnect = true;
    api::models::ShareLink link;
    // Unlike linkName above, so the test can tell which of the two names reached which field.
    link.name = QStringLiteral("Evening");
    link.mode = SessionMode::Control;
    link.isRevoked = true;
    link.isPersonal = true;
    item.link = link;
    SharedConnection connection;
    connection.role = SessionRole::Controller;
    connection.isActive = true;
    // The view reduces this mode to the flag remoteOnly: RemoteOnly gives true, and
    // PlayOnThisDevice in a later row gives false.
    connection.localPlaybackMode = ShareLocalPlaybackMode::RemoteOnly;
    item.connection = connection;
    // Microseconds the date drops.
    item.connectedAt = Timestamp::parseIso(QStringLiteral("2026-03-05T09:07:00.000250Z"));
    return item;
}

// In "every_field" the time ends in .000250, so connectedAt stops at 09:07:00 while connectedAtUs
// ends in 250: 1'772'701'620 seconds times 1'000'000, plus 250. Row names become part of the test
// names, so they must be unique and use only ASCII letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionHistoryViewTest,
    ::testing::
        Values(Case{"every_field", full,
                    ConnectionHistoryView{
                        .shortId = QStringLiteral(" eve123 "),
                        .linkName = QStringLiteral("Evening with Anna"),
                        .name = QStringLiteral("Evening"),
                        .mode = ShareLinkMode::control,
                        .revoked = true,
                        .personal = true,
                        .role = ShareRole::listener,
                        .connectionRole = ShareRole::controller,
                        .active = true,
                        .remoteOnly = true,
                        .canReconnect = true,
                        .connectedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 7), Qt::UTC),
                        .connectedAtUs = 1'772'701'620'000'250}},
               Case{"nothing_sent", [] { return ConnectionHistoryItem{}; },
                    ConnectionHistoryView{}},
               // A link and a connection without fields say nothing either.
               Case{"empty_link_and_connection",
                    [] {
                        // Both objects exist but carry no fields. The expected view equals that of
                        // "nothing_sent", so their mere presence must not set a mode, a role or a
                        // flag.
                        ConnectionHistoryItem item;
                        item.link = api::models::ShareLink{};
                        item.connection = SharedConnection{};
                        return item;
                    },
                    ConnectionHistoryView{}},
               // Only an explicit true counts.
               Case{"false_flags",
                    [] {
                        // Starts from the full item so that only flags change; the names, mode,
                        // roles and time must still come through.
                        ConnectionHistoryItem item = full();
                        item.canReconnect = false;
                        // The arrow needs a link to be present, which full() guarantees. An
                        // explicit false here and an absent value on the next line must both end
                        // as false.
                        item.link->isRevoked = false;
                        item.link->isPersonal.reset();
                        item.connection->isActive = false;
                        item.connection->localPlaybackMode =
                            ShareLocalPlaybackMode::PlayOnThisDevice;
                        return item;
                    },
                    ConnectionHistoryView{
                        .shortId = QStringLiteral(" eve123 "),
                        .linkName = QStringLiteral("Evening with Anna"),
                        .name = QStringLiteral("Evening"),
                        .mode = ShareLinkMode::control,
                        .role = ShareRole::listener,
                        .connectionRole = ShareRole::controller,
                        .connectedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 7), Qt::UTC),
                        .connectedAtUs = 1'772'701'620'000'250}},
               // A time without a zone stays in local time, as written.
               Case{
                   "local_time",
                   [] {
                       ConnectionHistoryItem item;
                       // Without the trailing Z the result depends on the computer's time zone.
                       // The expected count is therefore worked out from a local QDateTime, in
                       // milliseconds times 1000, instead of being written as a fixed number.
                       item.connectedAt =
                           Timestamp::parseIso(QStringLiteral("2026-03-05T09:07:00"));
                       item.role = SessionRole::Owner;
                       item.link = api::models::ShareLink{};
                       // The link has to be created on the line before, as a new item holds none
                       // to reach through.
                       item.link->mode = SessionMode::Listen;
                       return item;
                   },
                   ConnectionHistoryView{
                       .mode = ShareLinkMode::listen,
                       .role = ShareRole::owner,
                       .connectedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 7), Qt::LocalTime),
                       .connectedAtUs = QDateTime(QDate(2026, 3, 5), QTime(9, 7), Qt::LocalTime)
                                            .toMSecsSinceEpoch() *
                                        1000}}),
    [](const ::testing::TestParamInfo<Case> &info) { return info.param.name; });

// A date this computer made counts its milliseconds as microseconds.
TEST(ConnectionHistoryViews, ADateMadeHereOrdersByItsMilliseconds) {
    // A default view, so both values checked below can only come from setConnectedAt.
    ConnectionHistoryView view;
    setConnectedAt(view, QDateTime(QDate(2026, 3, 5), QTime(9, 7, 0, 250), Qt::UTC));
    EXPECT_EQ(view.connectedAt, QDateTime(QDate(2026, 3, 5), QTime(9, 7, 0, 250), Qt::UTC));
    // The 250 milliseconds become 250'000 microseconds: 1'772'701'620'250 times 1000.
    EXPECT_EQ(view.connectedAtUs, 1'772'701'620'250'000);
}

TEST(ConnectionHistoryViews, KeepTheBackendsOrder) {
    ConnectionHistoryItem first;
    // "b" comes before "a" on purpose: a conversion that sorted by id would swap them and fail.
    first.shortId = QStringLiteral("b");
    ConnectionHistoryItem second;
    second.shortId = QStringLiteral("a");
    const std::vector<ConnectionHistoryView> views = connectionHistoryViews({first, second});
    // An assertion rather than an expectation, because the lines below index the vector and must
    // not run if it is shorter.
    ASSERT_EQ(views.size(), 2U);
    EXPECT_EQ(views[0].shortId, QStringLiteral("b"));
    EXPECT_EQ(views[1].shortId, QStringLiteral("a"));
}

} // namespace
} // namespace lirva::app::share_link
