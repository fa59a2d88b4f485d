/*
 * Decides which state a play button shows: the pending target after a tap, else the source's own
 * state. toggle() sets the pending target, emits changed and starts sendAsync(). Taps and source
 * changes both raise generation_, and a finished request acts only while its number is still the
 * current one.
 */
#include "app/components/play_buttons/play_button_controller.h"

#include "utils/spawn.h"

namespace lirva::app::components::play_buttons {

using services::common::PlayerStateType;

PlayButtonController::PlayButtonController(PlayButtonSource *source, QObject *parent)
    : QObject(parent) {
    setSource(source);
    // The first subscription is no change of source.
    generation_ = 0;
}

void PlayButtonController::setSource(PlayButtonSource *source) {
    QObject::disconnect(subscription_);
    ++generation_;
    pending_.reset();
    source_ = source;
    if (source_) {
        subscription_ =
            connect(source_, &PlayButtonSource::stateChanged, this, [this] { Q_EMIT changed(); });
    }
    Q_EMIT changed();
}

bool PlayButtonController::hasPlayerState() const {
    return source_ && source_->playerState().has_value();
}

PlayerStateType PlayButtonController::shownState() const {
    if (pending_) {
        return *pending_;
    }
    if (!source_) {
        return PlayerStateType::none;
    }
    return source_->playerState().value_or(PlayerStateType::none);
}

bool PlayButtonController::isPlaying() const {
    return shownState() == PlayerStateType::play;
}

void PlayButtonController::toggle() {
    if (!hasPlayerState()) {
        return;
    }
    if (tapFeedback) {
        tapFeedback();
    }
    // Two quick taps on a paused player: the first sends play as generation 1; the second already
    // sees play as shown and sends pause as generation 2. When the first completes, 1 is not 2, so
    // the pending pause stays.
    const int generation = ++generation_;
    const PlayerStateType target = isPlaying() ? PlayerStateType::pause : PlayerStateType::play;
    pending_ = target;
    Q_EMIT changed();
    utils::spawn(sendAsync(source_, target, generation));
}

QCoro::Task<void> PlayButtonController::sendAsync(QPointer<PlayButtonSource> source,
                                                  PlayerStateType target, int generation) {
    // The controller may be destroyed during the await, so self is tested before a member is
    // touched.
    QPointer<PlayButtonController> self(this);
    if (!source) {
        co_return;
    }
    try {
        co_await source->requestPlaybackAsync(target);
    } catch (...) {
        // The optimistic state goes; the failure still reaches the guard.
        if (self && self->generation_ == generation) {
            self->pending_.reset();
            Q_EMIT self->changed();
        }
        throw;
    }
    if (!self || self->generation_ != generation) {
        co_return;
    }
    // From here shownState() reads the source again, whatever state the request led to.
    pending_.reset();
    Q_EMIT changed();
}

} // namespace lirva::app::components::play_buttons
