// The fake backend's shared listening as two installations see it: a token
// per device, links owned by and bound to the caller's device, the caller's
// own link list and connection history, the owner's rejoin, leaving and
// taking the host back.
#include "tests/support/fake_realtime_server/fake_realtime_server.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/fake_services/fake_shared_sessions.h"
#include "tests/support/run_task.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <gtest/gtest.h>

#include <memory>

namespace lirva::test {
namespace {

using Json = nlohmann::ordered_json;

struct SharedAnswer {
    int status = 0;
    Json body;
};

class FakeSharedServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(services.start(0)) << services.errorString().toStdString();
    }

    SharedAnswer call(const QByteArray &method, const QString &path, const QByteArray &token,
                      const Json &body = Json()) {
        QNetworkRequest request(
            QUrl(QStringLiteral("http://") + services.backendAuthority() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        if (!token.isEmpty()) {
            request.setRawHeader("Authorization", "Bearer " + token);
        }
        const QByteArray data =
            body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
        std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, data));
        EXPECT_TRUE(pumpUntil([&reply]() { return reply->isFinished(); })) << path.toStdString();
        const QByteArray text = reply->readAll();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                Json::parse(text.toStdString(), nullptr, false)};
    }

    QByteArray signIn(const Json &body) {
        QNetworkRequest request(
            QUrl(QStringLiteral("http://") + services.backendAuthority() + "/api/auth/signIn"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        std::unique_ptr<QNetworkReply> reply(
            network.post(request, QByteArray::fromStdString(body.dump())));
        EXPECT_TRUE(pumpUntil([&reply]() { return reply->isFinished(); }));
        return reply->readAll();
    }

    static Json claimsOf(const QByteArray &token) {
        const QList<QByteArray> parts = token.split('.');
        if (parts.size() != 3) {
            return Json();
        }
        return Json::parse(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding |
                                                                QByteArray::OmitTrailingEquals)
                               .toStdString(),
                           nullptr, false);
    }

    FakeSharedSessions &shared() { return services.sharedSessions(); }

    FakeServices services;
    QNetworkAccessManager network;
};

TEST_F(FakeSharedServicesTest, EachInstallationSignsInAsADeviceOfItsOwnAccount) {
    const Json first = claimsOf(signIn(Json{{"systemId", "install-a"}, {"storeFront", "us"}}));
    EXPECT_EQ(first.value("UserId", ""), "fake-user-1");
    EXPECT_EQ(first.value("DeviceId", ""), "fake-device-1");
    const Json second = claimsOf(signIn(Json{{"systemId", "install-b"}}));
    EXPECT_EQ(second.value("UserId", ""), "fake-user-2");
    EXPECT_EQ(second.value("DeviceId", ""), "fake-device-2");
    // The same installation again is the same device of the same account.
    EXPECT_EQ(claimsOf(signIn(Json{{"systemId", "install-a"}})), first);
    // An e-mail names the account: a second device of it.
    const Json mailA = claimsOf(signIn(Json{{"systemId", "install-c"}, {"email", "x@y.z"}}));
    const Json mailB = claimsOf(signIn(Json{{"systemId", "install-d"}, {"email", "X@y.z"}}));
    EXPECT_EQ(mailA.value("UserId", ""), mailB.value("UserId", ""));
    EXPECT_NE(mailA.value("DeviceId", ""), mailB.value("DeviceId", ""));
    // Without a system id: the first account, no device.
    const Json none = claimsOf(signIn(Json::object()));
    EXPECT_EQ(none.value("UserId", ""), "fake-user-1");
    EXPECT_FALSE(none.contains("DeviceId"));
}

