// The fake backend's shared listening as two installations see it: a token
// per device, links owned by and bound to the caller's device, the caller's
// own link list and connection history, the owner's rejoin, leaving and
// taking the host back.
#include "tests/support/fake_realtime_server/fake_realtime_server.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/fake_services/fake_shared_sessions.h"
#include "tests/support/run_task.h"

#include <QtCore/QDateTime>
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

// A test chooses who an installation is: bound to an account, its sign-ins
// name that account and the installation as the device, and the token the
// binding answers is the one those sign-ins give.
TEST_F(FakeSharedServicesTest, AnInstallationBoundToAnAccountSignsInAsThatAccount) {
    const SharedAnswer bound =
        call("POST", "/__accounts?system=device-of-fake-user-6&user=fake-user-6", {});
    ASSERT_EQ(bound.status, 200) << bound.body.dump();
    const Json claims = claimsOf(QByteArray::fromStdString(bound.body.value("token", "")));
    EXPECT_EQ(claims.value("UserId", ""), "fake-user-6");
    EXPECT_EQ(claims.value("DeviceId", ""), "device-of-fake-user-6");
    const Json again = claimsOf(signIn(Json{{"systemId", "device-of-fake-user-6"}}));
    EXPECT_EQ(again.value("UserId", ""), "fake-user-6");
    EXPECT_EQ(again.value("DeviceId", ""), "device-of-fake-user-6");
    // Other installations still make accounts of their own, from the first.
    EXPECT_EQ(claimsOf(signIn(Json{{"systemId", "install-a"}})).value("UserId", ""), "fake-user-1");
    // A binding names both.
    EXPECT_EQ(call("POST", "/__accounts?system=install-b", {}).status, 400);
    EXPECT_EQ(call("POST", "/__accounts?user=fake-user-6", {}).status, 400);
    EXPECT_EQ(call("GET", "/__accounts?system=install-b&user=fake-user-6", {}).status, 400);
}

