/*
 * Keeps a list of followed views and puts each rating hint in the window of the newest one still
 * visible, reusing one overlay until the target window changes.
 */
#include "app/core/now_playing/now_playing_rating_hints.h"

#include "app/services/rating_hint_overlay.h"
#include "utils/scheduler.h"

namespace lirva::app::core::now_playing {

NowPlayingRatingHints::NowPlayingRatingHints(utils::Scheduler &scheduler) : scheduler_(scheduler) {}

NowPlayingRatingHints::~NowPlayingRatingHints() = default;

void NowPlayingRatingHints::follow(QWidget *view) {
    // Only destroyed views are dropped; a view followed again is appended again and so counts as
    // the newest.
    std::erase_if(views_, [](const QPointer<QWidget> &kept) { return kept.isNull(); });
    views_.emplace_back(view);
}

void NowPlayingRatingHints::showRatingHint(int rating, services::RatingHintAccent accent,
                                           qint64 durationMs) {
    // A view that is gone or not on screen has no window to show in.
    QWidget *window = nullptr;
    for (auto it = views_.rbegin(); it != views_.rend() && window == nullptr; ++it) {
        if (*it != nullptr && (*it)->isVisible()) {
            window = (*it)->window();
        }
    }
    if (window == nullptr) {
        return;
    }
    // window_ turns null when its window is destroyed, so even a new window at the same address
    // gets a new overlay.
    if (window != window_ || !overlay_) {
        overlay_ = std::make_unique<services::RatingHintOverlay>(*window, scheduler_);
        window_ = window;
    }
    overlay_->showRatingHint(rating, accent, durationMs);
}

services::RatingHintOverlay *NowPlayingRatingHints::overlay() const {
    return window_ != nullptr ? overlay_.get() : nullptr;
}

} // namespace lirva::app::core::now_playing