TEST_F(FakeSharedServicesTest, LinksAreOwnedByAndBoundToTheCallersDeviceAndListedToTheirOwner) {
    const QByteArray a = services.signInToken(QStringLiteral("install-a"));
    const QByteArray b = services.signInToken(QStringLiteral("install-b"));
    const SharedAnswer bound =
        call("POST", "/api/share/links", a,
             Json{{"name", "Evening"}, {"mode", "Control"}, {"playbackDeviceId", "fake-device-1"}});
    ASSERT_EQ(bound.status, 200);
    EXPECT_EQ(bound.body.value("ownerId", ""), "fake-device-1");
    EXPECT_EQ(bound.body.value("ownerUserId", ""), "fake-user-1");
    EXPECT_EQ(bound.body.value("isPersonal", true), false);
    const std::string boundId = bound.body.value("shortId", "");
    const SharedAnswer details =
        call("GET", QStringLiteral("/api/share/links/") + QString::fromStdString(boundId), b);
    EXPECT_EQ(details.body.value("usesPlaybackDeviceSession", false), true);

    // Another device may not be named, nor may another user bind a link.
    EXPECT_EQ(call("POST", "/api/share/links", b,
                   Json{{"name", "X"}, {"playbackDeviceId", "fake-device-1"}})
                  .status,
              403);
    const SharedAnswer loose =
        call("POST", "/api/share/links", a, Json{{"name", "Loose"}, {"mode", "Listen"}});
    const QString looseId = QString::fromStdString(loose.body.value("shortId", ""));
    EXPECT_EQ(
        call("GET", "/api/share/links/" + looseId, a).body.value("usesPlaybackDeviceSession", true),
        false);
    EXPECT_EQ(
        call("POST", "/api/share/links/" + looseId + "/playback-device/fake-device-1", b).status,
        403);
    EXPECT_EQ(
        call("POST", "/api/share/links/" + looseId + "/playback-device/fake-device-2", a).status,
        403);
    EXPECT_EQ(
        call("POST", "/api/share/links/" + looseId + "/playback-device/fake-device-1", a).status,
        200);
    EXPECT_EQ(call("GET", "/api/share/links/" + looseId, a)
                  .body.value("usesPlaybackDeviceSession", false),
              true);

    // Each user's list holds their own invitations only.
    const Json mine = call("GET", "/api/share/links", a).body;
    ASSERT_EQ(mine.size(), 2U);
    EXPECT_EQ(mine[0].value("ownerUserId", ""), "fake-user-1");
    EXPECT_TRUE(call("GET", "/api/share/links", b).body.empty());
    // Only the owner renames or starts a session.
    EXPECT_EQ(call("PUT", "/api/share/links/" + looseId, b, Json{{"name", "Mine"}}).status, 403);
    EXPECT_EQ(call("POST", "/api/share/links/" + looseId + "/sessions", b).status, 403);
}

