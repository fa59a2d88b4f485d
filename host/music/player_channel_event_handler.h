#pragma once

#include "host/music/queue_bookkeeping.h"
#include "host/platform/bundle_info.h"
#include "host/platform/music_player.h"
#include "toolkit/event_channel.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>

namespace lirva::host::music {

// Failure to start or stop watching the player.
class EventHandlerError : public std::runtime_error {
public:
    enum class Code {
        alreadyObserving = 9001,
        observingNotStarted = 9002,
        missingUsageDescription = 9003
    };

    explicit EventHandlerError(Code code);

    [[nodiscard]] Code code() const { return m_code; }
    [[nodiscard]] QString description() const;

private:
    Code m_code;
};

// The stream handler of "/player": one event per change of the player,
// carrying its state text, the current item (id and "nowPlayingInfo" map),
// position, duration and a generation that every queue or item change
// bumps, so the app learns all of it without asking and can tell a stale
// event from a current one. While a queue build or an append runs it holds back what
// would only repeat the last event, and a song change then pauses the build
// for two seconds so the listener's view can settle.
//
// Change notifications may come from any thread: each only schedules the
// matching step on this object's (the main) thread, which reads the player
// there.
class PlayerChannelEventHandler final
    : public QObject
    , public toolkit::StreamHandler {
    Q_OBJECT
public:
    static constexpr qint64 kSongChangePauseMs = 2000;

    PlayerChannelEventHandler(platform::MusicPlayer &player, QueueBookkeeping &bookkeeping,
                              const platform::BundleInfo &bundleInfo, QObject *parent = nullptr);
    ~PlayerChannelEventHandler() override;

    std::optional<toolkit::MethodError> onListen(const toolkit::Value &arguments,
                                                 std::shared_ptr<toolkit::EventSink> sink) override;
    std::optional<toolkit::MethodError> onCancel(const toolkit::Value &arguments) override;

    // Throw EventHandlerError.
    void startObservingAppleMusic();
    void stopObservingAppleMusic();
    [[nodiscard]] bool isObserving() const { return static_cast<bool>(m_stateObserver); }

    // An append let go of its slot: the latest state goes out if a change
    // was held back while it ran.
    void appendReleased();
    // The player's position was set ("seekTo"): the app hears the new
    // position at once, as it hears a change of state, and not only with
    // the next change of song or state.
    void positionMoved();

    [[nodiscard]] const std::optional<QString> &lastKnownSongId() const {
        return m_lastKnownSongId;
    }
    // The count of queue and item changes seen so far.
    [[nodiscard]] long long generation() const { return m_generation; }

    // Where a listen or cancel that finds the observation already in the
    // wanted state says so; the process's standard output unless set.
    void setStandardOutput(std::ostream &out) { m_out = &out; }
    // `text` quoted and escaped as a debug form, on a line of its own.
    static void writeDebugLine(std::ostream &out, const QString &text);

private:
    void handleStateChange();
    void handleQueueChange();
    void sendPlaybackStatus();

    platform::MusicPlayer &m_player;
    QueueBookkeeping &m_bookkeeping;
    const platform::BundleInfo &m_bundleInfo;
    std::shared_ptr<toolkit::EventSink> m_sink;
    QMetaObject::Connection m_stateObserver;
    QMetaObject::Connection m_queueObserver;
    std::optional<QString> m_lastKnownSongId;
    std::optional<platform::PlaybackStatus> m_lastKnownStatus;
    long long m_generation = 0;
    // A state change arrived during an append and was not sent.
    bool m_stateWithheld = false;
    std::ostream *m_out;
};

} // namespace lirva::host::music