// An invitation carries when it was made, and a disabled one when it was
// disabled, as the backend's do: a link's card shows the date (it read
// "Control • " with nothing after it on the demo).
TEST_F(FakeSharedServicesTest, LinksTellWhenTheyWereMadeAndDisabled) {
    const QByteArray a = services.signInToken(QStringLiteral("install-a"));
    const SharedAnswer made =
        call("POST", "/api/share/links", a, Json{{"name", "Evening"}, {"mode", "Listen"}});
    ASSERT_EQ(made.status, 200);
    const QString id = QString::fromStdString(made.body.value("shortId", ""));
    const auto time = [](const Json &link, const char *key) {
        return QDateTime::fromString(QString::fromStdString(link.value(key, "")),
                                     Qt::ISODateWithMs);
    };
    EXPECT_TRUE(time(made.body, "createdAt").isValid()) << made.body.dump();
    EXPECT_FALSE(made.body.contains("revokedAt"));
    const Json listed = call("GET", "/api/share/links", a).body;
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(listed[0].value("createdAt", ""), made.body.value("createdAt", "?"));

    ASSERT_EQ(call("POST", "/api/share/links/" + id + "/revoke", a).status, 204);
    const Json revoked = call("GET", "/api/share/links/" + id, a).body.value("link", Json());
    EXPECT_TRUE(time(revoked, "revokedAt").isValid()) << revoked.dump();
    ASSERT_EQ(call("POST", "/api/share/links/" + id + "/restore", a).status, 204);
    EXPECT_FALSE(
        call("GET", "/api/share/links/" + id, a).body.value("link", Json()).contains("revokedAt"));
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

// While a command waits for the host, the backend takes only the host's
// observation that answers it: one without an acknowledgement is refused and
// leaves the revision where the command was asked for, and so is one that
// acknowledges a settled command. Past its 8 s expiry the command no longer
// holds the host's observations back.
TEST_F(FakeSharedServicesTest, AHostObservationWithoutTheAckOfAWaitingCommandIsRefused) {
    qint64 nowMs = 1'000'000;
    shared().setTimeSource([&nowMs]() { return nowMs; });
    const QByteArray a = services.signInToken(QStringLiteral("install-a"));
    const QByteArray b = services.signInToken(QStringLiteral("install-b"));
    const QString shortId = QString::fromStdString(
        call("POST", "/api/share/links", a, Json{{"name", "Evening"}}).body.value("shortId", ""));
    const SharedAnswer host = call("POST", "/api/share/links/" + shortId + "/sessions", a);
    ASSERT_EQ(host.status, 200);
    const QString sessionId = QString::fromStdString(host.body.value("sessionId", ""));
    const QString sessionPath = QStringLiteral("/api/share/sessions/") + sessionId;
    ASSERT_EQ(call("POST", "/api/share/links/" + shortId + "/join", b,
                   Json{{"localPlaybackMode", "RemoteOnly"}})
                  .status,
              200);
    const auto observation = [&host](std::optional<std::string> ackOf) {
        Json body{{"connectionId", host.body.value("connectionId", "")},
                  {"hostLeaseId", host.body.value("hostLeaseId", "")},
                  {"snapshot", Json{{"playerState", "play"}}}};
        if (ackOf) {
            body["nativeAck"] = Json{{"commandId", *ackOf}};
        }
        return body;
    };
    ASSERT_EQ(call("POST", sessionPath + "/host/observations", a, observation({})).status, 200);
    const qint64 revision = shared().session(sessionId)->revision;

    ASSERT_EQ(call("POST", sessionPath + "/commands", b,
                   Json{{"commandId", "pause-1"}, {"type", "Pause"}})
                  .status,
              200);
    const SharedAnswer refused =
        call("POST", sessionPath + "/host/observations", a, observation({}));
    EXPECT_EQ(refused.status, 409) << refused.body.dump();
    EXPECT_EQ(refused.body["extensions"].value("code", ""), "native_ack_required");
    EXPECT_EQ(shared().session(sessionId)->revision, revision);
    // The answer to the command is taken, and then any observation again.
    EXPECT_EQ(call("POST", sessionPath + "/host/observations", a, observation("pause-1")).status,
              200);
    EXPECT_EQ(shared().session(sessionId)->commands[0].value("status", ""), "Applied");
    EXPECT_EQ(call("POST", sessionPath + "/host/observations", a, observation({})).status, 200);
    // Acknowledged again, the settled command is refused as such.
    const qint64 settled = shared().session(sessionId)->revision;
    const SharedAnswer again =
        call("POST", sessionPath + "/host/observations", a, observation("pause-1"));
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.body["extensions"].value("code", ""), "command_terminal");
    EXPECT_EQ(shared().session(sessionId)->revision, settled);

    // A command the host never answers holds it back until its expiry only.
    ASSERT_EQ(
        call("POST", sessionPath + "/commands", b, Json{{"commandId", "play-2"}, {"type", "Play"}})
            .status,
        200);
    nowMs += 7'999;
    EXPECT_EQ(call("POST", sessionPath + "/host/observations", a, observation({})).status, 409);
    nowMs += 1;
    EXPECT_EQ(call("POST", sessionPath + "/host/observations", a, observation({})).status, 200);
}

