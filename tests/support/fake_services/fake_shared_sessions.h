#pragma once

#include "tests/support/fake_services/fake_http_host.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace lirva::test {

class FakeRealtimeServer;

// The backend's shared listening in memory: share links, their sessions
// (generation, revision, queue revision, the snapshot with its queue, the
// commands, the host lease and the volume), each user's owner playback
// devices (registered per device claim, each with its personal session), the
// server clock, and every change published on the session's realtime
// channel, so that two apps on this machine can share one session.
//
// Every call is made by the caller its bearer token names: the token the
// fake sign-in issued carries the user and the device ("UserId",
// "DeviceId"); any other bearer is the account's one older caller, user
// kLegacyUserId without a device, whose joins are never taken for the
// owner's (it plays every participant of a test). A link belongs to the user who made it
// and is owned by the device that made it; the list shows the caller's own
// links, a join lands in the caller's connection history, and only the
// owner's connection may take the host back.
class FakeSharedSessions {
public:
    using Json = nlohmann::ordered_json;

    static constexpr auto kLegacyUserId = "fake-user-1";

    // Who calls, read from the bearer token.
    struct Caller {
        QString userId;
        // Empty for a caller without a device claim.
        QString deviceId;
    };

    // One participant's connection to a session.
    struct Connection {
        QString id;
        QString userId;
        QString deviceId;
        QString role;
        QString localPlaybackMode;
        bool active = true;
        // The server time of its last heartbeat (or of its join).
        qint64 lastSeenMs = 0;
    };

    struct Session {
        QString id;
        QString shortId;
        QString channel;
        qint64 generation = 1;
        qint64 revision = 0;
        qint64 queueRevision = 0;
        Json snapshot = Json::object();
        Json queue = Json::array();
        QString hostConnectionId;
        QString hostLeaseId;
        bool hostOnline = false;
        // When the host last claimed or renewed its lease; and the lease that
        // lapsed for want of renewal (its holder hears "host_unavailable").
        qint64 hostLeaseRenewedAtMs = 0;
        QString lapsedHostLeaseId;
        bool closed = false;
        qint64 commandSequence = 0;
        Json commands = Json::array();
        Json volume = Json::object();
        int connections = 0;
        // The user whose link started the session.
        QString ownerUserId = QString::fromLatin1(kLegacyUserId);
        std::map<QString, Connection> connectionsById;
    };

    explicit FakeSharedSessions(FakeRealtimeServer &realtime);

    // The answer to a request below "/api/", or none when it is not one of
    // the shared-listening endpoints.
    [[nodiscard]] std::optional<FakeHttpReply> handle(const FakeHttpRequest &request);

