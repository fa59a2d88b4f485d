#pragma once

#include "app/services/toast_lirva_service.h"
#include "app/ui/ui_context.h"
#include "utils/scheduler.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <vector>

namespace lirva::app::screens::now_playing {

class RatingHintToast;

// Shows the rating hint over the window of the view that was rated from:
// the latest of the now-playing page and the mini player that is still on
// screen. One hint at a time; a new one replaces the old at once.
class NowPlayingRatingHints final
    : public QObject
    , public services::RatingHintPresenter {
public:
    explicit NowPlayingRatingHints(ui::UiContext ui);
    ~NowPlayingRatingHints() override;

    // A view whose window may show the next hints; the latest one on screen
    // does.
    void follow(QWidget *view);
    void showRatingHint(int rating, services::RatingHintAccent accent, qint64 durationMs) override;
    // The hint on screen, if any.
    [[nodiscard]] RatingHintToast *current() const;

protected:
    // Keeps the hint over the bottom edge while its window resizes.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closeCurrent();

    ui::UiContext ui_;
    std::vector<QPointer<QWidget>> views_;
    QPointer<QWidget> window_;
    QPointer<RatingHintToast> toast_;
    utils::Timer timer_;
};

} // namespace lirva::app::screens::now_playing