TEST_F(FakeSharedServicesTest, OwnerDevicesArePerUserAndEachCallerIsItsOwnCurrentDevice) {
    const QByteArray a = signIn(Json{{"systemId", "system-a"}, {"email", "owner@example.com"}});
    const QByteArray b = signIn(Json{{"systemId", "system-b"}, {"email", "owner@example.com"}});
    const QByteArray stranger = signIn(Json{{"systemId", "system-c"}});
    QStringList logged;
    QObject::connect(&services, &FakeServices::requestLogged, &services,
                     [&logged](const QString &line) { logged << line; });

    const SharedAnswer first = call("POST", "/api/share/devices/register", a,
                                    Json{{"name", "Anna’s laptop"}, {"platform", "linux"}});
    ASSERT_EQ(first.status, 200);
    // This computer's own session: owner, host, playing here, personal link.
    EXPECT_EQ(first.body["context"].value("role", ""), "Owner");
    EXPECT_EQ(first.body["context"]["capabilities"].value("isHost", false), true);
    EXPECT_EQ(first.body["context"].value("localPlaybackMode", ""), "PlayOnThisDevice");
    EXPECT_EQ(first.body["link"].value("isPersonal", false), true);
    EXPECT_EQ(first.body["link"].value("ownerId", ""), "fake-device-1");
    EXPECT_EQ(first.body["device"].value("isCurrentDevice", false), true);
    EXPECT_EQ(logged
                  .filter(QStringLiteral("owner device registered: user=fake-user-1, "
                                         "device=fake-device-1, name=\"Anna’s laptop\", "
                                         "platform=linux"))
                  .size(),
              1);
    // Again: the same device, renamed.
    const SharedAnswer again = call("POST", "/api/share/devices/register", a,
                                    Json{{"name", "Anna’s desk"}, {"platform", "linux"}});
    EXPECT_EQ(again.body["device"].value("deviceId", ""), "fake-device-1");
    ASSERT_EQ(call("POST", "/api/share/devices/register", b,
                   Json{{"name", "Second"}, {"platform", "linux"}})
                  .status,
              200);

    for (const auto &[token, own] :
         {std::pair{a, "fake-device-1"}, std::pair{b, "fake-device-2"}}) {
        const SharedAnswer list = call("GET", "/api/share/devices", token);
        ASSERT_EQ(list.body.size(), 2U);
        int current = 0;
        for (const Json &device : list.body) {
            if (device.value("isCurrentDevice", false)) {
                ++current;
                EXPECT_EQ(device.value("deviceId", ""), own);
            }
            EXPECT_EQ(device.value("isAvailable", false), true);
        }
        EXPECT_EQ(current, 1);
    }
    EXPECT_EQ(call("GET", "/api/share/devices", a).body[0].value("name", ""), "Anna’s desk");
    // Another account sees none of them and cannot reach them.
    EXPECT_TRUE(call("GET", "/api/share/devices", stranger).body.empty());
    EXPECT_EQ(call("POST", "/api/share/devices/fake-device-1/connect", stranger).status, 404);

    // Steering the other computer: a controller, the host stays where it is.
    FakeSharedSessions::Session *ofB =
        shared().sessionOfLink(QStringLiteral("device-fake-device-2"));
    ASSERT_NE(ofB, nullptr);
    const QString host = ofB->hostConnectionId;
    const SharedAnswer steer =
        call("POST", "/api/share/devices/fake-device-2/connect?localPlaybackMode=RemoteOnly", a);
    ASSERT_EQ(steer.status, 200);
    EXPECT_EQ(steer.body["context"].value("role", ""), "Controller");
    EXPECT_EQ(steer.body["context"]["capabilities"].value("isHost", true), false);
    EXPECT_EQ(steer.body["context"].value("localPlaybackMode", ""), "RemoteOnly");
    EXPECT_EQ(steer.body["device"].value("isCurrentDevice", true), false);
    EXPECT_EQ(ofB->hostConnectionId, host);

    // What the other computer plays shows in the list.
    shared().commit(
        ofB->id,
        Json{{"currentTrackInstanceId", "i1"}, {"playerState", "playing"}, {"positionMs", 1200}},
        Json::array({Json{{"trackInstanceId", "i1"},
                          {"catalogId", "c1"},
                          {"name", "Song"},
                          {"artistName", "Artist"}}}));
    const SharedAnswer list = call("GET", "/api/share/devices", a);
    const Json nowPlaying = list.body[1].value("nowPlaying", Json::object());
    EXPECT_EQ(nowPlaying.value("catalogId", ""), "c1");
    EXPECT_EQ(nowPlaying.value("name", ""), "Song");
    EXPECT_EQ(nowPlaying.value("playerState", ""), "playing");
    EXPECT_EQ(nowPlaying.value("positionMs", 0), 1200);
    EXPECT_FALSE(list.body[0].contains("nowPlaying"));

    EXPECT_EQ(call("DELETE", "/api/share/devices/fake-device-2", a).status, 204);
    EXPECT_EQ(call("GET", "/api/share/devices", b).body.size(), 1U);
}

