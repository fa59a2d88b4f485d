/*
 * Runs SharedPlaybackApi over real local HTTP, first against a fake backend that keeps sessions
 * and logs requests, then against a socket server that sends scripted bytes. Calls are coroutines
 * that the test helpers run to their end, while timeouts follow a virtual scheduler. Each download
 * reports to a SharedPlaybackTransfer, which counts bytes and keeps its figures once finished.
 * Failures are checked by exception type, status, code and message, since a 400 can come from a
 * refused argument as well as from a lost connection.
 */
#include "api/rest/api_client.h"
#include "api/rest/share_link_api.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_http_exception.h"
#include "app/shared_playback/shared_playback_transfer.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/fake_services/fake_shared_sessions.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

namespace lirva::app::shared_playback {
namespace {

using Json = nlohmann::ordered_json;

// Members are destroyed in reverse order, so the API client goes before the fake services and the
// scheduler it was built on.
class SharedPlaybackApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fakes must be running before their authority is read for the base URL. A failed
        // assertion here also keeps the test body from running with an unset sharedApi.
        ASSERT_TRUE(fakes.start(0)) << fakes.errorString().toStdString();
        const auto client =
            api::rest::ApiClient::create(api::rest::HttpBearerAuth(QStringLiteral("account-token")),
                                         QStringLiteral("http://") + fakes.backendAuthority());
        sharedApi = std::make_unique<SharedPlaybackApi>(
            std::make_shared<api::rest::ShareLinkApi>(client), scheduler);
    }

    test::FakeSharedSessions &backend() { return fakes.sharedSessions(); }

    utils::VirtualScheduler scheduler;
    test::FakeServices fakes;
    std::unique_ptr<SharedPlaybackApi> sharedApi;
};

TEST_F(SharedPlaybackApiTest, StartsJoinsAndReadsASessionThroughTheBackend) {
    const api::models::ShareLink link = test::runTask(
        sharedApi->createLink(api::models::SessionMode::Control, QStringLiteral("Evening")));
    // The short id is optional and is dereferenced from here on, so the test has to stop if it is
    // unset.
    ASSERT_TRUE(link.shortId.has_value());
    const ShareSessionContextPtr owner = test::runTask(sharedApi->startSession(*link.shortId));
    EXPECT_EQ(owner->protocolVersion, 1);
    EXPECT_EQ(owner->role, SharedPlaybackRole::owner);
    EXPECT_TRUE(owner->capabilities.isHost);
    EXPECT_EQ(owner->status, SharedPlaybackSessionStatus::active);
    EXPECT_TRUE(owner->hostLeaseId.has_value());

    // Joining the same link yields the same session but a connection of its own. The link was
    // created in control mode, and the second participant comes back as a controller, not as an
    // owner.
    const ShareSessionContextPtr joined =
        test::runTask(sharedApi->joinSession(*link.shortId, SharedPlaybackLocalMode::remoteOnly));
    EXPECT_EQ(joined->role, SharedPlaybackRole::controller);
    EXPECT_EQ(joined->localPlaybackMode, SharedPlaybackLocalMode::remoteOnly);
    EXPECT_EQ(joined->sessionId, owner->sessionId);
    EXPECT_NE(joined->connectionId, owner->connectionId);

    const ShareLinkDetails details = test::runTask(sharedApi->getLinkDetails(*link.shortId));
    EXPECT_EQ(details.link.name, QStringLiteral("Evening"));
    EXPECT_EQ(details.usesPlaybackDeviceSession, false);
    // Leaving takes both ids, because the session is shared and the connection id tells which
    // participant goes.
    test::runTask(sharedApi->leave(joined->sessionId, joined->connectionId));
    EXPECT_TRUE(backend().requests().contains(QStringLiteral("POST /api/share/sessions/") +
                                              owner->sessionId + QStringLiteral("/leave")));
}

