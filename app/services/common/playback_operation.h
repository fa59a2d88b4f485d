#pragma once

#include "utils/shared_completion.h"

#include <QtCore/QString>

#include <exception>
#include <functional>

namespace lirva::app::services::common {

// The end of playback work that is no longer wanted. Catchers tell it apart
// by its type and end quietly: it is no failure, never logged or shown.
class PlaybackOperationCancelled : public std::exception {
public:
    [[nodiscard]] const char *what() const noexcept override {
        return "PlaybackOperationCancelled";
    }
};

// A cancellable unit of playback work (one applied shared-session command).
// Every step with an outside effect calls `checkActive` first; waiters race
// their work against `cancelSignal`.
class PlaybackOperation {
public:
    PlaybackOperation(QString id, std::function<bool()> isWanted)
        : id_(std::move(id)), isWanted_(std::move(isWanted)) {}

    [[nodiscard]] const QString &id() const { return id_; }
    [[nodiscard]] bool isCancelled() const { return cancelled_; }
    [[nodiscard]] bool isActive() const { return !cancelled_ && (!isWanted_ || isWanted_()); }
    // Throws PlaybackOperationCancelled unless the work is still wanted.
    void checkActive() const;
    // Final; a second call changes nothing.
    void cancel();
    [[nodiscard]] const utils::SharedCompletion<bool> &cancelSignal() const {
        return cancelSignal_;
    }

private:
    QString id_;
    std::function<bool()> isWanted_;
    bool cancelled_ = false;
    utils::SharedCompletion<bool> cancelSignal_;
};

} // namespace lirva::app::services::common
