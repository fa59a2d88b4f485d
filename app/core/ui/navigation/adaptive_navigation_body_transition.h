#pragma once

#include "app/core/ui/motion.h"
#include "app/core/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QGraphicsOpacityEffect;

namespace lirva::app::core::ui::navigation {

// The page transition of the content area: a new page fades in and slides
// from 1.8 % of its width to the right into place (in either text
// direction), clipped to the content area so that nothing moves over the
// navigation, which stays still.
class AdaptiveNavigationBodyTransition final : public QWidget {
    Q_OBJECT

public:
    AdaptiveNavigationBodyTransition(UiContext ui, QWidget *content, QWidget *parent = nullptr);

    // Starts the forward transition (240 ms, ease-out cubic) from the start.
    void play();
    [[nodiscard]] bool isRunning() const { return progress_.isRunning(); }
    [[nodiscard]] double progress() const { return progress_.value(); }
    // Where the content stands now: its horizontal offset and opacity.
    [[nodiscard]] double slideOffset() const;
    [[nodiscard]] double opacity() const { return progress_.value(); }
    [[nodiscard]] QWidget *content() const { return content_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void step();

    QPointer<QWidget> content_;
    QGraphicsOpacityEffect *fade_ = nullptr;
    Motion progress_;
};

} // namespace lirva::app::core::ui::navigation
