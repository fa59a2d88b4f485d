// Sessions hosted by the fakes themselves: another user's computer that is
// online and plays, so that an app on this machine can join it as a follower
// without a second app to host.
#include "tests/support/fake_realtime_server/fake_realtime_server.h"
#include "tests/support/fake_services/fake_shared_sessions.h"

namespace lirva::test {

QString FakeSharedSessions::hostScriptedSession(const QString &shortId, const QString &name,
                                                const QString &userId, Json queue,
                                                std::size_t current, const QString &mode) {
    Link &link = m_links[shortId];
    link.mode = mode;
    link.ownerUserId = userId;
    link.ownerId = userId;
    link.revoked = false;
    if (const Session *running = session(link.sessionId); running != nullptr && running->closed) {
        // A session that ended is not taken up again: the host starts anew.
        link.sessionId.clear();
    }
    const QString id = addSession(shortId, name);
    Session &hosted = m_sessions[id];
    hosted.ownerUserId = userId;
    const bool wasOnline = hosted.hostOnline;
    // The host has no connection here: its lease is the fakes' own, renewed
    // for as long as the script says the host is there.
    hosted.hostConnectionId.clear();
    hosted.hostLeaseId.clear();
    hosted.lapsedHostLeaseId.clear();
    std::string currentTrack;
    // Every queue the host plays holds new instances: a follower tells a
    // song change by its instance, even of the same song.
    const std::string instancePrefix =
        "track-" + id.toStdString() + "-" + std::to_string(hosted.queueRevision + 1) + "-";
    for (std::size_t k = 0; k < queue.size(); ++k) {
        Json &item = queue[k];
        if (!item.is_object()) {
            continue;
        }
        if (!item.contains("trackInstanceId")) {
            item["trackInstanceId"] = instancePrefix + std::to_string(k);
        }
        if (k == current) {
            currentTrack = item.value("trackInstanceId", std::string());
        }
    }
    Json snapshot{{"playerState", "play"},
                  {"positionMs", 0},
                  {"playbackRate", 1.0},
                  {"positionAtServerTimeMs", serverNowMs()},
                  {"repeatMode", "none"},
                  {"shuffle", false},
                  {"queueName", name.toStdString()}};
    if (!currentTrack.empty()) {
        snapshot["currentTrackInstanceId"] = currentTrack;
    }
    // What a host does when it plays something new: one commit with the
    // queue, heard on the channel by everyone already there.
    commit(id, std::move(snapshot), std::move(queue));
    if (!wasOnline) {
        // A session that waited for its host hears that it is back; a host
        // that only moves on says nothing more than its commit.
        publish(id, QStringLiteral("sessionStatus"), Json{{"status", "active"}});
    }
    return id;
}

void FakeSharedSessions::takeScriptedHostOffline(const QString &shortId, const QString &name,
                                                 const QString &userId, const QString &mode) {
    Link &link = m_links[shortId];
    link.name = name;
    link.mode = mode;
    link.ownerUserId = userId;
    link.ownerId = userId;
    if (Session *running = session(link.sessionId); running != nullptr && !running->closed) {
        // The host went away for good: its followers hear the end.
        running->closed = true;
        running->hostOnline = false;
        publish(running->id, QStringLiteral("sessionStatus"), Json{{"status", "closed"}});
    }
    link.sessionId.clear();
}

} // namespace lirva::test