TEST_F(SharedPlaybackApiTest, PathArgumentsNeverLeaveTheirSegment) {
    // A short id from a link that is not of the id form is refused before
    // anything is sent.
    try {
        (void)test::runTask(sharedApi->getLinkDetails(QStringLiteral("../sessions/x?y")));
        // FAIL records the failure and returns from the test; it is reached only if the call did
        // not throw.
        FAIL() << "a malformed short id must fail";
    } catch (const SharedPlaybackHttpException &error) {
        // This 400 is made on the client's side, as the empty request log below shows.
        EXPECT_EQ(error.status(), 400);
        EXPECT_EQ(error.detail, QStringLiteral("Invalid share link id"));
    }
    EXPECT_TRUE(backend().requests().isEmpty());

    // A session id in a raw request is one encoded segment.
    SharedPlaybackTransfer transfer(QStringLiteral("snapshot"), scheduler);
    // Unlike a short id, a session id is not checked for its form. It is percent-encoded instead:
    // the slash becomes %2F and the question mark %3F, so neither can start a new path segment or
    // a query. The backend then sees one unknown id and answers 404.
    try {
        (void)test::runTask(sharedApi->getSnapshot(QStringLiteral("../links?x"), std::nullopt,
                                                   std::nullopt, &transfer));
        FAIL() << "a missing session must fail";
    } catch (const SharedPlaybackHttpException &error) {
        EXPECT_EQ(error.status(), 404);
        EXPECT_EQ(error.errorCode(), QStringLiteral("session_not_found"));
    }
    // The size is asserted first because last() must not be called on an empty list.
    ASSERT_EQ(backend().requests().size(), 1);
    EXPECT_EQ(backend().requests().last(),
              QStringLiteral("GET /api/share/sessions/..%2Flinks%3Fx/snapshot"));
}

TEST_F(SharedPlaybackApiTest, AnEmptyLinkListIsNoError) {
    EXPECT_TRUE(test::runTask(sharedApi->getLinks()).empty());
}

TEST_F(SharedPlaybackApiTest, DownloadsTheSnapshotWithOrWithoutItsQueue) {
    const QString id = backend().addSession(QStringLiteral("abc"), QStringLiteral("Mix"));
    // This single commit on a new session is what makes both the revision and the queue revision 1
    // in the checks below.
    backend().commit(id, Json{{"currentTrackInstanceId", "t1"}, {"playerState", "play"}},
                     Json::array({Json{{"trackInstanceId", "t1"}, {"catalogId", "100"}},
                                  Json{{"trackInstanceId", "t2"}, {"catalogId", "200"}}}));
    SharedPlaybackTransfer transfer(QStringLiteral("snapshot"), scheduler);
    // With no known queue revision given, the answer carries the whole queue.
    const ShareSnapshotResponse full =
        test::runTask(sharedApi->getSnapshot(id, std::nullopt, 200, &transfer));
    EXPECT_TRUE(transfer.isFinished());
    EXPECT_GT(transfer.bytes(), 0);
    EXPECT_EQ(full.snapshot->revision, 1);
    EXPECT_EQ(full.snapshot->queueRevision, 1);
    ASSERT_TRUE(full.snapshot->queue.has_value());
    EXPECT_EQ(full.snapshot->queue->size(), 2U);
    EXPECT_FALSE(full.requiresHostObservation);

    // Each download gets a fresh transfer, since a finished one no longer counts chunks.
    SharedPlaybackTransfer again(QStringLiteral("snapshot"), scheduler);
    // The caller already holds queue revision 1, which is still current, so the snapshot comes
    // back without a queue. An unset queue therefore means unchanged, not empty.
    const ShareSnapshotResponse known = test::runTask(sharedApi->getSnapshot(id, 1, 200, &again));
    EXPECT_FALSE(known.snapshot->queue.has_value());
    EXPECT_EQ(backend().requests().last(),
              QStringLiteral("GET /api/share/sessions/") + id + QStringLiteral("/snapshot"));

    SharedPlaybackTransfer page(QStringLiteral("queue page"), scheduler);
    const SharedQueuePage queue = test::runTask(sharedApi->getQueuePage(id, 1, 1, 500, &page));
    // The count covers the whole queue while the items hold only the requested page: starting at
    // index 1 of two entries leaves just t2, although up to 500 were asked for.
    EXPECT_EQ(queue.count, 2);
    ASSERT_EQ(queue.items.size(), 1U);
    EXPECT_EQ(queue.items[0].trackInstanceId, QStringLiteral("t2"));
}