TEST_F(FakeSharedServicesTest, JoinLeaveRejoinAndHostResumeFollowTheCallers) {
    const QByteArray a = services.signInToken(QStringLiteral("install-a"));
    const QByteArray b = services.signInToken(QStringLiteral("install-b"));
    const QString shortId = QString::fromStdString(
        call("POST", "/api/share/links", a, Json{{"name", "Evening"}}).body.value("shortId", ""));
    const SharedAnswer host = call("POST", "/api/share/links/" + shortId + "/sessions", a);
    ASSERT_EQ(host.status, 200);
    const QString sessionId = QString::fromStdString(host.body.value("sessionId", ""));
    const std::string hostConnection = host.body.value("connectionId", "");
    const QString sessionPath = QStringLiteral("/api/share/sessions/") + sessionId;
    QStringList published;
    QObject::connect(&services.realtime(), &FakeRealtimeServer::published, &services.realtime(),
                     [&published](const QString &, const QByteArray &data, quint64) {
                         published << QString::fromUtf8(data);
                     });

    // B joins: a controller, in B's history only.
    const SharedAnswer joined = call("POST", "/api/share/links/" + shortId + "/join", b,
                                     Json{{"localPlaybackMode", "RemoteOnly"}});
    ASSERT_EQ(joined.status, 200);
    EXPECT_EQ(joined.body.value("role", ""), "Controller");
    const std::string joinedConnection = joined.body.value("connectionId", "");
    const Json historyOfB = call("GET", "/api/share/links/history", b).body;
    ASSERT_EQ(historyOfB.size(), 1U);
    EXPECT_EQ(historyOfB[0].value("shortId", ""), shortId.toStdString());
    EXPECT_EQ(historyOfB[0]["connection"].value("id", ""), joinedConnection);
    EXPECT_EQ(historyOfB[0]["connection"].value("localPlaybackMode", ""), "RemoteOnly");
    EXPECT_TRUE(call("GET", "/api/share/links/history", a).body.empty());

    // Nobody leaves another's connection; nor does a controller take the host.
    EXPECT_EQ(
        call("POST", sessionPath + "/leave", a, Json{{"connectionId", joinedConnection}}).status,
        403);
    EXPECT_EQ(
        call("POST", sessionPath + "/host/resume", b, Json{{"connectionId", joinedConnection}})
            .status,
        403);

    // The host leaves: the session waits for it and says so.
    EXPECT_EQ(
        call("POST", sessionPath + "/leave", a, Json{{"connectionId", hostConnection}}).status,
        204);
    const auto *session = shared().session(sessionId);
    EXPECT_FALSE(session->hostOnline);
    EXPECT_FALSE(shared().connection(QString::fromStdString(hostConnection))->active);
    ASSERT_FALSE(published.isEmpty());
    const Json status = Json::parse(published.last().toStdString());
    EXPECT_EQ(status.value("type", ""), "sessionStatus");
    EXPECT_EQ(status["payload"].value("status", ""), "waitingForHost");
    // A gone connection cannot take the host back.
    EXPECT_EQ(call("POST", sessionPath + "/host/resume", a, Json{{"connectionId", hostConnection}})
                  .status,
              409);

    // The owner comes back as the owner of a session waiting for its host,
    // and that connection takes the host.
    const SharedAnswer rejoined = call("POST", "/api/share/links/" + shortId + "/join", a,
                                       Json{{"localPlaybackMode", "PlayOnThisDevice"}});
    EXPECT_EQ(rejoined.body.value("role", ""), "Owner");
    EXPECT_EQ(rejoined.body.value("status", ""), "WaitingForHost");
    EXPECT_EQ(rejoined.body["capabilities"].value("isHost", true), false);
    const std::string ownerConnection = rejoined.body.value("connectionId", "");
    const SharedAnswer resumed =
        call("POST", sessionPath + "/host/resume", a, Json{{"connectionId", ownerConnection}});
    ASSERT_EQ(resumed.status, 200);
    EXPECT_EQ(resumed.body.value("connectionId", ""), ownerConnection);
    EXPECT_EQ(resumed.body["capabilities"].value("isHost", false), true);
    EXPECT_TRUE(shared().session(sessionId)->hostOnline);

    // B leaves: gone from the session and marked left in its history.
    EXPECT_EQ(
        call("POST", sessionPath + "/leave", b, Json{{"connectionId", joinedConnection}}).status,
        204);
    EXPECT_FALSE(shared().connection(QString::fromStdString(joinedConnection))->active);
    EXPECT_TRUE(shared().session(sessionId)->hostOnline);
    const Json after = call("GET", "/api/share/links/history", b).body;
    EXPECT_EQ(after[0]["connection"].value("isActive", true), false);
    EXPECT_EQ(call("POST", sessionPath + "/leave", b, Json{{"connectionId", "nobody"}}).status,
              404);
}

