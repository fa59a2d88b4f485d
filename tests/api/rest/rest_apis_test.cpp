// Every operation of the share-link, relationship, invite and public share
// APIs against the loopback backend: the method, the path and query as sent,
// the body, and how the answer is read.
#include "api/client/api_exception.h"
#include "tests/api/rest/rest_api_fixture.h"
#include "tests/support/run_task.h"

#include <functional>
#include <string>

namespace lirva::api::rest {
namespace {

// Selects the header and body checks in the test: json rows must send the text built by bodyJson,
// none rows must send zero bytes whatever their method.
enum class RestApiBody {
    none,
    json
};

// One row ties a call to the request it must cause and the answer it gets back. Ids differ by kind
// (d1, s1, x1, r1, i1, t1), so a value placed in the wrong path segment changes the target and
// fails the comparison.
struct RestApiCase {
    // Becomes the last part of the gtest name, so it must be unique in the table and use letters,
    // digits and underscores.
    const char *name;
    // Compared as bytes with the method received. For rows without a body, "GET" also decides that
    // no content type may be sent.
    const char *method;
    // The decoded path the server routes by.
    const char *route;
    // The path and query exactly as sent.
    const char *target;
    RestApiBody body;
    // A function, so the model is serialized while its test runs and not during static
    // initialization of the table. The test calls it for json rows alone; the empty text in the
    // others just fills the field.
    std::function<std::string()> bodyJson;
    const char *answer;
    // "model", "list:<n>", "none" or "done".
    const char *expected;
    // Takes the set by value because a coroutine keeps its parameters in its own frame: the API
    // objects then stay alive across co_await without depending on the caller's temporary. The
    // lambdas capture nothing, so no closure has to outlive the suspension either.
    std::function<QCoro::Task<QString>(RestApiSet)> call;
};

// Answers follow the result type: a call returning a model gets {}, a list call gets [{},{}], and
// a call without a result gets an object with an unrelated field. Two elements are enough to tell
// a real list from an empty one or from a single model.
const RestApiCase kRestApiCases[] = {
    {"apiShareClockGet", "GET", "/api/share/clock", "/api/share/clock", RestApiBody::none,
     [] { return std::string(""); }, "{}", "model",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         // An empty object must still count as a model. The optional then holds a value and the
         // summary is "model"; if {} were read as nothing, it would be "none" and the row would
         // fail.
         const auto result = co_await apis.share.apiShareClockGet();
         co_return restApiSummary(result);
     }},
    {"apiShareDevicesRegisterPost", "POST", "/api/share/devices/register",
     "/api/share/devices/register", RestApiBody::json,
     [] { return std::string(models::RegisterOwnerPlaybackDeviceRequest{}.toJson().dump()); }, "{}",
     "model",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         // The body is default-constructed here and once more in bodyJson, and the two must
         // serialize to the same text. Setting a field here therefore needs the same change there.
         // As a local of the coroutine it stays alive while the request is pending.
         const models::RegisterOwnerPlaybackDeviceRequest body;
         const auto result = co_await apis.share.apiShareDevicesRegisterPost(body);
         co_return restApiSummary(result);
     }},
    {"apiShareDevicesGet", "GET", "/api/share/devices", "/api/share/devices", RestApiBody::none,
     [] { return std::string(""); }, "[{},{}]", "list:2",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         // The result is an optional vector, so the more specialized restApiSummary overload is
         // chosen and includes the size: two elements give "list:2", where the general overload
         // would give just "model".
         const auto result = co_await apis.share.apiShareDevicesGet();
         co_return restApiSummary(result);
     }},
    {"apiShareDevicesDeviceIdConnectPost", "POST", "/api/share/devices/d1/connect",
     "/api/share/devices/d1/connect?localPlaybackMode=RemoteOnly", RestApiBody::none,
     [] { return std::string(""); }, "{}", "model",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         // The mode travels in the query by its name and not as a number: RemoteOnly becomes
         // localPlaybackMode=RemoteOnly. The route column omits the query because the server
         // matches the path alone.
         const auto result = co_await apis.share.apiShareDevicesDeviceIdConnectPost(
             QStringLiteral("d1"), models::ShareLocalPlaybackMode::RemoteOnly);
         co_return restApiSummary(result);
     }},
    {"apiShareDevicesDeviceIdDelete", "DELETE", "/api/share/devices/d1", "/api/share/devices/d1",
     RestApiBody::none, [] { return std::string(""); }, R"({"ignored":true})", "done",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         // There is no value to inspect, so "done" shows that the call ended without throwing even
         // though the answer carries a JSON object.
         co_await apis.share.apiShareDevicesDeviceIdDelete(QStringLiteral("d1"));
         co_return QStringLiteral("done");
     }},
    {"apiShareLinksGet", "GET", "/api/share/links", "/api/share/links", RestApiBody::none,
     [] { return std::string(""); }, "[{},{}]", "list:2",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         const auto result = co_await apis.share.apiShareLinksGet();
         co_return restApiSummary(result);
     }},
    {"apiShareLinksPost", "POST", "/api/share/links", "/api/share/links", RestApiBody::json,
     [] { return std::string(models::CreateShareLinkRequest{}.toJson().dump()); }, "{}", "model",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         const models::CreateShareLinkRequest body;
         const auto result = co_await apis.share.apiShareLinksPost(body);
         co_return restApiSummary(result);
     }},
    {"apiShareLinksHistoryGet", "GET", "/api/share/links/history", "/api/share/links/history",
     RestApiBody::none, [] { return std::string(""); }, "[{},{}]", "list:2",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         // This path has the same shape as reading a link by its short id (/api/share/links/s1),
         // so the fixed last segment is what tells the two operations apart.
         const auto result = co_await apis.share.apiShareLinksHistoryGet();
         co_return restApiSummary(result);
     }},
    {"apiShareLinksShortIdGet", "GET", "/api/share/links/s1", "/api/share/links/s1",
     RestApiBody::none, [] { return std::string(""); }, "{}", "model",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         // Reading, updating and deleting a link share this path. The route is registered without
         // a method, so a wrong verb would still be answered; the method comparison in the test is
         // what catches it.
         const auto result = co_await apis.share.apiShareLinksShortIdGet(QStringLiteral("s1"));
         co_return restApiSummary(result);
     }},
    {"apiShareLinksShortIdPut", "PUT", "/api/share/links/s1", "/api/share/links/s1",
     RestApiBody::json,
     [] { return std::string(models::UpdateShareLinkRequest{}.toJson().dump()); }, "{}", "model",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         const models::UpdateShareLinkRequest body;
         // The id belongs in the path and the model in the body. The body is compared as a whole,
         // so an id that also ended up there would fail the row.
         const auto result =
             co_await apis.share.apiShareLinksShortIdPut(QStringLiteral("s1"), body);
         co_return restApiSummary(result);
     }},
    {"apiShareLinksShortIdDelete", "DELETE", "/api/share/links/s1", "/api/share/links/s1",
     RestApiBody::none, [] { return std::string(""); }, R"({"ignored":true})", "done",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         co_await apis.share.apiShareLinksShortIdDelete(QStringLiteral("s1"));
         co_return QStringLiteral("done");
     }},
    {"apiShareLinksShortIdJoinPost", "POST", "/api/share/links/s1/join", "/api/share/links/s1/join",
     RestApiBody::json,
     [] { return std::string(models::JoinShareSessionRequest{}.toJson().dump()); }, "{}", "model",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         const models::JoinShareSessionRequest body;
         const auto result =
             co_await apis.share.apiShareLinksShortIdJoinPost(QStringLiteral("s1"), body);
         co_return restApiSummary(result);
     }},
    {"apiShareLinksShortIdSessionsPost", "POST", "/api/share/links/s1/sessions",
     "/api/share/links/s1/sessions", RestApiBody::none, [] { return std::string(""); }, "{}",
     "model",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         // A POST without a body argument, so the test takes its last branch: zero bytes of body,
         // but a text/plain content type.
         const auto result =
             co_await apis.share.apiShareLinksShortIdSessionsPost(QStringLiteral("s1"));
         co_return restApiSummary(result);
     }},
    {"apiShareLinksShortIdRevokePost", "POST", "/api/share/links/s1/revoke",
     "/api/share/links/s1/revoke", RestApiBody::none, [] { return std::string(""); },
     R"({"ignored":true})", "done",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         // Revoke and restore take the same id, send no body and give no result. Their last path
         // segment is the one difference the server sees.
         co_await apis.share.apiShareLinksShortIdRevokePost(QStringLiteral("s1"));
         co_return QStringLiteral("done");
     }},
    {"apiShareLinksShortIdRestorePost", "POST", "/api/share/links/s1/restore",
     "/api/share/links/s1/restore", RestApiBody::none, [] { return std::string(""); },
     R"({"ignored":true})", "done",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         co_await apis.share.apiShareLinksShortIdRestorePost(QStringLiteral("s1"));
         co_return QStringLiteral("done");
     }},
    {"apiShareLinksShortIdPlaybackDeviceDeviceIdPost", "POST",
     "/api/share/links/s1/playback-device/d1", "/api/share/links/s1/playback-device/d1",
     RestApiBody::none, [] { return std::string(""); }, "{}", "model",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         // Both ids are strings, so the compiler cannot notice a swap. Swapped, the target would
         // be /api/share/links/d1/playback-device/s1 and no longer match the row.
         const auto result = co_await apis.share.apiShareLinksShortIdPlaybackDeviceDeviceIdPost(
             QStringLiteral("s1"), QStringLiteral("d1"));
         co_return restApiSummary(result);
     }},
    {"apiShareSessionsSessionIdCommandsPost", "POST", "/api/share/sessions/x1/commands",
     "/api/share/sessions/x1/commands", RestApiBody::json,
     [] { return std::string(models::PlaybackCommandRequest{}.toJson().dump()); }, "{}", "model",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         const models::PlaybackCommandRequest body;
         const auto result =
             co_await apis.share.apiShareSessionsSessionIdCommandsPost(QStringLiteral("x1"), body);
         co_return restApiSummary(result);
     }},
    {"apiShareSessionsSessionIdLeavePost", "POST", "/api/share/sessions/x1/leave",
     "/api/share/sessions/x1/leave", RestApiBody::json,
     [] { return std::string(models::LeaveShareSessionRequest{}.toJson().dump()); },
     R"({"ignored":true})", "done",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         const models::LeaveShareSessionRequest body;
         // Sending a body and reading a result are independent: this row goes through the json
         // checks and still expects "done".
         co_await apis.share.apiShareSessionsSessionIdLeavePost(QStringLiteral("x1"), body);
         co_return QStringLiteral("done");
     }},
    {"apiShareSessionsSessionIdClosePost", "POST", "/api/share/sessions/x1/close",
     "/api/share/sessions/x1/close", RestApiBody::none, [] { return std::string(""); },
     R"({"ignored":true})", "done",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         // Unlike leaving a session, closing one takes no model, so this POST is held to the empty
         // text body.
         co_await apis.share.apiShareSessionsSessionIdClosePost(QStringLiteral("x1"));
         co_return QStringLiteral("done");
     }},
    {"apiShareSessionsSessionIdHostResumePost", "POST", "/api/share/sessions/x1/host/resume",
     "/api/share/sessions/x1/host/resume", RestApiBody::json,
     [] { return std::string(models::ResumeShareSessionRequest{}.toJson().dump()); }, "{}", "model",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         const models::ResumeShareSessionRequest body;
         // The session id sits in the middle of the path with two fixed segments after it, so x1
         // has to land before host/resume.
         const auto result = co_await apis.share.apiShareSessionsSessionIdHostResumePost(
             QStringLiteral("x1"), body);
         co_return restApiSummary(result);
     }},
    {"apiShareSessionsSessionIdHeartbeatPut", "PUT", "/api/share/sessions/x1/heartbeat",
     "/api/share/sessions/x1/heartbeat", RestApiBody::json,
     [] { return std::string(models::HeartbeatShareSessionRequest{}.toJson().dump()); }, "{}",
     "model",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         const models::HeartbeatShareSessionRequest body;
         // The heartbeat and the host lease are both PUTs with a JSON body, but the heartbeat's
         // answer is read as a model while the lease's is dropped. Exchanging the two calls would
         // change the summary as well as the target.
         const auto result =
             co_await apis.share.apiShareSessionsSessionIdHeartbeatPut(QStringLiteral("x1"), body);
         co_return restApiSummary(result);
     }},
    {"apiShareSessionsSessionIdHostLeasePut", "PUT", "/api/share/sessions/x1/host/lease",
     "/api/share/sessions/x1/host/lease", RestApiBody::json,
     [] { return std::string(models::RenewHostLeaseRequest{}.toJson().dump()); },
     R"({"ignored":true})", "done",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         const models::RenewHostLeaseRequest body;
         co_await apis.share.apiShareSessionsSessionIdHostLeasePut(QStringLiteral("x1"), body);
         co_return QStringLiteral("done");
     }},
    {"apiShareSessionsSessionIdHostObservationsPut", "PUT",
     "/api/share/sessions/x1/host/observations", "/api/share/sessions/x1/host/observations",
     RestApiBody::json,
     [] { return std::string(models::HostObservationRequest{}.toJson().dump()); }, "{}", "model",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         const models::HostObservationRequest body;
         const auto result = co_await apis.share.apiShareSessionsSessionIdHostObservationsPut(
             QStringLiteral("x1"), body);
         co_return restApiSummary(result);
     }},
    {"apiRelationshipsGet", "GET", "/api/relationships", "/api/relationships", RestApiBody::none,
     [] { return std::string(""); }, "[{},{}]", "list:2",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         // The relationships API wraps the same client as the share-link API, so the same base
         // address and bearer token are expected here.
         const auto result = co_await apis.relationships.apiRelationshipsGet();
         co_return restApiSummary(result);
     }},
    {"apiRelationshipsRelationshipIdDelete", "DELETE", "/api/relationships/r1",
     "/api/relationships/r1", RestApiBody::none, [] { return std::string(""); },
     R"({"ignored":true})", "done",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         co_await apis.relationships.apiRelationshipsRelationshipIdDelete(QStringLiteral("r1"));
         co_return QStringLiteral("done");
     }},
    {"apiRelationshipsRelationshipIdDowngradePost", "POST", "/api/relationships/r1/downgrade",
     "/api/relationships/r1/downgrade", RestApiBody::none, [] { return std::string(""); }, "{}",
     "model",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         // Unlike the delete above, the downgrade returns a model, so {} has to yield a value
         // although the request itself had no body.
         const auto result =
             co_await apis.relationships.apiRelationshipsRelationshipIdDowngradePost(
                 QStringLiteral("r1"));
         co_return restApiSummary(result);
     }},
    {"apiRelationshipsRelationshipIdDevicesGet", "GET", "/api/relationships/r1/devices",
     "/api/relationships/r1/devices", RestApiBody::none, [] { return std::string(""); }, "[{},{}]",
     "list:2",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         const auto result = co_await apis.relationships.apiRelationshipsRelationshipIdDevicesGet(
             QStringLiteral("r1"));
         co_return restApiSummary(result);
     }},
    {"apiRelationshipsRelationshipIdDevicesDeviceIdConnectPost", "POST",
     "/api/relationships/r1/devices/d1/connect",
     "/api/relationships/r1/devices/d1/connect?localPlaybackMode=PlayOnThisDevice",
     RestApiBody::none, [] { return std::string(""); }, "{}", "model",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         // Relationship id first, then device id; a swap would show as
         // /api/relationships/d1/devices/r1/connect. Together with the share-device row this
         // checks two values of the mode, so a query text fixed to one of them could not pass
         // both.
         const auto result =
             co_await apis.relationships.apiRelationshipsRelationshipIdDevicesDeviceIdConnectPost(
                 QStringLiteral("r1"), QStringLiteral("d1"),
                 models::ShareLocalPlaybackMode::PlayOnThisDevice);
         co_return restApiSummary(result);
     }},
    {"apiRelationshipsRelationshipIdLibraryLikesGet", "GET", "/api/relationships/r1/library/likes",
     "/api/relationships/r1/library/likes?limit=30", RestApiBody::none,
     [] { return std::string(""); }, "[{},{}]", "list:2",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         // The call names no limit, yet the target ends in ?limit=30: the operation sends its own
         // default and does not leave the page size to the server. Changing that default fails
         // this row.
         const auto result =
             co_await apis.relationships.apiRelationshipsRelationshipIdLibraryLikesGet(
                 QStringLiteral("r1"));
         co_return restApiSummary(result);
     }},
    {"apiRelationshipsRelationshipIdLibraryPlaylistsGet", "GET",
     "/api/relationships/r1/library/playlists", "/api/relationships/r1/library/playlists?limit=30",
     RestApiBody::none, [] { return std::string(""); }, "[{},{}]", "list:2",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         // The playlists default is checked separately from the likes default, since each
         // operation could change its own. The public share read expects 100, so there is no
         // single value common to all limits.
         const auto result =
             co_await apis.relationships.apiRelationshipsRelationshipIdLibraryPlaylistsGet(
                 QStringLiteral("r1"));
         co_return restApiSummary(result);
     }},
    {"apiRelationshipInvitesGet", "GET", "/api/relationship-invites", "/api/relationship-invites",
     RestApiBody::none, [] { return std::string(""); }, "[{},{}]", "list:2",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         const auto result = co_await apis.invites.apiRelationshipInvitesGet();
         co_return restApiSummary(result);
     }},
    {"apiRelationshipInvitesPost", "POST", "/api/relationship-invites", "/api/relationship-invites",
     RestApiBody::json,
     [] { return std::string(models::CreateRelationshipInviteRequest{}.toJson().dump()); }, "{}",
     "model",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         const models::CreateRelationshipInviteRequest body;
         // Listing and creating invites use the same path. Mixing up the calls would show in the
         // method and also in the summary, since one answer is a list and the other a model.
         const auto result = co_await apis.invites.apiRelationshipInvitesPost(body);
         co_return restApiSummary(result);
     }},
    {"apiRelationshipInvitesInviteIdDelete", "DELETE", "/api/relationship-invites/i1",
     "/api/relationship-invites/i1", RestApiBody::none, [] { return std::string(""); },
     R"({"ignored":true})", "done",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         co_await apis.invites.apiRelationshipInvitesInviteIdDelete(QStringLiteral("i1"));
         co_return QStringLiteral("done");
     }},
    {"apiRelationshipInvitesPublicTokenGet", "GET", "/api/relationship-invites/public/t1",
     "/api/relationship-invites/public/t1", RestApiBody::none, [] { return std::string(""); }, "{}",
     "model",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         // The invite token t1 travels as a path segment and does not replace the sign-in: the
         // test expects the bearer header for this public path too.
         const auto result =
             co_await apis.invites.apiRelationshipInvitesPublicTokenGet(QStringLiteral("t1"));
         co_return restApiSummary(result);
     }},
    {"apiRelationshipInvitesAcceptPost", "POST", "/api/relationship-invites/accept",
     "/api/relationship-invites/accept", RestApiBody::json,
     [] { return std::string(models::AcceptRelationshipInviteRequest{}.toJson().dump()); }, "{}",
     "model",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         const models::AcceptRelationshipInviteRequest body;
         const auto result = co_await apis.invites.apiRelationshipInvitesAcceptPost(body);
         co_return restApiSummary(result);
     }},
    {"apiSharePublicShortIdGet", "GET", "/api/share/public/s1", "/api/share/public/s1?limit=100",
     RestApiBody::none, [] { return std::string(""); }, "{}", "model",
     [](RestApiSet apis) -> QCoro::Task<QString> {
         // As with the library lists, the limit comes from the operation's default; here it must
         // arrive as ?limit=100.
         const auto result =
             co_await apis.publicShare.apiSharePublicShortIdGet(QStringLiteral("s1"));
         co_return restApiSummary(result);
     }},
};