TEST_F(SharedPlaybackApiTest, AnObservationWithoutTheLeaseGetsTheCodeAndTheServersSnapshot) {
    const api::models::ShareLink link = test::runTask(
        sharedApi->createLink(api::models::SessionMode::Control, QStringLiteral("Mix")));
    const ShareSessionContextPtr owner = test::runTask(sharedApi->startSession(*link.shortId));
    SharedPlaybackApi::HostObservation observation;
    observation.connectionId = owner->connectionId;
    // Connection and generation are the owner's real ones, so the lease is the only thing wrong
    // with this observation.
    observation.hostLeaseId = QStringLiteral("someone-elses-lease");
    observation.generation = owner->generation;
    try {
        (void)test::runTask(sharedApi->commitHostObservation(owner->sessionId, observation));
        FAIL() << "a lost lease must fail";
    } catch (const SharedPlaybackHttpException &error) {
        EXPECT_EQ(error.status(), 409);
        EXPECT_EQ(error.errorCode(), QStringLiteral("lease_lost"));
        // The refusal brings the server's own snapshot along, so a host that lost its lease can
        // read the current state without another request. The pointer is checked before it is
        // followed.
        ASSERT_TRUE(error.snapshot());
        EXPECT_EQ(error.snapshot()->sessionId, owner->sessionId);
    }

    // The same observation is sent again with the right lease, now with a track, a queue of one
    // default item and an empty list of queue operations.
    observation.hostLeaseId = *owner->hostLeaseId;
    observation.snapshot.currentTrackInstanceId = QStringLiteral("t9");
    observation.snapshot.queue = std::vector<SharedQueueItem>(1);
    observation.queueOps = Json{{"ops", Json::array()}};
    const PlaybackSnapshot committed =
        test::runTask(sharedApi->commitHostObservation(owner->sessionId, observation));
    // Revision 1 shows that the refused attempt did not use up a revision.
    EXPECT_EQ(committed.revision, 1);
    EXPECT_EQ(committed.currentTrackInstanceId, QStringLiteral("t9"));
}

TEST_F(SharedPlaybackApiTest, ACommandWithoutAKnownTypeIsNeverSent) {
    const QString id = backend().addSession(QStringLiteral("abc"), QStringLiteral("Mix"));
    PlaybackCommand command;
    command.commandId = QStringLiteral("c1");
    // The check compares counts instead of expecting an empty log, so it holds whatever the setup
    // may have logged.
    const qsizetype before = backend().requests().size();
    EXPECT_THROW((void)test::runTask(sharedApi->submitCommand(id, command)),
                 SharedPlaybackFormatError);
    EXPECT_EQ(backend().requests().size(), before);

    // Setting the type is the only change, so the missing type alone caused the refusal. Sequence
    // 1 confirms that the first attempt took no number.
    command.type = SharedPlaybackCommandType::selectTrack;
    const SubmitPlaybackCommandResult result = test::runTask(sharedApi->submitCommand(id, command));
    EXPECT_EQ(result.commandId, QStringLiteral("c1"));
    EXPECT_EQ(result.status, SharedPlaybackCommandStatus::pending);
    EXPECT_EQ(result.commandSequence, 1);
}

TEST_F(SharedPlaybackApiTest, ReadsTheServerClock) {
    backend().setClockOffsetMs(3'600'000);
    const ShareClockSample sample = test::runTask(sharedApi->clock());
    // The fake server runs one hour ahead, 3600000 ms. The bound asks for 3500000 ms only, which
    // leaves 100 seconds of slack because the local time is read after the sample was taken.
    EXPECT_GT(sample.serverReceiveTimeMs, QDateTime::currentMSecsSinceEpoch() + 3'500'000);
    EXPECT_EQ(sample.serverSendTimeMs, sample.serverReceiveTimeMs);
}

TEST_F(SharedPlaybackApiTest, AnUnreachableBackendIsANetworkError) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port has to be read while the server listens; after close() it would be 0. Closing then
    // leaves a local port on which connections are refused.
    const quint16 port = closed.serverPort();
    closed.close();
    const auto client = api::rest::ApiClient::create(
        std::nullopt, QStringLiteral("http://127.0.0.1:") + QString::number(port));
    const SharedPlaybackApi unreachable(std::make_shared<api::rest::ShareLinkApi>(client),
                                        scheduler);
    SharedPlaybackTransfer transfer(QStringLiteral("snapshot"), scheduler);
    try {
        (void)test::runTask(
            unreachable.getSnapshot(QStringLiteral("s"), std::nullopt, std::nullopt, &transfer));
        FAIL() << "a refused connection must fail";
    } catch (const SharedPlaybackHttpException &error) {
        // The network flag is what marks a failed connection. The status is 400 here too, just as
        // for a malformed short id, so callers must not tell the two apart by status.
        EXPECT_TRUE(error.network);
        EXPECT_EQ(error.status(), 400);
        EXPECT_EQ(error.detail,
                  QStringLiteral("HTTP connection failed: GET /api/share/sessions/s/snapshot"));
    }
}