// A computer that closed its personal session when it went to steer
// another gets a new one when it comes back (by connecting to itself or by
// registering again); the other computer still finds a closed one closed.
TEST_F(FakeSharedServicesTest, AComputerComingBackToItsClosedSessionGetsANewOne) {
    const QByteArray a = signIn(Json{{"systemId", "system-a"}, {"email", "owner@example.com"}});
    const QByteArray b = signIn(Json{{"systemId", "system-b"}, {"email", "owner@example.com"}});
    for (const QByteArray &token : {a, b}) {
        ASSERT_EQ(call("POST", "/api/share/devices/register", token,
                       Json{{"name", "Computer"}, {"platform", "linux"}})
                      .status,
                  200);
    }
    const QString ownLink = QStringLiteral("device-fake-device-1");
    const QString closed = shared().sessionOfLink(ownLink)->id;
    ASSERT_EQ(call("POST", "/api/share/sessions/" + closed + "/close", a).status, 204);
    EXPECT_EQ(call("POST", "/api/share/devices/fake-device-1/connect", b).status, 410);

    const SharedAnswer back = call("POST", "/api/share/devices/fake-device-1/connect", a);
    ASSERT_EQ(back.status, 200);
    EXPECT_EQ(back.body["context"].value("role", ""), "Owner");
    const QString reopened = QString::fromStdString(back.body["context"].value("sessionId", ""));
    EXPECT_NE(reopened, closed);
    EXPECT_FALSE(shared().session(reopened)->closed);
    EXPECT_TRUE(shared().session(closed)->closed);

    ASSERT_EQ(call("POST", "/api/share/sessions/" + reopened + "/close", a).status, 204);
    const SharedAnswer registered = call("POST", "/api/share/devices/register", a,
                                         Json{{"name", "Computer"}, {"platform", "linux"}});
    ASSERT_EQ(registered.status, 200);
    const QString again = QString::fromStdString(registered.body["context"].value("sessionId", ""));
    EXPECT_NE(again, reopened);
    EXPECT_FALSE(shared().session(again)->closed);
}

