#pragma once

#include "utils/cancellation_token.h"
#include "utils/clock.h"
#include "utils/shared_completion.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::host::music {

// The handle of a running "play" flow: cancel it, or wait until it ended.
struct PlaybackTaskHandle {
    utils::CancellationSource cancellation;
    utils::SharedCompletion<bool> ended;
};

// The generation tokens with which the player flows find out that a newer
// call has made them stale. Read and written on the main thread only; the
// flows check their captured token against these fields before every step
// that changes the player.
class QueueBookkeeping {
public:
    explicit QueueBookkeeping(const utils::Clock &clock) : m_clock(&clock) {}

    std::optional<QString> queuePlaybackOperationId;
    std::shared_ptr<PlaybackTaskHandle> queuePlaybackTask;
    std::optional<QUuid> queueBuildId;
    std::optional<QUuid> queueProjectionId;
    std::optional<QUuid> playbackResumeId;
    bool isQueueBuilding = false;
    // Monotonic milliseconds until which a queue build holds its next
    // insertion back.
    std::optional<qint64> queueBuildPauseUntilMs;
    std::optional<QUuid> queueAppendId;

    [[nodiscard]] const utils::Clock &clock() const { return *m_clock; }

    // A new generation: the build and the projection hold it; resume,
    // operation id, append and pause are cleared.
    QUuid beginQueueGeneration();

    [[nodiscard]] bool isBuildCurrent(const std::optional<QUuid> &token) const {
        return queueBuildId == token;
    }
    [[nodiscard]] bool isAppendCurrent(const std::optional<QUuid> &token) const {
        return queueAppendId == token;
    }
    [[nodiscard]] bool isResumeCurrent(const QUuid &resumeToken,
                                       const std::optional<QUuid> &projection) const;
    // A play or station start is under way but has not reached its tail yet.
    [[nodiscard]] bool isQueueStarting() const {
        return queueBuildId.has_value() && !isQueueBuilding;
    }

    // Releases the build when `token` still holds it.
    void finishQueueBuild(const QUuid &token);
    bool markQueueBuilding(const QUuid &token);
    void clearQueueBuildId(const QUuid &token);

    enum class AppendAdmission {
        Began,
        BuildRunning,
        Stale,
        Busy
    };
    AppendAdmission tryBeginAppend(const std::optional<QUuid> &projectionSnapshot,
                                   const QUuid &appendToken);
    void endAppend(const QUuid &appendToken);
    // "stop" and "pause": whatever append runs stops at its next check.
    void abandonAppend();
    void clearAppendPause(const QUuid &appendToken);

    // Called whenever a running append lets go of `queueAppendId` (it
    // ended, or a newer call took it away): the "/player" stream then
    // reports the state it held back meanwhile.
    void setAppendReleasedHandler(std::function<void()> handler) {
        m_appendReleased = std::move(handler);
    }

    // Called when the current song changed while a build or append runs.
    void pauseBuildFor(qint64 ms) { queueBuildPauseUntilMs = m_clock->monotonicMs() + ms; }

    // A command needs the entry that the running build has yet to put in:
    // the build's pacing waits (and its pause) end at once, and it inserts
    // its next song without them.
    void hurryQueueBuild();
    // Fires at the next `hurryQueueBuild`.
    [[nodiscard]] utils::CancellationToken queueBuildHurry() const { return m_hurry->token(); }

    // A matching cancellation: every token goes, the pause stays.
    std::shared_ptr<PlaybackTaskHandle> cancelOperation();

private:
    void releaseAppend();

    const utils::Clock *m_clock;
    std::function<void()> m_appendReleased;
    std::shared_ptr<utils::CancellationSource> m_hurry =
        std::make_shared<utils::CancellationSource>();
};

} // namespace lirva::host::music
