#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <exception>
#include <optional>

namespace lirva::app::share_link {

// The step an owner playback device connection is in.
enum class OwnerPlaybackConnectionPhase {
    registering,
    refreshingDevices,
    connecting,
    recovering
};

enum class OwnerPlaybackConnectionResult {
    inProgress,
    connected,
    failed
};

// "registering", "connected": the value's name.
[[nodiscard]] QString enumName(OwnerPlaybackConnectionPhase value);
[[nodiscard]] QString enumName(OwnerPlaybackConnectionResult value);
// "OwnerPlaybackConnectionPhase.registering", the form the log lines use.
[[nodiscard]] QString enumText(OwnerPlaybackConnectionPhase value);
[[nodiscard]] QString enumText(OwnerPlaybackConnectionResult value);

// The latest attempt to register, recover or refresh this computer as an
// owner playback device, as the owner devices screen shows it and offers it
// for copying. A failure is kept only as short codes of fixed forms and code
// locations, never as free error text: the report may be pasted anywhere.
// A value: every step makes a new attempt.
struct OwnerPlaybackConnectionAttempt {
    // Code locations kept from a stack trace, at most this many.
    static constexpr int kSourceLocationLimit = 12;

    OwnerPlaybackConnectionPhase phase = OwnerPlaybackConnectionPhase::registering;
    OwnerPlaybackConnectionResult result = OwnerPlaybackConnectionResult::inProgress;
    QDateTime startedAt;
    QDateTime updatedAt;
    std::optional<QString> errorType;
    std::optional<int> httpStatus;
    std::optional<QString> errorCode;
    std::optional<QString> connectionStep;
    std::optional<QString> errorReason;
    std::optional<QString> argument;
    QStringList sourceLocations;

    [[nodiscard]] static OwnerPlaybackConnectionAttempt start(OwnerPlaybackConnectionPhase phase,
                                                              const QDateTime &now);
    [[nodiscard]] OwnerPlaybackConnectionAttempt advance(OwnerPlaybackConnectionPhase next,
                                                         const QDateTime &now) const;
    [[nodiscard]] OwnerPlaybackConnectionAttempt complete(const QDateTime &now) const;
    // `stackTrace` is where the failure was seen; an error that carries its
    // own trace (our exception family) gives that one instead.
    [[nodiscard]] OwnerPlaybackConnectionAttempt fail(const std::exception_ptr &error,
                                                      const std::optional<QString> &stackTrace,
                                                      const std::optional<QString> &connectionStep,
                                                      const QDateTime &now) const;

    [[nodiscard]] bool timedOut() const;
    [[nodiscard]] QString diagnosticReport() const;

    // The code locations of a stack trace's text: "package:" locations, and
    // the frames of the C library's backtraces as the binary's file name
    // with the symbol or offset (never its folder, which may name the
    // user); each distinct one once, in order of first appearance, at most
    // kSourceLocationLimit.
    [[nodiscard]] static QStringList sourceLocationsOf(const QString &stackTrace);
    // The fixed reason code of an argument error's message, or none.
    [[nodiscard]] static std::optional<QString>
    argumentErrorReason(const std::exception_ptr &error);
};

} // namespace lirva::app::share_link
