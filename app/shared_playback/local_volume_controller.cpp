/*
 * Shows and changes the output volume of this computer, remembering what the user asked for until
 * the output has it. A request sets the desired value at once, so the interface can show it, and
 * goes out through send(), which counts requests in flight and keeps or clears the error. Volume
 * waits for the debounce timer first, while mute is sent directly. The output's own valueChanged
 * signal closes the loop by dropping a desired volume that has been reached.
 */
#include "app/shared_playback/local_volume_controller.h"

#include "utils/logger_di.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <cmath>

namespace lirva::app::shared_playback {

namespace {

const QString kVolumeUnavailable = QStringLiteral("volume_unavailable");

} // namespace

LocalVolumeController::LocalVolumeController(services::common::OutputVolume &output,
                                             utils::Scheduler &scheduler, QObject *parent)
    : SharedVolumeController(parent), output_(output), debounce_(scheduler) {
    connect(&output_, &services::common::OutputVolume::valueChanged, this, [this]() {
        // The output caught up with what was asked: nothing is pending now.
        const auto value = output_.value();
        // Waits until nothing is being sent, because a report during a send may still show an
        // older value. The tolerance absorbs rounding by the output: asked for 0.50, a report of
        // 0.503 counts as reached and 0.51 does not.
        if (desired_ && value && value->volume && !isSyncing() &&
            std::abs(*value->volume - *desired_) < 0.005) {
            desired_.reset();
        }
        emit changed();
    });
}

std::optional<services::common::AudioOutputVolume> LocalVolumeController::output() const {
    return output_.value();
}

void LocalVolumeController::setVolume(double volume) {
    const auto current = output_.value();
    if (!current || !current->canSetVolume || !current->outputId || !std::isfinite(volume)) {
        return;
    }
    desired_ = std::clamp(volume, 0.0, 1.0);
    // The callback reads desired_ when it fires, so 0.3 followed 50 ms later by 0.6 sends just
    // 0.6.
    debounce_.startSingleShot(kDebounceMs, this, [this]() {
        if (desired_) {
            utils::spawn(send(*desired_, std::nullopt));
        }
    });
    emit changed();
}

void LocalVolumeController::setMuted(bool muted) {
    const auto current = output_.value();
    if (!current || !current->canMute || !current->outputId) {
        return;
    }
    desiredMuted_ = muted;
    utils::spawn(send(std::nullopt, muted));
    emit changed();
}

void LocalVolumeController::refreshOutput() {
    error_.reset();
    emit changed();
    utils::spawn(reread());
}

QCoro::Task<void> LocalVolumeController::send(std::optional<double> volume,
                                              std::optional<bool> muted) {
    // The controller may be destroyed while the output works, so self is checked after the wait
    // before a member is touched.
    QPointer<LocalVolumeController> self(this);
    const auto current = output_.value();
    if (!current || !current->outputId) {
        co_return;
    }
    ++inFlight_;
    emit changed();
    try {
        co_await output_.set(*current->outputId, volume, muted);
        if (!self) {
            co_return;
        }
        error_.reset();
    } catch (const std::exception &failure) {
        if (!self) {
            co_return;
        }
        utils::LoggerDi::logger(QStringLiteral("outputVolume"))
            .w(QStringLiteral("The output volume could not be changed: ") +
               QString::fromUtf8(failure.what()));
        error_ = kVolumeUnavailable;
    }
    --inFlight_;
    if (muted) {
        desiredMuted_.reset();
    }
    // A newer volume that still waits for the timer or is in flight keeps desired_. Otherwise it
    // is dropped, after a failure too, and the output's real value counts again.
    if (volume && !debounce_.isActive() && inFlight_ == 0) {
        desired_.reset();
    }
    emit changed();
}

QCoro::Task<void> LocalVolumeController::reread() {
    QPointer<LocalVolumeController> self(this);
    try {
        co_await output_.refresh();
    } catch (const std::exception &) {
        if (!self) {
            co_return;
        }
        error_ = kVolumeUnavailable;
        emit changed();
    }
}

} // namespace lirva::app::shared_playback
