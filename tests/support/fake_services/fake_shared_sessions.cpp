/*
 * Answers the "api/share" requests and the family's device connect from links, sessions and
 * devices held in memory. handle() splits the path and passes it to the handler of its area, where
 * a scripted answer, if one is queued, comes before the real logic. A link points to its session
 * by id, context() records a connection in that session and may give it the host lease, and
 * commit() stores what the host reports. Changes that followers must hear go through publish() to
 * the session's realtime channel. Times come from serverNowMs(), apart from link dates and history
 * stamps, so tests can move leases, presence and command expiry.
 */
#include "tests/support/fake_services/fake_shared_sessions.h"

#include "tests/support/fake_realtime_server/fake_realtime_server.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrl>

#include <algorithm>

namespace lirva::test {

namespace {

// A played track as the public view of an invitation shows it: what the
// author's host shared of the song (its ISRC, artist and artwork from the
// catalogue map), the author's own rating when the queue item carries one,
// and whether it is the one playing now.
nlohmann::ordered_json publicHistoryItem(const nlohmann::ordered_json &item,
                                         const std::string &currentTrack) {
    using Json = nlohmann::ordered_json;
    // The empty check on currentTrack matters: an item without an instance id would otherwise
    // equal a missing current track and be shown as playing.
    const std::string id = item.value("trackInstanceId", "");
    Json entry{{"id", id},
               {"catalogId", item.value("catalogId", "")},
               {"name", item.value("name", "")},
               {"isCurrent", !currentTrack.empty() && id == currentTrack}};
    // Metadata of another type counts as having no attributes, so the reads below need no further
    // check of it.
    const Json metadata = item.value("metadata", Json::object());
    const Json attributes =
        metadata.is_object() ? metadata.value("attributes", Json::object()) : Json::object();
    // The item's own field wins and the catalogue attributes only fill the gap. The artist below
    // follows the same rule, and a value found in neither place leaves its key out.
    if (item.contains("isrc") && item["isrc"].is_string()) {
        entry["isrc"] = item["isrc"];
    } else if (attributes.contains("isrc") && attributes["isrc"].is_string()) {
        entry["isrc"] = attributes["isrc"];
    }
    if (item.contains("artistName") && item["artistName"].is_string()) {
        entry["artistName"] = item["artistName"];
    } else if (attributes.contains("artistName") && attributes["artistName"].is_string()) {
        entry["artistName"] = attributes["artistName"];
    }
    if (attributes.contains("artwork") && attributes["artwork"].is_object() &&
        attributes["artwork"].value("url", Json()).is_string()) {
        entry["artworkUrl"] = attributes["artwork"]["url"];
    }
    // An item without a rating gets no key here. The scripted host leaves a rating of 0 out of its
    // queue items, so a neutral song looks the same as an unrated one.
    if (item.contains("authorRating") && item["authorRating"].is_number_integer()) {
        entry["authorRating"] = item["authorRating"];
    }
    return entry;
}

using Json = nlohmann::ordered_json;

FakeHttpReply sharedJson(const Json &json, int status = 200) {
    return FakeHttpReply::json(QByteArray::fromStdString(json.dump()), status);
}

// The backend's problem answer: a title, a detail and the machine code.
FakeHttpReply sharedProblem(int status, const char *code, const QString &detail,
                            std::optional<Json> snapshot = std::nullopt) {
    // The snapshot is added for refusals that should tell the host where the session stands, so
    // that it can catch up from the refusal itself.
    Json extensions{{"code", code}};
    if (snapshot) {
        extensions["snapshot"] = *snapshot;
    }
    return sharedJson(Json{{"title", code},
                           {"detail", detail.toStdString()},
                           {"extensions", std::move(extensions)}},
                      status);
}

Json sharedBody(const FakeHttpRequest &request) {
    // Parsing with exceptions off turns a broken or empty body into a discarded value. That value
    // is no object, so the handlers see an empty object and can read fields with defaults.
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    return body.is_object() ? body : Json::object();
}

std::string sharedText(const Json &body, const char *key) {
    // A missing key and a value of another type both read as empty text, so callers test for
    // emptiness alone.
    const auto found = body.find(key);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A host's queue change set replayed on the queue it was made against;
// none when it does not fit.
std::optional<Json> sharedReplayOps(Json queue, const Json &ops) {
    // The queue came in by value, so a change set that fails halfway leaves the session's queue
    // untouched. This lambda refers to the working copy and sees it as the earlier changes left
    // it, which is also what each index counts in. From [a, b, c], removing a at 0 and then
    // inserting d at 1 gives [b, d, c].
    const auto idAt = [&queue](std::size_t at) { return queue[at].value("trackInstanceId", ""); };
    for (const Json &op : ops.value("ops", Json::array())) {
        const std::string kind = op.value("op", "");
        const auto index = std::size_t(op.value("index", 0));
        const Json ids = op.value("ids", Json::array());
        const Json items = op.value("items", Json::array());
        // The ids name the instances the host expects to find from index on. A mismatch means that
        // the change set was made against another queue, and it is refused as a whole.
        if (kind == "remove" || kind == "replace") {
            if (index + ids.size() > queue.size()) {
                return std::nullopt;
            }
            for (std::size_t k = 0; k < ids.size(); ++k) {
                if (idAt(index + k) != ids[k].get<std::string>()) {
                    return std::nullopt;
                }
            }
            // A replace goes on into the insert below, which puts the new items where the old ones
            // were taken out.
            queue.erase(queue.begin() + qint64(index), queue.begin() + qint64(index + ids.size()));
        }
        // An index equal to the size is allowed here and appends the items.
        if (kind == "insert" || kind == "replace") {
            if (index > queue.size()) {
                return std::nullopt;
            }
            queue.insert(queue.begin() + qint64(index), items.begin(), items.end());
        }
        // The target counts in the queue after the item was taken out: moving 0 to 2 in [a, b, c]
        // gives [b, c, a]. With both indexes below the size, the last target still lies at the end
        // of the shortened queue.
        if (kind == "move") {
            const auto to = std::size_t(op.value("to", 0));
            if (index >= queue.size() || to >= queue.size()) {
                return std::nullopt;
            }
            // A copy is taken first because the erase destroys the element.
            Json item = queue[index];
            queue.erase(queue.begin() + qint64(index));
            queue.insert(queue.begin() + qint64(to), item);
        }
    }
    // The closing length check catches a change set that fitted step by step but led elsewhere. A
    // missing count reads as -1, which equals no size, so it is refused too.
    if (qint64(queue.size()) != ops.value("count", qint64(-1))) {
        return std::nullopt;
    }
    return queue;
}

QString sharedNowText() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

FakeHttpReply sharedNoContent() {
    return FakeHttpReply{204, "application/json", {}};
}

} // namespace

// Reads the account and device from the payload of a three-part bearer token. Whenever a step
// fails, the caller becomes the fixed legacy user without a device, so requests without a token
// still have an account to work on.
FakeSharedSessions::Caller FakeSharedSessions::callerOf(const FakeHttpRequest &request) {
    Caller legacy{QString::fromLatin1(kLegacyUserId), QString()};
    const auto header = request.headers.find("authorization");
    if (header == request.headers.end()) {
        return legacy;
    }
    QByteArray value = header->second.trimmed();
    if (!value.startsWith("Bearer ")) {
        return legacy;
    }
    const QList<QByteArray> parts = value.mid(7).trimmed().split('.');
    if (parts.size() != 3) {
        return legacy;
    }
    // The token's payload is base64url without padding, which the default decoding options do not
    // cover.
    const QByteArray payload = QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding |
                                                                    QByteArray::OmitTrailingEquals);
    const Json claims = Json::parse(payload.toStdString(), nullptr, false);
    if (!claims.is_object()) {
        return legacy;
    }
    const QString user = QString::fromStdString(sharedText(claims, "UserId")).trimmed();
    if (user.isEmpty()) {
        return legacy;
    }
    // The device may be empty. Handlers use that to tell a caller that signed in as a device from
    // one that names only an account.
    return Caller{user, QString::fromStdString(sharedText(claims, "DeviceId")).trimmed()};
}

const FakeSharedSessions::Connection *
FakeSharedSessions::connection(const QString &connectionId) const {
    // A connection id alone does not lead to its session here, so the sessions are searched one
    // after the other. Null means that none of them holds it.
    for (const auto &[id, session] : m_sessions) {
        const auto found = session.connectionsById.find(connectionId);
        if (found != session.connectionsById.end()) {
            return &found->second;
        }
    }
    return nullptr;
}

// Appends the item as the newest entry; connectionHistory() reads the list from its end.
void FakeSharedSessions::addHistoryEntry(const QString &userId, Json item) {
    m_history[userId].push_back(std::move(item));
}

std::optional<FakeSharedSessions::Json> FakeSharedSessions::link(const QString &shortId) const {
    // linkJson() throws on an unknown id, so the check has to come first.
    if (!m_links.contains(shortId)) {
        return std::nullopt;
    }
    return linkJson(shortId);
}

FakeSharedSessions::Json FakeSharedSessions::connectionHistory(const QString &userId) const {
    Json list = Json::array();
    const auto found = m_history.find(userId);
    if (found == m_history.end()) {
        return list;
    }
    // Walking backwards puts the latest join first. Each entry is copied before it is changed, so
    // the stored one keeps the state it had when the connection was made.
    for (auto entry = found->second.rbegin(); entry != found->second.rend(); ++entry) {
        Json item = *entry;
        // The connection as it is now: a later leave shows in the history.
        const QString id = QString::fromStdString(item["connection"].value("id", std::string()));
        // An entry whose connection is unknown, as one added by hand may be, is passed on as it
        // was stored.
        if (const Connection *now = connection(id); now != nullptr && !now->active) {
            item["connection"]["isActive"] = false;
            item["connection"]["disconnectReason"] = "left";
        }
        list.push_back(std::move(item));
    }
    return list;
}

void FakeSharedSessions::failNext(const QString &action, int status, const char *code,
                                  std::optional<Json> snapshot, int times) {
    // Queues the same refusal several times under one key. Each matching request takes one from
    // the front, so with times 2 the first two fail and the third gets the usual answer. The key
    // must be the one that the handler builds, such as "links/rename", "devices/register" or
    // "host/lease".
    for (int k = 0; k < times; ++k) {
        m_scripted[action].push_back(
            sharedProblem(status, code, QStringLiteral("Scripted failure"), snapshot));
    }
}

void FakeSharedSessions::answerNext(const QString &action, const Json &body, int status) {
    // Shares the queue with failNext() and holdNext(), so mixed scripts play in the order in which
    // they were set up.
    m_scripted[action].push_back(sharedJson(body, status));
}

void FakeSharedSessions::holdNext(const QString &action, int times) {
    for (int k = 0; k < times; ++k) {
        // The held reply uses up a turn in the queue like any other scripted answer.
        FakeHttpReply reply;
        reply.hold = true;
        m_scripted[action].push_back(reply);
    }
}

FakeSharedSessions::FakeSharedSessions(FakeRealtimeServer &realtime) : m_realtime(&realtime) {}

qint64 FakeSharedSessions::serverNowMs() const {
    // The offset applies to a test's own clock as well as to the real one: 1,000,000 with an
    // offset of 5,000 gives 1,005,000.
    return (m_nowMs ? m_nowMs() : QDateTime::currentMSecsSinceEpoch()) + m_clockOffsetMs;
}

// Takes the host away as if its lease had run out. False means that nothing changed: the session
// is unknown or closed, or no connection hosts it. A scripted host has no connection, so its
// session does not lapse.
bool FakeSharedSessions::lapseHostLease(const QString &sessionId) {
    Session *found = session(sessionId);
    if (found == nullptr || found->closed || found->hostConnectionId.isEmpty()) {
        return false;
    }
    // The id is saved before it is cleared. The lease checks in sessions() compare against it to
    // tell the former holder that the session waits for a host, not that another took over.
    found->lapsedHostLeaseId = found->hostLeaseId;
    found->hostConnectionId.clear();
    found->hostLeaseId.clear();
    found->hostOnline = false;
    publish(found->id, QStringLiteral("sessionStatus"), Json{{"status", "waitingForHost"}});
    return true;
}

int FakeSharedSessions::expireLapsedHostLeases() {
    // Without a lease time set, leases stay until they are given up or taken over.
    if (!m_hostLeaseTtlMs) {
        return 0;
    }
    const qint64 now = serverNowMs();
    QStringList lapsed;
    for (const auto &[id, found] : m_sessions) {
        // The age must exceed the limit. With a limit of 15,000 and a renewal at 1,000, the lease
        // still holds at 16,000 and lapses at 16,001.
        if (!found.closed && !found.hostConnectionId.isEmpty() &&
            now - found.hostLeaseRenewedAtMs > *m_hostLeaseTtlMs) {
            lapsed << id;
        }
    }
    for (const QString &id : lapsed) {
        lapseHostLease(id);
    }
    return int(lapsed.size());
}

// Gives the link's session, making one when the link has none, and creates the link itself if
// needed. A second call for the same link renames it and returns the running session. Whoever
// wants a fresh session must clear the link's session id first, as deviceSessionOf() does for a
// returning device.
QString FakeSharedSessions::addSession(const QString &shortId, const QString &name) {
    Link &link = m_links[shortId];
    link.name = name;
    if (link.sessionId.isEmpty()) {
        // Links, sessions and unnamed devices draw from one counter, so no two of them share a
        // number.
        const QString id = QStringLiteral("session-") + QString::number(m_nextId++);
        Session session;
        session.id = id;
        session.shortId = shortId;
        session.channel = QStringLiteral("share:session:") + id;
        // The snapshot starts with no track and no player state, so readers of it have to supply
        // defaults until the host commits.
        session.snapshot = Json{{"sessionId", id.toStdString()}};
        session.volume = Json{{"sessionId", id.toStdString()},
                              {"generation", 1},
                              {"revision", 0},
                              {"output", Json{{"volume", 0.5}, {"muted", false}}}};
        // The channel gets its token here, before context() hands both to a client that will
        // subscribe.
        m_realtime->setChannelToken(session.channel, QString::fromLatin1(kSubscriptionToken));
        m_sessions[id] = std::move(session);
        link.sessionId = id;
    }
    return link.sessionId;
}

// Null stands for an unknown id, which includes the empty id of a link without a session.
FakeSharedSessions::Session *FakeSharedSessions::session(const QString &id) {
    const auto found = m_sessions.find(id);
    return found == m_sessions.end() ? nullptr : &found->second;
}

// Looks up without creating, so asking about an unknown link leaves no trace in the map.
FakeSharedSessions::Session *FakeSharedSessions::sessionOfLink(const QString &shortId) {
    const auto link = m_links.find(shortId);
    return link == m_links.end() ? nullptr : session(link->second.sessionId);
}

Json FakeSharedSessions::linkJson(const QString &shortId) const {
    // Requires a known link, since at() throws otherwise. Callers check for the link or create it
    // beforehand.
    const Link &link = m_links.at(shortId);
    Json json{{"id", ("link-" + shortId).toStdString()},
              {"shortId", shortId.toStdString()},
              {"ownerId", link.ownerId.toStdString()},
              {"ownerUserId", link.ownerUserId.toStdString()},
              {"isPersonal", link.personal},
              {"name", link.name.toStdString()},
              {"mode", link.mode.toStdString()},
              {"isRevoked", link.revoked},
              {"createdAt", link.createdAt.toString(Qt::ISODateWithMs).toStdString()}};
    if (link.revokedAt) {
        json["revokedAt"] = link.revokedAt->toString(Qt::ISODateWithMs).toStdString();
    }
    return json;
}

// Builds the snapshot clients see. The session's own id and counters are written over whatever the
// host sent under those names, and the queue, which is stored apart, is added on request.
Json FakeSharedSessions::snapshotJson(const Session &session, bool withQueue) const {
    Json snapshot = session.snapshot;
    snapshot["sessionId"] = session.id.toStdString();
    snapshot["generation"] = session.generation;
    snapshot["revision"] = session.revision;
    snapshot["queueRevision"] = session.queueRevision;
    if (withQueue) {
        snapshot["queue"] = session.queue;
    } else {
        snapshot.erase("queue");
    }
    return snapshot;
}

Json FakeSharedSessions::context(Session &session, const QString &role, bool host,
                                 const QString &mode, const Caller &caller,
                                 const QString &existingConnectionId) {
    // A new connection is numbered within its session, as in "session-3-connection-1".
    // resumeHost() passes the existing id instead, so the client keeps its identity while its
    // record is renewed.
    const QString connection =
        existingConnectionId.isEmpty()
            ? session.id + QStringLiteral("-connection-") + QString::number(++session.connections)
            : existingConnectionId;
    // Writing the record marks the connection active and seen now, so it counts as present before
    // its first heartbeat.
    session.connectionsById[connection] =
        Connection{connection, caller.userId, caller.deviceId, role, mode, true, serverNowMs()};
    // The status also looks at the host argument, because a caller about to become the host is
    // entered as such only below.
    Json context{{"protocolVersion", 1},
                 {"sessionId", session.id.toStdString()},
                 {"generation", session.generation},
                 {"connectionId", connection.toStdString()},
                 {"channel", session.channel.toStdString()},
                 {"subscriptionToken", kSubscriptionToken},
                 {"role", role.toStdString()},
                 {"capabilities",
                  Json{{"isHost", host}, {"canControl", role != u"Listener"}, {"canListen", true}}},
                 {"localPlaybackMode", mode.toStdString()},
                 {"status", session.hostOnline || host ? "Active" : "WaitingForHost"}};
    // Becoming the host replaces the previous holder without asking. The lease id is made from the
    // generation, as in "session-3-lease-1", so two hosts in the same generation get equal ids and
    // the lease checks must compare the connection as well. Clearing the lapsed id ends the
    // waiting state for the former holder.
    if (host) {
        session.hostConnectionId = connection;
        session.hostLeaseId =
            session.id + QStringLiteral("-lease-") + QString::number(session.generation);
        session.hostOnline = true;
        session.hostLeaseRenewedAtMs = serverNowMs();
        session.lapsedHostLeaseId.clear();
        context["hostLeaseId"] = session.hostLeaseId.toStdString();
    }
    return context;
}

// Wraps the payload in the envelope with the session's current counters, so callers change the
// session first and publish afterwards. An unknown session is skipped silently.
void FakeSharedSessions::publish(const QString &sessionId, const QString &type, Json payload,
                                 std::optional<qint64> revision) {
    Session *found = session(sessionId);
    if (found == nullptr) {
        return;
    }
    const Json message{{"type", type.toStdString()},
                       {"sessionId", sessionId.toStdString()},
                       {"generation", found->generation},
                       {"revision", revision.value_or(found->revision)},
                       {"payload", std::move(payload)}};
    m_realtime->publish(found->channel, QByteArray::fromStdString(message.dump()));
}

void FakeSharedSessions::commit(const QString &sessionId, Json snapshot, std::optional<Json> queue,
                                std::optional<Json> queueOps) {
    Session *found = session(sessionId);
    if (found == nullptr) {
        return;
    }
    // The queue has its own field and revision. Left inside the snapshot, it would be a second
    // copy that could differ from the first.
    snapshot.erase("queue");
    found->snapshot = std::move(snapshot);
    // Only a host commits: the session has one online.
    found->hostOnline = true;
    // The revision counts each commit, the queue revision just those that bring a queue. From
    // revision 4 and queue revision 2, a pause leads to 5 and 2, and a new queue after it to 6 and
    // 3.
    ++found->revision;
    if (queue) {
        found->queue = std::move(*queue);
        ++found->queueRevision;
    }
    // The channel message carries the queue revision without the queue. A follower can tell from
    // it that its queue is old, then apply the change set or ask for the queue.
    Json committed = snapshotJson(*found, false);
    if (queueOps) {
        committed["queueOps"] = std::move(*queueOps);
    }
    publish(sessionId, QStringLiteral("snapshotCommitted"), std::move(committed));
}

// None means that the path does not belong here, so the caller can try its other handlers. Within
// "api/share" an unknown path is answered with 404 instead.
std::optional<FakeHttpReply> FakeSharedSessions::handle(const FakeHttpRequest &request) {
    // The path is split while still encoded and each part decoded afterwards, so an id containing
    // "%2F" stays one part instead of breaking in two.
    QStringList parts = request.encodedPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (QString &part : parts) {
        part = QUrl::fromPercentEncoding(part.toUtf8());
    }
    // This route lies outside "api/share" and has to be tried before the prefix check turns it
    // away. It matches "api/relationships/<id>/devices/<device id>/connect".
    if (parts.size() == 6 && parts[0] == u"api" && parts[1] == u"relationships" &&
        parts[3] == u"devices" && parts[5] == u"connect" && request.method == "POST") {
        return connectFamilyDevice(request, parts[4]);
    }
    if (parts.size() < 3 || parts[0] != u"api" || parts[1] != u"share") {
        return std::nullopt;
    }
    m_requests << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.encodedPath;
    // No timer runs for the leases: they are checked when a share request comes in, before it is
    // handled, so the handlers see a lapsed host as gone.
    expireLapsedHostLeases();
    const QString area = parts[2];
    const QStringList rest = parts.mid(3);
    if (area == u"clock" && rest.isEmpty()) {
        if (m_clockAnswer) {
            return sharedJson(*m_clockAnswer);
        }
        // The clock is read once and used for both stamps, so the answer shows no processing time
        // between receiving and sending.
        const qint64 now = serverNowMs();
        return sharedJson(Json{{"serverReceiveTimeMs", now}, {"serverSendTimeMs", now}});
    }
    if (area == u"links") {
        return links(request, rest);
    }
    if (area == u"sessions") {
        return sessions(request, rest);
    }
    if (area == u"devices") {
        return devices(request, rest);
    }
    if (area == u"public" && rest.size() == 1) {
        if (auto scripted = m_scripted.find(QStringLiteral("public"));
            scripted != m_scripted.end() && !scripted->second.empty()) {
            // The reply is copied before the erase, which would leave a reference dangling. The
            // other handlers take their scripted answers in the same way.
            const FakeHttpReply reply = scripted->second.front();
            scripted->second.erase(scripted->second.begin());
            return reply;
        }
        if (!m_links.contains(rest[0])) {
            return FakeHttpReply::text("link_not_found", 404);
        }
        Json history = Json::array();
        // A link whose session has not started is still valid and gets an empty history.
        if (const Session *found = sessionOfLink(rest[0])) {
            const std::string current = found->snapshot.value("currentTrackInstanceId", "");
            for (const Json &item : found->queue) {
                history.push_back(publicHistoryItem(item, current));
            }
        }
        return sharedJson(Json{{"shortId", rest[0].toStdString()},
                               {"name", m_links[rest[0]].name.toStdString()},
                               {"history", std::move(history)}});
    }
    return FakeHttpReply::text("not_found", 404);
}

FakeHttpReply FakeSharedSessions::links(const FakeHttpRequest &request, const QStringList &parts) {
    const Json body = sharedBody(request);
    const Caller caller = callerOf(request);
    // Scripted answers of link management go by "links/list",
    // "links/history", "links/rename", "links/delete", "links/revoke" and
    // "links/restore".
    QString scriptKey;
    // Creating a link and joining one leave the key empty, and the lookup below skips an empty
    // key, so those two are not scripted here.
    if (parts.isEmpty() && request.method == "GET") {
        scriptKey = QStringLiteral("links/list");
    } else if (parts.size() == 1 && parts[0] == u"history") {
        scriptKey = QStringLiteral("links/history");
    } else if (parts.size() == 1 && request.method == "PUT") {
        scriptKey = QStringLiteral("links/rename");
    } else if (parts.size() == 1 && request.method == "DELETE") {
        scriptKey = QStringLiteral("links/delete");
    } else if (parts.size() == 2 && (parts[1] == u"revoke" || parts[1] == u"restore")) {
        scriptKey = QStringLiteral("links/") + parts[1];
    }
    if (auto scripted = m_scripted.find(scriptKey);
        !scriptKey.isEmpty() && scripted != m_scripted.end() && !scripted->second.empty()) {
        const FakeHttpReply reply = scripted->second.front();
        scripted->second.erase(scripted->second.begin());
        return reply;
    }
    if (parts.isEmpty()) {
        if (request.method == "POST") {
            // An invitation played by a device's own session names that
            // device, and only the device itself may name it.
            const QString device = QString::fromStdString(sharedText(body, "playbackDeviceId"));
            // Leaving the device out is allowed and makes an ordinary invitation. A named device
            // must match the one in the token.
            if (!device.isEmpty() && device != caller.deviceId) {
                return sharedProblem(403, "playback_device_forbidden",
                                     QStringLiteral("Not the caller's playback device"));
            }
            const QString shortId = QStringLiteral("link") + QString::number(m_nextId++);
            Link &link = m_links[shortId];
            link.name = QString::fromStdString(sharedText(body, "name"));
            // A mode that is missing or not text becomes Control. The type is tested first because
            // reading a number as a string would throw.
            link.mode = body.value("mode", Json("Control")).is_string()
                            ? QString::fromStdString(body.value("mode", std::string("Control")))
                            : QStringLiteral("Control");
            link.ownerUserId = caller.userId;
            // The owner id is the device when the token names one, else the account. Permission
            // checks use ownerUserId, so another device of the same account may manage the link
            // too.
            link.ownerId = caller.deviceId.isEmpty() ? caller.userId : caller.deviceId;
            link.usesPlaybackDeviceSession = !device.isEmpty();
            return sharedJson(linkJson(shortId));
        }
        Json list = Json::array();
        for (const auto &[shortId, link] : m_links) {
            // Personal links belong to the devices' own sessions and are left out of the user's
            // list of invitations.
            if (link.ownerUserId == caller.userId && !link.personal) {
                list.push_back(linkJson(shortId));
            }
        }
        return sharedJson(list);
    }
    // This comes before the id lookup, which would otherwise take "history" for a link's id and
    // answer 404.
    if (parts.size() == 1 && parts[0] == u"history") {
        return sharedJson(connectionHistory(caller.userId));
    }
    const QString shortId = parts[0];
    if (!m_links.contains(shortId)) {
        return FakeHttpReply::text("link_not_found", 404);
    }
    Link &link = m_links[shortId];
    const bool owner = link.ownerUserId == caller.userId;
    if (parts.size() == 1) {
        // Reading a link is open to other accounts, as an invited user needs it; renaming and
        // deleting ask for the owner.
        if (request.method == "GET") {
            return sharedJson(Json{{"link", linkJson(shortId)},
                                   {"usesPlaybackDeviceSession", link.usesPlaybackDeviceSession}});
        }
        if (!owner) {
            return sharedProblem(403, "not_link_owner", QStringLiteral("Not the link's owner"));
        }
        if (request.method == "PUT") {
            link.name = QString::fromStdString(sharedText(body, "name"));
            return sharedJson(linkJson(shortId));
        }
        if (request.method == "DELETE") {
            // The erase ends the life of the link reference taken above, so the method returns
            // without touching it again.
            m_links.erase(shortId);
            return sharedNoContent();
        }
    }
    const QString action = parts.value(1);
    // Handled before the check for a revoked link, since a revoked link could otherwise not be
    // restored.
    if (action == u"revoke" || action == u"restore") {
        if (!owner) {
            return sharedProblem(403, "not_link_owner", QStringLiteral("Not the link's owner"));
        }
        link.revoked = action == u"revoke";
        // Restoring clears the date as well, and linkJson() then leaves "revokedAt" out.
        link.revokedAt =
            link.revoked ? std::optional(QDateTime::currentDateTimeUtc()) : std::nullopt;
        return sharedNoContent();
    }
    if (link.revoked) {
        return sharedProblem(410, "link_revoked", QStringLiteral("The link was revoked"));
    }
    if (action == u"sessions") {
        if (!owner) {
            return sharedProblem(403, "not_link_owner", QStringLiteral("Not the link's owner"));
        }
        // Starting again on a link with a session returns that same session, and the caller takes
        // over its host.
        const QString id = addSession(shortId, link.name);
        Session &found = m_sessions[id];
        found.ownerUserId = link.ownerUserId;
        return sharedJson(context(found, QStringLiteral("Owner"), true,
                                  QStringLiteral("PlayOnThisDevice"), caller));
    }
    if (action == u"join") {
        // An invitation bound to a playback device joins that device's own
        // session.
        QString sessionId = link.sessionId;
        // The link's own session is preferred. Failing that, the personal link "device-<owner id>"
        // leads to the session the device plays; it is looked up without creating it, so a device
        // that has not registered yields the refusal below.
        if (sessionId.isEmpty() && link.usesPlaybackDeviceSession) {
            const auto device = m_links.find(QStringLiteral("device-") + link.ownerId);
            if (device != m_links.end()) {
                sessionId = device->second.sessionId;
            }
        }
        if (sessionId.isEmpty()) {
            return sharedProblem(409, "host_unavailable", QStringLiteral("No session is running"));
        }
        Session &found = m_sessions[sessionId];
        if (found.closed) {
            return sharedProblem(410, "session_closed", QStringLiteral("The session has ended"));
        }
        // Text of any kind is kept as the mode, while a missing or non-text value falls back to
        // playing on this device.
        const QString mode = QString::fromStdString(
            body.value("localPlaybackMode", Json("PlayOnThisDevice")).is_string()
                ? body.value("localPlaybackMode", std::string("PlayOnThisDevice"))
                : std::string("PlayOnThisDevice"));
        // The owner comes back as the owner; with its host gone the session
        // waits for it to take the host again.
        QString role =
            link.mode == u"Listen" ? QStringLiteral("Listener") : QStringLiteral("Controller");
        // (The older caller, without a device, stands for every participant
        // of its tests: its joins are never the owner's.)
        if (found.ownerUserId == caller.userId && !caller.deviceId.isEmpty()) {
            role = QStringLiteral("Owner");
        }
        // The host argument is false even for the owner. Joining gives the owner its role back,
        // and hosting is taken up separately through resumeHost().
        Json answer = context(found, role, false, mode, caller);
        const std::string connectionId = answer.value("connectionId", std::string());
        // The link and its name are stored as they are at this moment, so a later rename does not
        // alter the entry.
        m_history[caller.userId].push_back(
            Json{{"connection", Json{{"id", connectionId},
                                     {"linkId", ("link-" + shortId).toStdString()},
                                     {"sessionId", found.id.toStdString()},
                                     {"userId", caller.userId.toStdString()},
                                     {"role", role.toStdString()},
                                     {"localPlaybackMode", mode.toStdString()},
                                     {"isActive", true},
                                     {"connectedAt", sharedNowText().toStdString()}}},
                 {"link", linkJson(shortId)},
                 {"shortId", shortId.toStdString()},
                 {"linkName", link.name.toStdString()},
                 {"role", role.toStdString()},
                 {"connectedAt", sharedNowText().toStdString()},
                 {"canReconnect", true}});
        return sharedJson(answer);
    }
    if (action == u"playback-device" && parts.size() == 3) {
        if (!owner) {
            return sharedProblem(403, "not_link_owner", QStringLiteral("Not the link's owner"));
        }
        // The owner can bind the link just to the device it is calling from. The device becomes
        // the owner id, which is what a join uses to find the device's session.
        if (parts[2] != caller.deviceId) {
            return sharedProblem(403, "playback_device_forbidden",
                                 QStringLiteral("Not the caller's playback device"));
        }
        link.ownerId = parts[2];
        link.usesPlaybackDeviceSession = true;
        return sharedJson(linkJson(shortId));
    }
    return FakeHttpReply::text("not_found", 404);
}

FakeHttpReply FakeSharedSessions::leave(Session &session, const Json &body, const Caller &caller) {
    const QString id = QString::fromStdString(sharedText(body, "connectionId"));
    // The search stays within this session, so a connection of another session counts as unknown.
    const auto found = session.connectionsById.find(id);
    if (found == session.connectionsById.end()) {
        return sharedProblem(404, "connection_not_found", QStringLiteral("No such connection"));
    }
    Connection &connection = found->second;
    if (connection.userId != caller.userId) {
        return sharedProblem(403, "connection_forbidden",
                             QStringLiteral("Not the caller's connection"));
    }
    // Leaving twice gives the same answer, and the second time nothing is announced.
    if (!connection.active) {
        return sharedNoContent();
    }
    // The record stays in place, marked inactive, because connectionHistory() reads from it that
    // the user left.
    connection.active = false;
    if (session.hostConnectionId == id) {
        // The host left: the session waits until its owner hosts again.
        session.hostConnectionId.clear();
        session.hostLeaseId.clear();
        // The host fields are cleared before the announcement, so a follower that asks for the
        // snapshot on hearing it finds the session waiting.
        session.hostOnline = false;
        publish(session.id, QStringLiteral("sessionStatus"), Json{{"status", "waitingForHost"}});
    }
    return sharedNoContent();
}

FakeHttpReply FakeSharedSessions::resumeHost(Session &session, const Json &body,
                                             const Caller &caller) {
    const QString id = QString::fromStdString(sharedText(body, "connectionId"));
    const auto found = session.connectionsById.find(id);
    if (found == session.connectionsById.end()) {
        return sharedProblem(404, "connection_not_found", QStringLiteral("No such connection"));
    }
    const Connection &connection = found->second;
    // A connection that left cannot take the host back; the owner has to join again and resume
    // with the new connection.
    if (!connection.active) {
        return sharedProblem(409, "connection_inactive", QStringLiteral("The connection left"));
    }
    // The role, the connection's user and the session's owner must all agree. The owner's role
    // alone is not enough, as the request must also come from that same account.
    if (connection.role != u"Owner" || connection.userId != caller.userId ||
        session.ownerUserId != caller.userId) {
        return sharedProblem(403, "not_session_owner",
                             QStringLiteral("Only the owner's connection may host"));
    }
    // The same connection takes the host, in a new generation.
    ++session.generation;
    // The generation was raised first because the lease id is built from it. Going from 1 to 2
    // turns "session-3-lease-1" into "session-3-lease-2", so a holder of the old lease no longer
    // matches.
    Json answer =
        context(session, QStringLiteral("Owner"), true, connection.localPlaybackMode, caller, id);
    // The snapshot goes along so that followers learn the new generation together with the state
    // it starts from; the queue is unchanged and left out.
    publish(session.id, QStringLiteral("sessionStatus"),
            Json{{"status", "active"}, {"snapshot", snapshotJson(session, false)}});
    return sharedJson(answer);
}

FakeHttpReply FakeSharedSessions::sessions(const FakeHttpRequest &request,
                                           const QStringList &parts) {
    Session *found = session(parts.value(0));
    if (found == nullptr) {
        return FakeHttpReply::text("session_not_found", 404);
    }
    Session &s = *found;
    const Json body = sharedBody(request);
    const QString action = parts.mid(1).join(QLatin1Char('/'));
    // A queue request carries its revision in the path, so all of them share the key "queue".
    // Other actions use their full path, such as "host/lease".
    const QString scriptKey = parts.value(1) == u"queue" ? QStringLiteral("queue") : action;
    if (action == u"snapshot" && m_snapshotHook) {
        // Also before a scripted answer: the hook sees every request.
        const std::function<void(const QString &)> hook = m_snapshotHook;
        // The hook runs from a copy, so it may replace or clear itself while running. What it
        // changes in the session already shows in the answer built below.
        hook(s.id);
    }
    if (auto scripted = m_scripted.find(scriptKey);
        scripted != m_scripted.end() && !scripted->second.empty()) {
        const FakeHttpReply reply = scripted->second.front();
        scripted->second.erase(scripted->second.begin());
        return reply;
    }
    // A closed session still gives its snapshot, with the status Closed, so a late client can
    // learn how it ended. The other actions are refused.
    if (s.closed && action != u"snapshot") {
        return sharedProblem(410, "session_closed", QStringLiteral("The session has ended"));
    }
    if (action == u"snapshot") {
        const QString known = request.query.queryItemValue(QStringLiteral("knownQueueRevision"));
        // A client that names the current queue revision has that queue already and is spared it.
        const bool withQueue = known.isEmpty() || known.toLongLong() != s.queueRevision;
        Json answer{{"snapshot", snapshotJson(s, withQueue)},
                    {"status", s.closed ? "Closed" : (s.hostOnline ? "Active" : "WaitingForHost")},
                    {"commands", s.commands},
                    {"queueOpsVersion", m_queueOpsVersion}};
        // A listener asks for a window around the current track.
        const qint64 window =
            request.query.queryItemValue(QStringLiteral("queueWindow")).toLongLong();
        const auto total = qint64(s.queue.size());
        // A queue that fits into the window is sent whole and without the "queueWindow" field,
        // whose presence therefore marks a partial queue.
        if (withQueue && window > 0 && total > window) {
            qint64 current = 0;
            const std::string track = s.snapshot.value("currentTrackInstanceId", "");
            for (qint64 k = 0; k < total; ++k) {
                if (s.queue[std::size_t(k)].value("trackInstanceId", "") == track) {
                    current = k;
                }
            }
            // Centres the window on the current track and keeps it inside the queue. With 100
            // items and a window of 20, track 50 gives offset 40, track 5 gives 0 and track 95
            // gives 80. A track that is not found counts as the first.
            const qint64 offset = std::clamp<qint64>(current - window / 2, 0, total - window);
            answer["snapshot"]["queue"] =
                Json(s.queue.begin() + offset, s.queue.begin() + offset + window);
            // The count is that of the whole queue, so the client knows how much remains to be
            // fetched in pages.
            answer["queueWindow"] =
                Json{{"queueRevision", s.queueRevision}, {"offset", offset}, {"count", total}};
        }
        return sharedJson(answer);
    }
    if (parts.size() == 3 && parts[1] == u"queue") {
        const qint64 revision = parts[2].toLongLong();
        // Pages of different queue revisions must not be put together, so a change between two
        // requests is refused and the client starts over.
        if (revision != s.queueRevision) {
            return sharedProblem(409, "queue_revision_changed",
                                 QStringLiteral("The queue changed"));
        }
        const qint64 offset = request.query.queryItemValue(QStringLiteral("offset")).toLongLong();
        const qint64 limit = request.query.queryItemValue(QStringLiteral("limit")).toLongLong();
        Json items = Json::array();
        // Offset 40 with limit 20 gives items 40 to 59, or fewer at the end of the queue. A
        // missing limit reads as 0 and gives an empty page.
        for (qint64 i = offset; i < qint64(s.queue.size()) && i < offset + limit; ++i) {
            items.push_back(s.queue[std::size_t(i)]);
        }
        return sharedJson(Json{{"queueRevision", s.queueRevision},
                               {"offset", offset},
                               {"count", qint64(s.queue.size())},
                               {"items", std::move(items)}});
    }
    if (action == u"leave") {
        return leave(s, body, callerOf(request));
    }
    if (action == u"close") {
        // Closing leaves the queue and the snapshot in place, as they are still served afterwards.
        s.closed = true;
        publish(s.id, QStringLiteral("sessionStatus"), Json{{"status", "closed"}});
        return FakeHttpReply{204, "application/json", {}};
    }
    if (action == u"heartbeat") {
        const qint64 now = serverNowMs();
        const auto beating =
            s.connectionsById.find(QString::fromStdString(sharedText(body, "connectionId")));
        // A heartbeat does not bring back a connection that left. It also does not renew the
        // host's lease, which takes "host/lease".
        if (beating != s.connectionsById.end() && beating->second.active) {
            beating->second.lastSeenMs = now;
        }
        // Who is here now: active connections heard from lately.
        qint64 remote = 0;
        qint64 listening = 0;
        qint64 listeners = 0;
        qint64 present = 0;
        for (const auto &[id, connection] : s.connectionsById) {
            if (!connection.active || now - connection.lastSeenMs > kPresenceTtlMs) {
                continue;
            }
            // Counts the connection before its role is looked at, so the owner is included. An
            // owner, one RemoteOnly controller and two listeners give 4 connected clients, 1
            // remote controller, 0 listening controllers and 2 listeners.
            ++present;
            if (connection.role == u"Listener") {
                ++listeners;
            } else if (connection.role == u"Controller") {
                ++(connection.localPlaybackMode == u"RemoteOnly" ? remote : listening);
            }
        }
        // While the queue revision is 0 no queue has been committed, and clients are told to wait
        // for the host's first report.
        return sharedJson(Json{{"hostOnline", s.hostOnline},
                               {"requiresHostObservation", s.queueRevision == 0},
                               {"remoteControllers", remote},
                               {"listeningControllers", listening},
                               {"listeners", listeners},
                               {"connectedClients", present}});
    }
    // Both ids must match. Hosts within one generation share the lease id, so the connection is
    // what sets a replaced host apart from the present one.
    const auto leaseHeld = [&s, &body]() {
        return sharedText(body, "hostLeaseId") == s.hostLeaseId.toStdString() &&
               sharedText(body, "connectionId") == s.hostConnectionId.toStdString();
    };
    // The holder of a lease that lapsed, with nobody hosting since: the
    // session waits for a host, which is not the same as losing it to
    // another connection.
    const auto leaseLapsed = [&s, &body]() {
        return s.hostConnectionId.isEmpty() && !s.lapsedHostLeaseId.isEmpty() &&
               sharedText(body, "hostLeaseId") == s.lapsedHostLeaseId.toStdString();
    };
    if (action == u"host/lease") {
        // Asked before the general check, which would also fail for a lapsed lease and would tell
        // its holder that another connection hosts.
        if (leaseLapsed()) {
            return sharedProblem(409, "host_unavailable", QStringLiteral("The host lease lapsed"));
        }
        if (!leaseHeld()) {
            return sharedProblem(409, "lease_lost", QStringLiteral("Another connection hosts"));
        }
        s.hostLeaseRenewedAtMs = serverNowMs();
        return sharedJson(Json::object());
    }
    if (action == u"host/resume") {
        return resumeHost(s, body, callerOf(request));
    }
    if (action == u"commands") {
        static const QStringList known{
            QStringLiteral("Play"),         QStringLiteral("Pause"),
            QStringLiteral("Seek"),         QStringLiteral("SelectTrack"),
            QStringLiteral("ReplaceQueue"), QStringLiteral("SetShuffle"),
            QStringLiteral("SetRepeat"),    QStringLiteral("Forward")};
        if (!known.contains(QString::fromStdString(sharedText(body, "type")))) {
            return sharedProblem(400, "invalid_command", QStringLiteral("Unknown command type"));
        }
        // The sequence rises with each accepted command of the session. The expiry is 8 s ahead on
        // the fakes' clock, so a test that moves the clock can let a command run out.
        const Json pending{
            {"commandId", body.value("commandId", Json(""))},
            {"commandSequence", ++s.commandSequence},
            {"status", "Pending"},
            {"expiresAtUtc", QDateTime::fromMSecsSinceEpoch(serverNowMs() + 8'000, Qt::UTC)
                                 .toString(Qt::ISODateWithMs)
                                 .toStdString()}};
        Json requested = pending;
        // The host needs the full command to carry it out and gets it on the channel. The sender
        // is answered with the pending state and learns the result later from "commandStatus".
        requested["command"] = body;
        // The record keeps the command's type, so a test can tell which
        // command the host applied.
        Json recorded = pending;
        recorded["type"] = body.value("type", Json(""));
        s.commands.push_back(std::move(recorded));
        publish(s.id, QStringLiteral("commandRequested"), requested);
        return sharedJson(pending);
    }
    if (action == u"host/observations") {
        if (leaseLapsed()) {
            return sharedProblem(409, "host_unavailable", QStringLiteral("The host lease lapsed"),
                                 snapshotJson(s, false));
        }
        if (!leaseHeld()) {
            return sharedProblem(409, "lease_lost", QStringLiteral("Another connection hosts"),
                                 snapshotJson(s, false));
        }
        // While a command waits for the host, the backend takes only the
        // observation that answers it: one without an acknowledgement, or
        // one that acknowledges a command settled already, would move the
        // revision past the waiting command's request, and the host would
        // then drop that request as stale. A command past its expiry no
        // longer holds the host up.
        const bool acknowledges = body.contains("nativeAck") && body["nativeAck"].is_object();
        // A command the session does not know passes this loop, as does one still pending. Only a
        // record that is already settled refuses the acknowledgement.
        if (acknowledges) {
            const Json acked = body["nativeAck"].value("commandId", Json(""));
            for (const Json &command : s.commands) {
                if (command.value("commandId", Json()) == acked &&
                    command.value("status", std::string()) != "Pending") {
                    return sharedProblem(409, "command_terminal",
                                         QStringLiteral("The command is settled"),
                                         snapshotJson(s, false));
                }
            }
        } else if (hasUnexpiredPendingCommand(s)) {
            return sharedProblem(409, "native_ack_required",
                                 QStringLiteral("A command waits for the host"),
                                 snapshotJson(s, false));
        }
        Json snapshot = body.value("snapshot", Json::object());
        std::optional<Json> queue;
        // A snapshot with a queue replaces the stored one. Without it the queue stays empty here,
        // and commit() leaves the stored queue and its revision alone.
        if (snapshot.is_object() && snapshot.contains("queue") && snapshot["queue"].is_array()) {
            queue = snapshot["queue"];
        }
        // With the operations version at 0 the change set is ignored, as if the host had not sent
        // it.
        if (body.contains("queueOps") && m_queueOpsVersion > 0) {
            const Json &ops = body["queueOps"];
            // The positions in a change set mean something only in the queue it was made from, so
            // its base must be the current revision. A missing base reads as -1 and is refused.
            if (!ops.is_object() || ops.value("baseQueueRevision", qint64(-1)) != s.queueRevision) {
                return sharedProblem(400, "invalid_queue_ops", QStringLiteral("Bad change set"));
            }
            // The replayed queue takes the place of a full queue sent in the same snapshot.
            queue = sharedReplayOps(s.queue, ops);
            if (!queue) {
                return sharedProblem(400, "invalid_queue_ops", QStringLiteral("Bad change set"));
            }
        }
        const bool withOps = body.contains("queueOps") && m_queueOpsVersion > 0;
        // Listeners get the change set beside the committed snapshot.
        commit(s.id, snapshot, queue,
               withOps ? std::optional<Json>(body["queueOps"]) : std::nullopt);
        // The command is settled after the commit, so listeners hear the new state first and then
        // that the command brought it about.
        if (acknowledges) {
            const Json &ack = body["nativeAck"];
            for (Json &command : s.commands) {
                if (command.value("commandId", Json("")) == ack.value("commandId", Json())) {
                    // An error code, whatever its value, makes the command rejected. The record
                    // uses capitalised states and the channel lower-case ones, so the two texts
                    // must not be swapped.
                    command["status"] = ack.contains("errorCode") ? "Rejected" : "Applied";
                }
            }
            publish(
                s.id, QStringLiteral("commandStatus"),
                Json::array({Json{{"commandId", ack.value("commandId", Json(""))},
                                  {"status", ack.contains("errorCode") ? "rejected" : "applied"},
                                  {"errorCode", ack.value("errorCode", Json())}}}));
        }
        // The host gets the full snapshot with its queue and the new revisions, which it needs as
        // the base of its next change set.
        return sharedJson(snapshotJson(s, true));
    }
    if (action == u"volume" || action == u"host/volume" || action == u"volume/commands") {
        if (request.method == "GET") {
            return sharedJson(s.volume);
        }
        if (action == u"volume/commands") {
            // The command waits for the host for 10 s.
            Json command{{"commandId", body.value("commandId", Json(""))},
                         {"outputId", body.value("outputId", Json(""))}};
            for (const char *field : {"volume", "muted"}) {
                if (body.contains(field)) {
                    command[field] = body[field];
                }
            }
            // There is one slot for a pending volume command, so a newer command takes the place
            // of one that still waits. The output itself stays as it is until the host reports.
            s.volume["pendingCommand"] = Json{
                {"command", command},
                {"expiresAtUtc", QDateTime::fromMSecsSinceEpoch(serverNowMs() + 10'000, Qt::UTC)
                                     .toString(Qt::ISODateWithMs)
                                     .toStdString()}};
        } else {
            if (body.contains("output")) {
                s.volume["output"] = body["output"];
            }
            // Naming the source command marks the host's report as the answer to it and clears the
            // slot. A change made at the host itself names none and leaves a waiting command in
            // place.
            if (body.contains("sourceCommandId")) {
                s.volume["sourceCommandId"] = body["sourceCommandId"];
                s.volume["errorCode"] = body.value("errorCode", Json());
                s.volume.erase("pendingCommand");
            }
        }
        s.volume["generation"] = s.generation;
        // The volume counts its own revisions, apart from those of the session: it starts at 0 and
        // becomes 1 with the first change or command, while the session's revision stays put.
        s.volume["revision"] = s.volume.value("revision", 0) + 1;
        publish(s.id, QStringLiteral("hostVolumeChanged"), s.volume);
        return sharedJson(s.volume);
    }
    return FakeHttpReply::text("not_found", 404);
}

bool FakeSharedSessions::hasUnexpiredPendingCommand(const Session &s) const {
    const qint64 now = serverNowMs();
    for (const Json &command : s.commands) {
        if (command.value("status", std::string()) != "Pending") {
            continue;
        }
        const QDateTime expires = QDateTime::fromString(
            QString::fromStdString(command.value("expiresAtUtc", std::string())),
            Qt::ISODateWithMs);
        // An expiry that cannot be read counts as past, so it does not block the host. A command
        // issued at 10,000 expires at 18,000: it still waits at 17,999 and no longer at 18,000.
        if (expires.isValid() && expires.toMSecsSinceEpoch() > now) {
            return true;
        }
    }
    return false;
}

FakeSharedSessions::Json FakeSharedSessions::ownerDevices(const QString &userId) const {
    const auto found = m_devices.find(userId);
    // The records come back as stored, without availability or current track, which
    // deviceAsSeenBy() adds. An unknown account gives an empty list.
    return found == m_devices.end() ? Json::array() : found->second;
}

FakeSharedSessions::Json FakeSharedSessions::familyDevicesOf(const QString &userId) const {
    Json seen = Json::array();
    for (const Json &device : ownerDevices(userId)) {
        // An empty caller has no device, so none of the devices is marked as the current one.
        seen.push_back(deviceAsSeenBy(device, Caller{}));
    }
    return seen;
}

FakeSharedSessions::Session &FakeSharedSessions::deviceSessionOf(const QString &deviceId,
                                                                 const QString &name,
                                                                 const QString &userId,
                                                                 bool returning) {
    const QString shortId = QStringLiteral("device-") + deviceId;
    // A closed session is replaced only for a returning device. For another caller it stays, and
    // that caller answers with 410. The id has to be cleared before addSession(), which would
    // otherwise return the old session.
    if (const Session *old = sessionOfLink(shortId); returning && old != nullptr && old->closed) {
        m_links[shortId].sessionId.clear();
    }
    const QString id = addSession(shortId, name);
    // The device's own link: personal, owned by the device.
    Link &link = m_links[shortId];
    // Ownership goes to the account passed in, which for a family connect is the device's owner
    // and not the caller.
    link.ownerUserId = userId;
    link.ownerId = deviceId;
    link.personal = true;
    link.usesPlaybackDeviceSession = true;
    Session &session = m_sessions[id];
    session.ownerUserId = userId;
    return session;
}

FakeSharedSessions::Json FakeSharedSessions::deviceAsSeenBy(const Json &device,
                                                            const Caller &caller) const {
    Json seen = device;
    const std::string deviceId = device.value("deviceId", std::string());
    seen["isCurrentDevice"] =
        !caller.deviceId.isEmpty() && deviceId == caller.deviceId.toStdString();
    // Set to false in advance, so a device without a link or session can be returned early as
    // unavailable.
    seen["isAvailable"] = false;
    const auto link = m_links.find(QStringLiteral("device-") + QString::fromStdString(deviceId));
    if (link == m_links.end()) {
        return seen;
    }
    const auto session = m_sessions.find(link->second.sessionId);
    if (session == m_sessions.end()) {
        return seen;
    }
    const Session &s = session->second;
    // A device plays for the others while its host is there.
    seen["isAvailable"] = s.hostOnline && !s.closed;
    seen["sessionId"] = s.id.toStdString();
    seen["requiresHostObservation"] = s.queueRevision == 0;
    const std::string track = s.snapshot.value("currentTrackInstanceId", std::string());
    if (!track.empty()) {
        Json nowPlaying{{"trackInstanceId", track},
                        {"playerState", s.snapshot.value("playerState", Json("paused"))},
                        {"positionMs", s.snapshot.value("positionMs", Json(0))}};
        if (s.snapshot.contains("positionAtServerTimeMs")) {
            nowPlaying["positionAtServerTimeMs"] = s.snapshot["positionAtServerTimeMs"];
        }
        // The texts come from the queue item with the current instance id. When the queue holds no
        // such item, the entry keeps its track id, state and position without them.
        for (const Json &item : s.queue) {
            if (item.value("trackInstanceId", std::string()) == track) {
                for (const char *field : {"catalogId", "name", "artistName"}) {
                    if (item.contains(field)) {
                        nowPlaying[field] = item[field];
                    }
                }
            }
        }
        seen["nowPlaying"] = std::move(nowPlaying);
    }
    return seen;
}

FakeHttpReply FakeSharedSessions::devices(const FakeHttpRequest &request,
                                          const QStringList &parts) {
    const Json body = sharedBody(request);
    const Caller caller = callerOf(request);
    // Scripted answers of the device endpoints go by "devices" and the rest
    // of the path ("devices/register").
    const QString scriptKey = parts.isEmpty()
                                  ? QStringLiteral("devices")
                                  : QStringLiteral("devices/") + parts.join(QLatin1Char('/'));
    if (auto scripted = m_scripted.find(scriptKey);
        scripted != m_scripted.end() && !scripted->second.empty()) {
        const FakeHttpReply reply = scripted->second.front();
        scripted->second.erase(scripted->second.begin());
        return reply;
    }
    // Refers to the stored list, so changes below are kept. An account seen for the first time has
    // a null value here, which is made an array before it is walked or added to.
    Json &mine = m_devices[caller.userId];
    if (!mine.is_array()) {
        mine = Json::array();
    }
    const auto answer = [this, &caller](const Json &device, Session &session, const QString &role,
                                        bool host, const QString &mode) {
        const QString shortId =
            QStringLiteral("device-") + QString::fromStdString(device.value("deviceId", ""));
        // The context is built before the device's view. context() sets the host online, so a
        // device that has just become the host already shows as available in the same answer.
        Json context = this->context(session, role, host, mode, caller);
        Json made{{"device", deviceAsSeenBy(device, caller)},
                  {"link", linkJson(shortId)},
                  {"context", std::move(context)}};
        if (m_deviceAnswerEdit) {
            // The edit works for one answer. It is moved out and the member cleared before it
            // runs, so it can set up the edit of the next answer itself.
            const std::function<void(Json &)> edit = std::move(m_deviceAnswerEdit);
            m_deviceAnswerEdit = nullptr;
            edit(made);
        }
        return sharedJson(made);
    };
    if (parts.isEmpty()) {
        Json list = Json::array();
        for (const Json &device : mine) {
            list.push_back(deviceAsSeenBy(device, caller));
        }
        return sharedJson(list);
    }
    if (parts.size() == 1 && parts[0] == u"register" && request.method == "POST") {
        const std::string name = sharedText(body, "name");
        const std::string platform = sharedText(body, "platform");
        // A caller with a device claim registers that device; one without
        // stands for one device per name and platform. Registering again
        // renames the device and takes its personal session's host again.
        Json *device = nullptr;
        for (Json &known : mine) {
            const bool same =
                caller.deviceId.isEmpty()
                    ? known.value("name", "") == name && known.value("platform", "") == platform
                    : known.value("deviceId", "") == caller.deviceId.toStdString();
            if (same) {
                device = &known;
            }
        }
        if (device == nullptr) {
            const QString deviceId = caller.deviceId.isEmpty()
                                         ? QStringLiteral("device") + QString::number(m_nextId++)
                                         : caller.deviceId;
            mine.push_back(Json{{"deviceId", deviceId.toStdString()}});
            // The pointer is taken after the push, which may move the elements; from here until
            // the answer the list is not changed again.
            device = &mine.back();
        }
        (*device)["name"] = name;
        (*device)["platform"] = platform;
        const QString deviceId = QString::fromStdString(device->value("deviceId", ""));
        // Passing true gives the device a new session when its last one was closed, so registering
        // again works after an end.
        Session &session =
            deviceSessionOf(deviceId, QString::fromStdString(name), caller.userId, true);
        if (m_log) {
            m_log(QStringLiteral("owner device registered: user=") + caller.userId +
                  QStringLiteral(", device=") + deviceId + QStringLiteral(", name=\"") +
                  QString::fromStdString(name) + QStringLiteral("\", platform=") +
                  QString::fromStdString(platform) + QStringLiteral(", session=") + session.id);
        }
        // This computer plays its own session: it is the owner and the host.
        return answer(*device, session, QStringLiteral("Owner"), true,
                      QStringLiteral("PlayOnThisDevice"));
    }
    // The search covers the caller's own devices, so a device of another account ends in the 404
    // below.
    for (auto it = mine.begin(); it != mine.end(); ++it) {
        const QString deviceId = QString::fromStdString(it->value("deviceId", std::string()));
        if (deviceId != parts[0]) {
            continue;
        }
        if (request.method == "DELETE" && parts.size() == 1) {
            // The erase invalidates the iterator, so the loop is left at once. The device's link
            // and session stay in their maps.
            mine.erase(it);
            return sharedNoContent();
        }
        if (parts.value(1) == u"connect" && request.method == "POST") {
            // The last argument is true when the device connects to itself, so it alone may
            // replace its closed session.
            Session &session =
                deviceSessionOf(deviceId, QString::fromStdString(it->value("name", "")),
                                caller.userId, deviceId == caller.deviceId);
            if (session.closed) {
                return sharedProblem(410, "session_closed",
                                     QStringLiteral("The session has ended"));
            }
            if (deviceId == caller.deviceId) {
                return answer(*it, session, QStringLiteral("Owner"), true,
                              QStringLiteral("PlayOnThisDevice"));
            }
            // Steering another of the account's devices: a controller that
            // never takes that device's host.
            const QString mode =
                request.query.queryItemValue(QStringLiteral("localPlaybackMode")).isEmpty()
                    ? QStringLiteral("RemoteOnly")
                    : request.query.queryItemValue(QStringLiteral("localPlaybackMode"));
            return answer(*it, session, QStringLiteral("Controller"), false, mode);
        }
    }
    return FakeHttpReply::text("device_not_found", 404);
}

// Lets a family member steer a device of another account. None means that no other account has the
// device, which handle() passes on as a request that is not its own.
std::optional<FakeHttpReply> FakeSharedSessions::connectFamilyDevice(const FakeHttpRequest &request,
                                                                     const QString &deviceId) {
    const Caller caller = callerOf(request);
    for (auto &[userId, devices] : m_devices) {
        // The caller's own devices are skipped, as they are reached through "api/share/devices".
        if (userId == caller.userId || !devices.is_array()) {
            continue;
        }
        for (const Json &device : devices) {
            if (device.value("deviceId", std::string()) != deviceId.toStdString()) {
                continue;
            }
            // The request is recorded once the device is found, because until then it may belong
            // to another handler.
            m_requests << QString::fromLatin1(request.method) + QLatin1Char(' ') +
                              request.encodedPath;
            // Without a family check set, the request is refused like one between strangers. The
            // check comes before the session is touched, so a refusal creates nothing.
            if (!m_isFamily || !m_isFamily(caller.userId, userId)) {
                return sharedProblem(403, "relationship_not_family",
                                     QStringLiteral("Only family share their devices."));
            }
            // The device is not returning itself, so its closed session is not replaced and leads
            // to the 410 below.
            Session &session =
                deviceSessionOf(deviceId, QString::fromStdString(device.value("name", "")), userId);
            if (session.closed) {
                return sharedProblem(410, "session_closed",
                                     QStringLiteral("The session has ended"));
            }
            const QString asked = request.query.queryItemValue(QStringLiteral("localPlaybackMode"));
            const QString mode = asked.isEmpty() ? QStringLiteral("RemoteOnly") : asked;
            // Family members steer the device; they never take its host.
            Json context =
                this->context(session, QStringLiteral("Controller"), false, mode, caller);
            Json made{{"device", Json{{"deviceId", deviceId.toStdString()},
                                      {"name", device.value("name", "")},
                                      {"platform", device.value("platform", "")},
                                      {"isAvailable", session.hostOnline},
                                      {"nowPlaying", nullptr}}},
                      {"context", std::move(context)}};
            return sharedJson(made);
        }
    }
    return std::nullopt;
}

} // namespace lirva::test
