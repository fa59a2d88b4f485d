#include "tests/support/fake_services/fake_shared_sessions.h"

#include "tests/support/fake_realtime_server/fake_realtime_server.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrl>

#include <algorithm>

namespace lirva::test {

namespace {

using Json = nlohmann::ordered_json;

FakeHttpReply sharedJson(const Json &json, int status = 200) {
    return FakeHttpReply::json(QByteArray::fromStdString(json.dump()), status);
}

// The backend's problem answer: a title, a detail and the machine code.
FakeHttpReply sharedProblem(int status, const char *code, const QString &detail,
                            std::optional<Json> snapshot = std::nullopt) {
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
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    return body.is_object() ? body : Json::object();
}

std::string sharedText(const Json &body, const char *key) {
    const auto found = body.find(key);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A host's queue change set replayed on the queue it was made against;
// none when it does not fit.
std::optional<Json> sharedReplayOps(Json queue, const Json &ops) {
    const auto idAt = [&queue](std::size_t at) { return queue[at].value("trackInstanceId", ""); };
    for (const Json &op : ops.value("ops", Json::array())) {
        const std::string kind = op.value("op", "");
        const auto index = std::size_t(op.value("index", 0));
        const Json ids = op.value("ids", Json::array());
        const Json items = op.value("items", Json::array());
        if (kind == "remove" || kind == "replace") {
            if (index + ids.size() > queue.size()) {
                return std::nullopt;
            }
            for (std::size_t k = 0; k < ids.size(); ++k) {
                if (idAt(index + k) != ids[k].get<std::string>()) {
                    return std::nullopt;
                }
            }
            queue.erase(queue.begin() + qint64(index), queue.begin() + qint64(index + ids.size()));
        }
        if (kind == "insert" || kind == "replace") {
            if (index > queue.size()) {
                return std::nullopt;
            }
            queue.insert(queue.begin() + qint64(index), items.begin(), items.end());
        }
        if (kind == "move") {
            const auto to = std::size_t(op.value("to", 0));
            if (index >= queue.size() || to >= queue.size()) {
                return std::nullopt;
            }
            Json item = queue[index];
            queue.erase(queue.begin() + qint64(index));
            queue.insert(queue.begin() + qint64(to), item);
        }
    }
    if (qint64(queue.size()) != ops.value("count", qint64(-1))) {
        return std::nullopt;
    }
    return queue;
}

} // namespace

void FakeSharedSessions::failNext(const QString &action, int status, const char *code,
                                  std::optional<Json> snapshot, int times) {
    for (int k = 0; k < times; ++k) {
        m_scripted[action].push_back(
            sharedProblem(status, code, QStringLiteral("Scripted failure"), snapshot));
    }
}

void FakeSharedSessions::answerNext(const QString &action, const Json &body, int status) {
    m_scripted[action].push_back(sharedJson(body, status));
}

void FakeSharedSessions::holdNext(const QString &action, int times) {
    for (int k = 0; k < times; ++k) {
        FakeHttpReply reply;
        reply.hold = true;
        m_scripted[action].push_back(reply);
    }
}

FakeSharedSessions::FakeSharedSessions(FakeRealtimeServer &realtime) : m_realtime(&realtime) {}

qint64 FakeSharedSessions::serverNowMs() const {
    return QDateTime::currentMSecsSinceEpoch() + m_clockOffsetMs;
}

QString FakeSharedSessions::addSession(const QString &shortId, const QString &name) {
    Link &link = m_links[shortId];
    link.name = name;
    if (link.sessionId.isEmpty()) {
        const QString id = QStringLiteral("session-") + QString::number(m_nextId++);
        Session session;
        session.id = id;
        session.shortId = shortId;
        session.channel = QStringLiteral("share:session:") + id;
        session.snapshot = Json{{"sessionId", id.toStdString()}};
        session.volume = Json{{"sessionId", id.toStdString()},
                              {"generation", 1},
                              {"revision", 0},
                              {"output", Json{{"volume", 0.5}, {"muted", false}}}};
        m_realtime->setChannelToken(session.channel, QString::fromLatin1(kSubscriptionToken));
        m_sessions[id] = std::move(session);
        link.sessionId = id;
    }
    return link.sessionId;
}

FakeSharedSessions::Session *FakeSharedSessions::session(const QString &id) {
    const auto found = m_sessions.find(id);
    return found == m_sessions.end() ? nullptr : &found->second;
}

FakeSharedSessions::Session *FakeSharedSessions::sessionOfLink(const QString &shortId) {
    const auto link = m_links.find(shortId);
    return link == m_links.end() ? nullptr : session(link->second.sessionId);
}

Json FakeSharedSessions::linkJson(const QString &shortId) const {
    const Link &link = m_links.at(shortId);
    return Json{{"id", ("link-" + shortId).toStdString()},
                {"shortId", shortId.toStdString()},
                {"ownerId", "fake-user-1"},
                {"isPersonal", false},
                {"name", link.name.toStdString()},
                {"mode", link.mode.toStdString()},
                {"isRevoked", link.revoked}};
}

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
                                 const QString &mode) {
    const QString connection =
        session.id + QStringLiteral("-connection-") + QString::number(++session.connections);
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
    if (host) {
        session.hostConnectionId = connection;
        session.hostLeaseId =
            session.id + QStringLiteral("-lease-") + QString::number(session.generation);
        session.hostOnline = true;
        context["hostLeaseId"] = session.hostLeaseId.toStdString();
    }
    return context;
}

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
    snapshot.erase("queue");
    found->snapshot = std::move(snapshot);
    // Only a host commits: the session has one online.
    found->hostOnline = true;
    ++found->revision;
    if (queue) {
        found->queue = std::move(*queue);
        ++found->queueRevision;
    }
    Json committed = snapshotJson(*found, false);
    if (queueOps) {
        committed["queueOps"] = std::move(*queueOps);
    }
    publish(sessionId, QStringLiteral("snapshotCommitted"), std::move(committed));
}