// Another user's computer played by the fakes: told through the control
// route, its host is online, plays catalogue songs and commits them on the
// session's channel; a follower joins, reads the same snapshot and hears the
// host move on; an offline host refuses the join.
TEST_F(FakeSharedServicesTest, AScriptedHostPlaysCatalogueSongsThatAFollowerJoins) {
    QStringList published;
    QObject::connect(&services.realtime(), &FakeRealtimeServer::published, &services.realtime(),
                     [&published](const QString &, const QByteArray &data, quint64) {
                         published << QString::fromUtf8(data);
                     });
    const SharedAnswer hosted = call(
        "POST",
        "/__shared/host?link=eve1&name=Evening%20set&user=fake-user-8&songs=700000004,700000005",
        {});
    ASSERT_EQ(hosted.status, 200) << hosted.body.dump();
    const QString sessionId = QString::fromStdString(hosted.body.value("sessionId", ""));
    ASSERT_FALSE(sessionId.isEmpty());
    const QString sessionPath = QStringLiteral("/api/share/sessions/") + sessionId;

    // The host's commit on the channel: the first song playing, no queue.
    ASSERT_FALSE(published.isEmpty());
    Json committed;
    for (const QString &line : published) {
        const Json message = Json::parse(line.toStdString());
        if (message.value("type", "") == "snapshotCommitted") {
            committed = message;
        }
    }
    ASSERT_TRUE(committed.is_object());
    EXPECT_EQ(committed["payload"].value("playerState", ""), "play");
    EXPECT_EQ(committed["payload"].value("queueRevision", 0), 1);
    EXPECT_FALSE(committed["payload"].contains("queue"));

    // A follower of another account joins a host that is there.
    const QByteArray follower = services.signInToken(QStringLiteral("install-a"));
    const SharedAnswer joined = call("POST", "/api/share/links/eve1/join", follower,
                                     Json{{"localPlaybackMode", "PlayOnThisDevice"}});
    ASSERT_EQ(joined.status, 200) << joined.body.dump();
    EXPECT_EQ(joined.body.value("role", ""), "Listener");
    EXPECT_EQ(joined.body.value("status", ""), "Active");
    EXPECT_EQ(joined.body["capabilities"].value("isHost", true), false);
    EXPECT_EQ(call("GET", "/api/share/links/eve1", follower).body["link"].value("ownerUserId", ""),
              "fake-user-8");

    // Its snapshot: the queue with each song's catalogue map, the first one
    // current and playing.
    const Json answer = call("GET", sessionPath + "/snapshot", follower).body;
    EXPECT_EQ(answer.value("status", ""), "Active");
    const Json &snapshot = answer["snapshot"];
    ASSERT_EQ(snapshot["queue"].size(), 2U);
    const Json &first = snapshot["queue"][0];
    EXPECT_EQ(snapshot.value("currentTrackInstanceId", ""), first.value("trackInstanceId", "?"));
    EXPECT_EQ(snapshot.value("playerState", ""), "play");
    EXPECT_EQ(first.value("catalogId", ""), "700000004");
    EXPECT_EQ(first.value("name", ""), "Morning Paper");
    EXPECT_EQ(first.value("durationMs", 0), 195000);
    EXPECT_EQ(first["metadata"].value("id", ""), "700000004");
    EXPECT_EQ(first["metadata"]["attributes"].value("name", ""), "Morning Paper");
    EXPECT_FALSE(first["metadata"].contains("type"));
    EXPECT_FALSE(first["metadata"].contains("href"));
    EXPECT_EQ(first["metadata"]["attributes"]["artwork"].value("url", "").find("{artwork}"),
              std::string::npos);
    EXPECT_EQ(snapshot["queue"][1].value("catalogId", ""), "700000005");
    EXPECT_EQ(call("PUT", sessionPath + "/heartbeat", follower,
                   Json{{"connectionId", joined.body.value("connectionId", "")}})
                  .body.value("hostOnline", false),
              true);

    // The host moves on: the same session, a new queue revision, heard on
    // the channel.
    published.clear();
    const SharedAnswer next = call(
        "POST", "/__shared/host?link=eve1&name=Evening%20set&user=fake-user-8&songs=700000007", {});
    EXPECT_EQ(QString::fromStdString(next.body.value("sessionId", "")), sessionId);
    ASSERT_FALSE(published.isEmpty());
    const Json moved = Json::parse(published.front().toStdString());
    EXPECT_EQ(moved.value("type", ""), "snapshotCommitted");
    EXPECT_EQ(moved["payload"].value("queueRevision", 0), 2);
    const Json movedOn = call("GET", sessionPath + "/snapshot", follower).body["snapshot"];
    EXPECT_EQ(movedOn["queue"][0].value("name", ""), "Morning Afterglow");
    // A new instance, so that a follower sees the song change.
    EXPECT_NE(movedOn.value("currentTrackInstanceId", ""), first.value("trackInstanceId", ""));
    EXPECT_EQ(movedOn.value("currentTrackInstanceId", ""),
              movedOn["queue"][0].value("trackInstanceId", "?"));

    // The host goes offline: the followers hear the end, a new join is
    // refused.
    published.clear();
    EXPECT_EQ(call("POST",
                   "/__shared/host?link=eve1&name=Evening%20set&user=fake-user-8&online=false", {})
                  .status,
              200);
    ASSERT_FALSE(published.isEmpty());
    EXPECT_EQ(Json::parse(published.last().toStdString())["payload"].value("status", ""), "closed");
    const SharedAnswer refused = call("POST", "/api/share/links/eve1/join", follower,
                                      Json{{"localPlaybackMode", "PlayOnThisDevice"}});
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body["extensions"].value("code", ""), "host_unavailable");
    // And back online: a new session plays again.
    const SharedAnswer back = call(
        "POST", "/__shared/host?link=eve1&name=Evening%20set&user=fake-user-8&songs=700000001", {});
    EXPECT_NE(QString::fromStdString(back.body.value("sessionId", "")), sessionId);
    EXPECT_EQ(call("POST", "/api/share/links/eve1/join", follower,
                   Json{{"localPlaybackMode", "PlayOnThisDevice"}})
                  .status,
              200);
}