// Gtest builds a new fixture object for each row, so a row has its own server, client and list of
// requests. This is what allows the test to demand exactly one request.
class RestApiOperationTest
    : public RestApiFixture
    , public ::testing::WithParamInterface<RestApiCase> {};

TEST_P(RestApiOperationTest, SendsItsRequestAndReadsTheAnswer) {
    const RestApiCase &c = GetParam();
    // The route has to exist before the call is made, or the server would have no scripted answer
    // for it. The handler may hold a reference to the row because gtest keeps the parameter alive
    // beyond the test body.
    m_server.route(QString::fromUtf8(c.route), [&c](const test::ScriptedRequest &) {
        return test::ScriptedReply::json(200, QByteArray(c.answer));
    });
    // The task's result is needed before going on, so the request has been sent and answered by
    // the time the checks below look at it.
    const QString summary = test::runTask(c.call(apis()));
    EXPECT_EQ(summary, QString::fromUtf8(c.expected));

    // A second request, for example from a retry or a redirect, fails here even when the summary
    // is right.
    const test::ScriptedRequest &request = onlyRequest();
    EXPECT_EQ(request.method, QByteArray(c.method));
    // The raw target is compared, so escaping and the query text count as well, which the decoded
    // route would not reveal.
    EXPECT_EQ(request.target, QByteArray(c.target));
    // "tok" is what the fixture's token source returns, put behind the Bearer scheme by the
    // client.
    EXPECT_EQ(request.header("authorization"), QByteArray("Bearer tok"));
    // The fixture's client options must add neither of these two headers; a header introduced for
    // the whole client would fail all rows at once.
    EXPECT_FALSE(request.hasHeader("x-request-id"));
    EXPECT_FALSE(request.hasHeader("appversion"));
    if (c.body == RestApiBody::json) {
        EXPECT_EQ(request.header("content-type"), QByteArray("application/json; charset=utf-8"));
        // This compares text and not parsed JSON, so key order and spacing must match the model's
        // own dump.
        EXPECT_EQ(request.body.toStdString(), c.bodyJson());
    } else if (QByteArray(c.method) == "GET") {
        // A GET must not announce a type for a body it does not have. This separates it from the
        // body-less POST and DELETE rows handled below.
        EXPECT_FALSE(request.hasHeader("content-type"));
        EXPECT_TRUE(request.body.isEmpty());
    } else {
        // A body-less change still sends its empty text body.
        EXPECT_EQ(request.header("content-type"), QByteArray("text/plain; charset=utf-8"));
        EXPECT_TRUE(request.body.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(AllOperations, RestApiOperationTest, ::testing::ValuesIn(kRestApiCases),
                         [](const ::testing::TestParamInfo<RestApiCase> &info) {
                             // The first row, for instance, runs as
                             // AllOperations/RestApiOperationTest.SendsItsRequestAndReadsTheAnswer/apiShareClockGet,
                             // so one operation can be picked with a gtest filter.
                             return std::string(info.param.name);
                         });

TEST(RestApiTableTest, CoversEveryOperation) {
    // The rows are 23 for share links, 7 for relationships, 5 for invites and 1 for public shares.
    // Adding or removing one means changing this number on purpose, so a row cannot vanish
    // unnoticed.
    EXPECT_EQ(std::size(kRestApiCases), 36U);
}

} // namespace
} // namespace lirva::api::rest