    // --- script ---
    // A link with a running session; returns the session id. The link
    // belongs to the older caller (kLegacyUserId) unless it exists already.
    QString addSession(const QString &shortId, const QString &name);
    // --- scripted hosts (another user's computer, played by the fakes) ---
    // The link `shortId` of user `userId` with a session whose host is
    // online and plays `queue` (items of the shared queue, each with the
    // song's catalogue map as "metadata") from the item at `current`: the
    // snapshot is committed on the session's channel as a host commits it.
    // Again on the same link, the host moves on to the new queue in the same
    // session. Returns the session id.
    QString hostScriptedSession(const QString &shortId, const QString &name, const QString &userId,
                                Json queue, std::size_t current = 0,
                                const QString &mode = QStringLiteral("Listen"));
    // The link `shortId` of user `userId` whose host is offline: no session
    // runs (a running one ends), so a join answers "host_unavailable".
    void takeScriptedHostOffline(const QString &shortId, const QString &name, const QString &userId,
                                 const QString &mode = QStringLiteral("Listen"));
    // The caller a request's bearer token names.
    [[nodiscard]] static Caller callerOf(const FakeHttpRequest &request);
    // A connection of any session by its id, or none.
    [[nodiscard]] const Connection *connection(const QString &connectionId) const;
    // The connection history of a user, newest first, as the list answers it.
    [[nodiscard]] Json connectionHistory(const QString &userId) const;
    // A past connection of a user, as the history answers it (the newest
    // entry added last), with the fields of `ConnectionHistoryItem`.
    void addHistoryEntry(const QString &userId, Json item);
    // A link as its owner's list shows it, or none after it was deleted.
    [[nodiscard]] std::optional<Json> link(const QString &shortId) const;
    [[nodiscard]] Session *session(const QString &id);
    [[nodiscard]] Session *sessionOfLink(const QString &shortId);
    // The host commits a new state: revision + 1 (and a queue revision + 1
    // with a queue), published as "snapshotCommitted" without the queue.
    // A change set the host sent goes beside it.
    void commit(const QString &sessionId, Json snapshot, std::optional<Json> queue = std::nullopt,
                std::optional<Json> queueOps = std::nullopt);
    // A message of the session's own form on its channel.
    void publish(const QString &sessionId, const QString &type, Json payload,
                 std::optional<qint64> revision = std::nullopt);
    // The server's clock runs this much ahead of this machine's.
    void setClockOffsetMs(qint64 offsetMs) { m_clockOffsetMs = offsetMs; }
    // The clock endpoint answers this object instead of the time (none: the
    // time again).
    void setClockAnswer(std::optional<Json> answer) { m_clockAnswer = std::move(answer); }
    // Runs when a snapshot is asked for, before the answer is made (a
    // scripted one too).
    void setSnapshotHook(std::function<void(const QString &sessionId)> hook) {
        m_snapshotHook = std::move(hook);
    }
    // The next `times` requests of `action` (the path after the session id,
    // "queue" for any page, "devices" and the path below it, or one of the
    // link management keys "links/list", "links/history", "links/rename",
    // "links/delete", "links/revoke", "links/restore", or "public" for the
    // public view of any invitation) answer this problem instead.
    void failNext(const QString &action, int status, const char *code,
                  std::optional<Json> snapshot = std::nullopt, int times = 1);
    // The next request of `action` never gets an answer.
    void holdNext(const QString &action, int times = 1);
    // The next request of `action` answers this JSON body.
    void answerNext(const QString &action, const Json &body, int status = 200);
    // "Control" (the default) or "Listen": a listener may not control.
    void setLinkMode(const QString &shortId, const QString &mode) { m_links[shortId].mode = mode; }
    // What snapshot answers say of queue change sets (0: not accepted).
    void setQueueOpsVersion(qint64 version) { m_queueOpsVersion = version; }
    // --- host lease and presence ---
    // A participant counts as present this long after its last heartbeat.
    static constexpr qint64 kPresenceTtlMs = 45'000;
    // Where the server's time comes from: this machine's clock by default,
    // a test's virtual clock in tests.
    void setTimeSource(std::function<qint64()> nowMs) { m_nowMs = std::move(nowMs); }
    // A host lease not renewed for this long lapses (none: leases never
    // lapse by time, the default of tests; the standalone program sets it).
    void setHostLeaseTtlMs(std::optional<qint64> ttlMs) { m_hostLeaseTtlMs = ttlMs; }
    // Lapses the leases past their time; answers how many lapsed.
    int expireLapsedHostLeases();
    // The host's lease lapses now, as when the host stopped renewing it: the
    // session is without host and says "waitingForHost" on its channel
    // until its owner resumes. False when no lease was held.
    bool lapseHostLease(const QString &sessionId);