// A computer that ended its own session and registers again hosts a new one:
// the ended session is not handed out again.
TEST_F(FakeSharedServicesTest, RegisteringAgainAfterEndingItsOwnSessionHostsANewOne) {
    const QByteArray a = services.signInToken(QStringLiteral("install-a"));
    const Json device{{"name", "Desk"}, {"platform", "linux"}};
    const SharedAnswer first = call("POST", "/api/share/devices/register", a, device);
    ASSERT_EQ(first.status, 200);
    const std::string ended = first.body["context"].value("sessionId", "");
    ASSERT_FALSE(ended.empty());
    ASSERT_EQ(call("POST",
                   QStringLiteral("/api/share/sessions/") + QString::fromStdString(ended) +
                       QStringLiteral("/close"),
                   a, Json{{"connectionId", first.body["context"].value("connectionId", "")}})
                  .status,
              204);

    const SharedAnswer again = call("POST", "/api/share/devices/register", a, device);
    ASSERT_EQ(again.status, 200);
    const Json &context = again.body["context"];
    EXPECT_NE(context.value("sessionId", ""), ended);
    EXPECT_EQ(again.body["link"].value("shortId", ""), first.body["link"].value("shortId", "?"));
    const SharedAnswer lease = call("PUT",
                                    QStringLiteral("/api/share/sessions/") +
                                        QString::fromStdString(context.value("sessionId", "")) +
                                        QStringLiteral("/host/lease"),
                                    a,
                                    Json{{"connectionId", context.value("connectionId", "")},
                                         {"hostLeaseId", context.value("hostLeaseId", "")}});
    EXPECT_EQ(lease.status, 200) << lease.body.dump();
}

// The public view of a link the fakes host: each played song with its ISRC,
// artist, artwork and the host's own rating, and the one playing now marked.
TEST_F(FakeSharedServicesTest, AScriptedHostsPublicHistoryCarriesItsSongsAndRatings) {
    ASSERT_EQ(call("POST",
                   "/__shared/host?link=trip1&name=Road%20set&user=fake-user-8"
                   "&songs=700000004,700000005,700000001&ratings=1,-1,0",
                   {})
                  .status,
              200);
    const SharedAnswer view = call("GET", "/api/share/public/trip1", {});
    ASSERT_EQ(view.status, 200) << view.body.dump();
    EXPECT_EQ(view.body.value("name", ""), "Road set");
    const Json &history = view.body["history"];
    ASSERT_EQ(history.size(), 3U);
    EXPECT_EQ(history[0].value("name", ""), "Morning Paper");
    EXPECT_EQ(history[0].value("isrc", ""), "QZFKE2400004");
    EXPECT_EQ(history[0].value("artistName", ""), "Quiet Orchard");
    EXPECT_NE(history[0].value("artworkUrl", "").find("alb-paper"), std::string::npos);
    EXPECT_TRUE(history[0].value("isCurrent", false));
    EXPECT_EQ(history[0].value("authorRating", 0), 1);
    EXPECT_EQ(history[1].value("authorRating", 0), -1);
    EXPECT_FALSE(history[1].value("isCurrent", true));
    EXPECT_FALSE(history[2].contains("authorRating"));
}

struct HostControlCase {
    const char *name;
    QByteArray method;
    const char *query;
};

