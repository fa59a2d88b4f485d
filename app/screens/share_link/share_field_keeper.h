#pragma once

#include "app/ui/motion.h"
#include "app/ui/ui_context.h"
#include "utils/scheduler.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QScrollArea;
class QWidget;

namespace lirva::app::screens::share_link {

// How a text field is kept in view: after the frame that shows the new
// size and a pause of `delayMs` (the keyboard's own animation), its nearest
// scroll area scrolls over `durationMs` so that the field stands at
// `alignment` of the viewport with `roomBelow` free under it.
struct ShareFieldKeeping {
    int delayMs = 0;
    double alignment = 0.35;
    int durationMs = 220;
    int roomBelow = 0;
};

// Keeps a focused text field in view above the keyboard: when the field
// gains the focus, and whenever its window changes size while it has the
// focus. Nothing happens for a field that is hidden, unfocused by then, or
// outside any scroll area. Lives as the field's child.
class ShareFieldKeeper final : public QObject {
public:
    ShareFieldKeeper(ui::UiContext ui, QWidget *field, ShareFieldKeeping keeping);

    // Scrolls the field into view after the pause, when it still has the
    // focus then.
    void ensureVisible();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scrollIntoView();

    QWidget *field_;
    ShareFieldKeeping keeping_;
    QPointer<QWidget> watchedWindow_;
    utils::Timer delay_;
    QPointer<QScrollArea> scrolling_;
    ui::Motion scroll_;
    int scrollFrom_ = 0;
    int scrollTo_ = 0;
};

} // namespace lirva::app::screens::share_link
