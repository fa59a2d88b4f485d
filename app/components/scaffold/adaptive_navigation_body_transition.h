#pragma once

#include "app/ui/motion.h"
#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class QGraphicsOpacityEffect;

namespace lirva::app::components::scaffold {

// The page transitions of the content area, clipped to it so that nothing
// moves over the navigation, which stays still. A page that comes in fades
// in and slides from 1.8 % of its width to the right into place (240 ms,
// ease-out cubic); a page that leaves (a pop, a back step) fades out and
// slides 1.8 % of its width to the right over the page below (180 ms, the
// route's ease-in cubic run backwards). Both slide to the right in either
// direction of text.
class AdaptiveNavigationBodyTransition final : public QWidget {
    Q_OBJECT

public:
    AdaptiveNavigationBodyTransition(ui::UiContext ui, QWidget *content, QWidget *parent = nullptr);

    // Starts the forward transition from the start; a page still leaving is
    // gone at once.
    void play();
    // The page now below is shown at once; `leaving`, the picture of the
    // page that left, plays the reverse transition over it. An empty
    // picture plays nothing.
    void playReverse(const QPixmap &leaving);

    [[nodiscard]] bool isRunning() const { return progress_.isRunning(); }
    [[nodiscard]] double progress() const { return progress_.value(); }
    // Where the content stands now: its horizontal offset and opacity.
    [[nodiscard]] double slideOffset() const;
    [[nodiscard]] double opacity() const { return progress_.value(); }
    [[nodiscard]] QWidget *content() const { return content_; }

    // The leaving page: whether it is still on screen, and its opacity (the
    // route's curved value) and offset now.
    [[nodiscard]] bool isLeaving() const { return leaving_.isRunning(); }
    [[nodiscard]] double leavingOpacity() const { return leaving_.value(); }
    [[nodiscard]] double leavingOffset() const;
    // The layer that shows the leaving page (hidden when none leaves).
    [[nodiscard]] QWidget *leavingLayer() const { return leavingLayer_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void step();
    void stepLeaving();

    QPointer<QWidget> content_;
    QGraphicsOpacityEffect *fade_ = nullptr;
    ui::Motion progress_;
    QWidget *leavingLayer_ = nullptr;
    QPixmap leavingPicture_;
    ui::Motion leaving_;
};

} // namespace lirva::app::components::scaffold