// The host renews its lease; one that stops renewing loses it after the
// lease's time, the session then waits for its host, the old lease hears
// "host_unavailable" and the owner takes the host back. Heartbeats count
// who is here now.
TEST_F(FakeSharedServicesTest, ALeaseNotRenewedLapsesAndHeartbeatsCountWhoIsHere) {
    qint64 nowMs = 1'000'000;
    shared().setTimeSource([&nowMs]() { return nowMs; });
    shared().setHostLeaseTtlMs(30'000);
    const QByteArray a = services.signInToken(QStringLiteral("install-a"));
    const QByteArray b = services.signInToken(QStringLiteral("install-b"));
    const QString shortId = QString::fromStdString(
        call("POST", "/api/share/links", a, Json{{"name", "Evening"}}).body.value("shortId", ""));
    const SharedAnswer host = call("POST", "/api/share/links/" + shortId + "/sessions", a);
    ASSERT_EQ(host.status, 200);
    const QString sessionId = QString::fromStdString(host.body.value("sessionId", ""));
    const QString sessionPath = QStringLiteral("/api/share/sessions/") + sessionId;
    const Json lease{{"connectionId", host.body.value("connectionId", "")},
                     {"hostLeaseId", host.body.value("hostLeaseId", "")}};
    const std::string listener = call("POST", "/api/share/links/" + shortId + "/join", b,
                                      Json{{"localPlaybackMode", "PlayOnThisDevice"}})
                                     .body.value("connectionId", "");
    QStringList published;
    QObject::connect(&services.realtime(), &FakeRealtimeServer::published, &services.realtime(),
                     [&published](const QString &, const QByteArray &data, quint64) {
                         published << QString::fromUtf8(data);
                     });

    // Renewed every 20 s, the lease holds past its 30 s.
    for (int k = 0; k < 3; ++k) {
        nowMs += 20'000;
        EXPECT_EQ(call("PUT", sessionPath + "/host/lease", a, lease).status, 200) << k;
    }
    Json presence =
        call("PUT", sessionPath + "/heartbeat", b, Json{{"connectionId", listener}}).body;
    EXPECT_EQ(presence.value("hostOnline", false), true);
    EXPECT_EQ(presence.value("listeningControllers", -1), 1);
    EXPECT_EQ(presence.value("remoteControllers", -1), 0);
    // The host has not beaten for 60 s: only B is here (45 s window).
    EXPECT_EQ(presence.value("connectedClients", -1), 1);

    // 30 s without a renewal: the next request finds the lease lapsed.
    nowMs += 30'001;
    presence = call("PUT", sessionPath + "/heartbeat", b, Json{{"connectionId", listener}}).body;
    EXPECT_EQ(presence.value("hostOnline", true), false);
    EXPECT_FALSE(shared().session(sessionId)->hostOnline);
    ASSERT_FALSE(published.isEmpty());
    const Json status = Json::parse(published.last().toStdString());
    EXPECT_EQ(status.value("type", ""), "sessionStatus");
    EXPECT_EQ(status["payload"].value("status", ""), "waitingForHost");
    const SharedAnswer late = call("PUT", sessionPath + "/host/lease", a, lease);
    EXPECT_EQ(late.status, 409);
    EXPECT_EQ(late.body["extensions"].value("code", ""), "host_unavailable");

    // B's heartbeat stops: 45 s later it no longer counts.
    nowMs += 45'001;
    EXPECT_EQ(call("PUT", sessionPath + "/heartbeat", a, Json{{"connectionId", "nobody"}})
                  .body.value("connectedClients", -1),
              0);

    // The owner takes the host back: a new lease that holds again.
    const SharedAnswer resumed = call("POST", sessionPath + "/host/resume", a,
                                      Json{{"connectionId", lease["connectionId"]}});
    ASSERT_EQ(resumed.status, 200);
    EXPECT_TRUE(shared().session(sessionId)->hostOnline);
    nowMs += 29'000;
    EXPECT_EQ(shared().expireLapsedHostLeases(), 0);
    nowMs += 2'000;
    EXPECT_EQ(shared().expireLapsedHostLeases(), 1);
    EXPECT_FALSE(shared().lapseHostLease(sessionId));
}

} // namespace
} // namespace lirva::test