std::optional<FakeHttpReply> FakeSharedSessions::handle(const FakeHttpRequest &request) {
    QStringList parts = request.encodedPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (QString &part : parts) {
        part = QUrl::fromPercentEncoding(part.toUtf8());
    }
    if (parts.size() < 3 || parts[0] != u"api" || parts[1] != u"share") {
        return std::nullopt;
    }
    m_requests << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.encodedPath;
    const QString area = parts[2];
    const QStringList rest = parts.mid(3);
    if (area == u"clock" && rest.isEmpty()) {
        if (m_clockAnswer) {
            return sharedJson(*m_clockAnswer);
        }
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
        if (!m_links.contains(rest[0])) {
            return FakeHttpReply::text("link_not_found", 404);
        }
        Json history = Json::array();
        if (const Session *found = sessionOfLink(rest[0])) {
            for (const Json &item : found->queue) {
                history.push_back(Json{{"id", item.value("trackInstanceId", "")},
                                       {"catalogId", item.value("catalogId", "")},
                                       {"name", item.value("name", "")},
                                       {"isCurrent", false}});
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
    if (parts.isEmpty()) {
        if (request.method == "POST") {
            const QString shortId = QStringLiteral("link") + QString::number(m_nextId++);
            Link &link = m_links[shortId];
            link.name = QString::fromStdString(sharedText(body, "name"));
            link.mode = body.value("mode", Json("Control")).is_string()
                            ? QString::fromStdString(body.value("mode", std::string("Control")))
                            : QStringLiteral("Control");
            return sharedJson(linkJson(shortId));
        }
        Json list = Json::array();
        for (const auto &[shortId, link] : m_links) {
            list.push_back(linkJson(shortId));
        }
        return sharedJson(list);
    }
    if (parts.size() == 1 && parts[0] == u"history") {
        return sharedJson(Json::array());
    }
    const QString shortId = parts[0];
    if (!m_links.contains(shortId)) {
        return FakeHttpReply::text("link_not_found", 404);
    }
    Link &link = m_links[shortId];
    if (parts.size() == 1) {
        if (request.method == "GET") {
            return sharedJson(
                Json{{"link", linkJson(shortId)}, {"usesPlaybackDeviceSession", false}});
        }
        if (request.method == "PUT") {
            link.name = QString::fromStdString(sharedText(body, "name"));
            return sharedJson(linkJson(shortId));
        }
        if (request.method == "DELETE") {
            m_links.erase(shortId);
            return FakeHttpReply{204, "application/json", {}};
        }
    }
    const QString action = parts.value(1);
    if (action == u"revoke" || action == u"restore") {
        link.revoked = action == u"revoke";
        return FakeHttpReply{204, "application/json", {}};
    }
    if (link.revoked) {
        return sharedProblem(410, "link_revoked", QStringLiteral("The link was revoked"));
    }
    if (action == u"sessions") {
        const QString id = addSession(shortId, link.name);
        Session &found = m_sessions[id];
        return sharedJson(
            context(found, QStringLiteral("Owner"), true, QStringLiteral("PlayOnThisDevice")));
    }
    if (action == u"join") {
        if (link.sessionId.isEmpty()) {
            return sharedProblem(409, "host_unavailable", QStringLiteral("No session is running"));
        }
        const QString mode = QString::fromStdString(
            body.value("localPlaybackMode", Json("PlayOnThisDevice")).is_string()
                ? body.value("localPlaybackMode", std::string("PlayOnThisDevice"))
                : std::string("PlayOnThisDevice"));
        const QString role =
            link.mode == u"Listen" ? QStringLiteral("Listener") : QStringLiteral("Controller");
        return sharedJson(context(m_sessions[link.sessionId], role, false, mode));
    }
    if (action == u"playback-device" && parts.size() == 3) {
        return sharedJson(linkJson(shortId));
    }
    return FakeHttpReply::text("not_found", 404);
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
    const QString scriptKey = parts.value(1) == u"queue" ? QStringLiteral("queue") : action;
    if (auto scripted = m_scripted.find(scriptKey);
        scripted != m_scripted.end() && !scripted->second.empty()) {
        const FakeHttpReply reply = scripted->second.front();
        scripted->second.erase(scripted->second.begin());
        return reply;
    }
    if (s.closed && action != u"snapshot") {
        return sharedProblem(410, "session_closed", QStringLiteral("The session has ended"));
    }
    if (action == u"snapshot") {
        if (m_snapshotHook) {
            const std::function<void(const QString &)> hook = m_snapshotHook;
            hook(s.id);
        }
        const QString known = request.query.queryItemValue(QStringLiteral("knownQueueRevision"));
        const bool withQueue = known.isEmpty() || known.toLongLong() != s.queueRevision;
        Json answer{{"snapshot", snapshotJson(s, withQueue)},
                    {"status", s.closed ? "Closed" : (s.hostOnline ? "Active" : "WaitingForHost")},
                    {"commands", s.commands},
                    {"queueOpsVersion", m_queueOpsVersion}};
        // A listener asks for a window around the current track.
        const qint64 window =
            request.query.queryItemValue(QStringLiteral("queueWindow")).toLongLong();
        const auto total = qint64(s.queue.size());
        if (withQueue && window > 0 && total > window) {
            qint64 current = 0;
            const std::string track = s.snapshot.value("currentTrackInstanceId", "");
            for (qint64 k = 0; k < total; ++k) {
                if (s.queue[std::size_t(k)].value("trackInstanceId", "") == track) {
                    current = k;
                }
            }
            const qint64 offset = std::clamp<qint64>(current - window / 2, 0, total - window);
            answer["snapshot"]["queue"] =
                Json(s.queue.begin() + offset, s.queue.begin() + offset + window);
            answer["queueWindow"] =
                Json{{"queueRevision", s.queueRevision}, {"offset", offset}, {"count", total}};
        }
        return sharedJson(answer);
    }
    if (parts.size() == 3 && parts[1] == u"queue") {
        const qint64 revision = parts[2].toLongLong();
        if (revision != s.queueRevision) {
            return sharedProblem(409, "queue_revision_changed",
                                 QStringLiteral("The queue changed"));
        }
        const qint64 offset = request.query.queryItemValue(QStringLiteral("offset")).toLongLong();
        const qint64 limit = request.query.queryItemValue(QStringLiteral("limit")).toLongLong();
        Json items = Json::array();
        for (qint64 i = offset; i < qint64(s.queue.size()) && i < offset + limit; ++i) {
            items.push_back(s.queue[std::size_t(i)]);
        }
        return sharedJson(Json{{"queueRevision", s.queueRevision},
                               {"offset", offset},
                               {"count", qint64(s.queue.size())},
                               {"items", std::move(items)}});
    }
    if (action == u"leave") {
        return FakeHttpReply{204, "application/json", {}};
    }
    if (action == u"close") {
        s.closed = true;
        publish(s.id, QStringLiteral("sessionStatus"), Json{{"status", "closed"}});
        return FakeHttpReply{204, "application/json", {}};
    }
    if (action == u"heartbeat") {
        return sharedJson(Json{{"hostOnline", s.hostOnline},
                               {"requiresHostObservation", s.queueRevision == 0},
                               {"connectedClients", s.connections}});
    }
    const auto leaseHeld = [&s, &body]() {
        return sharedText(body, "hostLeaseId") == s.hostLeaseId.toStdString() &&
               sharedText(body, "connectionId") == s.hostConnectionId.toStdString();
    };
    if (action == u"host/lease") {
        if (!leaseHeld()) {
            return sharedProblem(409, "lease_lost", QStringLiteral("Another connection hosts"));
        }
        return sharedJson(Json::object());
    }
    if (action == u"host/resume") {
        ++s.generation;
        Json answer = context(s, QStringLiteral("Owner"), true, QStringLiteral("PlayOnThisDevice"));
        publish(s.id, QStringLiteral("sessionStatus"),
                Json{{"status", "active"}, {"snapshot", snapshotJson(s, false)}});
        return sharedJson(answer);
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
        const Json pending{
            {"commandId", body.value("commandId", Json(""))},
            {"commandSequence", ++s.commandSequence},
            {"status", "Pending"},
            {"expiresAtUtc", QDateTime::fromMSecsSinceEpoch(serverNowMs() + 8'000, Qt::UTC)
                                 .toString(Qt::ISODateWithMs)
                                 .toStdString()}};
        Json requested = pending;
        requested["command"] = body;
        s.commands.push_back(pending);
        publish(s.id, QStringLiteral("commandRequested"), requested);
        return sharedJson(pending);
    }
    if (action == u"host/observations") {
        if (!leaseHeld()) {
            return sharedProblem(409, "lease_lost", QStringLiteral("Another connection hosts"),
                                 snapshotJson(s, false));
        }
        Json snapshot = body.value("snapshot", Json::object());
        std::optional<Json> queue;
        if (snapshot.is_object() && snapshot.contains("queue") && snapshot["queue"].is_array()) {
            queue = snapshot["queue"];
        }
        if (body.contains("queueOps") && m_queueOpsVersion > 0) {
            const Json &ops = body["queueOps"];
            if (!ops.is_object() || ops.value("baseQueueRevision", qint64(-1)) != s.queueRevision) {
                return sharedProblem(400, "invalid_queue_ops", QStringLiteral("Bad change set"));
            }
            queue = sharedReplayOps(s.queue, ops);
            if (!queue) {
                return sharedProblem(400, "invalid_queue_ops", QStringLiteral("Bad change set"));
            }
        }
        const bool withOps = body.contains("queueOps") && m_queueOpsVersion > 0;
        // Listeners get the change set beside the committed snapshot.
        commit(s.id, snapshot, queue,
               withOps ? std::optional<Json>(body["queueOps"]) : std::nullopt);
        if (body.contains("nativeAck") && body["nativeAck"].is_object()) {
            const Json &ack = body["nativeAck"];
            for (Json &command : s.commands) {
                if (command.value("commandId", Json("")) == ack.value("commandId", Json())) {
                    command["status"] = ack.contains("errorCode") ? "Rejected" : "Applied";
                }
            }
            publish(
                s.id, QStringLiteral("commandStatus"),
                Json::array({Json{{"commandId", ack.value("commandId", Json(""))},
                                  {"status", ack.contains("errorCode") ? "rejected" : "applied"},
                                  {"errorCode", ack.value("errorCode", Json())}}}));
        }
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
            s.volume["pendingCommand"] = Json{
                {"command", command},
                {"expiresAtUtc", QDateTime::fromMSecsSinceEpoch(serverNowMs() + 10'000, Qt::UTC)
                                     .toString(Qt::ISODateWithMs)
                                     .toStdString()}};
        } else {
            if (body.contains("output")) {
                s.volume["output"] = body["output"];
            }
            if (body.contains("sourceCommandId")) {
                s.volume["sourceCommandId"] = body["sourceCommandId"];
                s.volume["errorCode"] = body.value("errorCode", Json());
                s.volume.erase("pendingCommand");
            }
        }
        s.volume["generation"] = s.generation;
        s.volume["revision"] = s.volume.value("revision", 0) + 1;
        publish(s.id, QStringLiteral("hostVolumeChanged"), s.volume);
        return sharedJson(s.volume);
    }
    return FakeHttpReply::text("not_found", 404);
}

FakeHttpReply FakeSharedSessions::devices(const FakeHttpRequest &request,
                                          const QStringList &parts) {
    const Json body = sharedBody(request);
    const auto deviceSession = [this](const Json &device) {
        const QString deviceId = QString::fromStdString(device.value("deviceId", std::string()));
        const QString shortId = QStringLiteral("device-") + deviceId;
        const QString id =
            addSession(shortId, QString::fromStdString(device.value("name", std::string())));
        return sharedJson(Json{{"device", device},
                               {"link", linkJson(shortId)},
                               {"context", context(m_sessions[id], QStringLiteral("Owner"), true,
                                                   QStringLiteral("RemoteOnly"))}});
    };
    if (parts.isEmpty()) {
        return sharedJson(m_devices);
    }
    if (parts.size() == 1 && parts[0] == u"register") {
        Json device{{"deviceId", ("device" + QString::number(m_nextId++)).toStdString()},
                    {"name", sharedText(body, "name")},
                    {"platform", sharedText(body, "platform")},
                    {"isCurrentDevice", true},
                    {"isAvailable", true}};
        m_devices.push_back(device);
        return deviceSession(device);
    }
    for (auto it = m_devices.begin(); it != m_devices.end(); ++it) {
        if (QString::fromStdString(it->value("deviceId", std::string())) != parts[0]) {
            continue;
        }
        if (request.method == "DELETE") {
            m_devices.erase(it);
            return FakeHttpReply{204, "application/json", {}};
        }
        if (parts.value(1) == u"connect") {
            return deviceSession(*it);
        }
    }
    return FakeHttpReply::text("device_not_found", 404);
}

} // namespace lirva::test
