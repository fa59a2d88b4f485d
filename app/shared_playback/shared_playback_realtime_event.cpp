/*
 * Turns one realtime message into an event and answers questions about it against a held snapshot.
 * Bytes pass through UTF-8, JSON and member decoding in turn, and the first failure ends the
 * attempt with a reason. The payload stays raw JSON until the queue check decodes it as a
 * snapshot.
 */
#include "app/shared_playback/shared_playback_realtime_event.h"

#include "utils/bounded_json.h"

#include <QtCore/QStringDecoder>

namespace lirva::app::shared_playback {

SharedPlaybackRealtimeEvent SharedPlaybackRealtimeEvent::fromJson(const Json &json) {
    SharedPlaybackRealtimeEvent event;
    event.type = decode::text(json, "type", {});
    event.sessionId = decode::text(json, "sessionId", {});
    event.generation = decode::integer(json, "generation").value_or(0);
    event.revision = decode::integer(json, "revision").value_or(0);
    // Kept whatever its JSON kind, so a reader has to check for an object first.
    const auto payload = json.find("payload");
    if (payload != json.end()) {
        event.payload = *payload;
    }
    return event;
}

std::optional<SharedPlaybackRealtimeEvent>
SharedPlaybackRealtimeEvent::tryDecode(const QByteArray &data, QString *why) {
    const auto reject = [why](const QString &reason) {
        if (why != nullptr) {
            *why = reason;
        }
        return std::optional<SharedPlaybackRealtimeEvent>();
    };
    // Stateless makes a sequence cut off at the end an error instead of holding it for a next
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(data);
    if (utf8.hasError()) {
        return reject(QStringLiteral("not UTF-8"));
    }
    Json json;
    try {
        // Nesting is bounded while reading: a deep message would overflow the
        // stack later, when it is copied or written.
        json = utils::BoundedJson::parse(text);
    } catch (const Json::exception &) {
        return reject(QStringLiteral("not JSON"));
    }
    if (!json.is_object()) {
        return reject(QStringLiteral("not a JSON object"));
    }
    try {
        return fromJson(json);
    } catch (const SharedPlaybackTypeError &error) {
        return reject(QString::fromUtf8(error.what()));
    }
}

bool SharedPlaybackRealtimeEvent::changesAuthoritativeState() const {
    return type == QLatin1String("snapshotCommitted") || type == QLatin1String("sessionStatus") ||
           type == QLatin1String("commandRequested");
}

// Generation outranks revision: against generation 3, revision 10, an event at 2/99 is stale,
// while 3/10 and 4/1 are not.
bool SharedPlaybackRealtimeEvent::isStaleAgainst(const PlaybackSnapshot &snapshot) const {
    if (!changesAuthoritativeState()) {
        return false;
    }
    return generation < snapshot.generation ||
           (generation == snapshot.generation && revision < snapshot.revision);
}

bool SharedPlaybackRealtimeEvent::requiresQueueSnapshot(const PlaybackSnapshot *current) const {
    if (type != QLatin1String("snapshotCommitted") || !payload.is_object()) {
        return false;
    }
    const PlaybackSnapshot parsed = PlaybackSnapshot::fromJson(payload);
    // A payload that carries its own queue, even an empty one, needs no fetch.
    if (parsed.queueRevision <= 0 || parsed.queue) {
        return false;
    }
    // With queue revision 7 held, a payload naming 7 needs nothing and one naming 8 does; a
    // differing revision counts in either direction.
    return current == nullptr || !current->queue || current->queueRevision != parsed.queueRevision;
}

} // namespace lirva::app::shared_playback