// A server that answers each request as scripted: headers and body, or
// part of them, and then nothing (or, with `hangUp`, closes the connection).
class ScriptedHttpServer {
public:
    explicit ScriptedHttpServer(QByteArray answer, bool hangUp = false)
        : m_answer(std::move(answer)), m_hangUp(hangUp) {
        // Without a port argument Qt picks a free one, which base() reads back, so several servers
        // can run side by side.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this]() {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket]() {
                // A request may arrive in several pieces, so they are gathered until the blank
                // line that ends the headers.
                m_request += socket->readAll();
                if (m_request.contains("\r\n\r\n") && !m_answered) {
                    // The gathered request is not reset, so this flag keeps later reads from
                    // sending the answer again. One server object gives one answer; each download
                    // needs its own.
                    m_answered = true;
                    // An empty answer writes nothing, yet the request still counts as answered.
                    // The test can thus tell that the request has arrived even when the client
                    // gets no reply.
                    socket->write(m_answer);
                    socket->flush();
                    if (m_hangUp) {
                        // disconnectFromHost() lets the bytes still waiting go out before it
                        // closes, so the client receives the partial answer first.
                        socket->disconnectFromHost();
                    }
                }
            });
        });
    }
    [[nodiscard]] QString base() const {
        return QStringLiteral("http://127.0.0.1:") + QString::number(m_server.serverPort());
    }
    [[nodiscard]] bool answered() const { return m_answered; }

private:
    QTcpServer m_server;
    QByteArray m_answer;
    QByteArray m_request;
    bool m_hangUp = false;
    bool m_answered = false;
};

struct DownloadCase {
    const char *name;
    QByteArray answer;
    // Virtual time after which the download must fail; 0 means that the answer itself, or the
    // closing of the connection, causes the failure.
    qint64 advanceMs;
    // The complete what() text of the exception, compared exactly.
    const char *message;
    bool hangUp = false;
};

class SharedPlaybackDownloadTest : public ::testing::TestWithParam<DownloadCase> {
protected:
    utils::VirtualScheduler scheduler;
};

TEST_P(SharedPlaybackDownloadTest, FailsWithItsMessage) {
    const auto &param = GetParam();
    ScriptedHttpServer server(param.answer, param.hangUp);
    const SharedPlaybackApi sharedApi(
        std::make_shared<api::rest::ShareLinkApi>(
            api::rest::ApiClient::create(std::nullopt, server.base())),
        scheduler);
    SharedPlaybackTransfer transfer(QStringLiteral("snapshot"), scheduler);
    bool done = false;
    QString message;
    // The coroutine gets everything as parameters, which its frame copies; captures would live in
    // the lambda object instead. It sets the flag last, so once done is true the message is final.
    auto watcher = [](const SharedPlaybackApi *client, SharedPlaybackTransfer *watched, bool *out,
                      QString *text) -> QCoro::Task<void> {
        try {
            (void)co_await client->getSnapshot(QStringLiteral("s"), std::nullopt, std::nullopt,
                                               watched);
        } catch (const std::exception &error) {
            *text = QString::fromUtf8(error.what());
        }
        *out = true;
    };
    auto running = watcher(&sharedApi, &transfer, &done, &message);
    // The timeout cases need the request to have reached the server before time is moved. Watching
    // done as well ends the wait if the download fails early.
    ASSERT_TRUE(test::pumpUntil([&]() { return server.answered() || done; }, scheduler));
    // Let what the server wrote arrive before time moves.
    // Everything the server wrote arrives before time moves.
    const qint64 bodyBytes =
        param.answer.isEmpty() ? 0 : param.answer.size() - (param.answer.indexOf("\r\n\r\n") + 4);
    ASSERT_TRUE(test::pumpUntil(
        [&]() { return done || param.advanceMs == 0 || transfer.bytes() == bodyBytes; },
        scheduler));
    if (param.advanceMs > 0) {
        // Stopping one millisecond short pins the limit from both sides: for the stalled case
        // nothing may fail at 14999 ms, and the next millisecond must end it.
        scheduler.advance(param.advanceMs - 1);
        EXPECT_FALSE(done);
        scheduler.advance(1);
    }
    // The exception may need further turns of the event loop to reach the watcher.
    ASSERT_TRUE(test::pumpUntil([&]() { return done; }, scheduler));
    EXPECT_EQ(message, QString::fromUtf8(param.message));
}

