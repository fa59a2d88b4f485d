#pragma once

#include "app/shared_playback/shared_playback_models.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace lirva::app::shared_playback {

// One message of a session channel: UTF-8 text of a JSON object with "type",
// "sessionId", "generation", "revision" and "payload".
struct SharedPlaybackRealtimeEvent {
    QString type;
    QString sessionId;
    qint64 generation = 0;
    qint64 revision = 0;
    Json payload;

    // "generation" and "revision" must be numbers or absent (a type error
    // otherwise); "type" and "sessionId" of another kind become text.
    [[nodiscard]] static SharedPlaybackRealtimeEvent fromJson(const Json &json);
    // None for bytes that are not UTF-8, not JSON, not an object, or whose
    // generation or revision is not a number; `why` then says which.
    [[nodiscard]] static std::optional<SharedPlaybackRealtimeEvent>
    tryDecode(const QByteArray &data, QString *why = nullptr);

    [[nodiscard]] bool changesAuthoritativeState() const;
    [[nodiscard]] bool isStaleAgainst(const PlaybackSnapshot &snapshot) const;
    [[nodiscard]] bool requiresQueueSnapshot(const PlaybackSnapshot *current) const;
};

} // namespace lirva::app::shared_playback
