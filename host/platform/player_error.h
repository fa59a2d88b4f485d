#pragma once

#include <QtCore/QString>

#include <stdexcept>

namespace lirva::host::platform {

// A failure of the music player or the music service, as the platform's
// error object would describe it: a domain, a code and a readable text.
class PlayerError : public std::runtime_error {
public:
    PlayerError(QString domain, int code, QString description, QString failureReason = {});

    [[nodiscard]] const QString &domain() const { return m_domain; }
    [[nodiscard]] int code() const { return m_code; }
    [[nodiscard]] const QString &description() const { return m_description; }
    [[nodiscard]] const QString &failureReason() const { return m_failureReason; }

private:
    QString m_domain;
    int m_code;
    QString m_description;
    QString m_failureReason;
};

namespace error_domain {
// The player's own failures; code 1 is the transient one worth one retry.
inline constexpr auto kPlayer = "MPMusicPlayerControllerErrorDomain";
// The host's own playback failures (time-outs, cancellations).
inline constexpr auto kPlayback = "LirvaPlaybackErrorDomain";
// The music service (authorisation, tokens, catalogue).
inline constexpr auto kMusicService = "LirvaMusicServiceErrorDomain";
} // namespace error_domain

// What a player says when it is asked to play, prepare or skip with an empty
// queue.
[[nodiscard]] PlayerError emptyQueueError();

} // namespace lirva::host::platform