    // Requests answered so far, one "METHOD path" each.
    [[nodiscard]] const QStringList &requests() const { return m_requests; }
    // The next device session answer (of a registration or a connect) is
    // changed by `edit` before it is sent.
    void editNextDeviceAnswer(std::function<void(Json &)> edit) {
        m_deviceAnswerEdit = std::move(edit);
    }
    // Where notable events go (a device's registration), one line each.
    void setLog(std::function<void(const QString &)> log) { m_log = std::move(log); }
    // The owner playback devices of a user, as registered (without the
    // caller-dependent fields).
    [[nodiscard]] Json ownerDevices(const QString &userId) const;
    // The owner playback devices of a user as a family member sees them:
    // none is the caller's own, availability and what plays from their
    // sessions.
    [[nodiscard]] Json familyDevicesOf(const QString &userId) const;
    // Whether two users are family, who may steer each other's devices
    // (none: nobody is).
    void setFamilyCheck(std::function<bool(const QString &, const QString &)> isFamily) {
        m_isFamily = std::move(isFamily);
    }

    static constexpr auto kSubscriptionToken = "fake-subscription";

private:
    FakeHttpReply links(const FakeHttpRequest &request, const QStringList &parts);
    FakeHttpReply sessions(const FakeHttpRequest &request, const QStringList &parts);
    FakeHttpReply devices(const FakeHttpRequest &request, const QStringList &parts);
    // A controller connection to a family member's device session, or none
    // when no user registered that device.
    std::optional<FakeHttpReply> connectFamilyDevice(const FakeHttpRequest &request,
                                                     const QString &deviceId);
    Json linkJson(const QString &shortId) const;
    // A new connection's context, or with `existingConnectionId` the same
    // connection granted again.
    Json context(Session &session, const QString &role, bool host, const QString &mode,
                 const Caller &caller, const QString &existingConnectionId = {});
    FakeHttpReply leave(Session &session, const Json &body, const Caller &caller);
    FakeHttpReply resumeHost(Session &session, const Json &body, const Caller &caller);
    Json snapshotJson(const Session &session, bool withQueue) const;
    // A device as `caller` sees it in the list: its own device is the
    // current one; availability and what plays come from its session.
    Json deviceAsSeenBy(const Json &device, const Caller &caller) const;
    // The device's personal link and session, made on first use. With
    // `returning` (the device itself registers or connects), a session that
    // was closed while the device was away is started anew, as the backend
    // does when a device comes back: its personal session never stays shut.
    Session &deviceSessionOf(const QString &deviceId, const QString &name, const QString &userId,
                             bool returning = false);
    [[nodiscard]] qint64 serverNowMs() const;
    // A command of the session still waits for the host, within its expiry.
    [[nodiscard]] bool hasUnexpiredPendingCommand(const Session &s) const;

    FakeRealtimeServer *m_realtime;
    struct Link {
        QString name;
        QString mode = QStringLiteral("Control");
        bool revoked = false;
        // Sent as the backend sends them: a link's card shows when it was
        // made.
        QDateTime createdAt = QDateTime::currentDateTimeUtc();
        std::optional<QDateTime> revokedAt;
        QString sessionId;
        QString ownerUserId = QString::fromLatin1(kLegacyUserId);
        // The device that owns the link ("ownerId"); the user for a link of
        // a caller without a device.
        QString ownerId = QString::fromLatin1(kLegacyUserId);
        // Played by the owner device's own session.
        bool usesPlaybackDeviceSession = false;
        // A playback device's own link.
        bool personal = false;
    };
    std::map<QString, Link> m_links;
    std::map<QString, Session> m_sessions;
    // Per user: the owner playback devices, in registration order.
    std::map<QString, Json> m_devices;
    std::function<void(const QString &)> m_log;
    std::function<void(Json &)> m_deviceAnswerEdit;
    std::function<bool(const QString &, const QString &)> m_isFamily;
    int m_nextId = 1;
    qint64 m_clockOffsetMs = 0;
    std::optional<Json> m_clockAnswer;
    std::function<void(const QString &)> m_snapshotHook;
    QStringList m_requests;
    // Per user: the entries of the connection history, oldest first.
    std::map<QString, std::vector<Json>> m_history;
    std::map<QString, std::vector<FakeHttpReply>> m_scripted;
    qint64 m_queueOpsVersion = 0;
    std::function<qint64()> m_nowMs;
    std::optional<qint64> m_hostLeaseTtlMs;
};

} // namespace lirva::test