// The headers announce 10000 bytes but only 4096 follow, so the body stays 5904 bytes short and
// the client has to keep waiting or notice the closed connection.
QByteArray partialAnswer() {
    return QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                      "Content-Length: 10000\r\n\r\n") +
           QByteArray(4096, ' ');
}

// Two limits are at work: 10000 ms for a response to begin and 15000 ms without progress after
// that. The stalled case outlives the first limit because its headers did arrive. The others end
// without moving time: no body, valid JSON of the wrong kind, a byte that UTF-8 never contains,
// and a connection closed early.
INSTANTIATE_TEST_SUITE_P(
    Answers, SharedPlaybackDownloadTest,
    ::testing::Values(
        DownloadCase{"NoHeaders", QByteArray(), 10'000,
                     "Shared playback snapshot timed out: no response within 10000ms"},
        DownloadCase{"Stalled", partialAnswer(), 15'000,
                     "Shared playback snapshot timed out: stalled for 15000ms after 4096 bytes"},
        DownloadCase{"NoContent", "HTTP/1.1 204 No Content\r\n\r\n", 0,
                     "Missing playback snapshot"},
        DownloadCase{
            "List",
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n[]", 0,
            "Playback snapshot is not a JSON object"},
        DownloadCase{
            "NotUtf8",
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 3\r\n\r\n{\xff}",
            0, "Playback snapshot is not valid UTF-8"},
        // The status came, then the connection went before the body was
        // whole: a network failure, not a body that fails to decode.
        DownloadCase{"ClosedMidBody", partialAnswer(), 0,
                     "SharedPlaybackHttpException(400, null): HTTP connection failed: GET "
                     "/api/share/sessions/s/snapshot",
                     true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SharedPlaybackDownload, AConnectionLostAfterTheStatusIsANetworkError) {
    utils::VirtualScheduler scheduler;
    ScriptedHttpServer server(partialAnswer(), true);
    const SharedPlaybackApi sharedApi(
        std::make_shared<api::rest::ShareLinkApi>(
            api::rest::ApiClient::create(std::nullopt, server.base())),
        scheduler);
    SharedPlaybackTransfer transfer(QStringLiteral("snapshot"), scheduler);
    // Keeps a copy of the typed exception, so the flag, status and detail can be checked one by
    // one; the table test above sees only the text. Any other exception type leaves it unset and
    // fails the test.
    std::optional<SharedPlaybackHttpException> failure;
    bool done = false;
    auto watcher = [](const SharedPlaybackApi *client, SharedPlaybackTransfer *watched,
                      std::optional<SharedPlaybackHttpException> *out,
                      bool *finished) -> QCoro::Task<void> {
        try {
            (void)co_await client->getSnapshot(QStringLiteral("s"), std::nullopt, std::nullopt,
                                               watched);
        } catch (const SharedPlaybackHttpException &error) {
            *out = error;
        } catch (const std::exception &) {
        }
        *finished = true;
    };
    auto running = watcher(&sharedApi, &transfer, &failure, &done);
    ASSERT_TRUE(test::pumpUntil([&]() { return done; }, scheduler));
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->network);
    EXPECT_EQ(failure->status(), 400);
    EXPECT_EQ(failure->detail,
              QStringLiteral("HTTP connection failed: GET /api/share/sessions/s/snapshot"));
}

TEST(SharedPlaybackTransferTest, DescribesThroughputAndIgnoresLateAborts) {
    utils::VirtualScheduler scheduler;
    SharedPlaybackTransfer transfer(QStringLiteral("snapshot"), scheduler);
    transfer.markResponseStarted();
    transfer.countChunk(2048);
    // 2048 bytes over 2000 ms make 1024 bytes per second, which is the 1.0 KiB/s expected below.
    // The response started before time moved, so the time to first byte is 0.
    scheduler.advance(2'000);
    transfer.finish();
    EXPECT_TRUE(
        transfer.describe().endsWith(QStringLiteral("durationMs=2000, throughputKiBps=1.0")));
    EXPECT_TRUE(transfer.describe().startsWith(QStringLiteral("bytes=2048, ttfbMs=0")));
    // Finishing is final: an abort that comes afterwards does not mark the transfer as aborted,
    // and the 10 extra bytes are not added to the 2048.
    transfer.abort(std::make_exception_ptr(std::runtime_error("late")));
    EXPECT_FALSE(transfer.isAborted());
    transfer.countChunk(10);
    EXPECT_EQ(transfer.bytes(), 2048);
}

} // namespace
} // namespace lirva::app::shared_playback
