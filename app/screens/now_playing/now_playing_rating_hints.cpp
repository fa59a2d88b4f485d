/*
 * Shows one rating hint at a time, handing it the window of the most recently followed view that
 * is still visible. showRatingHint picks that window, closes the current toast, moves the resize
 * filter if the window differs, and starts a timer that ends in closeCurrent. Views, window and
 * toast are held by QPointer, so whichever is destroyed elsewhere reads as null here.
 */
#include "app/screens/now_playing/now_playing_rating_hints.h"

#include "app/screens/now_playing/rating_hint_toast.h"

#include <QtCore/QEvent>

namespace lirva::app::screens::now_playing {

namespace {

RatingHintToast::Accent ratingHintAccent(services::RatingHintAccent accent) {
    switch (accent) {
    case services::RatingHintAccent::like:
        return RatingHintToast::Accent::like;
    case services::RatingHintAccent::dislike:
        return RatingHintToast::Accent::dislike;
    case services::RatingHintAccent::neutral:
        break;
    }
    return RatingHintToast::Accent::neutral;
}

} // namespace

NowPlayingRatingHints::NowPlayingRatingHints(ui::UiContext ui) : ui_(ui), timer_(ui.scheduler) {}

NowPlayingRatingHints::~NowPlayingRatingHints() {
    timer_.stop();
    // Deleted at once, as no event loop turn can be counted on here; a toast already destroyed
    // reads as null, and deleting null does nothing.
    delete toast_.data();
}

void NowPlayingRatingHints::follow(QWidget *view) {
    std::erase_if(views_, [](const QPointer<QWidget> &kept) { return kept.isNull(); });
    views_.emplace_back(view);
}

void NowPlayingRatingHints::showRatingHint(int rating, services::RatingHintAccent accent,
                                           qint64 durationMs) {
    // A view that is gone or not on screen has no window to show in.
    QWidget *window = nullptr;
    // Newest first: an older view is asked only when all followed after it are gone or hidden.
    for (auto it = views_.rbegin(); it != views_.rend() && window == nullptr; ++it) {
        if (*it != nullptr && (*it)->isVisible()) {
            window = (*it)->window();
        }
    }
    if (window == nullptr) {
        return;
    }
    closeCurrent();
    if (window != window_) {
        if (window_ != nullptr) {
            window_->removeEventFilter(this);
        }
        window_ = window;
        window_->installEventFilter(this);
    }
    auto *toast = new RatingHintToast(ui_, rating, ratingHintAccent(accent), window);
    toast_ = toast;
    toast->place();
    toast->show();
    toast->raise();
    timer_.startSingleShot(durationMs, toast, [this]() { closeCurrent(); });
}

RatingHintToast *NowPlayingRatingHints::current() const {
    return toast_.data();
}

bool NowPlayingRatingHints::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_ && event->type() == QEvent::Resize && toast_ != nullptr) {
        toast_->place();
    }
    return QObject::eventFilter(watched, event);
}

void NowPlayingRatingHints::closeCurrent() {
    timer_.stop();
    if (toast_ != nullptr) {
        toast_->hide();
        toast_->deleteLater();
    }
    // deleteLater leaves the object alive until the event loop runs, so without this current()
    // would still return the hidden toast.
    toast_.clear();
}

} // namespace lirva::app::screens::now_playing
