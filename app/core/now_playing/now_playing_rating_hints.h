#pragma once

#include "app/services/toast_lirva_service.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

namespace lirva::utils {
class Scheduler;
}
namespace lirva::app::services {
class RatingHintOverlay;
}

namespace lirva::app::core::now_playing {

// Shows the rating hint over the window of the view that was rated from:
// the latest of the now-playing page and the mini player that is still on
// screen. The toast goes to whatever window holds that view when the hint
// comes.
class NowPlayingRatingHints final : public services::RatingHintPresenter {
public:
    explicit NowPlayingRatingHints(utils::Scheduler &scheduler);
    ~NowPlayingRatingHints() override;

    // A view whose window may show the next hints; the latest one on screen
    // does.
    void follow(QWidget *view);
    void showRatingHint(int rating, services::RatingHintAccent accent, qint64 durationMs) override;
    // The overlay of the window the last hint went to, if that window lives.
    [[nodiscard]] services::RatingHintOverlay *overlay() const;

private:
    utils::Scheduler &scheduler_;
    std::vector<QPointer<QWidget>> views_;
    QPointer<QWidget> window_;
    std::unique_ptr<services::RatingHintOverlay> overlay_;
};

} // namespace lirva::app::core::now_playing