TEST_F(FakeSharedServicesTest, AHostControlRequestThatNamesTooLittleIsRefused) {
    const std::vector<HostControlCase> cases{
        {"no link", "POST", "user=fake-user-8&songs=700000001"},
        {"no user", "POST", "link=eve2&songs=700000001"},
        {"no songs", "POST", "link=eve2&user=fake-user-8"},
        {"a song not in the catalogue", "POST", "link=eve2&user=fake-user-8&songs=799999999"},
        {"an unknown link mode", "POST", "link=eve2&user=fake-user-8&songs=700000001&mode=Party"},
        {"not a POST", "GET", "link=eve2&user=fake-user-8&songs=700000001"},
        {"a rating for each of fewer songs", "POST",
         "link=eve2&user=fake-user-8&songs=700000001&ratings=1,1"},
        {"a rating that is no rating", "POST",
         "link=eve2&user=fake-user-8&songs=700000001&ratings=5"},
    };
    for (const HostControlCase &c : cases) {
        const SharedAnswer answer =
            call(c.method, QStringLiteral("/__shared/host?") + QString::fromLatin1(c.query), {});
        EXPECT_EQ(answer.status, 400) << c.name;
    }
    // Nothing was made: the link does not exist.
    EXPECT_FALSE(shared().link(QStringLiteral("eve2")).has_value());
}

// Two accounts become family through an invitation; then each sees the
// other's registered computers as family devices (never as its own), with
// availability and what plays, and the name the inviter was given.
TEST_F(FakeSharedServicesTest, FamilyMembersSeeEachOthersRegisteredComputers) {
    // The first three accounts are the fakes' built-in people, who have
    // relationships of their own.
    for (const char *mail : {"one@example.com", "two@example.com", "three@example.com"}) {
        (void)signIn(Json{{"email", mail}});
    }
    const QByteArray a = signIn(Json{{"systemId", "system-a"}, {"email", "anna@example.com"}});
    const QByteArray b = signIn(Json{{"systemId", "system-b"}, {"email", "ben@example.com"}});
    const std::string annaId = claimsOf(a).value("UserId", "");
    ASSERT_EQ(call("POST", "/api/share/devices/register", a,
                   Json{{"name", "Anna’s laptop"}, {"platform", "linux"}})
                  .status,
              200);
    ASSERT_EQ(call("POST",
                   QStringLiteral("/__relationships/name?user=%1&name=Anna%20K")
                       .arg(QString::fromStdString(annaId)),
                   {})
                  .status,
              204);
    const SharedAnswer invite =
        call("POST", "/api/relationship-invites", a, Json{{"kind", "Family"}});
    ASSERT_EQ(invite.status, 201);
    const std::string url = invite.body.value("inviteUrl", "");
    const std::string token = url.substr(url.rfind('/') + 1);
    EXPECT_EQ(call("GET", QString::fromStdString("/api/relationship-invites/public/" + token), b)
                  .body.value("inviterDisplayName", ""),
              "Anna K");
    const SharedAnswer accepted =
        call("POST", "/api/relationship-invites/accept", b, Json{{"token", token}});
    ASSERT_EQ(accepted.status, 200);
    EXPECT_EQ(accepted.body.value("kind", ""), "Family");
    const QString relationship = QString::fromStdString(accepted.body.value("id", ""));

    const SharedAnswer devices =
        call("GET", QStringLiteral("/api/relationships/%1/devices").arg(relationship), b);
    ASSERT_EQ(devices.status, 200);
    ASSERT_EQ(devices.body.size(), 1U);
    EXPECT_EQ(devices.body[0].value("deviceId", ""), claimsOf(a).value("DeviceId", ""));
    EXPECT_EQ(devices.body[0].value("name", ""), "Anna’s laptop");
    EXPECT_EQ(devices.body[0].value("isCurrentDevice", true), false);
    EXPECT_EQ(devices.body[0].value("isAvailable", false), true);
    // Anna's side: Ben has registered nothing.
    EXPECT_TRUE(call("GET", QStringLiteral("/api/relationships/%1/devices").arg(relationship), a)
                    .body.empty());
    // The device listed is one Ben may steer.
    const SharedAnswer steer =
        call("POST",
             QStringLiteral("/api/relationships/%1/devices/%2/connect")
                 .arg(relationship, QString::fromStdString(claimsOf(a).value("DeviceId", ""))),
             b);
    ASSERT_EQ(steer.status, 200);
    EXPECT_EQ(steer.body["context"].value("role", ""), "Controller");
}

} // namespace
} // namespace lirva::test
